#pragma once
// The base of the merge context and of every merger: datasets on the package and
// on the target, statements, the literals of the target's dialect, and the
// context's logging, progress and abort services.
#include "orvex/kvAxSql.h"
#include "platform/jet/StagingDatabase.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace sqlclient {
struct ColumnInfo;
}

namespace orvex {

using jet::Rows;

class TkvAxInterface;

// How one table is merged, from the package's table list.
struct TkvAxTableInfo {
    QString PK;           // key fields, ";"-separated
    QString Prefix;       // column prefix; Prefix + "LastUpdated" is the change time
    QString MergeWhere;   // package rows to merge (and target rows to delete with DestDelete)
    QString TargetWhere;  // target rows the merge sees; set by mergers only
    QString SelfFKFields; // parent key fields of a tree table
    bool DestDelete = false;
    bool SelfRelated = false;
};

// An editable target dataset: the rows of one target query, located by key,
// changed through INSERT, UPDATE and DELETE statements of the target's dialect.
class TkvAxTarget {
public:
    TkvAxTarget(TkvAxInterface& context, const QString& table, const QString& selectSql,
                const QString& keyFields);
    const QString& Table() const { return m_table; }
    const QString& KeyFields() const { return m_keyFields; }
    Rows& Data() { return m_rows; }
    int Count() const { return m_rows.size(); }
    QVariant Value(int row, const QString& column) const { return m_rows.value(row, column); }
    // Row index of the key (text compared without regard to case and trailing blanks), -1 when absent.
    int Locate(const QString& fields, const QVariant& key);
    // Writes a new row; the columns not given keep their defaults. Raises sqlclient::SqlError.
    int Append(const QHash<QString, QVariant>& values);
    // Writes changed columns of a row, located by its key as read. Raises sqlclient::SqlError,
    // and kvp::Exception when the row is no longer in the database.
    void Update(int row, const QHash<QString, QVariant>& values);
    void Delete(int row);
    // Drops the rows read whose columns hold these values (lower-case names), after another
    // dataset deleted them from the database; nothing is written.
    void Forget(const QHash<QString, QVariant>& values);
    // Target column names (as the query gives them) that may be written.
    const QStringList& WritableColumns() const { return m_writable; }

private:
    QString RowCondition(int row) const;
    QString ColumnLiteral(int column, const QVariant& value) const;
    TkvAxInterface& m_context;
    QString m_table;
    QString m_keyFields;
    Rows m_rows;
    QStringList m_types; // server type names by column
    QStringList m_writable;
    struct Index {
        QVector<int> columns;
        QHash<QString, int> rows; // key text -> first row holding it
        bool dirty = true;
    };
    QString IndexKey(const Index& index, int row) const;
    void IndexAppended(int row);
    void IndexChanged(const QVector<QVariant>& before, int row);
    QHash<QString, Index> m_indexes; // by lower-case field list
};

// Normalised text of a key for case-insensitive lookups.
QString KeyIndexText(const QVariant& key);

// A log entry of a Czech lead ("...:") and an error. The database engine's and the package
// reader's messages are English: they go on a line of their own, so no line mixes languages.
QString WithError(const QString& lead, const std::exception& e);
bool IsEnglishMessage(const std::exception& e);
// True when the error is the database's lock time-out (another connection kept its lock).
bool IsLockTimeout(const std::exception& e);

class TkvAxBase {
public:
    explicit TkvAxBase(TkvAxInterface& context) : m_context(context) {}
    virtual ~TkvAxBase() = default;
    TkvAxBase(const TkvAxBase&) = delete;
    TkvAxBase& operator=(const TkvAxBase&) = delete;

    virtual void GetTableInfo(const QString& table, TkvAxTableInfo& info);
    virtual void CheckAbort();
    virtual void ProgressStart(int maximum);
    virtual void ProgressStep();
    virtual void Log(const QString& text);

    TkvAxInterface& Context() const { return m_context; }
    int TargetKind() const;

    // A read-only package query (Jet SQL).
    Rows Package(const QString& sql);
    // A read-only target query.
    Rows Target(const QString& sql);
    // Runs a target statement; errors propagate.
    void ExecSql(const QString& sql);
    // Runs a target statement; an error is logged, counted as a failure of this
    // database's merge, and the caller goes on.
    bool ExecSqlLogged(const QString& sql);

    QString QuoteName(const QString& name) const { return orvex::QuoteName(name, TargetKind()); }
    QString EqualsLiteral(const QVariant& v) const { return orvex::EqualsLiteral(v, TargetKind()); }
    QString KeyCondition(const QString& fields, const QVariant& key) const {
        return orvex::KeyCondition(fields, key, TargetKind());
    }
    static QString Lit(const QString& text) { return TextLiteral(text); }
    static QString Plain(const QString& table) { return orvex::QuoteName(table, kKindPackage); }

private:
    TkvAxInterface& m_context;
};

} // namespace orvex
