/*
 * Replaces the database layer with objects held in memory. FakeFactory hands out FakeDS objects,
 * and each of them opens the table registered under its SQL text and reports its work back to the
 * factory's log. The component attaches itself through the handler setters, and the do...
 * overrides call those handlers in a fixed order around the base class events. The factory has to
 * outlive its datasets, because they keep a reference to it. FakeServices must exist while code
 * under test asks for the user, the language or the database service.
 */
#pragma once
// A small back end for the dataset component's tests: a factory whose datasets
// read scripted tables by their SQL, fire the extension's Early and Late
// handlers around their events like the real datasets, and log every SQL
// statement, transaction step and row write in one list, so tests can check
// what ran and in which order.
#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/interfaces/kvFormInterfaces.h"
#include "core/interfaces/kvValueRecords.h"
#include "platform/data/DataSet.h"
#include "platform/data/VectorRowProvider.h"
#include "tests/common/kvNullServices.h"

#include <QHash>
#include <QRegularExpression>

namespace kvtest::dsfake {

using namespace kv;

// The cells of a row stand in the same order as the columns.
struct FakeTable {
    QVector<sqlclient::ColumnInfo> columns;
    QVector<kvdata::Row> rows;
};

class FakeFactory;

// Keeps the SQL as plain text and composes nothing; the same text later serves as the key into
// FakeFactory::tables.
class FakeSQL : public NullIkvSQL {
public:
    QString text;
    // When set, the next open delivers the columns without rows and is logged as "open-empty".
    bool emptyResult = false;
    QString ComposeSQL() override { return text; }
    void SetSQLText(const QString& S) override { text = S; }
    bool GetEmptyResult() override { return emptyResult; }
    void SetEmptyResult(bool Value) override { emptyResult = Value; }
};

// One object plays the dataset, its link, its SQL interface and its event extension, so GetDS can
// simply return this.
class FakeDS : public kvdata::DataSet, public IkvDataSetLink, public NullIkvDS, public NullIkvDEO {
public:
    FakeDS(FakeFactory& AFactory, const QString& ASQL, bool AEditable);

    IkvDS* GetDS() override { return this; }

    // --- IkvDS
    QString GetSQL() override { return sql.text; }
    // Closes first, so rows of the old SQL are never shown under the new text. The parameters are
    // dropped as well, so they have to be set after the SQL.
    void SetSQL(const QString& S) override {
        close();
        sql.text = S;
        params.clear();
    }
    TkvStatementList* GetStatementList() override { return &statements; }
    // Closes the dataset, so a new value takes effect at the next open. Names are stored in lower
    // case, which makes "ID" and "id" the same parameter.
    void SetParam(const QString& Name, const QString& Value) override {
        close();
        params.insert(Name.toLower(), Value);
    }
    QString GetParam(const QString& Name) override { return params.value(Name.toLower()); }
    int GetParamCount() override { return ParamNames().size(); }
    // An index out of range gives an empty string.
    QString GetParamName(int Index) override { return ParamNames().value(Index); }
    void CopyParams(kvdata::DataSet* Source) override;
    void ExecSQL() override;
    void SetMasterLink(kvdata::DataSet* Master, const QString& DetailFields, const QString& MasterFields,
                       bool NoLinkRequery) override {
        // The link is just recorded for tests to inspect; moving in the master has no effect on
        // this dataset.
        masterLink = {Master, DetailFields, MasterFields, NoLinkRequery};
    }
    bool IsEmpty() override { return isEmpty(); }
    void Requery(bool KeepPosition, bool Reopen) override;
    // Reports success whenever it returns; an error while opening still leaves it as an exception.
    bool TryRequery(bool KeepPosition) override {
        Requery(KeepPosition, false);
        return true;
    }

    // --- IkvDEO
    TkvStringList* GetDefaultValues() override { return &defaults; }
    TkvStringList* GetLookupInfos() override { return &lookups; }
    TkvStringList* GetMandatoryValues() override { return &mandatory; }
// Creates a getter and a setter that share one entry in handlers, stored under the event's name as
// text. FAKE_HANDLER(AfterPostLate), for example, gives GetOnAfterPostLate and SetOnAfterPostLate
// with the key "AfterPostLate". Fire looks up the same text, so a name spelled differently there
// would silently call nothing.
#define FAKE_HANDLER(Name)                                                                                   \
    TDataSetNotifyEvent GetOn##Name() const override {                                                       \
        return handlers.value(QStringLiteral(#Name));                                                        \
    }                                                                                                        \
    void SetOn##Name(const TDataSetNotifyEvent& AHandler) override {                                         \
        handlers.insert(QStringLiteral(#Name), AHandler);                                                    \
    }
    FAKE_HANDLER(BeforeOpenLate)
    FAKE_HANDLER(BeforeOpenEarly)
    FAKE_HANDLER(AfterOpenLate)
    FAKE_HANDLER(AfterOpenEarly)
    FAKE_HANDLER(BeforeInsertLate)
    FAKE_HANDLER(BeforeInsertEarly)
    FAKE_HANDLER(AfterInsertLate)
    FAKE_HANDLER(AfterPostLate)
    FAKE_HANDLER(AfterScrollLate)
    FAKE_HANDLER(BeforeDeleteLate)
    FAKE_HANDLER(BeforePostLate)
    FAKE_HANDLER(AfterInsertEarly)
    FAKE_HANDLER(AfterPostEarly)
    FAKE_HANDLER(AfterScrollEarly)
    FAKE_HANDLER(BeforeDeleteEarly)
    FAKE_HANDLER(BeforePostEarly)
    FAKE_HANDLER(AfterDeleteEarly)
    FAKE_HANDLER(AfterDeleteLate)
    FAKE_HANDLER(AfterCloseLate)
    FAKE_HANDLER(AfterCloseEarly)
    FAKE_HANDLER(AfterCancelLate)
    FAKE_HANDLER(AfterCancelEarly)
    FAKE_HANDLER(BeforeCloseEarly)
    FAKE_HANDLER(BeforeCloseLate)
    FAKE_HANDLER(BeforeActivate)
#undef FAKE_HANDLER
    TFieldNotifyEvent GetOnFieldChange() const override {
        return fieldChange;
    }
    void SetOnFieldChange(const TFieldNotifyEvent& AHandler) override {
        fieldChange = AHandler;
    }
    bool IsEndingInsert() override {
        return isEndingInsert();
    }
    QObject* GetOwnerObject() override {
        return owner;
    }
    void SetOwnerObject(QObject* Value) override {
        owner = Value;
    }
    TkvLookupInfo* FindLookupInfo(const QString& FieldName) override {
        const int i = lookups.IndexOf(FieldName);
        // Gives null both for a field that is not listed and for an entry whose object is not a
        // TkvLookupInfo.
        return i < 0 ? nullptr : dynamic_cast<TkvLookupInfo*>(lookups.GetObject(i));
    }
    IkvDSFactory* GetFactory() override;
    IkvSQL* GetSQLObject() override {
        return &sql;
    }

    // The parameter names written between two "#" in the SQL, in order.
    QStringList ParamNames() const;

    // Held by reference, not owned.
    FakeFactory& factory;
    FakeSQL sql;
    // Text collected here is appended to the log line of an open, after the word "after", so a
    // test can see which statements accompanied it.
    TkvStatementList statements;
    // Keys are in lower case; SetParam, GetParam and ExecSQL all rely on this.
    QHash<QString, QString> params;
    TkvStringList defaults, lookups, mandatory;
    QHash<QString, TDataSetNotifyEvent> handlers;
    TFieldNotifyEvent fieldChange;
    QObject* owner = nullptr;
    struct Link {
        kvdata::DataSet* master = nullptr;
        QString detailFields, masterFields;
        bool noLinkRequery = true;
    } masterLink;
    // Goes up by one for each Requery, including those made through TryRequery.
    int requeries = 0;

protected:
    // Works on a copy of the handler, so a handler may replace its own entry while it runs. An
    // event without a handler is skipped.
    void Fire(const char* AName) {
        if (auto h = handlers.value(QLatin1String(AName))) h(this);
    }
    // Each of these overrides runs the Early handler, then the base class event, then the Late
    // handler. The order matters to code that must act before or after the dataset's ordinary
    // handlers, and an exception from one step keeps the later steps from running.
    void doBeforeOpen() override {
        Fire("BeforeOpenEarly");
        DataSet::doBeforeOpen();
        Fire("BeforeOpenLate");
    }
    void doAfterOpen() override {
        Fire("AfterOpenEarly");
        DataSet::doAfterOpen();
        Fire("AfterOpenLate");
    }
    void doBeforeClose() override {
        Fire("BeforeCloseEarly");
        DataSet::doBeforeClose();
        Fire("BeforeCloseLate");
    }
    void doAfterClose() override {
        Fire("AfterCloseEarly");
        DataSet::doAfterClose();
        Fire("AfterCloseLate");
    }
    void doBeforeInsert() override {
        Fire("BeforeInsertEarly");
        DataSet::doBeforeInsert();
        Fire("BeforeInsertLate");
    }
    void doAfterInsert() override {
        Fire("AfterInsertEarly");
        DataSet::doAfterInsert();
        Fire("AfterInsertLate");
    }
    // An exception from the Early handler or the base event ends the method before the Late
    // handler, so work placed there can count on the earlier steps having finished.
    void doBeforePost() override {
        Fire("BeforePostEarly");
        DataSet::doBeforePost();
        Fire("BeforePostLate");
    }
    void doAfterPost() override {
        Fire("AfterPostEarly");
        DataSet::doAfterPost();
        Fire("AfterPostLate");
    }
    void doBeforeDelete() override {
        Fire("BeforeDeleteEarly");
        DataSet::doBeforeDelete();
        Fire("BeforeDeleteLate");
    }
    void doAfterDelete() override {
        Fire("AfterDeleteEarly");
        DataSet::doAfterDelete();
        Fire("AfterDeleteLate");
    }
    void doAfterCancel() override {
        Fire("AfterCancelEarly");
        DataSet::doAfterCancel();
        Fire("AfterCancelLate");
    }
    void doAfterScroll() override {
        Fire("AfterScrollEarly");
        DataSet::doAfterScroll();
        Fire("AfterScrollLate");
    }
    // Field changes have a single handler, with no Early and Late pair, and the base class method
    // is not called.
    void doFieldChange(kvdata::Field& AField) override {
        if (fieldChange) fieldChange(&AField);
    }
};

class FakeFactory : public NullIkvDSFactory {
public:
    // Tables by SQL text; a dataset over an unknown SQL has no columns.
    QHash<QString, FakeTable> tables;
    // Every statement, transaction step ("BEGIN", "COMMIT", "ROLLBACK") and row
    // write ("write <table>: insert|update|delete") in order.
    QStringList log;
    // Plain pointers in order of creation. The factory neither deletes the datasets nor removes
    // them from the list, so use an entry only while the dataset's owner is alive.
    QList<FakeDS*> created;
    // What the scalar queries answer.
    int maxValue = 0;
    // Takes precedence over maxValue: to make a query answer 5, set maxValue to 5 and this to
    // false.
    bool maxIsNull = true;
    bool queryFails = false;

    // The last argument is ignored. The caller has to take care of the returned dataset's
    // lifetime.
    kvdata::DataSet* CreateDataSet(const QString& SQL, bool Editable, bool) override {
        auto* ds = new FakeDS(*this, SQL, Editable);
        created << ds;
        return ds;
    }
    void BeginTransaction() override { log << QStringLiteral("BEGIN"); }
    void CommitTransaction() override { log << QStringLiteral("COMMIT"); }
    void RollbackTransaction() override { log << QStringLiteral("ROLLBACK"); }
    // Adds brackets and nothing more, so _LangText becomes [_LangText].
    QString QuoteName(const QString& Name) override { return QLatin1Char('[') + Name + QLatin1Char(']'); }
    QString VarToSQL(const QVariant& Value) override;
    bool QueryIntegerEx(const QString& SQL, int& Value, bool& IsNull) override {
        // Logged before the failure check, so a failing query shows up in the log too. In that
        // case Value and IsNull keep what the caller put in them.
        log << SQL;
        if (queryFails) return false;
        Value = maxIsNull ? 0 : maxValue;
        IsNull = maxIsNull;
        return true;
    }
    // Answers -1 when the query fails and 0 when the result is null.
    int QueryInteger(const QString& SQL) override {
        int v = 0;
        bool n = false;
        return QueryIntegerEx(SQL, v, n) ? v : -1;
    }
};

// An application that names its user and language.
class FakeApp : public NullIkvApp {
public:
    QString userName = QStringLiteral("tester");
    // Tests expect this number in lnt_lngID and in the list of copied languages.
    int langID = 7;
    QString GetUserName() override { return userName; }
    int GetLangID() override { return langID; }
};

// A database service that records the texts copied to the other languages.
class FakeDB : public NullIkvDB {
public:
    // Holds the arguments of one call. The language list and the three text lists belong together
    // by position.
    struct LangTextCall {
        QString objectType, objectID;
        QList<int> langs;
        QStringList shortcuts, shortTexts, longTexts;
        bool skipCurrent = false;
    };
    QList<LangTextCall> langTextCalls;
    bool AddLangTextAllLanguages(const QString& ObjectTypeID, const QString& ObjectID,
                                 const QList<int>& LanguageIDs, const QStringList& Shortcuts,
                                 const QStringList& ShortTexts, const QStringList& LongTexts,
                                 bool SkipCurrentLanguage) override {
        // Nothing is stored as rows; a test reads the recorded arguments instead, and the call
        // reports success each time.
        langTextCalls << LangTextCall{ObjectTypeID, ObjectID,  LanguageIDs,        Shortcuts,
                                      ShortTexts,   LongTexts, SkipCurrentLanguage};
        return true;
    }
};

// Installs FakeApp and FakeDB as the services for a test's life.
struct FakeServices {
    // Installs both services globally, and the destructor sets them back to null, so two instances
    // should not overlap.
    FakeServices();
    ~FakeServices();
    // Kept public so that a test can change the user or language, or read the recorded calls,
    // while the services are installed.
    std::shared_ptr<FakeApp> app;
    std::shared_ptr<FakeDB> db;
};

} // namespace kvtest::dsfake
