// The catalogue look-up view on an extended lookup combo: the leftmost column decides what the box
// shows, searches and sorts by; the columns' widths and sort and the list's width are stored with
// the form's layout. Driven with real mouse and key events on the open list.
#include "common/Screenshot.h"
#include "controls/editors/kvExtLookupComboBox.h"
#include "controls/editors/kvExtLookupView.h"
#include "domain/common/kvCatalogueLookView.h"
#include "forms/stores/kvFormStorage.h"
#include "platform/data/DataSet.h"
#include "platform/data/VectorRowProvider.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;

namespace {

// Puts an extended lookup combo on a small form, attaches the catalogue look-up view to it over
// three fixed rows, and works the open list with synthesized mouse and key events. The tests drag
// and click column headers, then compare three things that must change together: the combo's list
// field, the columns' sort marks and the order of the visible rows. Drag takes its points from
// Header, and Column reads the rows back in display order. The last test sends widths, sort and
// list width through a layout file and back.
class CatalogueLookViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        using kvdata::makeColumn;
        // No column is in order as stored, so a sort shows in the row order. By user code the rows
        // come C2, C1, C3; by name C3, C1, C2; by the second code C2, C3, C1. The names and
        // catCode sort alike, so those two are told apart by the list column and the texts, not by
        // the row order.
        auto provider = std::make_shared<kvdata::VectorRowProvider>(
            QVector<sqlclient::ColumnInfo>{
                makeColumn("catId", "char", 32, "Catalogue", true), makeColumn("catUserCode", "varchar", 20),
                makeColumn("lntShortText", "varchar", 60), makeColumn("catCode", "varchar", 20),
                makeColumn("catCode2", "varchar", 20)},
            QVector<kvdata::Row>{
                {QString("C1"), QString("B-20"), QString("Pump seal"), QString("IS-7"), QString("X3")},
                {QString("C2"), QString("A-10"), QString("Valve body"), QString("IS-9"), QString("X1")},
                {QString("C3"), QString("C-30"), QString("Bearing 6204"), QString("IS-1"), QString("X2")}});
        items.setProvider(provider);
        items.open();
        form.setObjectName(QStringLiteral("frmCatTest"));
        combo = new TkvDBExtLookupComboBox(&form);
        combo->setObjectName(QStringLiteral("edCatalogue"));
        auto* layout = new QFormLayout(&form);
        layout->addRow(QStringLiteral("Catalogue item:"), combo);
        look = std::make_unique<TkvCatalogueLookView>(combo, &items);
        form.resize(360, 80);
        form.show();
        QApplication::setActiveWindow(&form);
        // Keyboard focus needs an active window, so this wait comes before the line edit takes the
        // focus. It is an EXPECT, so a failed activation is reported and the set-up still runs on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        combo->LineEdit()->setFocus();
    }
    TkvExtLookupView* View() const { return look->View(); }
    kvgrid::GridColumn* ListColumn() const { return combo->ExtProperties()->ListFieldItem(); }
    // The x is the middle of the column's cell in row 0, so the list needs at least one row. The y
    // of 5 lies in the header band at the top of the viewport; all points are in viewport
    // coordinates, as the mouse events are sent there.
    QPoint Header(kvgrid::GridColumn* AColumn) const {
        return QPoint(View()->cellRect(0, AColumn).center().x(), 5);
    }
    // Drags AColumn's header onto the header of ATarget, as the user does.
    void Drag(kvgrid::GridColumn* AColumn, kvgrid::GridColumn* ATarget) {
        QWidget* port = View()->viewport();
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, Header(AColumn));
        // The first step goes 30 pixels towards the target, more than Qt's default drag distance
        // of 10, before the pointer jumps to the target itself. With the dragged header at x 150
        // and the target at 50 the step ends at x 120.
        QTest::mouseMove(port,
                         Header(AColumn) + QPoint(Header(ATarget).x() < Header(AColumn).x() ? -30 : 30, 0));
        QTest::mouseMove(port, Header(ATarget));
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, Header(ATarget));
    }
    // The form with the open list where the user sees it (the list is a window of its own).
    void ShotWithList(const QString& AName) {
        QWidget* popup = combo->PopupWindow();
        const QPoint at = popup->mapToGlobal(QPoint(0, 0)) - form.mapToGlobal(QPoint(0, 0));
        // The picture is large enough for both windows. A form of 360 x 80 with a list of 300 x
        // 200 at offset (100, 60) gives 400 x 260. The part of a list left of or above the form
        // would be cut off, as its offset is negative.
        QPixmap picture(qMax(form.width(), at.x() + popup->width()),
                        qMax(form.height(), at.y() + popup->height()));
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, form.grab());
        painter.drawPixmap(at, popup->grab());
        // Painting has to be finished before the label takes the pixmap.
        painter.end();
        QLabel holder;
        holder.setPixmap(picture);
        holder.resize(picture.size());
        kvtest::screenshot(holder, QStringLiteral("domain"), AName);
    }
    // Texts come in display order, so comparing them with a fixed list checks the sort itself and
    // not just the sort mark.
    QStringList Column(kvgrid::GridColumn* AColumn) const {
        QStringList texts;
        for (int r = 0; r < View()->rowCount(); ++r)
            texts << View()->cellText(r, AColumn);
        return texts;
    }
    // Members are destroyed in reverse order: look goes first, while the combo, a child of form,
    // and items still exist. Keep look declared last.
    kvdata::DataSet items;
    QWidget form;
    TkvDBExtLookupComboBox* combo = nullptr;
    std::unique_ptr<TkvCatalogueLookView> look;
};

TEST_F(CatalogueLookViewTest, TheFirstColumnIsShownSearchedAndSortedBy) {
    // The data set has five fields but the list shows four columns. This is an ASSERT because the
    // next lines ask for columns by index.
    ASSERT_EQ(View()->columnCount(), 4);
    EXPECT_EQ(View()->column(0)->caption(), QStringLiteral("Cat. Code"));
    EXPECT_EQ(View()->column(2)->caption(), QStringLiteral("Code IS"));
    EXPECT_EQ(ListColumn(), look->UserCodeColumn());
    // The edit value is the key and the text comes from the list column: C1 is shown as B-20.
    combo->SetEditValue(QStringLiteral("C1"));
    EXPECT_EQ(combo->LineEdit()->text(), QStringLiteral("B-20"));

    QTest::keyClick(combo->LineEdit(), Qt::Key_Down);
    ASSERT_TRUE(combo->IsDroppedDown());
    EXPECT_EQ(Column(look->UserCodeColumn()), QStringList({"A-10", "B-20", "C-30"}));
    // The list opens on the row of the current value. B-20 is the second row after sorting, so a
    // list that just focused its first row would fail here.
    EXPECT_EQ(View()->cellText(View()->focusedRow(), look->UserCodeColumn()), QStringLiteral("B-20"));
    ShotWithList(QStringLiteral("catalogue_lookup_open"));

    // The name dragged to the first place: names shown, searched and sorted.
    Drag(look->NameColumn(), look->UserCodeColumn());
    EXPECT_EQ(View()->column(0), look->NameColumn());
    EXPECT_EQ(ListColumn(), look->NameColumn());
    EXPECT_EQ(look->NameColumn()->SortOrder(), TkvExtLookupColumn::soAscending);
    EXPECT_EQ(look->UserCodeColumn()->SortOrder(), TkvExtLookupColumn::soNone);
    EXPECT_EQ(Column(look->NameColumn()), QStringList({"Bearing 6204", "Pump seal", "Valve body"}));
    ShotWithList(QStringLiteral("catalogue_lookup_by_name"));
    // The typed letters search the list column, which is now the name. Valve body is the one name
    // beginning with "va", so Enter takes its key, C2.
    QTest::keyClicks(View(), "va");
    QTest::keyClick(View(), Qt::Key_Return);
    EXPECT_EQ(combo->EditValue().toString(), QStringLiteral("C2"));
    EXPECT_EQ(combo->LineEdit()->text(), QStringLiteral("Valve body"));

    // The user code dragged back first: the code again.
    QTest::keyClick(combo->LineEdit(), Qt::Key_F4);
    ASSERT_TRUE(combo->IsDroppedDown());
    Drag(look->UserCodeColumn(), look->NameColumn());
    EXPECT_EQ(ListColumn(), look->UserCodeColumn());
    EXPECT_EQ(look->UserCodeColumn()->SortOrder(), TkvExtLookupColumn::soAscending);
    EXPECT_EQ(look->NameColumn()->SortOrder(), TkvExtLookupColumn::soNone);
    // Escape closes the list without a new choice, so the value stays C2. Its text changes from
    // Valve body to A-10 all the same, because the list column is the user code again.
    QTest::keyClick(View(), Qt::Key_Escape);
    EXPECT_EQ(combo->LineEdit()->text(), QStringLiteral("A-10"));
}

TEST_F(CatalogueLookViewTest, AMoveBehindTheFirstColumnKeepsTheListColumnAndResetsTheSort) {
    QTest::keyClick(combo->LineEdit(), Qt::Key_Down);
    ASSERT_TRUE(combo->IsDroppedDown());
    // The user sorts by the second code with a header click...
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier, Header(look->Code2Column()));
    EXPECT_EQ(look->Code2Column()->SortOrder(), TkvExtLookupColumn::soAscending);
    // The second codes X1, X2 and X3 belong to A-10, C-30 and B-20, which gives this order of user
    // codes.
    EXPECT_EQ(Column(look->UserCodeColumn()), QStringList({"A-10", "C-30", "B-20"}));
    // ...then moves the second code between the name and the code: the list column stays, sorted again.
    Drag(look->Code2Column(), look->CodeColumn());
    EXPECT_EQ(View()->column(0), look->UserCodeColumn());
    // The columns start as user code, name, code, second code. Dropping the last on the header at
    // index 2 puts it there and pushes the code to index 3.
    EXPECT_EQ(View()->columnIndex(look->Code2Column()), 2);
    EXPECT_EQ(ListColumn(), look->UserCodeColumn());
    EXPECT_EQ(look->Code2Column()->SortOrder(), TkvExtLookupColumn::soNone);
    EXPECT_EQ(Column(look->UserCodeColumn()), QStringList({"A-10", "B-20", "C-30"}));
    // A code column first makes it the list column.
    Drag(look->CodeColumn(), look->UserCodeColumn());
    EXPECT_EQ(ListColumn(), look->CodeColumn());
    EXPECT_EQ(Column(look->CodeColumn()), QStringList({"IS-1", "IS-7", "IS-9"}));
}

TEST_F(CatalogueLookViewTest, WidthsSortAndListWidthComeBackWithTheStoredLayout) {
    TkvFormStorage storage(&form, QStringLiteral("frmCatTest"));
    // The properties have to be registered before the export, since the storage writes and reads
    // what it has been told about.
    look->RegisterStoredProperties(&storage);
    look->NameColumn()->setWidth(180);
    // The user code carries the sort at the start; it is cleared so that the code's descending
    // sort is the one to be stored.
    look->UserCodeColumn()->SetSortOrder(TkvExtLookupColumn::soNone);
    look->CodeColumn()->SetSortOrder(TkvExtLookupColumn::soDescending);
    combo->ExtProperties()->DropDownWidth = 420;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("catalogue.stg"));
    ASSERT_TRUE(storage.ExportToFile(file)) << storage.LastError().toStdString();

    // Each setting gets a value unlike the exported one, so the checks below pass only if the
    // import has brought it back: 60 must return to 180 and 0 to 420.
    look->NameColumn()->setWidth(60);
    look->CodeColumn()->SetSortOrder(TkvExtLookupColumn::soNone);
    combo->ExtProperties()->DropDownWidth = 0;
    ASSERT_TRUE(storage.ImportFromFile(file)) << storage.LastError().toStdString();
    EXPECT_EQ(look->NameColumn()->width(), 180);
    EXPECT_EQ(look->CodeColumn()->SortOrder(), TkvExtLookupColumn::soDescending);
    EXPECT_EQ(combo->ExtProperties()->DropDownWidth, 420);
    // Opening the list after the import shows that the stored width reaches the real popup and not
    // just the property.
    QTest::keyClick(combo->LineEdit(), Qt::Key_Down);
    ASSERT_TRUE(combo->IsDroppedDown());
    EXPECT_EQ(combo->PopupWindow()->width(), 420);
}

} // namespace
