// A user on the demo plant clicks through every entry of the main menu, in English and in Czech:
// no list or tree of any window or dialog that opens shows a column under its field name, no title
// or tab names a form by its component name, and an English login never reads a Czech caption.
#include "shell_TestSupport.h"

#include "controls/chart/kvGridChartView.h"
#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/pivot/kvDBPivotGrid.h"
#include "controls/tree/kvDBTreeList.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/containers/kvContainerKinds.h"
#include "forms/registry/kvFormRegistry.h"
#include "forms/registry/kvFormsMessages.h"
#include "shell/kvMain.h"

#include <functional>
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace shelltest;

namespace {

// Opens the demo plant's windows in one login language, reads what their visible grids, trees,
// charts, pivots, titles and tabs show, and gathers the faults by the place they were seen.
// ShownColumns reduces the four kinds of view to pairs of field and caption; Check sorts bad pairs
// into the raw and foreign sets, and CheckShownValues fills blank from the cell texts. The walks
// over the menus and the containers fill these sets first and require them to be empty only at the
// end, so one run reports the faults of many windows. The test of single lists compares whole
// caption lists instead. The language is the test parameter.
constexpr int kEnglish = 1033;
constexpr int kCzech = 1029;

// Fields named by the very word their caption is in one language, wherever they are shown: the
// field, the language, and why.
struct RawException {
    const char* field;
    int language;
    const char* why;
};
// An entry excuses its field in the one language given. For example, Duration captioned "Duration"
// passes in English, but the same caption in a Czech login is still reported.
const RawException kRawExceptions[] = {
    {"Coordinator", kEnglish, "the machinery tree's coordinator, named in English"},
    {"Komponenta", kCzech, "the machinery tree's component, named in Czech"},
    {"Zavedeno", kCzech, "the catalogue source's flag, named in Czech"},
    {"Duration", kEnglish, "the documents chart's summed duration, named in English"},
};

// The parameter is the language id used for the login. The result sets belong to the fixture, and
// GoogleTest builds a new fixture for each test and language, so nothing carries over between
// runs.
class ShellDemoPlantCaptions : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        db = LoginToFreshDemoPlant(dir.path(), GetParam());
        ASSERT_FALSE(db.isEmpty());
        // Takes the forms' messages and drops them; these tests judge only what the windows show.
        kv::SetFormsMessageHook([this](const QString&) {});
    }
    void TearDown() override { kv::SetFormsMessageHook(nullptr); }

    // Both the field and the language must match. The field is compared with regard to case,
    // unlike the comparison of caption and field in Check.
    static bool Excepted(const QString& AField) {
        for (const RawException& e : kRawExceptions)
            if (AField == QLatin1String(e.field) && e.language == GetParam()) return true;
        return false;
    }
    // Every visible column of the window's visible lists and trees: its field name and caption.
    static QList<std::pair<QString, QString>> ShownColumns(QWidget* AWindow) {
        // The pairs come in a fixed order of kinds: grids, trees, charts, pivots, and within each
        // view in its own column order. The test of single lists compares against that order, so
        // reordering these loops can break it.
        QList<std::pair<QString, QString>> shown;
        for (auto* view : AWindow->findChildren<kv::TkvCustomGridTableView*>()) {
            // isVisible() is also false when a parent is hidden, so views on a tab page that is
            // not in front are skipped. That is why the container test clicks through the pages
            // one by one.
            if (!view->isVisible()) continue;
            // Columns without a field name are left out, since there is nothing to hold their
            // caption against.
            for (int i = 0; i < view->columnCount(); ++i)
                if (kv::TkvGridColumn* c = view->GetColumn(i); c->isVisible() && !c->KitFieldName().isEmpty())
                    shown.append({c->KitFieldName(), c->KitCaption()});
        }
        // A tree's column is named after its tree and field, or bound to its field.
        for (auto* tree : AWindow->findChildren<kv::TkvCustomTreeList*>()) {
            if (!tree->isVisible()) continue;
            for (int i = 0; i < tree->ColumnCount(); ++i) {
                kv::TkvTreeListColumn* c = tree->GetColumn(i);
                // Cuts the tree's name off the front of the column's: in a tree named tvParts, a
                // column tvPartsCode gives the field Code. Without that prefix the field stays
                // empty, and the column is dropped below unless it is bound to a field.
                QString field = c->objectName().startsWith(tree->objectName())
                                    ? c->objectName().mid(tree->objectName().size())
                                    : QString();
                // A bound column knows its field, which takes precedence over the one derived from
                // the name.
                if (auto* bound = qobject_cast<kv::TkvDBTreeListColumn*>(c)) field = bound->KitFieldName();
                if (c->Visible() && !field.isEmpty()) shown.append({field, c->Caption()});
            }
        }
        // A chart's series in its legend.
        for (auto* chart : AWindow->findChildren<kv::TkvGridDBChartView*>()) {
            if (!chart->isVisible()) continue;
            for (int i = 0; i < chart->SeriesCount(); ++i)
                if (kv::TkvGridDBChartSeries* series = chart->Series(i); series->Visible)
                    shown.append({series->FieldName, series->DisplayText});
        }
        // A pivot's field buttons.
        for (auto* pivot : AWindow->findChildren<kv::TkvDBPivotGrid*>()) {
            if (!pivot->isVisible()) continue;
            for (kv::TkvPivotGridField* f : pivot->Fields())
                if (f->Visible && !f->Hidden) shown.append({f->FieldName, f->Caption});
        }
        return shown;
    }
    // The faults of one window: columns under their field names, Czech captions in English.
    void Check(const QString& AEntry, QWidget* AWindow) {
        // Czech is recognised by its accented letters: "Název" is caught by its á, while "Datum"
        // has none and does not count.
        static const QString czech = QStringLiteral("áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ");
        for (const auto& [field, caption] : ShownColumns(AWindow)) {
            // Case is ignored, so a field CODE captioned "Code" still counts as showing its field
            // name.
            if (caption.compare(field, Qt::CaseInsensitive) == 0 && !Excepted(field))
                raw.insert(AEntry + QStringLiteral(": ") + field);
            if (GetParam() == kEnglish &&
                std::any_of(caption.begin(), caption.end(), [](QChar c) { return czech.contains(c); }))
                foreign.insert(AEntry + QStringLiteral(": ") + field + QStringLiteral("=") + caption);
        }
        // The window's title and the tabs of its pages name forms by their captions.
        QStringList titles{AWindow->windowTitle()};
        // All tabs of a visible bar are read, including those whose pages are not in front, since
        // their texts can be seen anyway.
        for (auto* tabs : AWindow->findChildren<QTabBar*>())
            if (tabs->isVisible())
                for (int i = 0; i < tabs->count(); ++i)
                    titles << tabs->tabText(i);
        // Matches a word that starts with one of the three prefixes followed by a capital letter:
        // frmUOM and cntMachineTree are found, an ordinary word such as "format" is not.
        static const QRegularExpression formName(QStringLiteral("\\b(vw|frm|cnt)[A-Z]\\w*"));
        for (const QString& title : titles)
            if (title.contains(formName)) raw.insert(AEntry + QStringLiteral(": ") + title);
    }

    // The faults of what a window's rows show: a tree's name or component left empty, a key shown
    // as its raw number where its look-up's text belongs, a list's look-up left empty.
    void CheckShownValues(const QString& AEntry, QWidget* AWindow) {
        // Columns are picked by their caption, so both languages are listed here; a renamed
        // caption has to be changed here too, or its column is no longer checked.
        static const QStringList named{QStringLiteral("Name"), QStringLiteral("Název"),
                                       QStringLiteral("Component"), QStringLiteral("Komponenta")};
        for (auto* tree : AWindow->findChildren<kv::TkvCustomTreeList*>()) {
            // The test of TopCount also guards TopNode(0) below, which needs at least one node.
            // Only the first top-level node is looked at, and the tree adds one to rowsSeen
            // however many nodes it has.
            if (!tree->isVisible() || tree->TopCount() == 0) continue;
            kv::TkvTreeListNode* node = tree->TopNode(0);
            for (int i = 0; i < tree->ColumnCount(); ++i)
                if (kv::TkvTreeListColumn* c = tree->GetColumn(i);
                    c->Visible() && named.contains(c->Caption()))
                    if (node->Values(i).toString().isEmpty())
                        blank.insert(AEntry + QStringLiteral(": ") + c->Caption());
            ++rowsSeen;
        }
        // The whole cell must consist of five or more digits: 10234 is taken for a raw key, while
        // 1234, 10234.5 or a text with a number in it is not. A genuine whole number of that
        // length would be reported as well.
        static const QRegularExpression rawKey(QStringLiteral("^\\d{5,}$"));
        for (auto* view : AWindow->findChildren<kv::TkvCustomGridTableView*>()) {
            if (!view->isVisible()) continue;
            // Counts the grid's rows in rowsSeen as it goes, so the container test can tell a
            // clean result from one where there were no rows to look at.
            for (int row = 0; row < view->rowCount(); ++row, ++rowsSeen)
                for (int i = 0; i < view->columnCount(); ++i) {
                    kv::TkvGridColumn* c = view->GetColumn(i);
                    if (!c->isVisible()) continue;
                    const QString text = view->cellText(row, c);
                    if (text.contains(rawKey))
                        blank.insert(AEntry + QStringLiteral(": ") + c->KitCaption() + u'=' + text);
                    // An empty cell is a fault only in this look-up field; other columns may be
                    // empty.
                    if (c->KitFieldName() == QLatin1String("r2c_rLook") && text.isEmpty())
                        blank.insert(AEntry + QStringLiteral(": ") + c->KitCaption());
                }
        }
    }

    QTemporaryDir dir;
    QString db;
    // Sets, because the same fault can be met more than once, as when a window is looked at again;
    // each text is then listed once.
    QSet<QString> raw, foreign, blank;
    int rowsSeen = 0;
};

TEST_P(ShellDemoPlantCaptions, NoWindowOfTheMainMenuShowsAFieldNameAsACaption) {
    Prompts prompts;
    // The walk over the entries runs with mrNo as the answer; it is changed to mrYes only just
    // before the main window is closed.
    prompts.answer = kv::mrNo;
    auto main = ShowMainWindow();
    // Every entry that opens something: the windows of the menus' submenus and the menus' own
    // entries; Exit ends the program, and the Window menu only arranges what is open.
    QList<QStringList> entries;
    // A std::function rather than auto, because the lambda calls itself for submenus. It builds
    // the path of object names from the top menu down to the entry, which ClickMenuPath later
    // follows.
    std::function<void(QMenu*, const QStringList&)> collect = [&](QMenu* AMenu, const QStringList& APath) {
        for (QAction* a : AMenu->actions()) {
            // An entry without an object name could not be named in a path, so it is left out
            // along with separators and hidden ones.
            if (a->isSeparator() || !a->isVisible() || a->objectName().isEmpty()) continue;
            if (a->menu())
                collect(a->menu(), APath + QStringList{a->objectName()});
            else if (a->isEnabled() && a->objectName() != QLatin1String("actExit"))
                entries << (APath + QStringList{a->objectName()});
        }
    };
    for (QAction* top : main->MainMenu()->actions())
        if (top->menu() && top->isVisible() && top->objectName() != QLatin1String("actWindowMenu"))
            collect(top->menu(), {top->objectName()});
    // Keeps the test from passing on a menu that came out nearly empty.
    ASSERT_GT(entries.size(), 40);
    const QString language = GetParam() == kEnglish ? QStringLiteral("en") : QStringLiteral("cs");
    int windows = 0;
    for (const QStringList& path : entries) {
        const QString entry = path.last();
        SCOPED_TRACE(entry.toStdString());
        // The Edit menu's entries follow the focus: off now, nothing to look at.
        if (QAction* action = main->GetMainAction(entry); action && !action->isEnabled()) continue;
        // A dialog is looked at, then closed; the window an entry opens is looked at after.
        QTimer closer;
        // A modal dialog keeps control in its own event loop until it is closed, so it has to be
        // examined from a timer running inside that loop. The timer repeats, so a second dialog
        // that follows the first is examined and closed too.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                Check(entry, w);
                // Only windows with at least one column count and get a screenshot; the titles and
                // tabs of the others have still been checked.
                if (!ShownColumns(w).isEmpty()) {
                    ++windows;
                    Screenshot(w, QStringLiteral("captions_%1_%2").arg(language, entry));
                }
                w->close();
            }
        });
        // Must run before the click, or a dialog opened by the entry would have nothing to close
        // it.
        closer.start(100);
        ClickMenuPath(main->MainMenu(), path);
        QTest::qWait(50);
        closer.stop();
        // The previous round closed all subwindows, so an active one here comes from this entry;
        // null means that the entry opened none.
        if (QMdiSubWindow* window = main->MdiArea()->activeSubWindow()) {
            Check(entry, window);
            if (!ShownColumns(window).isEmpty()) {
                ++windows;
                Screenshot(main.get(), QStringLiteral("captions_%1_%2").arg(language, entry));
            }
        }
        // Windows outside the MDI area are not reached by closeAllSubWindows, so they are closed
        // here one by one. The main window and menus are spared.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main.get() && w->isVisible() && !qobject_cast<QMenu*>(w) && w->isWindow()) w->close();
        main->MdiArea()->closeAllSubWindows();
        QApplication::processEvents();
    }
    EXPECT_GT(windows, 30);
    // A QSet has no defined order; sorting keeps the failure text the same from run to run.
    QStringList rawList(raw.begin(), raw.end()), foreignList(foreign.begin(), foreign.end());
    rawList.sort();
    foreignList.sort();
    EXPECT_TRUE(rawList.isEmpty()) << "field names shown:\n" << rawList.join(u'\n').toStdString();
    EXPECT_TRUE(foreignList.isEmpty()) << "Czech in English:\n" << foreignList.join(u'\n').toStdString();
    prompts.answer = kv::mrYes;
    main->close();
    QApplication::processEvents();
}

// Windows that once showed field names, with the captions they show now in each language, keys
// hidden; their durations read as hours and minutes.
struct CaptionCase {
    const char* entry;
    // The complete list of visible captions, in the order ShownColumns returns them.
    QStringList english, czech;
};

TEST_P(ShellDemoPlantCaptions, ListsOfTheDemoPlantShowTheirCaptionsAndHideTheirKeys) {
    // Lists are compared whole, so a key column that becomes visible, a lost column or a changed
    // order fails just as a wrong caption does.
    const QList<CaptionCase> cases = {
        {"actDocumentsBanded",
         {"Document number", "Date", "Document type", "Duration"},
         {"Číslo dokladu", "Datum", "Typ dokladu", "Trvání"}},
        {"actDocumentCards",
         {"Document number", "Date", "Document type", "Duration"},
         {"Číslo dokladu", "Datum", "Typ dokladu", "Trvání"}},
        {"actDocumentPivot",
         {"Document number", "Date", "Document type", "Duration"},
         {"Číslo dokladu", "Datum", "Typ dokladu", "Trvání"}},
        {"actProdLineTable",
         {"Code", "Name", "Structure", "Valid from", "Valid till", "Downtime"},
         {"Kód", "Název", "Struktura", "Platnost od", "Platnost do", "Prostoj"}},
        {"actCirLog",
         {"Changed", "Change", "Code", "Name", "Approved by", "Approved"},
         {"Změněno", "Změna", "Kód", "Název", "Schválil", "Schváleno"}},
        {"actCatSources",
         {"In catalogue", "External code", "Name", "Price", "Note"},
         {"Zavedeno", "Externí kód", "Název", "Cena", "Poznámka"}},
        {"actComponents",
         {"Number", "UOM", "Shortcut", "Name", "Note", "Icon", "Is catalogue item", "Phantom", "Style Name",
          "User root", "System type", "Is variant", "Is cat quantity", "Node", "Is Stock"},
         {"Číslo", "Jednotka", "Zkratka", "Název", "Poznámka", "Ikona", "Katalogová položka", "Fantom",
          "Název stylu", "Uživ. kořen stromu", "Systémový typ", "Varianta", "Katalogové množství", "Uzel",
          "Skladová"}},
        {"actResComponents",
         {"Number", "Stand type", "Shortcut", "Name", "Icon", "Style Name", "User root"},
         {"Číslo", "Standardní typ", "Zkratka", "Název", "Ikona", "Název stylu", "Uživ. kořen stromu"}},
        {"actStructures",
         {"Superior", "Inferior", "Component", "Structure type", "Shortcut", "Name", "Primary", "Order"},
         {"Nadřízená", "Podřízená", "Komponenta", "Typ struktury", "Zkratka", "Název", "Primární", "Pořadí"}},
        {"actResStructures",
         {"Superior", "Inferior", "Component", "Structure type", "Shortcut", "Name", "Primary", "Order"},
         {"Nadřízená", "Podřízená", "Komponenta", "Typ struktury", "Zkratka", "Název", "Primární", "Pořadí"}},
    };
    Prompts prompts;
    auto main = ShowMainWindow();
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.entry);
        QAction* action = main->GetMainAction(QLatin1String(c.entry));
        ASSERT_NE(action, nullptr);
        // Triggered directly instead of through the menu; here the content of the window matters,
        // not the way to it.
        action->trigger();
        QTest::qWait(30);
        QMdiSubWindow* window = main->MdiArea()->activeSubWindow();
        ASSERT_NE(window, nullptr);
        QStringList captions;
        for (const auto& [field, caption] : ShownColumns(window))
            captions << caption;
        EXPECT_EQ(captions, GetParam() == kEnglish ? c.english : c.czech);
        // The column is looked up by field name whether or not it is shown. A grid without that
        // field returns null and is passed over.
        for (auto* view : window->findChildren<kv::TkvCustomGridTableView*>()) {
            if (kv::TkvGridColumn* duration = view->GetColumnByFieldName(QStringLiteral("trDuration"))) {
                EXPECT_EQ(duration->PropertiesClassName(), QStringLiteral("TkvTimeEditProperties"));
            }
        }
        main->MdiArea()->closeAllSubWindows();
        QApplication::processEvents();
    }
    prompts.answer = kv::mrYes;
    main->close();
    QApplication::processEvents();
}

// The plant's containers, which the tree's commands open rather than a menu: each detail page
// clicked in turn.
TEST_P(ShellDemoPlantCaptions, NoPageOfTheDemoContainersShowsAFieldNameAsACaption) {
    Prompts prompts;
    auto main = ShowMainWindow();
    const QString language = GetParam() == kEnglish ? QStringLiteral("en") : QStringLiteral("cs");
    int pages = 0;
    for (const char* name : {"cntMachineTree", "cntMachineTasks"}) {
        SCOPED_TRACE(name);
        kv::Forms()->OpenContainer(QLatin1String(name), QString(), nullptr, false);
        QApplication::processEvents();
        kv::TfrmMasterDetailContainer* container = nullptr;
        // The object name only has to begin with the container's name, so one with something added
        // at its end is found as well. A form of another type makes the cast null, which the
        // assertion below catches.
        for (QWidget* form : kv::TkvFormRegistry::Instance()->OpenForms())
            if (form->objectName().startsWith(QLatin1String(name)))
                container = qobject_cast<kv::TfrmMasterDetailContainer*>(form);
        ASSERT_NE(container, nullptr);
        // The tree's own bar: its labels and buttons read in the user's language.
        struct BarText {
            const char* control;
            const char* english;
            const char* czech;
        };
        for (const BarText& b : {BarText{"lblRoot", "Root:", "Kořen:"}, BarText{"tbiUp", "Up", "Nahoru"},
                                 BarText{"tbiRoot", "Root", "Kořen"},
                                 BarText{"edUseValidityDate", "Validity date", "Datum platnosti"}}) {
            QWidget* control = container->findChild<QWidget*>(QLatin1String(b.control));
            ASSERT_NE(control, nullptr) << b.control;
            // QLabel and QAbstractButton share no base class with a text(), hence the two casts. A
            // control added to the list above must be one of the two.
            const QString text = qobject_cast<QLabel*>(control)
                                     ? qobject_cast<QLabel*>(control)->text()
                                     : qobject_cast<QAbstractButton*>(control)->text();
            EXPECT_EQ(text, QString::fromUtf8(GetParam() == kEnglish ? b.english : b.czech)) << b.control;
        }
        QTabWidget* details = container->DetailPages();
        ASSERT_NE(details, nullptr);
        for (int i = 0; i < details->count(); ++i) {
            QTabBar* bar = details->tabBar();
            // The click brings the page to the front; until then its views are not visible and
            // both checks would skip them.
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            QTest::qWait(30);
            // Names the place in the fault lists by container and page, for example
            // cntMachineTree/ followed by the page widget's object name.
            const QString page = QLatin1String(name) + u'/' + details->widget(i)->objectName();
            Check(page, main->MdiArea()->activeSubWindow());
            // Both checks receive the whole subwindow, not just the page, so whatever stays
            // visible beside the pages is examined again with each page and its rows are counted
            // again.
            CheckShownValues(page, main->MdiArea()->activeSubWindow());
            ++pages;
            Screenshot(main.get(),
                       QStringLiteral("captions_%1_%2_%3").arg(language, QLatin1String(name)).arg(i));
        }
        main->MdiArea()->closeAllSubWindows();
        QApplication::processEvents();
    }
    // The two minimums are totals over both containers and keep the empty fault lists below from
    // passing when hardly any pages or rows were seen.
    EXPECT_GE(pages, 4);
    EXPECT_GE(rowsSeen, 3);
    QStringList blankList(blank.begin(), blank.end());
    blankList.sort();
    EXPECT_TRUE(blankList.isEmpty()) << "empty or raw values shown:\n" << blankList.join(u'\n').toStdString();
    QStringList rawList(raw.begin(), raw.end()), foreignList(foreign.begin(), foreign.end());
    rawList.sort();
    foreignList.sort();
    EXPECT_TRUE(rawList.isEmpty()) << "field names shown:\n" << rawList.join(u'\n').toStdString();
    EXPECT_TRUE(foreignList.isEmpty()) << "Czech in English:\n" << foreignList.join(u'\n').toStdString();
    prompts.answer = kv::mrYes;
    main->close();
    QApplication::processEvents();
}

// Runs each TEST_P of the fixture once per language, with its own login and its own database.
INSTANTIATE_TEST_SUITE_P(Languages, ShellDemoPlantCaptions, ::testing::Values(kEnglish, kCzech),
                         [](const ::testing::TestParamInfo<int>& AInfo) {
                             // Gives the runs readable names in place of an index. Any value but
                             // kEnglish is called Czech, so a third language needs its own name
                             // here: GoogleTest does not accept duplicates.
                             return AInfo.param == kEnglish ? std::string("English") : std::string("Czech");
                         });

} // namespace
