// The framework grid: item gates and styles, flags handed to editor properties, the focus and
// enter/exit hooks, selection navigation, registered view kinds, the unbound view, and the
// tools service's grid operations, driven on shown widgets.
#include "controls/base/kvStyles.h"
#include "controls/editors/kvEdit.h"
#include "controls/editors/kvEditorDelegate.h"
#include "controls/editors/kvEditorRegistry.h"
#include "controls/editors/kvEditProperties.h"
#include "controls/editors/kvLookupComboEdit.h"
#include "controls/editors/kvMaskEdit.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/grid/kvGridViewRegistry.h"
#include "core/services/kvToolsImpl.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/VectorRowProvider.h"

#include "common/Screenshot.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

using namespace kv;

namespace exportfixture {
// Catches the "open" of exported files instead of starting the desktop's viewer.
class OpenedFiles : public QObject {
    Q_OBJECT
public:
    QStringList paths;
public slots:
    void open(const QUrl& url) { paths << url.toLocalFile(); }
};
} // namespace exportfixture

namespace {

void screenshot(QWidget& widget, const QString& name) {
    kvtest::screenshot(widget, QStringLiteral("controls"), name);
}

// Properties whose SetAccess changes a setting, as real editor properties do (read-only look).
class CountingProperties : public TkvCustomEditProperties {
public:
    using TkvCustomEditProperties::TkvCustomEditProperties;
    void SetAccess(TkvAccessFlags AFlags) override {
        ++accessCalls;
        TkvCustomEditProperties::SetAccess(AFlags);
        emit PropertiesChanged();
    }
    int accessCalls = 0;
};

void registerTestEditor() {
    TkvEditorKind kind;
    kind.PropertiesClassName = QStringLiteral("TkvCustomEditProperties");
    kind.RegisteredName = QStringLiteral("kvTestEdit");
    kind.CreateProperties = [](QObject* p) -> TkvCustomEditProperties* { return new CountingProperties(p); };
    TkvEditorRegistry::Instance().Register(kind);
}

// ID, Name, Qty over five rows; the dataset keys on ID.
std::shared_ptr<kvdata::VectorRowProvider> stockRows() {
    auto p = std::make_shared<kvdata::VectorRowProvider>();
    p->columns = {kvdata::makeColumn("ID", "int", 0, "Stock", true),
                  kvdata::makeColumn("Name", "varchar", 30), kvdata::makeColumn("Qty", "int")};
    const char* names[] = {"Bolt", "Nut", "Washer", "Screw", "Rivet", "Pin", "Clip"};
    for (int i = 0; i < 7; ++i)
        p->rows.append({i + 1, QString::fromLatin1(names[i]), (i + 1) * 10});
    return p;
}

class GridOnForm : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestEditor();
        rows = stockRows();
        ds.setProvider(rows);
        ds.setKeyFields("ID");
        ds.open();
        source.setDataSet(&ds);
        form.setObjectName("frmStock");
        auto* layout = new QVBoxLayout(&form);
        edit = new QLineEdit(&form);
        layout->addWidget(edit);
        grid = new TkvGrid(&form);
        grid->setObjectName("grdStock");
        layout->addWidget(grid);
        view = static_cast<TkvGridDBTableView*>(grid->CreateView("DB Table"));
        view->setObjectName("grdStockView");
        view->SetDataSource(&source);
        view->OnDataError = [this](const std::exception& e) { errors << e.what(); };
        view->CreateAllItems();
        grid->GetLevels()->SetGridView(view);
        form.resize(420, 300);
        form.show();
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
    }
    void click(int row, const char* field, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods,
                          view->cellRect(row, view->GetColumnByFieldName(field)).center());
    }
    TkvGridColumn* col(const char* field) { return view->GetColumnByFieldName(field); }

    std::shared_ptr<kvdata::VectorRowProvider> rows;
    kvdata::DataSet ds;
    kvdata::DataSource source;
    QWidget form;
    QLineEdit* edit = nullptr;
    TkvGrid* grid = nullptr;
    TkvGridDBTableView* view = nullptr;
    QStringList errors;
};

TEST_F(GridOnForm, CreateAllItemsNamesColumnsAndFindsThemByFieldIgnoringCase) {
    ASSERT_EQ(view->columnCount(), 3);
    EXPECT_EQ(view->GetColumn(1)->objectName(), "grdStockViewName");
    EXPECT_EQ(col("qTY"), view->GetColumn(2));
    EXPECT_EQ(view->GetColumnByFieldName("Missing"), nullptr);
    EXPECT_TRUE(qobject_cast<TkvGridDBColumn*>(view->GetColumn(0)));
    // Editors by the field's type, numbers aligned to the right.
    EXPECT_EQ(col("Qty")->PropertiesClassName(), "TkvNumberEditProperties");
    EXPECT_EQ(col("Qty")->Properties()->Alignment, TkvCustomEditProperties::taRightJustify);
    EXPECT_EQ(col("Name")->Properties()->Alignment, TkvCustomEditProperties::taLeftJustify);
    // Registered kinds: the framework's classes; kinds of the later kit give none yet.
    std::unique_ptr<TkvCustomGridTableView> table(CreateGridView("table"));
    EXPECT_TRUE(qobject_cast<TkvGridTableView*>(table.get()));
    std::unique_ptr<TkvCustomGridTableView> db(CreateGridView("TkvGridDBTableView"));
    EXPECT_TRUE(qobject_cast<TkvGridDBTableView*>(db.get()));
    EXPECT_EQ(CreateGridView("Banded Table"), nullptr);
    EXPECT_EQ(RegisteredGridViews().size(), 8);
    screenshot(form, "grid_db_table_view");
}

TEST_F(GridOnForm, TheVisibilityGateHoldsUntilVisibleIsWrittenAgain) {
    TkvGridColumn* name = col("Name");
    EXPECT_TRUE(name->isVisible());
    name->SetAccess(0);
    EXPECT_FALSE(name->isVisible());
    EXPECT_TRUE(name->isHidden()); // not offered in the column chooser
    name->setVisible(true);
    EXPECT_FALSE(name->isVisible());
    name->SetAccess(afVisible);
    EXPECT_FALSE(name->isVisible()); // the bit alone does not show it
    name->setVisible(true);
    EXPECT_TRUE(name->isVisible());
    EXPECT_TRUE(name->isHidden()); // hidden stays as written while the bit was clear
    name->setHidden(false);
    EXPECT_FALSE(name->isHidden());
}

// A key column hidden by the metadata (access without afVisible) or by code hands the focus to the
// first column shown, so typing searches in a column the user sees.
TEST_F(GridOnForm, HidingTheFocusedColumnMovesTheFocusToTheFirstShownColumn) {
    ASSERT_EQ(view->focusedColumn(), col("ID"));
    col("ID")->SetAccess(0);
    EXPECT_EQ(view->focusedColumn(), col("Name"));
    view->setFocus();
    QTest::keyClicks(view, "scr");
    EXPECT_EQ(ds.fieldByName("Name").asString(), "Screw");
    col("Name")->setVisible(false);
    EXPECT_EQ(view->focusedColumn(), col("Qty"));
    col("ID")->setVisible(false); // not focused: the focus stays
    EXPECT_EQ(view->focusedColumn(), col("Qty"));
}

// New columns are wide enough for their text: a varchar(30) name shows 24 characters, a number keeps
// the default width.
TEST_F(GridOnForm, TextColumnsAreWideEnoughForTheirDeclaredSize) {
    const int charWidth = view->fontMetrics().averageCharWidth();
    EXPECT_EQ(col("Name")->width(), qMax(100, 24 * charWidth + 8));
    EXPECT_GT(col("Name")->width(), 100);
    EXPECT_EQ(col("Qty")->width(), 100);
    EXPECT_EQ(col("ID")->width(), 100);
}

TEST_F(GridOnForm, OnlyAfReadOnlyRefusesCellEditing) {
    view->setEditing(true);
    col("Name")->SetPropertiesClassName("TkvMaskEditProperties");
    col("Name")->SetAccess(afVisible | afLinkReadOnly);
    click(1, "Name");
    EXPECT_TRUE(view->openEditor());
    // The in-place editor is the kind's own and reads the column's flags from its properties.
    auto* editor = qobject_cast<TkvCustomEdit*>(view->activeEditor());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->IsInplace());
    EXPECT_EQ(GetPropertiesAccess(editor->ActiveProperties()), afVisible | afLinkReadOnly);
    EXPECT_TRUE(editor->CanModify()); // only afReadOnly refuses
    // The tools service finds the cell's column, field and dataset from the editor.
    TkvToolsImpl tools;
    EXPECT_EQ(tools.GetInplaceEditColumn(editor), col("Name"));
    EXPECT_EQ(tools.GetComponentDataSet(editor), &ds);
    EXPECT_EQ(tools.GetComponentFieldName(editor), "Name");
    screenshot(form, "grid_inplace_editor");
    view->closeEditor(false);
    col("Name")->SetAccess(afVisible | afReadOnly);
    EXPECT_FALSE(view->openEditor());
    EXPECT_FALSE(view->activeEditor());
}

// A read-only data source: its editors and grids look read-only and take no change from the user,
// until the source is writable again.
TEST_F(GridOnForm, AReadOnlyDataSourceRefusesTypingInItsEditorsAndItsGrids) {
    auto* name = new TkvDBMaskEdit(&form);
    form.layout()->addWidget(name);
    name->SetDataBinding(&source, "Name");
    view->setEditing(true);
    QApplication::processEvents();
    TkvToolsImpl tools;
    tools.SetDataSourceReadOnly(&source, true);
    EXPECT_TRUE(name->GetAccess() & afLinkReadOnly);
    name->LineEdit()->setFocus();
    QTest::keyClicks(name->LineEdit(), "XYZ");
    QTest::keyClick(name->LineEdit(), Qt::Key_Tab);
    EXPECT_EQ(ds.fieldByName("Name").asString(), "Bolt");
    EXPECT_FALSE(ds.isEditing());
    click(1, "Qty");
    QTest::keyClick(view, Qt::Key_F2);
    QTest::keyClicks(view, "7");
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->activeEditor(), nullptr);
    EXPECT_EQ(ds.fieldByName("Qty").asInteger(), 20);
    EXPECT_FALSE(ds.isEditing());
    screenshot(form, "grid_read_only_source");

    tools.SetDataSourceReadOnly(&source, false);
    EXPECT_FALSE(name->GetAccess() & afLinkReadOnly);
    click(1, "Qty");
    QTest::keyClick(view, Qt::Key_F2);
    ASSERT_NE(view->activeEditor(), nullptr);
    view->closeEditor(false);
    name->LineEdit()->setFocus();
    QTest::keyClicks(name->LineEdit(), "s");
    QTest::keyClick(name->LineEdit(), Qt::Key_Tab);
    EXPECT_EQ(ds.fieldByName("Name").asString(), "Nuts");
    ds.cancel();
}

TEST_F(GridOnForm, FlagsReachEveryNewPropertiesObjectOnceWithoutEchoing) {
    TkvGridColumn* name = col("Name");
    name->SetPropertiesClassName("TkvCustomEditProperties");
    auto* own = static_cast<CountingProperties*>(name->Properties());
    ASSERT_TRUE(own);
    name->SetAccess(afVisible | afLinkReadOnly);
    EXPECT_EQ(own->GetAccess(), afVisible | afLinkReadOnly);
    const int calls = own->accessCalls;
    name->SetAccess(afVisible | afCodeReadOnly);
    EXPECT_EQ(own->accessCalls, calls + 1); // its change notice did not hand the flags back
    // A repository item replaces the active properties and receives the flags.
    CountingProperties item;
    name->SetRepositoryItem(&item);
    EXPECT_EQ(name->ActiveProperties(), &item);
    EXPECT_EQ(item.GetAccess(), afVisible | afCodeReadOnly);
    EXPECT_EQ(item.accessCalls, 1);
    name->SetRepositoryItem(nullptr);
}

TEST_F(GridOnForm, DateColumnsShowTheFieldsOwnTextWhenItFormatsOne) {
    col("Qty")->SetPropertiesClassName("TkvDateEditProperties");
    ASSERT_TRUE(col("Qty")->Properties());
    EXPECT_TRUE(col("Qty")->Properties()->property("UseValueWhenFocused").toBool());
    ds.fieldByName("Name").onGetText = [](kvdata::Field& f, QString& text, bool) { text = f.asString(); };
    col("Name")->SetPropertiesClassName("TkvDateEditProperties");
    EXPECT_FALSE(col("Name")->Properties()->property("UseValueWhenFocused").toBool());
}

// What a date cell paints when its field formats its own text: that text.
TEST_F(GridOnForm, ADateCellPaintsTheTextItsFieldFormats) {
    struct Access : TkvEditorDelegate {
        using TkvEditorDelegate::initStyleOption;
    };
    auto painted = [this](const char* AField, int ARow) {
        TkvGridColumn* column = col(AField);
        auto* delegate = static_cast<Access*>(qobject_cast<TkvEditorDelegate*>(column->delegate.data()));
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.features = QStyleOptionViewItem::HasDisplay;
        delegate->initStyleOption(&option, view->model()->index(ARow, ds.findField(AField)->index()));
        return option.text;
    };
    // The field makes its display text itself; its edit text stays the number.
    ds.fieldByName("Qty").onGetText = [](kvdata::Field& f, QString& text, bool ADisplay) {
        text = ADisplay ? QStringLiteral("week %1").arg(f.asInteger()) : QString::number(f.asInteger());
    };
    col("Qty")->SetPropertiesClassName("TkvDateEditProperties");
    view->viewport()->update();
    QApplication::processEvents();
    EXPECT_EQ(painted("Qty", 1), QStringLiteral("week 20"));
    // In the cell's editor the field's text stays.
    view->setEditing(true);
    col("Qty")->SetAccess(afVisible);
    click(1, "Qty");
    QTest::keyClick(view, Qt::Key_F2);
    auto* editor = qobject_cast<TkvCustomEdit*>(view->activeEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(KitIntrospect(editor)->KitCaption(), QStringLiteral("week 20"));
    screenshot(form, "grid_date_field_text");
    view->closeEditor(false);
}

TEST_F(GridOnForm, TheOwnStyleIsInForceOnlyWhileStyled) {
    TkvGridColumn* qty = col("Qty");
    TkvStyle red;
    red.SetColor(Qt::red);
    qty->SetStyle(&red);
    EXPECT_EQ(qty->StylesContent(), nullptr); // not styled yet
    qty->SetAccess(afVisible | afStyled);
    EXPECT_EQ(qty->StylesContent(), qty->OwnStyle());
    click(0, "Name");
    view->viewport()->repaint();
    const QImage image = view->viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(view->cellRect(3, qty).topLeft() + QPoint(2, 2)), QColor(Qt::red));
    screenshot(form, "grid_styled_column");
    qty->SetAccess(afVisible);
    EXPECT_EQ(qty->StylesContent(), nullptr);
    // A style someone else put in force stays when afStyled is cleared.
    TkvStyle other;
    qty->SetStylesContent(&other);
    qty->SetAccess(afVisible);
    EXPECT_EQ(qty->StylesContent(), &other);
}

TEST_F(GridOnForm, FocusHookSeesTheMovedCursorAndGotoSelectedRecordWorksInBothModes) {
    QList<int> seen;
    view->SetOnFocusChangedHook([&](QObject* sender) {
        EXPECT_EQ(sender, view);
        seen << ds.recNo();
    });
    click(4, "Name");
    click(1, "Name", Qt::ControlModifier);
    EXPECT_EQ(seen, (QList<int>{5, 2}));
    view->GotoSelectedRecord(0); // grid mode: by bookmark
    EXPECT_EQ(ds.recNo(), 5);
    EXPECT_EQ(view->focusedRow(), 4);
    view->setGridMode(false);
    click(6, "Name");
    click(2, "Name", Qt::ControlModifier);
    view->GotoSelectedRecord(0); // loaded mode: by focus
    EXPECT_EQ(ds.recNo(), 7);
    view->SetOnFocusChangedHook({});
    click(0, "Name");
    EXPECT_EQ(seen.size(), 6);
}

TEST_F(GridOnForm, EnterAndExitHooksRunBeforeTheGridsSignals) {
    QStringList order;
    grid->SetOnEnterHook([&](QObject* g) { order << (g == grid ? "hook:enter" : "?"); });
    grid->SetOnExitHook([&](QObject*) { order << "hook:exit"; });
    QObject::connect(grid, &TkvGrid::Entered, [&] { order << "signal:enter"; });
    QObject::connect(grid, &TkvGrid::Exited, [&] { order << "signal:exit"; });
    edit->setFocus();
    QApplication::processEvents();
    click(0, "Name");
    QApplication::processEvents();
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(order, (QStringList{"hook:enter", "signal:enter", "hook:exit", "signal:exit"}));
}

TEST_F(GridOnForm, ToolsAnswerForGridColumnAndView) {
    TkvToolsImpl tools;
    EXPECT_EQ(tools.GetComponentDataSet(grid), &ds);
    EXPECT_EQ(tools.GetComponentDataSet(col("Qty")), &ds);
    EXPECT_EQ(tools.GetComponentField(col("Qty")), ds.findField("Qty"));
    EXPECT_EQ(tools.GetComponentFieldName(col("Qty")), "Qty");
    EXPECT_EQ(tools.GetComponentCaption(col("Qty")), "Qty");
    EXPECT_EQ(tools.GetComponentCaption(edit), "");
    EXPECT_EQ(tools.GetViewName(grid), "grdStockView");
    EXPECT_EQ(tools.GetComponentDataSet(edit), nullptr); // unknown kinds: nothing
    EXPECT_EQ(tools.GetInplaceEditColumn(edit), edit);
    // A grid with two views, none focused: the first view's dataset.
    TkvGrid two;
    auto* first = static_cast<TkvGridDBTableView*>(two.CreateView("DB Table"));
    first->SetDataSource(&source);
    two.GetLevels()->SetGridView(first);
    auto* second = static_cast<TkvGridDBTableView*>(two.CreateView("DB Table"));
    two.GetLevels()->Add()->SetGridView(second);
    EXPECT_EQ(tools.GetComponentDataSet(&two), &ds);
    // Navigation and the focused column.
    tools.GotoLast(grid);
    EXPECT_EQ(ds.recNo(), 7);
    tools.GotoPrior(grid);
    tools.GotoPrior(grid);
    EXPECT_EQ(ds.recNo(), 5);
    tools.GotoFirst(grid);
    tools.GotoNext(grid);
    EXPECT_EQ(view->focusedRow(), 1);
    view->setFocusedColumn(col("Qty"));
    EXPECT_EQ(tools.GetFocusedColumn(grid), col("Qty"));
    tools.FocusFirstColumn(grid);
    EXPECT_EQ(tools.GetFocusedColumn(grid), col("ID"));
    // Read-only by code sets and clears afCodeReadOnly on a column.
    tools.SetControlReadOnly(col("Name"), true);
    EXPECT_EQ(col("Name")->GetAccess(), afVisible | afCodeReadOnly);
    tools.SetControlReadOnly(col("Name"), false);
    EXPECT_EQ(col("Name")->GetAccess(), afVisible);
}

TEST_F(GridOnForm, RelativeFocusLandsOnTheRowAfterTheDeletedSelection) {
    TkvToolsImpl tools;
    view->setGridMode(false);
    click(2, "Name");
    click(4, "Name", Qt::ShiftModifier); // rows 3..5 selected, focus on 5
    ASSERT_EQ(view->selectedCount(), 3);
    tools.StoreGridFocusRelative(grid);
    for (int i = 0; i < 3; ++i) {
        ds.setRecNo(3);
        ds.deleteRecord();
    }
    tools.RestoreGridFocusRelative();
    EXPECT_EQ(ds.fieldByName("Name").asString(), "Pin"); // the row that was 6
    EXPECT_EQ(view->selectedRows(), (QList<int>{2}));
    // Nothing stored: a second restore does nothing.
    ds.first();
    tools.RestoreGridFocusRelative();
    EXPECT_EQ(ds.recNo(), 1);
    // Grid mode keeps the record number across a refresh.
    view->setGridMode(true);
    ds.setRecNo(3);
    tools.StoreGridFocus(view);
    ds.refresh();
    ds.first();
    tools.RestoreGridFocus();
    EXPECT_EQ(ds.recNo(), 3);
}

TEST_F(GridOnForm, ExportWritesTextAndHtmlAndRefusesAnUnknownFormat) {
    QTemporaryDir dir;
    EXPECT_TRUE(grid->KitCanExport(0));
    EXPECT_TRUE(grid->KitCanExport(1));
    EXPECT_FALSE(grid->KitCanExport(4));
    TkvToolsImpl tools;
    tools.ExportGrid(grid, 4, true); // no such format: nothing happens, nothing fails
    grid->KitExport(1, dir.filePath("grid.html"));
    grid->KitExport(3, dir.filePath("grid.txt"));
    QFile html(dir.filePath("grid.html")), text(dir.filePath("grid.txt"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(html.readAll().contains("<td>Washer</td>"));
    EXPECT_EQ(text.readAll().count('\n'), 8);
    EXPECT_THROW(grid->KitExport(1, dir.filePath("missing/folder/grid.html")), Exception);
    // Opened directly: a free name in the temporary folder, "_1", "_2" ... before the point.
    exportfixture::OpenedFiles opened;
    QDesktopServices::setUrlHandler("file", &opened, "open");
    tools.ExportGrid(grid, 1, true);
    tools.ExportGrid(grid, 1, true);
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(opened.paths.size(), 2);
    EXPECT_TRUE(opened.paths[0].endsWith(".HTML"));
    EXPECT_TRUE(QFileInfo(opened.paths[1]).fileName().contains(QRegularExpression("^kvExport_\\d+\\.HTML$")));
    EXPECT_NE(opened.paths[0], opened.paths[1]);
    for (const QString& path : opened.paths) {
        EXPECT_TRUE(QFile::exists(path));
        QFile::remove(path);
    }
}

TEST(UnboundTableView, HoldsRecordsByIndex) {
    TkvGridTableView view;
    view.CreateColumn()->setCaption("Step");
    view.CreateColumn()->setCaption("Result");
    const int a = view.AppendRecord();
    const int b = view.AppendRecord();
    view.SetValue(a, 0, "Open valve");
    view.SetValue(a, 1, "ok");
    view.SetValue(b, 0, "Close valve");
    EXPECT_EQ(view.RecordCount(), 2);
    EXPECT_EQ(view.GetValue(a, 1).toString(), "ok");
    EXPECT_EQ(view.cellText(1, view.column(0)), "Close valve");
    view.DeleteRecord(a);
    EXPECT_EQ(view.RecordCount(), 1);
    EXPECT_EQ(view.cellText(0, view.column(0)), "Close valve");
    view.resize(300, 120);
    view.show();
    screenshot(view, "grid_unbound_table_view");
}

TEST(ToolsLookupWidths, TokensSetWidthsAndANonNumberKeepsItsWidthButCounts) {
    TkvLookupComboBoxProperties props;
    props.ListFieldNames = "Code;Name;Unit";
    props.SetListColumnWidth(0, 50);
    props.SetListColumnWidth(1, 50);
    props.SetListColumnWidth(2, 50);
    props.ListColumnMinWidths = {40, 40, 40};
    TkvToolsImpl tools;
    tools.SetLookupColumnWidths(&props, "30;x;120");
    EXPECT_EQ(props.ListColumnWidth(0), 30);
    EXPECT_EQ(props.ListColumnMinWidth(0), 30); // lowered to the width
    EXPECT_EQ(props.ListColumnWidth(1), 50);    // not a number: kept, still counted
    EXPECT_EQ(props.ListColumnWidth(2), 120);
    EXPECT_EQ(props.DropDownWidth, 200);
    tools.SetLookupColumnWidths(&props, ""); // nothing to set
    EXPECT_EQ(props.DropDownWidth, 200);
}

} // namespace

#include "GridWrappers_test.moc"
