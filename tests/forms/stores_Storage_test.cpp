// Layout stores in _PropertyStore: personal and default rows, fall-backs, deletes, ".stg" files,
// blobs the program cannot read, the server's time as the stamp.
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "data/db/kvImpl_DB.h"
#include "forms/gridtools/kvGridPrint.h"
#include "forms/stores/kvFormStorage.h"
#include "tests/forms/FormsFixture.h"

#include <QDir>
#include <QFileInfo>

#include <QCborArray>
#include <QCborValue>
#include <QDialog>
#include <QWidget>

using namespace kv;

namespace kvtest {

namespace {

// Saves, loads, deletes and exports the layout of small forms. A form registers its views, sized
// widgets or print links with a TkvFormStorage, which keeps their state in rows of _PropertyStore
// or in a file. The application double's Group and DefaultEditor choose between personal and
// default rows and are switched between calls. Tests give a form known widths, save, change the
// widths and load, so a load that does nothing is noticed.
const QString kOtherGroup = QStringLiteral("A0000000000000000000000000000001");
const QString kObject = QStringLiteral("B0000000000000000000000000000001");

class StoresApp : public FormsTestApp {
public:
    // Differs from kOtherGroup, so a default row saved for that group is not this group's own.
    QString Group = QStringLiteral("C0000000000000000000000000000001");
    bool DefaultEditor = false;
    QString GetUserObjectGroup() override { return Group; }
    bool CanEditDefaultSettings() override { return DefaultEditor; }
};

// A server whose clock is far from the client's.
class FarClockDB : public TkvDBImpl {
public:
    // A fixed moment, so the test can compare the stamp with a known date.
    QDateTime GetServerDateTime() override { return QDateTime(QDate(2031, 3, 4), QTime(5, 6, 7)); }
};

// A form with a sized panel and a table view of three named columns.
struct LayoutForm {
    LayoutForm() {
        // Names are given before registration, because the stores tell components apart by name.
        panel.setObjectName(QStringLiteral("pnlTop"));
        view.setObjectName(QStringLiteral("grdView"));
        for (const char* name : {"Code", "Name", "Price"}) {
            TkvGridColumn* c = view.CreateColumn();
            // Each column has its own name, such as grdViewCode, under which its settings can be
            // found again.
            c->setObjectName(QStringLiteral("grdView") + QLatin1String(name));
            c->setFieldName(QLatin1String(name));
            c->setCaption(QLatin1String(name));
        }
        storage.AddRecordView(&view);
        storage.AddSize(&panel);
    }
    void Set(int AWidth, int APanelWidth, bool APriceVisible) {
        // Every column gets a width of its own: Set(140, ...) gives 140, 141 and 142, so columns
        // mixed up on loading would show.
        for (int i = 0; i < view.columnCount(); ++i)
            view.GetColumn(i)->setWidth(AWidth + i);
        view.GetColumn(2)->setVisible(APriceVisible);
        panel.resize(APanelWidth, 50);
    }
    // The first column has exactly the width passed to Set, which makes it the quick check for
    // what was loaded.
    int Width() const { return view.GetColumn(0)->width(); }
    QWidget panel;
    TkvGridTableView view;
    // Declared last and so destroyed first, while the panel and the view registered in it still
    // exist.
    TkvFormStorage storage{nullptr};
};

} // namespace

class StoresStorage : public FormsFixture {
protected:
    void SetUp() override {
        // Set before the base SetUp, as that call must already find this application object.
        app = storesApp;
        FormsFixture::SetUp();
    }
    int Rows(const QString& AWhere) {
        return DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM _PropertyStore WHERE ") + AWhere);
    }
    // A row without a blob, or no row, gives an empty array, since the variant then holds no
    // bytes.
    QByteArray Blob(const QString& AWhere) {
        QVariant v;
        DB()->QueryVariant(QStringLiteral("SELECT pseStore FROM _PropertyStore WHERE ") + AWhere, v);
        return v.toByteArray();
    }
    std::shared_ptr<StoresApp> storesApp = std::make_shared<StoresApp>();
};

TEST_F(StoresStorage, SavedLayoutComesBackThroughThePropertyStore) {
    LayoutForm form;
    form.Set(140, 300, false);
    ASSERT_TRUE(form.storage.Save(kObject, 0, QString())) << form.storage.LastError().toStdString();
    // An empty condition is stored as NULL, so a query comparing it with an empty string would
    // miss the row.
    EXPECT_EQ(1, Rows(QStringLiteral("pseDefault=0 AND pse_usgID='") + kUser + "' AND pseCondition IS NULL"));

    LayoutForm reopened;
    // Every value differs from the saved one, so the checks below depend on the load.
    reopened.Set(60, 500, true);
    ASSERT_TRUE(reopened.storage.Load(kObject, 0, QString()));
    EXPECT_EQ(140, reopened.view.GetColumn(0)->width());
    // The third column: 140 plus its index 2.
    EXPECT_EQ(142, reopened.view.GetColumn(2)->width());
    EXPECT_FALSE(reopened.view.GetColumn(2)->isVisible());
    EXPECT_EQ(300, reopened.panel.width());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // A second save edits the same row; a condition addresses another one.
    form.Set(90, 300, true);
    ASSERT_TRUE(form.storage.Save(kObject, 0, QString()));
    ASSERT_TRUE(form.storage.Save(kObject, 0, QStringLiteral("kind='A'")));
    // Two rows after three saves: the two without a condition share one, the conditional save has
    // the other. The quotes inside the condition must also survive the SQL.
    EXPECT_EQ(2, Rows(QStringLiteral("pseObjectID='") + kObject + "'"));
    form.Set(10, 300, true);
    ASSERT_TRUE(form.storage.Load(kObject, 0, QString()));
    EXPECT_EQ(90, form.Width());
}

TEST_F(StoresStorage, PersonalRowsFallBackToTheGroupThenTheSystemDefault) {
    LayoutForm form;
    // A default editor of the system group, then one of the user's group.
    storesApp->DefaultEditor = true;
    // Saved by a default editor, a layout becomes the default of the current group: 111 for the
    // system group here, 122 for kOtherGroup below.
    storesApp->Group = kvSystemObjectGroupID;
    form.Set(111, 300, true);
    ASSERT_TRUE(form.storage.Save(kObject, 0, QString()));
    storesApp->Group = kOtherGroup;
    form.Set(122, 300, true);
    ASSERT_TRUE(form.storage.Save(kObject, 0, QString()));

    storesApp->DefaultEditor = false;
    storesApp->Group = QStringLiteral("C0000000000000000000000000000001");
    form.Set(1, 300, true);
    ASSERT_TRUE(form.storage.Load(kObject, 0, QString()));
    // This group has neither a personal nor a default row, so the search ends at the system group.
    EXPECT_EQ(111, form.Width()) << "a group without a default row gets the system default";
    // A layout found only by falling back counts as stored, too.
    EXPECT_TRUE(form.storage.HasStoredLayout(kObject, 0, QString()));

    storesApp->Group = kOtherGroup;
    ASSERT_TRUE(form.storage.Load(kObject, 0, QString()));
    EXPECT_EQ(122, form.Width());

    form.Set(133, 300, true);
    // DefaultEditor is false by now, so 133 goes to a personal row beside the group's default of
    // 122.
    ASSERT_TRUE(form.storage.Save(kObject, 0, QString()));
    form.Set(1, 300, true);
    ASSERT_TRUE(form.storage.Load(kObject, 0, QString()));
    EXPECT_EQ(133, form.Width()) << "the personal row first";

    // A default editor never sees personal rows.
    storesApp->DefaultEditor = true;
    // The form still shows 133, so reading 122 proves that the personal row was passed over.
    ASSERT_TRUE(form.storage.Load(kObject, 0, QString()));
    EXPECT_EQ(122, form.Width());

    // A personal delete keeps the row without its blob; the default shows again.
    storesApp->DefaultEditor = false;
    // Only the blob is emptied, so loading must treat a row with a null blob like a missing one
    // and go on to the group default.
    form.storage.DeleteStore(kObject, 0, QString());
    EXPECT_EQ(1, Rows(QStringLiteral("pseDefault=0 AND pseStore IS NULL")));
    form.Set(1, 300, true);
    ASSERT_TRUE(form.storage.Load(kObject, 0, QString()));
    EXPECT_EQ(122, form.Width());
}

TEST_F(StoresStorage, StampIsTheServersTime) {
    SetDB(std::make_shared<FarClockDB>());
    // The new database object has no connection of its own yet, so it is connected to the seeded
    // database before anything is saved.
    DBSys()->Connect(seeded.ConnectionString());
    LayoutForm form;
    ASSERT_TRUE(form.storage.Save(kObject, 0, QString()));
    QDateTime stamp;
    // No WHERE is needed: the save above wrote the only row.
    ASSERT_TRUE(DB()->QueryDateTime(QStringLiteral("SELECT pseLastUpdated FROM _PropertyStore"), stamp));
    EXPECT_EQ(QDate(2031, 3, 4), stamp.date());
}

TEST_F(StoresStorage, SaveErrorIsReportedToTheCaller) {
    LayoutForm form;
    // With the table gone the write must fail, whatever the layout holds.
    Exec(QStringLiteral("DROP TABLE _PropertyStore"));
    EXPECT_FALSE(form.storage.Save(kObject, 0, QString()));
    // Only the fixed beginning is compared; what follows it is left open.
    EXPECT_TRUE(form.storage.LastError().startsWith(QStringLiteral("Save settings error.\r\n")));
    ASSERT_EQ(1, messages.size());
}

TEST_F(StoresStorage, UnreadableBlobIsReportedOnceIgnoredAndKept) {
    // Both arrays have the shape version, kind, rows. The first has a version too high, the second
    // a fitting version but the kind of the default values store.
    QCborArray newer{99, QStringLiteral("layout"), QCborArray()};
    QCborArray foreign{1, QStringLiteral("defvalues"), QCborArray()};
    // Lengths are given explicitly because a blob may hold zero bytes, where a plain C string
    // would end.
    const struct {
        const char* what;
        QByteArray blob;
    } cases[] = {
        {"damaged", QByteArray("\x82\x01\x66lay", 6)},
        {"newer version", newer.toCborValue().toCbor()},
        {"another kind", foreign.toCborValue().toCbor()},
        {"a pack stream", QByteArray("TPF0\x0b"
                                     "TcxStorage\x00\x01\x02",
                                     18)},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        // Pads the number to 31 digits, so with the D in front the id has 32 characters. Each case
        // has its own object and cannot meet the row of another.
        const QString object = QStringLiteral("D%1").arg(++n, 31, 10, QLatin1Char('0'));
        // Inserted by SQL as the user's personal row, with the bytes as a hexadecimal literal,
        // because Save could not write such a blob.
        Exec(Format(
            QStringLiteral("INSERT INTO _PropertyStore (pseID,pseObjectID,pseStoreID,pse_otgID,pse_usgID,"
                           "pseDefault,pseStore,pseValid) VALUES (%s,%s,0,%s,%s,0,%s,1)"),
            {VarToQuotedSQL(GuidWithoutDashes()), VarToQuotedSQL(object), VarToQuotedSQL(storesApp->Group),
             VarToQuotedSQL(kUser), QStringLiteral("0x") + QString::fromLatin1(c.blob.toHex())}));
        LayoutForm form;
        form.Set(77, 300, true);
        EXPECT_FALSE(form.storage.Load(object, 0, QString()));
        // Loaded twice on purpose: both calls fail, but only the first may show a message.
        EXPECT_FALSE(form.storage.Load(object, 0, QString()));
        // A failed load leaves the form as it was.
        EXPECT_EQ(77, form.Width());
        EXPECT_EQ(1, messages.size());
        // The unreadable bytes stay in the row until the user saves, so merely opening a form
        // loses nothing.
        EXPECT_EQ(c.blob, Blob(QStringLiteral("pseObjectID='") + object + "'")) << "loading never rewrites";
        // The user's save replaces it.
        ASSERT_TRUE(form.storage.Save(object, 0, QString()));
        form.Set(1, 300, true);
        EXPECT_TRUE(form.storage.Load(object, 0, QString()));
        EXPECT_EQ(77, form.Width());
    }
}

TEST_F(StoresStorage, StgFileCarriesEveryStore) {
    LayoutForm form;
    QWidget second;
    second.setObjectName(QStringLiteral("pnlSecond"));
    // The components registered by LayoutForm are in store 0; the returned index ties the second
    // panel to the added store.
    const int index = form.storage.AddStore();
    form.storage.AddSize(&second, index);
    form.Set(150, 310, true);
    second.resize(222, 40);
    const QString file = dir.filePath(QStringLiteral("layout.stg"));
    // One file takes both stores, so a single import restores the view and the second panel.
    ASSERT_TRUE(form.storage.ExportToFile(file));

    form.Set(10, 10, true);
    second.resize(5, 5);
    ASSERT_TRUE(form.storage.ImportFromFile(file));
    EXPECT_EQ(150, form.Width());
    EXPECT_EQ(222, second.width());

    // A file of more stores than the form has ends with the message; earlier rows stay applied.
    LayoutForm other;
    other.Set(3, 3, true);
    // This form has store 0 only, while the file holds two. The first is applied, giving 150, and
    // the surplus one then makes the import fail.
    EXPECT_FALSE(other.storage.ImportFromFile(file));
    EXPECT_EQ(150, other.Width());
    EXPECT_EQ(QStringLiteral("Error on restoring settings."), other.storage.LastError());
    EXPECT_FALSE(other.storage.ImportFromFile(dir.filePath(QStringLiteral("missing.stg"))));
    // A file that cannot be opened has a message different from one that is read but does not fit.
    EXPECT_EQ(QStringLiteral("Load settings error."), other.storage.LastError());
}

TEST_F(StoresStorage, StgFileNameIsAskedAndGetsTheStorageExtension) {
    LayoutForm form;
    form.Set(140, 320, true);
    QString answer;
    QStringList asked;
    // The lambda refers to answer and asked, so it may be called only while this test is running.
    const TkvFileNamePrompter previous =
        SetFileNamePrompter([&](QString& AFileName, bool ASave, const QString& AFilter) {
            asked << QStringLiteral("%1 %2").arg(ASave ? QStringLiteral("save") : QStringLiteral("open"),
                                                 AFilter);
            AFileName = answer;
            // An empty answer plays the user who cancels the file dialog.
            return !answer.isEmpty();
        });
    // A cancel writes and reads nothing.
    EXPECT_FALSE(form.storage.ExportToFile());
    EXPECT_FALSE(form.storage.ImportFromFile());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    answer = dir.filePath(QStringLiteral("my.layout.txt"));
    ASSERT_TRUE(form.storage.ExportToFile());
    // Only the last extension is replaced: my.layout.txt becomes my.layout.stg, keeping the inner
    // dot, and plain simply gains .stg.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("my.layout.stg"))));
    // Nothing is written under the name as it was typed.
    EXPECT_FALSE(QFileInfo::exists(answer));
    answer = dir.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(form.storage.ExportToFile());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("plain.stg"))));

    form.Set(10, 10, true);
    answer = dir.filePath(QStringLiteral("my.layout.stg"));
    ASSERT_TRUE(form.storage.ImportFromFile());
    EXPECT_EQ(140, form.Width());
    // The first question came from the cancelled export and the last from this import; both use
    // the same filter.
    EXPECT_EQ(asked.first(), QStringLiteral("save Property storage file (*.stg)|*.stg"));
    EXPECT_EQ(asked.last(), QStringLiteral("open Property storage file (*.stg)|*.stg"));
    SetFileNamePrompter(previous);
}

TEST_F(StoresStorage, ComponentNamesAreCheckedAndDeadComponentsLeave) {
    TkvPropertiesStore store;
    QObject unnamed;
    // A component without a name is refused, since its settings could not be found again.
    EXPECT_THROW(store.Add(&unnamed), Exception);
    auto* a = new QObject;
    a->setObjectName(QStringLiteral("Grid"));
    QObject b;
    // Differs from Grid only in case and still counts as a duplicate.
    b.setObjectName(QStringLiteral("GRID"));
    store.Add(a);
    // Caught by hand instead of with EXPECT_THROW, so that the text can be compared; it quotes the
    // refused name as spelled on the component.
    try {
        store.Add(&b);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(QStringLiteral("Duplication of Component.Name ('GRID') is not allowed!"), e.message());
    }
    EXPECT_EQ(1, store.Count());
    // The store notices the deletion by itself; no removal call is needed. With nothing left, it
    // saves to an empty blob.
    delete a;
    EXPECT_EQ(0, store.Count());
    EXPECT_TRUE(store.SaveToBlob().isEmpty());
}

} // namespace kvtest

namespace kvtest {

// A dialog holding a grid: the grid's print link belongs to the dialog.
struct PrintForm {
    PrintForm() {
        dialog.setObjectName(QStringLiteral("dlgParts"));
        // The dialog is the grid's parent, so it owns the grid and deletes it.
        grid = new TkvGrid(&dialog);
        grid->setObjectName(QStringLiteral("grdParts"));
    }
    // Looked up on every call, because the printer comes into being only with AddPrintLink; null
    // until then.
    kvprint::ReportLink* Link() const {
        TkvComponentPrinter* printer = FindGridPrinter(grid);
        return printer ? printer->CurrentLink() : nullptr;
    }
    QDialog dialog;
    TkvGrid* grid;
    TkvFormStorage storage{nullptr};
};

TEST_F(StoresStorage, PrintLinkSettingsComeBackWithTheLayout) {
    PrintForm form;
    form.storage.AddPrintLink(form.grid);
    form.storage.AddStore();
    form.storage.AddPrintLink(form.grid, 1); // the printer exists: no second one
    ASSERT_NE(form.Link(), nullptr);
    EXPECT_EQ(form.dialog.findChildren<TkvComponentPrinter*>().size(), 1);
    // Built from the dialog name, the grid name and PreviewLink, so a reopened form gives its link
    // the same name and the saved settings can be matched to it.
    EXPECT_EQ(form.Link()->objectName(), QStringLiteral("dlgPartsgrdPartsPreviewLink"));
    EXPECT_EQ(form.Link()->printerPage(), QStringLiteral("A4 Portrait"));
    // The two values of a setting differ, so a setting that is not restored shows up.
    struct Setting {
        const char* name;
        QVariant saved;
        QVariant other;
    };
    const Setting settings[] = {
        {"ReportTitle", QStringLiteral("Parts in stock"), QStringLiteral("Other")},
        {"PrinterPage", QStringLiteral("Letter Landscape"), QStringLiteral("A4 Portrait")},
        {"ShowPageFooter", false, true},
        {"ShrinkToPageWidth", false, true},
        {"StartPageIndex", 7, 1},
        {"BorderColor", QColor(Qt::red), QColor(Qt::black)},
    };
    // setProperty returns false for a property the link does not declare, so a misspelt name stops
    // the test here.
    for (const Setting& s : settings)
        ASSERT_TRUE(form.Link()->setProperty(s.name, s.saved)) << s.name;
    ASSERT_TRUE(form.storage.Save(kObject, 0, QString())) << form.storage.LastError().toStdString();
    // Changed after the save, so the values read later must come from the stored row.
    for (const Setting& s : settings)
        form.Link()->setProperty(s.name, s.other);

    PrintForm reopened;
    // Registration creates the link, so it has to come before Load, which otherwise has nothing to
    // apply the settings to.
    reopened.storage.AddPrintLink(reopened.grid);
    ASSERT_TRUE(reopened.storage.Load(kObject, 0, QString()));
    for (const Setting& s : settings)
        EXPECT_EQ(reopened.Link()->property(s.name), s.saved) << s.name;
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // A grid without an owner form gets no printer and nothing is registered.
    TkvGrid alone;
    alone.setObjectName(QStringLiteral("grdAlone"));
    form.storage.AddPrintLink(&alone);
    EXPECT_EQ(FindGridPrinter(&alone), nullptr);
}

} // namespace kvtest
