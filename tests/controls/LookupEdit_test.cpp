// The lookup combo box's key rules, pop-up pairing and posting, driven with real events.
#include "KitTestSupport.h"

#include "controls/editors/kvEditorDelegate.h"
#include "controls/editors/kvLookupComboEdit.h"
#include "controls/editors/kvMaskEdit.h"
#include "platform/data/Field.h"
#include "platform/data/FieldFactory.h"
#include "platform/data/FieldTypes.h"

#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

using namespace kv;
using namespace kvtest;

namespace {

// Puts one look-up combo over an in-memory Kinds table and logs its pop-up callbacks in events, so
// tests can check their order as well as their number. Keys run from 1 while list rows run from 0:
// key 2, "Beta", is row 1.
class LookupTest : public ::testing::Test {
protected:
    void SetUp() override { Build(3); }
    // Three rows give Alpha, Beta and Gamma. Zero rows give a list that has its columns but
    // nothing to show.
    void Build(int AListRows) {
        kinds = Kinds(AListRows);
        edit = w.Add(new TkvLookupComboBox);
        props = edit->LookupProperties();
        props->SetListSource(&kinds->source);
        props->KeyFieldNames = "ID";
        props->ListFieldNames = "Name";
        props->OnInitPopup = [this](QObject*) { events << "init"; };
        props->OnPopup = [this](QObject*) { events << "popup"; };
        props->OnCloseUp = [this](QObject*) { events << "closeup"; };
        // The names and handlers above are assigned straight to members, so the change is
        // announced by hand once they are all set.
        emit props->PropertiesChanged();
        w.Show();
        Line()->setFocus();
    }
    QLineEdit* Line() const { return edit->LineEdit(); }
    // Declared before the window, so it is destroyed after it and the combo never outlives its
    // list source.
    std::unique_ptr<MemoryTable> kinds;
    Window w;
    TkvLookupComboBox* edit = nullptr;
    TkvLookupComboBoxProperties* props = nullptr;
    QStringList events;
};

// Other tests run on these defaults without setting them. LookupBinding, for one, sets neither
// ImmediatePost nor ClearKey before it presses Delete.
TEST_F(LookupTest, DefaultsOfTheProperties) {
    EXPECT_EQ(props->DropDownRows, 15);
    EXPECT_TRUE(props->ImmediatePost);
    EXPECT_TRUE(props->DropDownSizeable);
    EXPECT_EQ(props->ClearKey, 46);
    EXPECT_FALSE(props->ShowHeader);
}

TEST_F(LookupTest, ShowsTheListFieldOfTheKeyAndIgnoresTheWheelWhileClosed) {
    edit->SetEditValue(2);
    EXPECT_EQ(Line()->text(), "Beta");
    // A delta of -120 is one wheel notch down, which would step a plain QComboBox from key 2 to
    // key 3.
    QWheelEvent wheel(QPointF(5, 5), Line()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Line(), &wheel);
    EXPECT_EQ(edit->EditValue().toInt(), 2);
    EXPECT_FALSE(edit->IsDroppedDown());
    EXPECT_TRUE(events.isEmpty());
    edit->SetEditValue(QString("no such key"));
    EXPECT_EQ(Line()->text(), ""); // a key that does not compare finds nothing, no error
}

// Walks one full pick: key 2 opens on row 1, Down moves to row 2, Return stores key 3 and shows
// "Gamma".
TEST_F(LookupTest, DownOpensOnTheCurrentValueAndOnlyAPickChangesIt) {
    edit->SetEditValue(2);
    QTest::keyClick(Line(), Qt::Key_Down);
    ASSERT_TRUE(edit->IsDroppedDown());
    EXPECT_EQ(edit->EditValue().toInt(), 2); // opening changes nothing
    QTableView* list = edit->ListView();
    EXPECT_EQ(list->currentIndex().row(), 1);
    EXPECT_FALSE(list->horizontalHeader()->isVisible());
    Shot(list->window(), "lookup_dropped_down");
    // While the list is open the keys go to it, not to the line edit.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(edit->IsDroppedDown());
    EXPECT_EQ(edit->EditValue().toInt(), 3);
    EXPECT_EQ(Line()->text(), "Gamma");
    // Each callback fires once, in this order, for an opening that ends in a pick.
    EXPECT_EQ(events, (QStringList{"init", "popup", "closeup"}));
    Shot(&w.widget, "lookup_picked");
}

TEST_F(LookupTest, TypingOpensTheListAndSearchesEscapeKeepsTheValue) {
    edit->SetEditValue(1);
    // A lower-case "g" finds "Gamma" at row 2, so the search ignores case. The list's current row
    // moves from 0 to 2 while the stored key stays 1.
    QTest::keyClicks(Line(), "g");
    ASSERT_TRUE(edit->IsDroppedDown());
    EXPECT_EQ(edit->SearchText(), "g");
    EXPECT_EQ(edit->ListView()->currentIndex().row(), 2);
    // Row 2 is current at this point, so closing with a commit would store 3. Escape must drop the
    // found row and still fire the close-up callback.
    QTest::keyClick(edit->ListView(), Qt::Key_Escape);
    EXPECT_FALSE(edit->IsDroppedDown());
    EXPECT_EQ(edit->EditValue().toInt(), 1);
    EXPECT_EQ(events, (QStringList{"init", "popup", "closeup"}));
}

TEST_F(LookupTest, ClickOnAListRowPicks) {
    QTest::mouseClick(edit->findChild<QToolButton*>(), Qt::LeftButton);
    ASSERT_TRUE(edit->IsDroppedDown());
    QTableView* list = edit->ListView();
    // Column 1 is Name, the listed field. Column 0 holds ID, which ListFieldNames leaves out, so
    // its cell is no target for a click. The rectangle is in viewport coordinates, hence the click
    // on the viewport.
    const QRect row = list->visualRect(list->model()->index(0, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(edit->EditValue().toInt(), 1);
}

// The drop-down button takes index 0 and opens the list without calling OnButtonClick. The added
// ellipsis button is index 1, the only one reported.
TEST_F(LookupTest, ButtonClickOnlyForButtonsAfterTheDropDownButton) {
    QList<int> clicks;
    props->OnButtonClick = [&](QObject*, int AIndex) { clicks << AIndex; };
    props->Buttons().Add(TkvEditButton::bkEllipsis);
    auto buttons = edit->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    // The first click opened the list. It is closed here so that the next click is not spent on an
    // open pop-up.
    edit->CloseUp();
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(clicks, QList<int>{1});
    QApplication::processEvents();
    Shot(&w.widget, "lookup_with_ellipsis");
}

// Pasting fires init and closeup with no popup between them, since no list is shown. The value
// stays at key 1 although the pasted "Beta" is the text of key 2.
TEST_F(LookupTest, PasteOverTheClosedEditorIsBracketed) {
    edit->SetEditValue(1);
    QApplication::clipboard()->setText("Beta");
    QTest::keySequence(Line(), QKeySequence::Paste);
    EXPECT_EQ(events, (QStringList{"init", "closeup"}));
    EXPECT_EQ(edit->EditValue().toInt(), 1);
}

class EmptyLookupTest : public LookupTest {
protected:
    // Replaces the base SetUp() instead of extending it, because a second Build() would add
    // another combo to the same window.
    void SetUp() override { Build(0); }
};

// The init callback fires before it is known whether the list can open, as a handler may fill the
// list at that point. When there is still nothing to show, closeup must follow all the same, so
// that whatever a host starts in init is ended.
TEST_F(EmptyLookupTest, AListThatCannotOpenStillPairsInitWithCloseUpAndDropsKeys) {
    QTest::keyClick(Line(), Qt::Key_Down);
    EXPECT_FALSE(edit->IsDroppedDown());
    EXPECT_EQ(events, (QStringList{"init", "closeup"}));
    // Cleared so that the next check sees the letter's own pair and not the one left by the Down
    // key.
    events.clear();
    QTest::keyClicks(Line(), "a");
    EXPECT_EQ(events, (QStringList{"init", "closeup"}));
    EXPECT_EQ(Line()->text(), ""); // the letter was dropped
    EXPECT_TRUE(VarIsNull(edit->EditValue()));
}

// Covers a combo with its own list bound to a plain key field: the first order has Kind 2, shown
// as "Beta".
TEST(LookupBinding, DeleteClearsAndPostsAtOnce) {
    auto kinds = Kinds();
    auto orders = WorkOrders();
    Window w;
    auto* edit = w.Add(new TkvDBLookupComboBox);
    auto* props = edit->LookupProperties();
    props->SetListSource(&kinds->source);
    props->KeyFieldNames = "ID";
    props->ListFieldNames = "Name";
    edit->SetDataBinding(&orders->source, "Kind");
    w.Show();
    EXPECT_EQ(edit->LineEdit()->text(), "Beta");
    EXPECT_EQ(edit->KitLookupDataSet(), &kinds->dataSet);
    // True gives the key in the list's dataset, false the field of the orders that stores it.
    EXPECT_EQ(edit->KitLookupKeyField(true), kinds->dataSet.findField("ID"));
    EXPECT_EQ(edit->KitLookupKeyField(false), orders->dataSet.findField("Kind"));
    edit->LineEdit()->setFocus();
    QTest::keyClick(edit->LineEdit(), Qt::Key_Delete);
    // The field is null straight after the key press, without the focus leaving. The dataset is
    // still editing, so the change is in the record but the record itself is not yet posted.
    EXPECT_TRUE(orders->dataSet.fieldByName("Kind").isNull());
    EXPECT_TRUE(orders->dataSet.isEditing());
    EXPECT_EQ(edit->LineEdit()->text(), "");
    QTest::keyClick(edit->LineEdit(), Qt::Key_Down);
    // With a null value the list opens on its first row, so Return alone picks key 1.
    QTest::keyClick(edit->ListView(), Qt::Key_Return);
    EXPECT_EQ(orders->dataSet.fieldByName("Kind").asInteger(), 1);
}

// One properties object serves the whole column: it supplies the text for painted cells and sets
// up the editor opened in one of them. The model stores keys, 2 and 3, never the names.
TEST(LookupInGrid, DoubleClickReachesTheHostsHandlerWithTheEditor) {
    auto kinds = Kinds();
    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), 2);
    model.setData(model.index(1, 0), 3);
    TkvLookupComboBoxProperties column;
    column.SetListSource(&kinds->source);
    column.KeyFieldNames = "ID";
    column.ListFieldNames = "Name";
    QTableView view;
    TkvEditorDelegate delegate(&view);
    delegate.PropertiesFor = [&](const QModelIndex&) { return &column; };
    QObject* sender = nullptr;
    delegate.OnEditorDblClick = [&](QObject* AEditor) { sender = AEditor; };
    view.setItemDelegate(&delegate);
    view.setModel(&model);
    view.resize(300, 150);
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    Shot(&view, "lookup_cells");
    view.setCurrentIndex(model.index(0, 0));
    view.edit(model.index(0, 0));
    auto* editor = view.findChild<TkvLookupComboBox*>();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->KitIsInplaceEditorOfGridSite());
    EXPECT_EQ(editor->LineEdit()->text(), "Beta");
    // Two quick presses on the line edit must reach the host's handler, with the editor as sender,
    // and must not open the list.
    QTest::mouseDClick(editor->LineEdit(), Qt::LeftButton);
    EXPECT_EQ(sender, editor);
    EXPECT_FALSE(editor->IsDroppedDown());
    // A pick commits the cell.
    editor->LineEdit()->setFocus();
    QTest::keyClick(editor->LineEdit(), Qt::Key_Down);
    ASSERT_TRUE(editor->ListView());
    // Key 2 sits at row 1, so one Up reaches row 0 and Return picks key 1.
    QTest::keyClick(editor->ListView(), Qt::Key_Up);
    QTest::keyClick(editor->ListView(), Qt::Key_Return);
    // Gives deferred events a chance to run before the cell is read back from the model.
    QApplication::processEvents();
    EXPECT_EQ(model.data(model.index(0, 0)).toInt(), 1);
}

} // namespace

namespace {

// Also: a plain editor showing the same look-up field follows the pick at once, as the key changes.
TEST(LookupBinding, ALookupFieldWithoutAListOfItsOwnUsesTheFieldsList) {
    using kvdata::makeColumn;
    // Outlives orders, which keeps a pointer to this dataset for its look-up field.
    auto kinds = Kinds();
    auto provider = std::make_shared<kvdata::VectorRowProvider>(
        QVector<sqlclient::ColumnInfo>{makeColumn("ID", "int", 0, "WO", true), makeColumn("Kind", "int")},
        QVector<kvdata::Row>{{1, 3}});
    // Built by hand, not with MemoryTable, because that opens the dataset in its constructor and
    // the look-up field has to be added before opening.
    kvdata::DataSet orders("Orders");
    orders.setProvider(provider);
    for (const auto& c : provider->columns)
        orders.addField(kvdata::FieldFactory::create(kvdata::fieldDefFromColumn(c)));
    // KindName stores nothing of its own. It takes Kind, finds that key in the ID field of kinds
    // and returns Name: 3 gives "Gamma".
    orders.addLookupField(std::make_unique<kvdata::StringField>(20), "KindName", "Kind", &kinds->dataSet,
                          "ID", "Name");
    orders.open();
    kvdata::DataSource source(&orders);
    Window w;
    auto* edit = w.Add(new TkvDBLookupComboBox);
    // No list source, key or list field is set on the combo, so all three have to come from the
    // definition of KindName.
    edit->SetDataBinding(&source, "KindName");
    auto* shown = w.Add(new TkvDBMaskEdit);
    shown->SetDataBinding(&source, "KindName");
    w.Show();
    EXPECT_EQ(shown->LineEdit()->text(), "Gamma");
    EXPECT_EQ(edit->EditValue().toInt(), 3); // the key behind the lookup field
    EXPECT_EQ(edit->LineEdit()->text(), "Gamma");
    EXPECT_EQ(edit->KitLookupDataSet(), &kinds->dataSet);
    EXPECT_EQ(edit->KitLookupKeyField(true), kinds->dataSet.findField("ID"));
    // The combo is bound to KindName, but a pick has to be written to Kind, so that is the field
    // it reports.
    EXPECT_EQ(edit->KitLookupKeyField(false), orders.findField("Kind"));
    edit->LineEdit()->setFocus();
    QTest::keyClick(edit->LineEdit(), Qt::Key_Down);
    ASSERT_TRUE(edit->IsDroppedDown());
    EXPECT_EQ(edit->ListView()->currentIndex().row(), 2);
    QTest::keyClick(edit->ListView(), Qt::Key_Up);
    QTest::keyClick(edit->ListView(), Qt::Key_Up);
    // Two Ups went from row 2 to row 0, so this stores key 1 in Kind. KindName then resolves to
    // "Alpha", and both editors show it without either losing the focus.
    QTest::keyClick(edit->ListView(), Qt::Key_Return);
    EXPECT_EQ(orders.fieldByName("Kind").asInteger(), 1);
    EXPECT_EQ(orders.fieldByName("KindName").asString(), "Alpha");
    EXPECT_EQ(edit->LineEdit()->text(), "Alpha");
    EXPECT_EQ(shown->LineEdit()->text(), "Alpha");
}

} // namespace

namespace {

TEST_F(LookupTest, ColumnWidthsSetTheListWidthAndAResizedListKeepsItsSize) {
    props->ListFieldNames = "Name;ID";
    // The index counts positions in ListFieldNames, not model columns: 0 is Name and 1 is ID,
    // although ID comes first in the model.
    props->SetListColumnWidth(0, 80);
    props->SetListColumnWidth(1, 40);
    EXPECT_EQ(props->ListColumnMinWidth(1), 0);
    ASSERT_TRUE(edit->DropDown());
    QWidget* popup = edit->ListView()->window();
    // The two columns take 80 + 40 = 120, and the other 4 are the pop-up's own.
    EXPECT_EQ(popup->width(), 124);
    EXPECT_EQ(edit->ListView()->columnWidth(1), 80);                    // Name is the model's second column
    EXPECT_EQ(edit->ListView()->horizontalHeader()->visualIndex(1), 0); // Name first, as listed
    // Stands in for the user dragging the pop-up's edge. The size must survive closing and win
    // over the column widths at the next opening.
    popup->resize(260, 150);
    QTest::keyClick(edit->ListView(), Qt::Key_Escape);
    ASSERT_TRUE(edit->DropDown());
    EXPECT_EQ(edit->ListView()->window()->size(), QSize(260, 150));
    Shot(edit->ListView()->window(), "lookup_two_columns");
    edit->CloseUp();
    // Forgets the kept size, so the next opening works out 124 from the columns again.
    edit->ResetPopupSize();
    ASSERT_TRUE(edit->DropDown());
    EXPECT_EQ(edit->ListView()->window()->width(), 124);
}

} // namespace

namespace {

// The list is read again each time it opens (as the forms do) and the pop-up is sized from the
// rows read then: a list that grew or shrank shows every row whole, the last one picked with a
// click; a list longer than DropDownRows or than the screen shows whole rows and scrolls.
TEST_F(LookupTest, ThePopupFollowsTheRowsReadAtItsOpening) {
    // Rereads the rows at each opening, replacing the fixture's logging handler. The pop-up
    // therefore has to be measured after this callback, not before it.
    props->OnInitPopup = [this](QObject*) { kinds->dataSet.refresh(); };
    const int screenHeight = edit->screen()->availableGeometry().height();
    struct Case {
        const char* What;
        int Rows, DropDownRows;
        bool Scrolls;
    };
    // The order matters, since each height must differ from the one before. The cases with 15 and
    // with 40 rows are both limited to 15 visible rows, so the two-row case stands between them.
    // In the last case DropDownRows exceeds the row count, which leaves the screen as the only
    // limit.
    const Case cases[] = {
        {"grown", 5, 15, false},
        {"grown to the rows it shows", 15, 15, false},
        {"shrunk", 2, 15, false},
        {"longer than its rows", 40, 15, true},
        {"longer than the screen", 400, 1000, true},
    };
    int lastHeight = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Changes only the provider's rows. The dataset keeps its old ones until the init callback
        // refreshes it during the click below.
        kinds->provider->rows.clear();
        for (int i = 0; i < c.Rows; ++i)
            kinds->provider->rows.append({i + 1, QStringLiteral("Kind %1").arg(i + 1)});
        props->DropDownRows = c.DropDownRows;
        QTest::mouseClick(edit->findChild<QToolButton*>(), Qt::LeftButton);
        ASSERT_TRUE(edit->IsDroppedDown());
        QTableView* list = edit->ListView();
        QWidget* popup = list->window();
        // Lets the layout settle before sizes and scroll bars are measured.
        QApplication::processEvents();
        Shot(popup, QStringLiteral("lookup_rows_") + QString::number(c.Rows));
        EXPECT_EQ(list->model()->rowCount(), c.Rows);
        EXPECT_LE(popup->height(), screenHeight);
        EXPECT_TRUE(edit->screen()->availableGeometry().contains(popup->geometry()));
        EXPECT_EQ(list->verticalScrollBar()->isVisible(), c.Scrolls);
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
        // Whole rows fill the list: the last row shown ends at the viewport's bottom.
        const int shown = list->rowAt(list->viewport()->height() - 1);
        // rowAt() gives -1 where no row lies, so an empty strip below the last row is caught here.
        ASSERT_GE(shown, 0);
        const QRect last = list->visualRect(list->model()->index(shown, 1));
        // QRect::bottom() is the last pixel inside the rectangle, hence the - 1. A row cut off by
        // the edge would end below it.
        EXPECT_EQ(last.bottom(), list->viewport()->height() - 1);
        if (!c.Scrolls) {
            EXPECT_EQ(shown, c.Rows - 1) << "every row shows";
        }
        EXPECT_NE(popup->height(), lastHeight) << "the pop-up follows the list";
        lastHeight = popup->height();
        // Keys are row + 1, so with five rows the last one shown is row 4 and the click stores 5.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, last.center());
        EXPECT_FALSE(edit->IsDroppedDown());
        EXPECT_EQ(edit->EditValue().toInt(), shown + 1);
        // Finishes the closing before the next case clicks the button again.
        QApplication::processEvents();
    }
}

} // namespace
