// The extended lookup combo: a grid list of several columns opened, searched and picked from
// with real key and mouse events, and column headers dragged to another place.
#include "KitTestSupport.h"

#include "controls/editors/kvExtLookupComboBox.h"
#include "controls/editors/kvExtLookupView.h"

#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>

using namespace kv;
using namespace kvtest;

namespace {

// Parts: ID int, Code varchar, Name varchar.
std::unique_ptr<MemoryTable> Parts() {
    using kvdata::makeColumn;
    QVector<kvdata::Row> rows;
    const char* codes[] = {"P-100", "P-200", "P-300", "Q-400", "Q-500"};
    const char* names[] = {"Valve", "Bearing", "Gasket", "Anchor", "Seal"};
    for (int i = 0; i < 5; ++i)
        rows.append({i + 1, QString::fromLatin1(codes[i]), QString::fromLatin1(names[i])});
    return std::make_unique<MemoryTable>(
        QVector<sqlclient::ColumnInfo>{makeColumn("ID", "int", 0, "Parts", true),
                                       makeColumn("Code", "varchar", 10), makeColumn("Name", "varchar", 20)},
        rows, "Parts");
}

class ExtLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        parts = Parts();
        view = std::make_unique<TkvExtLookupView>();
        view->SetDataSource(&parts->source);
        code = view->AddColumn("colCode", "Code", "Code", 80);
        name = view->AddColumn("colName", "Name", "Name", 120);
        edit = w.Add(new TkvExtLookupComboBox);
        props = edit->ExtProperties();
        props->KeyFieldNames = "ID";
        props->SetView(view.get());
        props->SetListFieldItem(code);
        props->OnInitPopup = [this](QObject*) { events << "init"; };
        props->OnCloseUp = [this](QObject*) { events << "closeup"; };
        w.Show();
        Line()->setFocus();
    }
    QLineEdit* Line() const { return edit->LineEdit(); }
    // The centre of a column's header in the view's viewport.
    QPoint HeaderPoint(kvgrid::GridColumn* AColumn) const {
        const QRect cell = view->cellRect(0, AColumn);
        return QPoint(cell.center().x(), 5);
    }
    std::unique_ptr<MemoryTable> parts;
    std::unique_ptr<TkvExtLookupView> view;
    TkvExtLookupColumn* code = nullptr;
    TkvExtLookupColumn* name = nullptr;
    Window w;
    TkvExtLookupComboBox* edit = nullptr;
    TkvExtLookupComboBoxProperties* props = nullptr;
    QStringList events;
};

TEST_F(ExtLookupTest, DownOpensTheGridOnTheValueAndEnterPicksTheFocusedRow) {
    edit->SetEditValue(2);
    EXPECT_EQ(Line()->text(), "P-200");
    QTest::keyClick(Line(), Qt::Key_Down);
    ASSERT_TRUE(edit->IsDroppedDown());
    EXPECT_EQ(view->parentWidget(), edit->PopupWindow());
    EXPECT_EQ(view->focusedRow(), 1);
    EXPECT_GE(edit->PopupWindow()->width(), 200); // both columns fit
    Shot(edit->PopupWindow(), "ext_lookup_dropped_down");
    QTest::keyClick(view.get(), Qt::Key_Down);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_FALSE(edit->IsDroppedDown());
    EXPECT_EQ(edit->EditValue().toInt(), 3);
    EXPECT_EQ(Line()->text(), "P-300");
    EXPECT_EQ(events, QStringList({"init", "closeup"}));
    // The view is handed back, not deleted with the pop-up.
    QApplication::processEvents();
    EXPECT_EQ(view->parentWidget(), nullptr);
}

TEST_F(ExtLookupTest, TypingSearchesTheListColumnAndEscapeChangesNothing) {
    edit->SetEditValue(1);
    QTest::keyClicks(Line(), "q");
    ASSERT_TRUE(edit->IsDroppedDown());
    EXPECT_EQ(view->focusedRow(), 3);
    QTest::keyClicks(view.get(), "-5");
    EXPECT_EQ(edit->SearchText(), "q-5");
    EXPECT_EQ(view->focusedRow(), 4);
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    QTest::keyClicks(view.get(), "g");
    EXPECT_EQ(view->focusedRow(), 3); // no code starts with "g": the focus stays on "q-"
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(edit->IsDroppedDown());
    EXPECT_EQ(edit->EditValue().toInt(), 1);

    // With the name as list column the box shows and searches names.
    props->SetListFieldItem(name);
    EXPECT_EQ(Line()->text(), "Valve");
    QTest::keyClicks(Line(), "g");
    ASSERT_TRUE(edit->IsDroppedDown());
    EXPECT_EQ(view->focusedRow(), 2); // Gasket
    QTest::keyClick(view.get(), Qt::Key_Enter);
    EXPECT_EQ(edit->EditValue().toInt(), 3);
    EXPECT_EQ(Line()->text(), "Gasket");
}

TEST_F(ExtLookupTest, AClickOnARowPicksItAndDeleteClears) {
    QTest::keyClick(Line(), Qt::Key_F4);
    ASSERT_TRUE(edit->IsDroppedDown());
    EXPECT_GE(view->visibleRowCount(), 5); // every row in sight, none cut off
    const QRect cell = view->cellRect(4, name);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_FALSE(edit->IsDroppedDown());
    EXPECT_EQ(edit->EditValue().toInt(), 5);
    QTest::keyClick(Line(), Qt::Key_Delete);
    EXPECT_TRUE(VarIsClear(edit->EditValue()));
    EXPECT_EQ(Line()->text(), "");
}

TEST_F(ExtLookupTest, DraggingAHeaderMovesTheColumnAndAClickSorts) {
    QList<TkvExtLookupColumn*> moved;
    view->OnColumnMoved = [&](TkvExtLookupColumn* AColumn) { moved << AColumn; };
    QTest::keyClick(Line(), Qt::Key_Down);
    ASSERT_TRUE(edit->IsDroppedDown());
    QWidget* port = view->viewport();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, HeaderPoint(name));
    QTest::mouseMove(port, HeaderPoint(name) - QPoint(40, 0));
    QTest::mouseMove(port, HeaderPoint(code));
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, HeaderPoint(code));
    EXPECT_EQ(view->column(0), name);
    EXPECT_EQ(moved, QList<TkvExtLookupColumn*>({name}));
    EXPECT_EQ(name->SortOrder(), TkvExtLookupColumn::soNone); // a drag is no click
    Shot(edit->PopupWindow(), "ext_lookup_column_moved");
    // A click without moving sorts by the column.
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, HeaderPoint(name));
    EXPECT_EQ(name->SortOrder(), TkvExtLookupColumn::soAscending);
    EXPECT_EQ(view->cellText(0, name), "Anchor");
    EXPECT_EQ(moved.size(), 1);
    EXPECT_TRUE(edit->IsDroppedDown());
}

TEST_F(ExtLookupTest, TheViewOutlivesACloseOrADestroyedComboAndAnEmptyListDoesNotOpen) {
    QTest::keyClick(Line(), Qt::Key_Down);
    ASSERT_TRUE(edit->IsDroppedDown());
    delete edit;
    ASSERT_NE(view.get(), nullptr);
    EXPECT_EQ(view->parentWidget(), nullptr);
    EXPECT_EQ(view->columnCount(), 2);

    // Without a view (or with an empty list) the list cannot open; the events still pair.
    auto* other = w.Add(new TkvExtLookupComboBox);
    QStringList seen;
    other->ExtProperties()->OnInitPopup = [&](QObject*) { seen << "init"; };
    other->ExtProperties()->OnCloseUp = [&](QObject*) { seen << "closeup"; };
    EXPECT_FALSE(other->DropDown());
    EXPECT_EQ(seen, QStringList({"init", "closeup"}));
}

} // namespace

namespace {

// The grid list is read again each time it opens and the pop-up is sized from the rows read then:
// a list that grew or shrank shows every row whole, the last one picked with a click; a list
// longer than DropDownRows or than the screen shows whole rows and scrolls.
TEST_F(ExtLookupTest, ThePopupFollowsTheRowsReadAtItsOpening) {
    props->OnInitPopup = [this](QObject*) { parts->dataSet.refresh(); };
    const QRect screen = edit->screen()->availableGeometry();
    struct Case {
        const char* What;
        int Rows, DropDownRows;
        bool Scrolls;
    };
    const Case cases[] = {
        {"grown", 8, 15, false},
        {"grown to the rows it shows", 15, 15, false},
        {"shrunk", 2, 15, false},
        {"longer than its rows", 40, 15, true},
        {"longer than the screen", 400, 1000, true},
    };
    int lastHeight = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        parts->provider->rows.clear();
        for (int i = 0; i < c.Rows; ++i)
            parts->provider->rows.append({i + 1, QStringLiteral("P-%1").arg(i + 1), QStringLiteral("Part")});
        props->DropDownRows = c.DropDownRows;
        QTest::mouseClick(edit->findChild<QToolButton*>(), Qt::LeftButton);
        ASSERT_TRUE(edit->IsDroppedDown());
        QWidget* popup = edit->PopupWindow();
        QApplication::processEvents();
        Shot(popup, QStringLiteral("ext_lookup_rows_") + QString::number(c.Rows));
        EXPECT_EQ(view->rowCount(), c.Rows);
        EXPECT_TRUE(screen.contains(popup->geometry()));
        EXPECT_EQ(view->verticalScrollBar()->isVisible(), c.Scrolls);
        if (c.DropDownRows > c.Rows && c.Scrolls) {
            EXPECT_LT(view->visibleRowCount(), c.Rows) << "cut to the screen";
        } else {
            EXPECT_EQ(view->visibleRowCount(), qMin(c.DropDownRows, c.Rows));
        }
        EXPECT_NE(popup->height(), lastHeight) << "the pop-up follows the list";
        lastHeight = popup->height();
        const int last = view->topRow() + view->visibleRowCount() - 1;
        const QRect cell = view->cellRect(last, code);
        EXPECT_LE(cell.bottom(), view->viewport()->height() - 1) << "the last row shows whole";
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        EXPECT_FALSE(edit->IsDroppedDown());
        EXPECT_EQ(edit->EditValue().toInt(), last + 1);
        QApplication::processEvents();
    }
}

} // namespace
