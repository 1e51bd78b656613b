// The database service: connecting the main database (the embedded file made on
// demand), forwarding to the factory, the factory registry and trace switch, and the
// record routines.
#include "core/services/kvPrompter.h"
#include "data/db/kvImpl_DB.h"
#include "data/db/kvImpl_DBTrace.h"
#include "data/mssql/kvMS_DSFactory.h"
#include "data/mssql/kvMS_DSImpl.h"
#include "data/mssql/kvSQLMonitor.h"
#include "platform/data/FieldType.h"
#include "tests/data/db_TestSupport.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

using namespace kv;

namespace {

// Sets or unsets an environment variable for a scope.
class EnvScope {
public:
    // The old value and the set flag are read in the initialiser list, so they are taken before
    // the body changes the variable.
    EnvScope(const char* name, const QByteArray& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name)) {
        // A null QByteArray, such as QByteArray(), removes the variable; an empty but non-null one
        // sets it to an empty value.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // The flag tells a variable that was set but empty from one that was not set, which the saved
    // value alone would not make plain.
    ~EnvScope() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Just the pointer is kept, so the name must outlive the scope; a string literal does.
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

class ServiceTest : public ::testing::Test {
protected:
    // The cast gives the tests the routines of the implementation class. It finds one because the
    // services member is built, and has installed its TkvDBImpl, before SetUp runs.
    void SetUp() override { db = dynamic_cast<TkvDBImpl*>(DB()); }
    IkvDBSys* sys() { return DBSys(); }
    // Built anew for each test and cleared with it, so db must not be used beyond the fixture.
    kvtest::ServiceScope services;
    TkvDBImpl* db = nullptr;
    // Static because the fixture is rebuilt for each test while the number must go on: the
    // in-memory databases become rec1, rec2 and so on, and no test finds the tables of another.
    static inline int s_counter = 0;
};

} // namespace

TEST_F(ServiceTest, ConnectCreatesTheEmbeddedDatabaseOnlyWithAnAdminPassword) {
    ASSERT_NE(db, nullptr);
    // Nothing is connected yet, so a query has to throw rather than return a number.
    EXPECT_THROW(db->QueryInteger(QStringLiteral("SELECT 1")), kvp::Exception);
    QTemporaryDir dir;
    // Moves the user's data folder into the temporary directory. Declared after dir, it is undone
    // before the directory is removed.
    EnvScope dataHome("XDG_DATA_HOME", dir.path().toUtf8());
    const QString path = dir.filePath(QStringLiteral("Veltrano/Didizivuraz/Plant.sqlite"));
    const QString text =
        kvtest::EmbeddedConnectionString(QStringLiteral("embedded"), QStringLiteral("Plant"));
    {
        // Unsets the password even where the machine running the tests has one; the block ends
        // before the second attempt sets it.
        EnvScope noPassword(TkvDBImpl::AdminPasswordVariable, QByteArray());
        try {
            sys()->Connect(text);
            ADD_FAILURE() << "connected without a database file";
        } catch (const kvp::Exception& e) {
            // The message has to name both the variable to set and the file that was looked for.
            EXPECT_TRUE(e.message().contains(QLatin1String(TkvDBImpl::AdminPasswordVariable))) << e.what();
            EXPECT_TRUE(e.message().contains(path)) << e.what();
        }
        // The refused attempt must leave no file, or the check after the next Connect would prove
        // nothing.
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    EnvScope password(TkvDBImpl::AdminPasswordVariable, "first-admin-pw");
    sys()->Connect(text);
    EXPECT_TRUE(QFileInfo::exists(path));
    IkvDSFactory* factory = sys()->GetFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_TRUE(factory->GetConnected());
    EXPECT_EQ(db->GetBackEndKind(), 2);
    kvdata::DataSet* languages = db->GetLanguages();
    ASSERT_NE(languages, nullptr);
    EXPECT_TRUE(languages->isActive());
    EXPECT_GT(languages->recordCount(), 0);
    EXPECT_NE(db->GetDocNumReg(), nullptr);
    // The language dataset holds the active languages, so its record count must equal a count made
    // with the same condition in SQL.
    EXPECT_EQ(db->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM [_Language] WHERE lngActive<>0")),
              languages->recordCount());

    // A second login keeps the factory and makes a new language dataset; the file is only checked.
    sys()->Connect(text);
    // Compares addresses: the factory object itself survives the second login, so pointers to it
    // stay valid.
    EXPECT_EQ(sys()->GetFactory(), factory);
    EXPECT_TRUE(db->GetLanguages()->isActive());

    // Metadata maintenance runs on the main connection.
    EXPECT_FALSE(db->LangTextExists(QStringLiteral("23"), QStringLiteral("KVTESTOBJECT")));
    EXPECT_TRUE(db->SaveLangText(QStringLiteral("23"), QStringLiteral("KVTESTOBJECT"), 1033,
                                 QStringLiteral("k"), QStringLiteral("Kind"), QStringLiteral("A kind")));
    EXPECT_TRUE(db->LangTextExistsFor(QStringLiteral("23"), QStringLiteral("KVTESTOBJECT"), 1033));

    // The clone is a second connection to the same database.
    std::shared_ptr<IkvDSFactory> clone = sys()->CloneFactory();
    EXPECT_EQ(clone->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM [_Language]")),
              db->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM [_Language]")));
}

// A "file:" entry opens a database that exists; a mistyped path makes neither a database nor
// its folders, whatever the administrator's password.
TEST_F(ServiceTest, FileHostOpensAnExistingDatabaseOnly) {
    QTemporaryDir dir;
    // The password is set on purpose: it lets the embedded host create its database, so the
    // refusal below comes from the "file:" entry and not from a lacking password.
    EnvScope password(TkvDBImpl::AdminPasswordVariable, "first-admin-pw");
    const QString path = dir.filePath(QStringLiteral("typo/plant.sqlite"));
    try {
        sys()->Connect(kvtest::EmbeddedConnectionString(QStringLiteral("file:") + path));
        ADD_FAILURE() << "connected to a database that did not exist";
    } catch (const kvp::Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("The database file %1 was not found.").arg(path)))
            << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    // Checked apart from the file, since a folder made on the way would not show in the check
    // above.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("typo"))));
}

TEST_F(ServiceTest, FactoriesByKindAndTheTraceSwitch) {
    // Two calls with the same kind give two separate factories, neither connected; a kind that is
    // not registered, 7 here, throws.
    std::shared_ptr<IkvDSFactory> a = db->CreateFactory(2);
    std::shared_ptr<IkvDSFactory> b = db->CreateFactory(2);
    EXPECT_FALSE(a->GetConnected());
    EXPECT_NE(a, b);
    EXPECT_THROW(db->CreateFactory(7), kvp::Exception);
    a->Connect(kvtest::EmbeddedConnectionString());

    // Switched on before the statements run, so that they are recorded; this registers exactly one
    // monitor.
    sys()->SetSQLTrace(true);
    EXPECT_EQ(SQLMonitors::Count(), 1);
    a->ExecSQL(QStringLiteral("CREATE TABLE kvt_T (x int NULL)"), false, true);
    a->ExecSQL(QStringLiteral("INSERT INTO kvt_T VALUES (1)"), false, true);
    a->QueryInteger(QStringLiteral("/*SCAC*/SELECT COUNT(*) FROM kvt_T"));
    EXPECT_TRUE(
        db->TraceLines().join(QLatin1Char('\n')).contains(QStringLiteral("INSERT INTO kvt_T VALUES (1)")));
    // The query above carries the SCAC mark in a leading comment, and that mark must not reach the
    // trace.
    EXPECT_FALSE(db->TraceLines().join(QLatin1Char('\n')).contains(QStringLiteral("SCAC")));
    // The whole list is compared: of the three statements just the INSERT enters the script,
    // followed by its GO. The CREATE TABLE and the SELECT stay out.
    EXPECT_EQ(db->ScriptLines(),
              (QStringList{QStringLiteral("INSERT INTO kvt_T VALUES (1)"), QStringLiteral("GO")}));
    // The trace goes to the user's log folder, never beside the program.
    EXPECT_TRUE(QFileInfo::exists(TkvSQLTrace::UserLogFolder() + QStringLiteral("sql.log")));
    EXPECT_FALSE(QFileInfo::exists(services.appDir.filePath(QStringLiteral("sql.log"))));
    // The logs lie outside the scope's temporary application folder, so the test removes them
    // itself.
    QFile::remove(TkvSQLTrace::UserLogFolder() + QStringLiteral("sql.log"));
    QFile::remove(TkvSQLTrace::UserLogFolder() + QStringLiteral("sqlScript.log"));
    // Switching off drops the monitor and also empties the lines collected so far.
    sys()->SetSQLTrace(false);
    EXPECT_TRUE(SQLMonitors::IsEmpty());
    EXPECT_TRUE(db->TraceLines().isEmpty());
}

TEST_F(ServiceTest, TextRoutines) {
    // Character by character, * becomes % and ? becomes _. Text without wildcards comes back as it
    // is, with no % added around it.
    EXPECT_EQ(db->WildcardsToLike(QStringLiteral("*ab?c*?")), QStringLiteral("%ab_c%_"));
    EXPECT_EQ(db->WildcardsToLike(QStringLiteral("plain")), QStringLiteral("plain"));
    using kvdata::FieldType;
    // A variant that holds nullptr: isNull() is true for it although it has a type, unlike a
    // default-made QVariant.
    const QVariant null = QVariant::fromValue(nullptr);
    EXPECT_EQ(db->DefaultIfNull(5, FieldType::Integer), QVariant(5));
    EXPECT_EQ(db->DefaultIfNull(null, FieldType::Integer), QVariant(0));
    EXPECT_EQ(db->DefaultIfNull(null, FieldType::Float), QVariant(0));
    EXPECT_EQ(db->DefaultIfNull(null, FieldType::Boolean), QVariant(false));
    // A null Bcd gives an empty string like a text field, not the 0 of Integer and Float.
    EXPECT_EQ(db->DefaultIfNull(null, FieldType::Bcd), QVariant(QStringLiteral("")));
    EXPECT_EQ(db->DefaultIfNull(null, FieldType::String), QVariant(QStringLiteral("")));
    EXPECT_EQ(db->DefaultIfNull(null, FieldType::Date).toDateTime(),
              QDateTime(QDate::currentDate(), QTime(0, 0)));
    // DateTime defaults to the present moment, so a few seconds are allowed between the two
    // readings of the clock; Date has its time cut to midnight.
    EXPECT_LE(
        qAbs(db->DefaultIfNull(null, FieldType::DateTime).toDateTime().secsTo(QDateTime::currentDateTime())),
        5);
}

namespace {

class RecordRoutinesTest : public ServiceTest {
protected:
    // The order matters: the base sets db, f builds the language table, the service connects, and
    // then the test table is filled and opened. ds ends on record 1, where the tests start.
    void SetUp() override {
        ServiceTest::SetUp();
        // A shared in-memory database: the service connects to it too (it reads the
        // active languages at connect, so that table comes first).
        const QString text =
            kvtest::EmbeddedConnectionString(QStringLiteral(":memory:rec") + QString::number(++s_counter));
        f = std::make_shared<TkvDSFactory>();
        f->Connect(text);
        f->ExecSQL(
            QStringLiteral("CREATE TABLE [_Language] (lngID int NOT NULL PRIMARY KEY, lngActive int NULL)"),
            false, true);
        f->ExecSQL(QStringLiteral("INSERT INTO [_Language] VALUES (1033, 1)"), false, true);
        sys()->Connect(text);
        f->ExecSQL(
            QStringLiteral("CREATE TABLE kvt_Rec (recID int NOT NULL PRIMARY KEY, recName varchar(20) NULL,"
                           " recNote varchar(20) NULL)"),
            false, true);
        f->ExecSQL(QStringLiteral("INSERT INTO kvt_Rec VALUES (1, 'one', 'n1')"), false, true);
        // The NULL note gives the field routines a null value to replace by a default.
        f->ExecSQL(QStringLiteral("INSERT INTO kvt_Rec VALUES (2, 'two', NULL)"), false, true);
        ds.reset(f->CreateDataSet(QStringLiteral("SELECT * FROM kvt_Rec ORDER BY recID"), true, false));
        ds->open();
    }
    // Reads the table through a query of its own, not the buffer of ds, so it shows what was
    // really saved.
    QString name(int id) {
        QString s;
        f->QueryString(QStringLiteral("SELECT recName FROM kvt_Rec WHERE recID=%1").arg(id), s);
        return s;
    }
    kvdata::Field& fld(const char* n) { return ds->fieldByName(QString::fromLatin1(n)); }

    // Declared before ds, so the dataset is destroyed before the factory that made it.
    std::shared_ptr<TkvDSFactory> f;
    std::unique_ptr<kvdata::DataSet> ds;
};

} // namespace

TEST_F(RecordRoutinesTest, SaveQuestion) {
    // With no edit under way, or no dataset at all, there is nothing to save and the result is
    // mrOk.
    EXPECT_EQ(db->QuerySaveChanges(ds.get(), true), mrOk);
    EXPECT_EQ(db->QuerySaveChanges(nullptr, true), mrOk);
    {
        // Closing the question by the window gives Cancel with a cancel button, else No.
        kvtest::ScriptedAnswerer boxes;
        ds->edit();
        fld("recName").setAsString(QStringLiteral("kept"));
        // An answerer without answers returns mrCancel, which is passed on here and leaves the
        // edit open.
        EXPECT_EQ(db->QuerySaveChanges(ds.get(), true), mrCancel);
        EXPECT_TRUE(ds->isEditing());
        // Without a cancel button the same mrCancel is turned into mrNo: the edit is dropped and
        // the table keeps 'one'.
        EXPECT_EQ(db->QuerySaveChanges(ds.get(), false), mrNo);
        EXPECT_FALSE(ds->isEditing());
        EXPECT_EQ(boxes.texts.size(), 2);
        EXPECT_EQ(name(1), QStringLiteral("one"));
    }
    {
        // The user's Yes saves.
        kvtest::ScriptedAnswerer yes;
        yes.answers = {mrYes};
        ds->edit();
        fld("recName").setAsString(QStringLiteral("asked"));
        EXPECT_EQ(db->QuerySaveChanges(ds.get(), true), mrYes);
        EXPECT_EQ(name(1), QStringLiteral("asked"));
        EXPECT_EQ(yes.texts, QStringList{QStringLiteral("Do you want to save changes?")});
    }
    // With the confirmation off the changes are saved unasked, and the result is mrYes as if the
    // user had agreed.
    sys()->SetConfirmSave(false);
    ds->edit();
    fld("recName").setAsString(QStringLiteral("saved"));
    EXPECT_EQ(db->QuerySaveChanges(ds.get(), true), mrYes);
    EXPECT_EQ(name(1), QStringLiteral("saved"));
}

TEST_F(RecordRoutinesTest, DeleteCancelAndEmptiness) {
    std::unique_ptr<kvdata::DataSet> empty(
        f->CreateDataSet(QStringLiteral("SELECT * FROM kvt_Rec WHERE 0=1"), true, false));
    EXPECT_FALSE(db->CanDelete(empty.get(), false)); // closed
    empty->open();
    EXPECT_TRUE(db->IsDataSetEmpty(empty.get()));
    EXPECT_FALSE(db->CanDelete(empty.get(), false));
    EXPECT_FALSE(db->CanDelete(nullptr, false));
    EXPECT_TRUE(db->CanDelete(ds.get(), false));
    {
        kvtest::ScriptedAnswerer boxes; // closing the question is No
        EXPECT_FALSE(db->CanDelete(ds.get(), true));
        EXPECT_FALSE(db->CancelChanges(ds.get(), true)); // not editing: no question
        ds->edit();
        EXPECT_FALSE(db->CancelChanges(ds.get(), true));
        EXPECT_TRUE(ds->isEditing());
        // One question from CanDelete and one from CancelChanges during the edit; the call outside
        // an edit added none.
        EXPECT_EQ(boxes.texts.size(), 2);
    }
    {
        // The user's Yes to the questions deletes and cancels.
        kvtest::ScriptedAnswerer yes;
        yes.answers = {mrYes, mrYes};
        EXPECT_TRUE(db->CanDelete(ds.get(), true));
        EXPECT_TRUE(db->CancelChanges(ds.get(), true));
        EXPECT_FALSE(ds->isEditing());
        EXPECT_EQ(yes.texts, (QStringList{QStringLiteral("Do you want to delete this record?"),
                                          QStringLiteral("Do you want to cancel changes?")}));
        ds->edit();
    }
    // False means do not ask: the edit is dropped at once.
    EXPECT_TRUE(db->CancelChanges(ds.get(), false));
    sys()->SetConfirmDelete(false);
    EXPECT_TRUE(db->CanDelete(ds.get(), true));
    EXPECT_TRUE(db->DeleteRecord(ds.get(), QStringLiteral("rec"), true));
    // Two rows were inserted and one DeleteRecord leaves one, so the earlier CanDelete calls that
    // returned true removed nothing.
    EXPECT_EQ(f->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM kvt_Rec")), 1);
}

TEST_F(RecordRoutinesTest, FieldRoutinesAndChangedFields) {
    EXPECT_EQ(db->FieldAsStringDef(&fld("recNote"), QStringLiteral("-")), QStringLiteral("n1"));
    ds->next();
    EXPECT_EQ(db->FieldAsStringDef(&fld("recNote"), QStringLiteral("-")), QStringLiteral("-"));
    ds->first();
    ds->edit();
    // A leftover text shows that the routine replaces the string instead of appending to it.
    QString sql = QStringLiteral("stale");
    // An empty string is stored as NULL in this field, which the update text below then shows as
    // recNote=NULL.
    db->SetFieldValue(&fld("recNote"), QStringLiteral(""));
    EXPECT_TRUE(fld("recNote").isNull());
    db->SetFieldValue(&fld("recName"), QStringLiteral("O'Neil"));
    // The first list names fields to leave out, the second those to take; an empty list sets no
    // limit. Names match without regard to case, and the quote in O'Neil is doubled.
    db->GetChangedFieldsSQL(sql, ds.get(), {}, {QStringLiteral("RECNAME")});
    EXPECT_EQ(sql, QStringLiteral("recName='O''Neil'"));
    db->GetChangedFieldsSQL(sql, ds.get(), {QStringLiteral("recname")}, {});
    EXPECT_EQ(sql, QStringLiteral("recNote=NULL"));
    ds->cancel();
    db->GetChangedFieldsSQL(sql, ds.get(), {}, {});
    EXPECT_EQ(sql, QString());

    QList<kvdata::Field*> list;
    db->CollectFields(list, ds.get(), {QStringLiteral("RECID")}, {});
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0]->fieldName(), QStringLiteral("recName"));
    // The take list sets the order: recNote comes first and recID second, against their order in
    // the table. The unknown name is skipped, and the two fields of the earlier call are cleared.
    db->CollectFields(list, ds.get(), {},
                      {QStringLiteral("recNote"), QStringLiteral("nope"), QStringLiteral("recID")});
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1]->fieldName(), QStringLiteral("recID"));
}

TEST_F(RecordRoutinesTest, AppendCopyAndExistence) {
    f->ExecSQL(
        QStringLiteral("CREATE TABLE kvt_Copy (recID int NOT NULL PRIMARY KEY, recName varchar(20) NULL)"),
        false, true);
    std::unique_ptr<kvdata::DataSet> dest(
        f->CreateDataSet(QStringLiteral("SELECT * FROM kvt_Copy"), true, false));
    EXPECT_FALSE(db->AppendRecords(nullptr, dest.get()));
    ds->close();
    // recNote has no counterpart in kvt_Copy and does not stop the copy; both rows arrive.
    EXPECT_TRUE(db->AppendRecords(ds.get(), dest.get())); // opens both
    EXPECT_EQ(f->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM kvt_Copy")), 2);

    dest->append();
    ds->first();
    // Leaving out recID keeps the source's key 1 from the new record, while recName is copied.
    db->CopyFieldValues(ds.get(), dest.get(), {QStringLiteral("RECID")});
    EXPECT_TRUE(fld("recID").value() != dest->fieldByName(QStringLiteral("recID")).value());
    EXPECT_EQ(dest->fieldByName(QStringLiteral("recName")).asString(), QStringLiteral("one"));
    dest->cancel();

    // The ORDER BY goes, the rest is counted.
    EXPECT_TRUE(
        db->RecordsExist(QStringLiteral("SELECT recID FROM kvt_Rec WHERE recID > 1 ORDER BY recName")));
    // The ids are 1 and 2, so "> 1" finds one row and "> 5" none.
    EXPECT_FALSE(
        db->RecordsExist(QStringLiteral("SELECT recID FROM kvt_Rec WHERE recID > 5 ORDER BY recName")));
}
