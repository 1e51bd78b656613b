#pragma once
// The record merge engine every merger is built on: a package row is inserted into
// the target when its key is missing there, and overwrites the target row when it
// is not older (by the table's change-time column). TkvAxExpOther merges whole
// tables, trees parents first; TkvAxExpRights adds the right objects the target
// lacks for the merged objects.
#include "orvex/kvAxInterface.h"

#include <QSet>

namespace orvex {

class TkvAxExpRights;

class TkvAxImportExport : public TkvAxBase {
public:
    explicit TkvAxImportExport(TkvAxInterface& context) : TkvAxBase(context) {}

    Rows& AllTables() { return Context().AllTables(); }
    QVariant GetKeyValues(const Rows& rows, int row, const QString& keyFields) const;
    bool IsSourceNewer(const Rows& src, int row, TkvAxTarget& target, int targetRow,
                       const TkvAxTableInfo& info) const;
    bool NeedsMerge(const Rows& src, int row, TkvAxTarget& target, const TkvAxTableInfo& info);
    // Merges one package row; returns its key. A failed write is logged and counted.
    QVariant MergeRecord(const Rows& src, int row, TkvAxTarget& target, const QString& table,
                         const TkvAxTableInfo& info, const QSet<QString>& excluded = {});
    // Every package row of the query into the target.
    void MergeAll(const Rows& src, TkvAxTarget& target, const QString& table, const TkvAxTableInfo& info,
                  TkvAxExpRights* collector = nullptr);
    QString GetLanguageList();
    // Called after every row MergeRecord wrote.
    virtual void RecordMerged(const QString& table, const QVariant& key, bool inserted) {}
    bool InTargetGroups(const QVariant& groupId) { return Context().InTargetGroups(groupId); }
    QString Groups() { return Context().GetObjectGroupList(); }
    TkvAxTableInfo Info(const QString& table) {
        TkvAxTableInfo info;
        GetTableInfo(table, info);
        return info;
    }
    // An editable target dataset over "SELECT * FROM <table>" [+ " WHERE " + where].
    std::unique_ptr<TkvAxTarget> OpenTarget(const QString& table, const QString& where = QString());
    // "SELECT * FROM <table> WHERE <where>" on the package.
    Rows PackageRows(const QString& table, const QString& where = QString());
    // Package texts of type T of X (in the target's languages unless `allLanguages`) into `texts`.
    void MergeTexts(int objectType, const QVariant& objectId, TkvAxTarget& texts, bool allLanguages = false);
    // "UPDATE <table> SET <column>=<new> WHERE <column>=<old><extra>", logged on failure.
    void Rekey(const QString& table, const QString& column, const QVariant& newKey, const QVariant& oldKey,
               const QString& extra = QString());
    // The target key of another row that carries the same name (the condition on the
    // name fields) as the package row `row`; null when there is none.
    QVariant FindRenamedKey(const QString& table, const QString& nameFields, const Rows& src, int row);

private:
    QString m_languages;
    bool m_languagesRead = false;
};

class TkvAxExpRights : public TkvAxImportExport {
public:
    TkvAxExpRights(TkvAxInterface& context, const QString& objectType, const QString& caption)
        : TkvAxImportExport(context), m_type(objectType), m_caption(caption) {}
    void AddObject(const QString& id) { m_ids << id; }
    void MergeRights();
    static void RunCorrection(TkvAxInterface& context);

private:
    void MergeRightObject(const Rows& src, int row, TkvAxTarget& objects, TkvAxTarget& texts,
                          TkvAxTarget& rights);
    QString m_type;
    QString m_caption;
    QStringList m_ids;
};

class TkvAxExpOther : public TkvAxImportExport {
public:
    explicit TkvAxExpOther(TkvAxInterface& context) : TkvAxImportExport(context) {}
    void MergeTable(const QString& table, const TkvAxTableInfo& info, TkvAxExpRights* collector = nullptr);
    void ResyncSequence(const QString& table) {} // Oracle targets only; none are written here
    static void RunAll(TkvAxInterface& context);
    static void RunCleanup(TkvAxInterface& context);

private:
    // The rows of the package's tree, parents first from the roots (rows without parent).
    void MergeLevel(const Rows& src, const QString& table, const TkvAxTableInfo& info, TkvAxTarget& target,
                    TkvAxExpRights* collector);
};

} // namespace orvex
