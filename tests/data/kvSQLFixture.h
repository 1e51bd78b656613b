/*
 * Lets the composer run without a database or the application around it. The composer asks its
 * state object for the factory, lookups, statement list and dataset, and hands back the text to
 * execute; the other services are reached through globals. The classes here answer from public
 * members that a test sets beforehand or reads afterwards. ComposerTest ties them together: SetUp
 * installs the services, and TearDown clears them again so that nothing leaks into the next test.
 */
#pragma once
// Fakes around the SQL composer: the extension state, a factory that makes SQL Server literals,
// and application and tools services with just what the composer asks of them.
#include "common/kvNullServices.h"
#include "core/util/kvFormat.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "data/sql/kvSQL.h"
#include "platform/data/DataSet.h"
#include "platform/data/VectorRowProvider.h"

#include <gtest/gtest.h>
#include <map>

namespace kvtest {

class FakeFactory : public NullIkvDSFactory {
public:
    // An empty name stays empty rather than turning into a pair of brackets.
    QString QuoteName(const QString& Name) override { return Name.isEmpty() ? Name : "[" + Name + "]"; }
    QString DateToSQL(const QDateTime& Value) override { return "'" + Value.toString("yyyy-MM-dd") + "'"; }
    QString DateTimeToSQL(const QDateTime& Value) override {
        return "'" + Value.toString("yyyy-MM-dd HH:mm:ss.zzz") + "'";
    }
    QString VarToSQL(const QVariant& Value) override {
        // A missing value becomes the word NULL without quotes, before the type is looked at.
        if (VarIsClear(Value)) return "NULL";
        switch (Value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            return Value.toString();
        case QMetaType::Double:
            return Value.toString().replace(',', '.');
        case QMetaType::Bool:
            return Value.toBool() ? "1" : "0";
        case QMetaType::QDateTime:
            return DateTimeToSQL(Value.toDateTime());
        default:
            return QuoteString(Value.toString());
        }
    }
    // Chooses the literal by the type of the column, not of the value, because text typed by a
    // user arrives as a string for a numeric column too.
    QString FieldValueToSQL(const QVariant& Value, kvdata::FieldType AType) override {
        using kvdata::FieldType;
        if (VarIsNull(Value)) return "NULL";
        const QString text = VarToStr(Value);
        switch (AType) {
        case FieldType::String:
        case FieldType::WideString:
        case FieldType::Memo:
            return QuoteString(text);
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::LargeInt: {
            bool ok = false;
            // The conversion serves as a check only: "12a" sets ok to false and raises, while "12"
            // is returned as the text it was.
            text.toLongLong(&ok);
            if (!ok) throw kv::Exception(Format("Value '%s' is not a valid number.", {text}));
            return text;
        }
        case FieldType::Boolean:
            return Value.toBool() ? "1" : "0";
        case FieldType::Date:
            return DateToSQL(Value.toDateTime());
        case FieldType::DateTime:
        case FieldType::Time:
            return DateTimeToSQL(Value.toDateTime());
        // Other types, floats among them, go out unquoted, so "2.5" stays 2.5.
        default:
            return text;
        }
    }
    // The structure probe of the string-column cache.
    std::function<kvdata::DataSet*(const QString&)> onCreateDataSet;
    // Lists the statements in the order they were asked for, which lets a test count the probes.
    QStringList created;
    kvdata::DataSet* CreateDataSet(const QString& SQL, bool, bool) override {
        created << SQL;
        // With no callback set the answer is null, which plays a probe that failed.
        return onCreateDataSet ? onCreateDataSet(SQL) : nullptr;
    }
};

class FakeState : public TkvSQLState {
public:
    FakeFactory factory;
    // Holds plain pointers; the test that enters a lookup keeps it alive.
    std::map<QString, TkvLookupInfo*> lookups;
    TkvStatementList statements;
    kvdata::DataSet dataSet{"dst"};
    bool clientSide = false;
    // -1 means that no limit is set.
    int loadLimit = -1;
    int askPoint = 0;
    QString executed;
    int applied = 0;

    IkvDSFactory* GetFactory() override { return &factory; }
    TkvLookupInfo* FindLookupInfo(const QString& FieldName) override {
        auto it = lookups.find(FieldName);
        return it == lookups.end() ? nullptr : it->second;
    }
    TkvStatementList* GetStatementList() override { return &statements; }
    kvdata::DataSet* GetDataSet() override { return &dataSet; }
    bool IsClientSide() override { return clientSide; }
    int GetLoadLimit() override { return loadLimit; }
    void SetLoadLimit(int Value) override { loadLimit = Value; }
    void SetAskPoint(int Value) override { askPoint = Value; }
    void SetExecutedSQL(const QString& SQL) override {
        executed = SQL;
        ++applied;
    }
};

class FakeApp : public NullIkvApp {
public:
    QString prefix, postfix;
    // With both texts empty, the default, the wrapper leaves a sort column as it was.
    QString GetCollateWrapper(bool APostfix, int) override { return APostfix ? postfix : prefix; }
};

class FakeTools : public NullIkvTools {
public:
    std::map<QObject*, kvdata::Field*> fields;
    std::map<QObject*, kvdata::Field*> lookupKeys;
    // The macro-name walk of the tools service.
    void GetMacroNames(QStringList& AList, const QString& AText) override {
        AList.clear();
        // A mark opens a name and the next mark must follow its last character. For "#a#b#" the
        // name a is taken, the search resumes behind its closing mark, and the last mark opens
        // nothing, so the list is just a.
        qsizetype i = AText.indexOf('#');
        while (i >= 0) {
            qsizetype j = i + 1;
            while (j < AText.size() && IsMacroNameChar(AText[j]))
                ++j;
            // The text ended before a closing mark, so nothing further can be a name.
            if (j >= AText.size()) break;
            if (AText[j] == '#' && j > i + 1) {
                const QString name = AText.mid(i + 1, j - i - 1);
                // Names differing only in case count as one, and the first spelling is kept.
                if (!AList.contains(name, Qt::CaseInsensitive)) AList << name;
            }
            i = AText.indexOf('#', j + 1);
        }
    }
    kvdata::Field* GetComponentField(QObject* AComponent) override {
        auto it = fields.find(AComponent);
        return it == fields.end() ? nullptr : it->second;
    }
    kvdata::Field* GetLookupKeyField(QObject* AComponent, bool) override {
        auto it = lookupKeys.find(AComponent);
        return it == lookupKeys.end() ? nullptr : it->second;
    }
    QString GetComponentCaption(QObject* AComponent) override { return AComponent->objectName(); }
};

// A composer over the fake state with the fake services installed.
class ComposerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto app = std::make_shared<FakeApp>();
        auto tools = std::make_shared<FakeTools>();
        // The bare pointers give tests access to the fakes; the shared pointers handed over below
        // keep the objects alive.
        m_app = app.get();
        m_tools = tools.get();
        SetApp(app);
        SetTools(tools);
    }
    void TearDown() override { ClearServiceGlobals(); }

    // Has to be declared before sql, which takes its address: members are built in this order and
    // destroyed in reverse.
    FakeState state;
    TkvSQL sql{&state};
    FakeApp* m_app = nullptr;
    FakeTools* m_tools = nullptr;
};

} // namespace kvtest
