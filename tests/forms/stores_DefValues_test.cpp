// Default values of a form view: personal and shared sets, values kept locale-independent with
// the locale-text form still read, values that cannot be applied reported, macros expanded only
// when the macro service knows them.
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "forms/stores/kvDefValuesStore.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/VectorRowProvider.h"
#include "tests/forms/FormsFixture.h"

#include <QLocale>

using namespace kv;

namespace kvtest {

namespace {

// Exercises a store that turns the fields of a dataset row into field=value lines, keeps them by
// dataset name and condition for a form view, and puts them back into a new row. Tests fill it
// through StoreDefaultValues and a later Load, through PutValues, or from a blob built by hand.
// The application double's DefaultEditor flag is switched during a test to move between the shared
// and the personal set. The field-table test flattens a blob into editable rows with
// ExportFieldTable and writes it back with ImportFieldTable.
class DefValuesApp : public FormsTestApp {
public:
    bool DefaultEditor = false;
    bool CanEditDefaultSettings() override { return DefaultEditor; }
};

// Knows one macro, "Me"; other names come back between two "#", as the real service does.
class DefValuesTools : public FormsTestTools {
public:
    // Colons are dropped before the name is wrapped, so Unknown and :Unknown both come back as
    // #Unknown#. An unknown name thus gives text rather than a null value, and the caller can tell
    // it only by that shape.
    QVariant GetMacroValue(const QString& AName, IkvSqlParamProvider*) override {
        if (AName == QLatin1String("Me")) return QStringLiteral("Tester");
        return QString(u'#' + QString(AName).remove(u':') + u'#');
    }
};

// Restores the default locale at the end of a test.
struct LocaleGuard {
    // A default-constructed QLocale takes the default locale of that moment, so the guard has to
    // be declared before the test calls setDefault.
    QLocale saved;
    ~LocaleGuard() { QLocale::setDefault(saved); }
};

} // namespace

// Gives a test its own services, a table with one column per kind of value, and the id of a new
// form view. Rows of DvParts are filled but not posted, so the mandatory parID may stay null.
class StoresDefValues : public FormsFixture {
protected:
    void SetUp() override {
        // Set before the base SetUp, so that the base already holds these services when it runs.
        app = dvApp;
        tools = dvTools;
        FormsFixture::SetUp();
        Exec(QStringLiteral("CREATE TABLE DvParts (parID char(32) NOT NULL PRIMARY KEY, parName varchar(50), "
                            "parPrice float, parDate datetime, parQty int, parNote text, parActive bit)"));
        view = AddForm(QStringLiteral("frmDvParts"));
    }
    // An editable dataset named as the form's dataset component, inserting a new row.
    std::unique_ptr<kvdata::DataSet> NewRow() {
        std::unique_ptr<kvdata::DataSet> ds(
            DB()->CreateDataSet(QStringLiteral("SELECT * FROM DvParts"), true, true));
        // A set is found by the dataset's name; PutValues and the hand-made blobs use the same
        // dstParts.
        ds->name = QStringLiteral("dstParts");
        ds->open();
        // Leaves the dataset inserting: the fields start empty and can be written, and nothing
        // reaches the table without a post.
        ds->append();
        return ds;
    }
    QVariant Value(kvdata::DataSet& ADataSet, const char* AField) {
        return ADataSet.fieldByName(QLatin1String(AField)).value();
    }
    std::shared_ptr<DefValuesApp> dvApp = std::make_shared<DefValuesApp>();
    std::shared_ptr<DefValuesTools> dvTools = std::make_shared<DefValuesTools>();
    QString view;
};

TEST_F(StoresDefValues, ValuesStoredUnderOneLocaleApplyUnderAnother) {
    LocaleGuard guard;
    // German text writes 1234.5 with a decimal comma and puts the day before the month. Values
    // kept as such text would be misread under the US locale used for the second half.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TkvDefValuesStore store;
    ASSERT_TRUE(store.Load(view));
    auto ds = NewRow();
    // The semicolon and the second equals sign belong to the value; only the first equals sign of
    // a stored line may separate field from value.
    ds->fieldByName("parName").setValue(QStringLiteral("Bearing; 6204=2RS"));
    ds->fieldByName("parPrice").setValue(1234.5);
    ds->fieldByName("parDate").setValue(QDateTime(QDate(2026, 2, 3), QTime(14, 15, 16)));
    ds->fieldByName("parQty").setValue(12);
    // Values are kept as one line per field, so a line break inside a value must be carried in
    // some other way and come back as the same two characters.
    ds->fieldByName("parNote").setValue(QStringLiteral("line one\r\nline two"));
    ds->fieldByName("parActive").setValue(true);
    ASSERT_TRUE(store.StoreDefaultValues(ds.get(), QString(), QString(), QStringLiteral("/parID/")))
        << store.LastError().toStdString();
    ds->cancel();

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TkvDefValuesStore reread;
    // A new store object, so the values must come from the database and not from the memory of the
    // first one.
    ASSERT_TRUE(reread.Load(view));
    auto row = NewRow();
    // The returned list names the values that could not be applied; empty means that none failed.
    EXPECT_TRUE(reread.ApplyDefaultValues(row.get(), true, QString(), QString()).isEmpty());
    EXPECT_EQ(QStringLiteral("Bearing; 6204=2RS"), Value(*row, "parName").toString());
    EXPECT_DOUBLE_EQ(1234.5, Value(*row, "parPrice").toDouble());
    EXPECT_EQ(QDateTime(QDate(2026, 2, 3), QTime(14, 15, 16)), Value(*row, "parDate").toDateTime());
    EXPECT_EQ(12, Value(*row, "parQty").toInt());
    EXPECT_EQ(QStringLiteral("line one\r\nline two"), Value(*row, "parNote").toString());
    EXPECT_TRUE(Value(*row, "parActive").toBool());
    EXPECT_TRUE(row->fieldByName("parID").isNull());
    // DefaultEditor is false here, so the set is a personal one, and all six values share a single
    // row.
    EXPECT_EQ(1, DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM _UserDefValues")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(StoresDefValues, OnlyEmptyAndExceptFieldsKeepWhatIsThere) {
    TkvDefValuesStore store;
    ASSERT_TRUE(store.Load(view));
    // The arguments are the lines, the dataset name and the condition; an empty condition is a key
    // of its own.
    store.PutValues(
        {QStringLiteral("parName=Default"), QStringLiteral("parQty=5"), QStringLiteral("parPrice=2.5")},
        QStringLiteral("dstParts"), QString());
    auto row = NewRow();
    row->fieldByName("parName").setValue(QStringLiteral("Typed"));
    // With true, a filled field is kept, so Typed stays. The last argument names fields to skip
    // between slashes, and /PARQTY/ matches parQty despite the case. That leaves parPrice to
    // receive 2.5.
    store.ApplyDefaultValues(row.get(), true, QString(), QStringLiteral("/PARQTY/"));
    EXPECT_EQ(QStringLiteral("Typed"), Value(*row, "parName").toString());
    EXPECT_TRUE(row->fieldByName("parQty").isNull());
    EXPECT_DOUBLE_EQ(2.5, Value(*row, "parPrice").toDouble());
    // With false and no exceptions, filled fields are overwritten too, and parQty now gets 5.
    store.ApplyDefaultValues(row.get(), false, QString(), QString());
    EXPECT_EQ(QStringLiteral("Default"), Value(*row, "parName").toString());
    // Another condition holds no set: nothing changes.
    row->fieldByName("parQty").clear();
    // parQty was cleared first because the previous call had set it to 5; a null afterwards shows
    // that this call found no set.
    store.ApplyDefaultValues(row.get(), false, QStringLiteral("other"), QString());
    EXPECT_TRUE(row->fieldByName("parQty").isNull());
}

TEST_F(StoresDefValues, ValueThatCannotBeAppliedIsReported) {
    TkvDefValuesStore store;
    ASSERT_TRUE(store.Load(view));
    // The first value is no integer and the second names a column the table lacks. The good one
    // stands last, so it is applied only if the work goes on after a failure.
    store.PutValues(
        {QStringLiteral("parQty=many"), QStringLiteral("parGone=1"), QStringLiteral("parName=Kept")},
        QStringLiteral("dstParts"), QString());
    auto row = NewRow();
    const QStringList failed = store.ApplyDefaultValues(row.get(), false, QString(), QString());
    // Failures come back in the order of the stored lines, each starting with its field name.
    ASSERT_EQ(2, failed.size()) << failed.join('\n').toStdString();
    EXPECT_TRUE(failed[0].startsWith(QStringLiteral("parQty")));
    EXPECT_TRUE(failed[1].startsWith(QStringLiteral("parGone")));
    EXPECT_EQ(QStringLiteral("Kept"), Value(*row, "parName").toString());
    // Two failures, but one message: the user is not stopped once for every field.
    ASSERT_EQ(1, messages.size());
    EXPECT_TRUE(messages[0].contains(QStringLiteral("parQty")));
}

TEST_F(StoresDefValues, OnlyKnownMacrosAreExpanded) {
    TkvDefValuesStore store;
    ASSERT_TRUE(store.Load(view));
    // Me is known and becomes Tester. For Unknown the tools double returns the name between hash
    // marks, which equals the stored text. The remaining cases are plain text that happens to hold
    // hash marks, down to ## with nothing between them, and must reach the field unchanged.
    const struct {
        const char* stored;
        const char* applied;
    } cases[] = {
        {"#Me#", "Tester"},
        {"#Unknown#", "#Unknown#"},
        {"#A-12 #7#", "#A-12 #7#"},
        {"#ref 1# and #ref 2#", "#ref 1# and #ref 2#"},
        {"##", "##"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        store.PutValues({QStringLiteral("parName=") + QLatin1String(c.stored)}, QStringLiteral("dstParts"),
                        QString());
        // A new row for each case, so a value from the case before cannot satisfy the check.
        auto row = NewRow();
        EXPECT_TRUE(store.ApplyDefaultValues(row.get(), false, QString(), QString()).isEmpty());
        EXPECT_EQ(QLatin1String(c.applied), Value(*row, "parName").toString());
    }
}

TEST_F(StoresDefValues, LocaleTextSetsAreStillRead) {
    // A set in the locale-text form: no "Form" column, values as the field's text.
    TkvStoreTable table;
    table.Kind = TkvStoreKind::DefValues;
    // The store takes the missing Form as the sign of locale text. In such a line /NR/ stands for
    // a line break, so a/NR/b is applied as a, carriage return, line feed, b.
    table.Rows << QVariantMap{
        {QStringLiteral("ID"), QStringLiteral("dstParts")},
        {QStringLiteral("Cond"), QString()},
        {QStringLiteral("Store"), QStringList{QStringLiteral("parQty=7"), QStringLiteral("parNote=a/NR/b")}}};
    TkvDefValuesStore store;
    // Loading from a blob needs no form view row, so the old form can be given exactly as it would
    // be stored.
    ASSERT_TRUE(store.LoadFromBlob(WriteStoreTable(table)));
    auto row = NewRow();
    EXPECT_TRUE(store.ApplyDefaultValues(row.get(), false, QString(), QString()).isEmpty());
    EXPECT_EQ(7, Value(*row, "parQty").toInt());
    EXPECT_EQ(QStringLiteral("a\r\nb"), Value(*row, "parNote").toString());
}

TEST_F(StoresDefValues, PersonalSetReplacesTheSharedOne) {
    dvApp->DefaultEditor = true;
    TkvDefValuesStore shared;
    ASSERT_TRUE(shared.Load(view));
    // This row stays in insert state through the whole test, so the shared set can be stored from
    // it a second time.
    auto ds = NewRow();
    ds->fieldByName("parName").setValue(QStringLiteral("Shared"));
    ASSERT_TRUE(shared.StoreDefaultValues(ds.get(), QString(), QString(), QString()));

    dvApp->DefaultEditor = false;
    TkvDefValuesStore personal;
    ASSERT_TRUE(personal.Load(view));
    auto row = NewRow();
    // There is no personal set yet, so an ordinary user is given the shared one.
    personal.ApplyDefaultValues(row.get(), false, QString(), QString());
    EXPECT_EQ(QStringLiteral("Shared"), Value(*row, "parName").toString());
    row->fieldByName("parName").setValue(QStringLiteral("Mine"));
    // DefaultEditor is false now, so this goes to the user's own set and the shared one is left
    // alone.
    ASSERT_TRUE(personal.StoreDefaultValues(row.get(), QString(), QString(), QString()));

    dvApp->DefaultEditor = true;
    ds->fieldByName("parName").setValue(QStringLiteral("Shared later"));
    // The shared set is changed after the personal one was saved. Mine must still win after a
    // reload, so being newer gives the shared set no precedence.
    ASSERT_TRUE(shared.StoreDefaultValues(ds.get(), QString(), QString(), QString()));
    dvApp->DefaultEditor = false;
    ASSERT_TRUE(personal.Load(view));
    auto again = NewRow();
    personal.ApplyDefaultValues(again.get(), false, QString(), QString());
    EXPECT_EQ(QStringLiteral("Mine"), Value(*again, "parName").toString());
}

TEST_F(StoresDefValues, DefaultEditorWithoutFormViewRowWritesNothing) {
    dvApp->DefaultEditor = true;
    TkvDefValuesStore store;
    // An id with no row in _FormView. Loading accepts that as a view without defaults; it is the
    // storing that has to fail, since a shared set has no row to go to.
    ASSERT_TRUE(store.Load(QStringLiteral("F9999999999999999999999999999999")));
    auto row = NewRow();
    row->fieldByName("parName").setValue(QStringLiteral("x"));
    EXPECT_FALSE(store.StoreDefaultValues(row.get(), QString(), QString(), QString()));
    EXPECT_EQ(QStringLiteral("Current form hasn't record in the database. Settings cannot be saved."),
              store.LastError());
}

// The administration's editing table: ID, Cond, Field, Value in memory.
std::unique_ptr<kvdata::DataSet> EditingTable(QVector<kvdata::Row> ARows = {}) {
    // The dataset is given the provider as a shared pointer, so the rows outlive this function. A
    // row passed in lists its values in the column order ID, Cond, Field, Value.
    auto rows = std::make_shared<kvdata::VectorRowProvider>();
    rows->columns = {kvdata::makeColumn("ID", "varchar", 250), kvdata::makeColumn("Cond", "varchar", 250),
                     kvdata::makeColumn("Field", "varchar", 250),
                     kvdata::makeColumn("Value", "varchar", 4000)};
    // Filled in before the dataset opens, so they are there as its first content.
    rows->rows = std::move(ARows);
    auto table = std::make_unique<kvdata::DataSet>();
    table->setProvider(rows);
    table->open();
    return table;
}

// Joins the four columns of a row with bars, so an empty condition shows as two bars in a row:
// dstParts||parPrice|1,5. The cursor is left at the end; go back to the first row before editing.
QStringList TableRows(kvdata::DataSet& ATable) {
    QStringList rows;
    for (ATable.first(); !ATable.eof(); ATable.next())
        rows << QStringList{ATable.fieldByName("ID").asString(), ATable.fieldByName("Cond").asString(),
                            ATable.fieldByName("Field").asString(), ATable.fieldByName("Value").asString()}
                    .join(u'|');
    return rows;
}

TEST_F(StoresDefValues, FieldTableExportAndImportRoundTrip) {
    // Two sets: one in the locale-text form, one current.
    TkvStoreTable stored;
    stored.Kind = TkvStoreKind::DefValues;
    stored.Rows << QVariantMap{{QStringLiteral("ID"), QStringLiteral("dstParts")},
                               {QStringLiteral("Cond"), QString()},
                               {QStringLiteral("Store"), QStringList{QStringLiteral("parPrice=1,5")}}}
                << QVariantMap{{QStringLiteral("ID"), QStringLiteral("dstAll")},
                               {QStringLiteral("Cond"), QStringLiteral("K")},
                               {QStringLiteral("Store"),
                                QStringList{QStringLiteral("parNote=a/nr/b"), QStringLiteral("parName=x=y")}},
                               {QStringLiteral("Form"), 2}};
    // The blob field of a real _FormView row serves as the carrier. Its edits are cancelled and
    // not posted, so the stored row is not changed.
    std::unique_ptr<kvdata::DataSet> holder(
        DB()->CreateDataSet(QStringLiteral("SELECT frvID,frvDefValues FROM _FormView"), true, true));
    holder->open();
    ASSERT_FALSE(holder->isEmpty());
    holder->edit();
    holder->fieldByName("frvDefValues").setAsBytes(WriteStoreTable(stored));

    TkvDefValuesStore store;
    // The row already in the table must be gone after the export, which replaces the content
    // instead of adding to it.
    auto table = EditingTable({{QStringLiteral("old"), QString(), QStringLiteral("f"), QStringLiteral("v")}});
    ASSERT_TRUE(store.ExportFieldTable(table.get(), &holder->fieldByName("frvDefValues")));
    // Values are exported as stored: the comma in 1,5 and the /nr/ mark are not converted. A line
    // is split at its first equals sign, so parName=x=y gives the value x=y.
    EXPECT_EQ(TableRows(*table), QStringList({QStringLiteral("dstParts||parPrice|1,5"),
                                              QStringLiteral("dstAll|K|parNote|a/nr/b"),
                                              QStringLiteral("dstAll|K|parName|x=y")}));

    // The administrator edits a value and adds a set for another dataset.
    table->first();
    // TableRows had run to the end, so the move to the first row is what makes this edit hit
    // parPrice of dstParts.
    table->edit();
    table->fieldByName("Value").setAsString(QStringLiteral("2,5"));
    table->post();
    table->append();
    table->fieldByName("ID").setAsString(QStringLiteral("dstAll"));
    // dstAll with an empty condition is another set than dstAll with K, so the import has to
    // create a third one.
    table->fieldByName("Cond").setAsString(QString());
    table->fieldByName("Field").setAsString(QStringLiteral("parQty"));
    table->fieldByName("Value").setAsString(QStringLiteral("4"));
    table->post();
    // Writes into the same blob field, which is still in edit state from above.
    store.ImportFieldTable(table.get(), &holder->fieldByName("frvDefValues"));

    TkvDefValuesStore read;
    ASSERT_TRUE(read.LoadFromBlob(holder->fieldByName("frvDefValues").asBytes()));
    QStringList lines;
    // The untouched set must come back with the same lines in the same order.
    ASSERT_TRUE(read.GetValues(lines, QStringLiteral("dstAll"), QStringLiteral("K")));
    EXPECT_EQ(lines, QStringList({QStringLiteral("parNote=a/nr/b"), QStringLiteral("parName=x=y")}));
    // GetValues replaces what the list held; the lines of the K set are gone.
    ASSERT_TRUE(read.GetValues(lines, QStringLiteral("dstAll"), QString()));
    EXPECT_EQ(lines, QStringList({QStringLiteral("parQty=4")}));
    // The set stored as locale text keeps that reading; new and current sets are locale-independent.
    TkvStoreTable written;
    // Read below the store, because GetValues does not show which form a set is kept in.
    ASSERT_EQ(ReadStoreTable(holder->fieldByName("frvDefValues").asBytes(), TkvStoreKind::DefValues, written),
              TkvBlobState::Ok);
    QStringList forms;
    for (const QVariantMap& row : written.Rows)
        forms << row.value(QStringLiteral("ID")).toString() + u'/' +
                     row.value(QStringLiteral("Cond")).toString() + u'=' +
                     row.value(QStringLiteral("Form")).toString();
    // The import writes the sets sorted by ID and then condition, so dstParts moves from first to
    // last. It had no Form before and now carries 1 explicitly, while the other two carry 2.
    EXPECT_EQ(forms, QStringList({QStringLiteral("dstAll/=2"), QStringLiteral("dstAll/K=2"),
                                  QStringLiteral("dstParts/=1")}));
    holder->cancel();

    // A blob that cannot be read leaves the table as it was and says why.
    auto bad = EditingTable({{QStringLiteral("keep"), QString(), QStringLiteral("f"), QStringLiteral("v")}});
    holder->edit();
    // Only the edit buffer of the row is changed; two such bytes are no store table.
    holder->fieldByName("frvDefValues").setAsBytes(QByteArray("\x01\x02", 2));
    // Emptied so that the count below covers this export alone.
    messages.clear();
    EXPECT_FALSE(store.ExportFieldTable(bad.get(), &holder->fieldByName("frvDefValues")));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(TableRows(*bad), QStringList({QStringLiteral("keep||f|v")}));
    holder->cancel();
}

TEST_F(StoresDefValues, UnreadableSetIsReportedAndIgnored) {
    // The bad bytes are written by SQL, past the store, which would not produce them itself.
    Exec(Format(QStringLiteral("UPDATE _FormView SET frvDefValues=0x0102 WHERE frvID=%s"),
                {VarToQuotedSQL(view)}));
    TkvDefValuesStore store;
    EXPECT_FALSE(store.Load(view));
    EXPECT_EQ(1, messages.size());
    auto row = NewRow();
    // After a failed load the store acts as an empty one: nothing is applied and nothing is listed
    // as failed, so the form can still be used.
    EXPECT_TRUE(store.ApplyDefaultValues(row.get(), false, QString(), QString()).isEmpty());
    EXPECT_TRUE(row->fieldByName("parName").isNull());
}

} // namespace kvtest
