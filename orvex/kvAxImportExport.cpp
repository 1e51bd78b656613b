/*
 * Copies rows from the package to the target database: each is matched by primary key, then
 * appended, updated or left alone according to its timestamp. TkvAxExpOther applies this to whole
 * tables, flat or tree-shaped, and has a separate cleanup of rows that lost their counterpart.
 * TkvAxExpRights is filled with object ids while other mergers run and then adds the right objects
 * the target lacks. A failed row write is logged and noted in the shared context, and merging
 * continues with the next row.
 */
#include "orvex/kvAxImportExport.h"

#include "core/interfaces/kvFixedKeys.h"
#include "orvex/kvAxMergers.h"

#include <QDateTime>

namespace orvex {

namespace {

// Turns a database value into a comparable time, trying a text form with milliseconds first and
// then ISO. Null and unreadable values become one fixed early date, so a row without a timestamp
// loses to a dated one and ties with another that has none.
QDateTime AsDateTime(const QVariant& v) {
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    if (IsNull(v)) return zero;
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    QDateTime dt = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!dt.isValid()) dt = QDateTime::fromString(v.toString(), Qt::ISODate);
    return dt.isValid() ? dt : zero;
}

// Logins and passwords of named connections stay the target's own.
const QSet<QString>& KeptConnectionColumns() {
    // Names are in lower case because MergeRecord looks them up by the lowered column name.
    static const QSet<QString> kept{QStringLiteral("conlogin"), QStringLiteral("conpass")};
    return kept;
}

} // namespace

// --- TkvAxImportExport -------------------------------------------------------------

QVariant TkvAxImportExport::GetKeyValues(const Rows& rows, int row, const QString& keyFields) const {
    // The key fields come as a list separated by semicolons. One field gives the plain value;
    // several give a list of values in the order of the fields. Locate, KeyIndexText and
    // MergeLevel's root key depend on this difference in shape.
    const QStringList fields = keyFields.split(u';', Qt::SkipEmptyParts);
    if (fields.size() == 1) return rows.value(row, fields[0].trimmed());
    QVariantList values;
    for (const QString& f : fields)
        values << rows.value(row, f.trimmed());
    return values;
}

bool TkvAxImportExport::IsSourceNewer(const Rows& src, int row, TkvAxTarget& target, int targetRow,
                                      const TkvAxTableInfo& info) const {
    // Tables without a prefix have no timestamp to compare, so the package wins. Otherwise the
    // column name is built from the prefix: "fle" gives fleLastUpdated. On equal times the package
    // also wins, so repeating a run writes the same rows again.
    if (info.Prefix.isEmpty()) return true;
    const QString column = info.Prefix + QStringLiteral("LastUpdated");
    return AsDateTime(src.value(row, column)) >= AsDateTime(target.Value(targetRow, column));
}

bool TkvAxImportExport::NeedsMerge(const Rows& src, int row, TkvAxTarget& target,
                                   const TkvAxTableInfo& info) {
    // Makes the same decision as MergeRecord but writes nothing. Callers use it when skipping a
    // row must also skip work on its dependent rows.
    const int t = target.Locate(info.PK, GetKeyValues(src, row, info.PK));
    return t < 0 || IsSourceNewer(src, row, target, t, info);
}

QVariant TkvAxImportExport::MergeRecord(const Rows& src, int row, TkvAxTarget& target, const QString& table,
                                        const TkvAxTableInfo& info, const QSet<QString>& excluded) {
    // Appends or updates one row and returns the package key in every case, also when the target's
    // row is newer or the write fails. Callers rely on this to go on with child rows and rights.
    // Names in the excluded set must be in lower case.
    const QVariant key = GetKeyValues(src, row, info.PK);
    const int t = target.Locate(info.PK, key);
    if (t >= 0 && !IsSourceNewer(src, row, target, t, info)) return key;
    // Applies to existing connections only; a new one is appended with the login and password from
    // the package, as the target has none of its own yet.
    const bool keepLogins = t >= 0 && table.compare(QLatin1String("_Connections"), Qt::CaseInsensitive) == 0;
    QHash<QString, QVariant> values;
    // Only columns known to both sides are written. A target column that the package does not have
    // is left out of the values, so an update does not overwrite it with null.
    for (const QString& column : target.WritableColumns()) {
        const QString lower = column.toLower();
        if (excluded.contains(lower) || (keepLogins && KeptConnectionColumns().contains(lower))) continue;
        const int c = src.column(column);
        if (c >= 0) values.insert(lower, src.rows[row][c]);
    }
    // One row that cannot be written does not stop the run: the error is logged with table and key
    // and the failure is noted in the context. RecordMerged is reached only after a successful
    // write.
    try {
        if (t < 0)
            target.Append(values);
        else
            target.Update(t, values);
        RecordMerged(table, key, t < 0);
    } catch (const kvp::Exception& e) {
        Log(WithError(QStringLiteral("Chyba zápisu do tabulky %1 (%2):").arg(table, KeyText(key)), e));
        Context().NoteFailure();
    }
    return key;
}

void TkvAxImportExport::MergeAll(const Rows& src, TkvAxTarget& target, const QString& table,
                                 const TkvAxTableInfo& info, TkvAxExpRights* collector) {
    for (int r = 0; r < src.size(); ++r) {
        const QVariant key = MergeRecord(src, r, target, table, info);
        // The key is collected whether or not the row was written, so rights are also checked for
        // objects that were already up to date.
        if (collector) collector->AddObject(KeyText(key));
    }
}

QString TkvAxImportExport::GetLanguageList() {
    // The target's languages are read once per merger object and then kept. For an empty table the
    // list is the word NULL, because IN (NULL) is valid SQL that matches nothing, while IN ()
    // would be an error.
    if (!m_languagesRead) {
        const Rows r = Target(QStringLiteral("SELECT lngID FROM ") + QuoteName(QStringLiteral("_Language")));
        QStringList ids;
        for (const auto& row : r.rows)
            ids << QString::number(row[0].toLongLong());
        m_languages = ids.isEmpty() ? QStringLiteral("NULL") : ids.join(u',');
        m_languagesRead = true;
    }
    return m_languages;
}

std::unique_ptr<TkvAxTarget> TkvAxImportExport::OpenTarget(const QString& table, const QString& where) {
    QString key;
    // The primary key comes from the table register, compared without regard to case. An
    // unregistered table is opened with an empty key. The condition is SQL for the target and is
    // inserted as it stands.
    for (int r = 0; r < AllTables().size(); ++r)
        if (AllTables().value(r, QStringLiteral("Name")).toString().compare(table, Qt::CaseInsensitive) == 0)
            key = AllTables().value(r, QStringLiteral("PK")).toString().trimmed();
    QString sql = QStringLiteral("SELECT * FROM ") + QuoteName(table);
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    return std::make_unique<TkvAxTarget>(Context(), table, sql, key);
}

Rows TkvAxImportExport::PackageRows(const QString& table, const QString& where) {
    // The package takes the plain table name where the target needs the quoted one, so a condition
    // shared by both must be valid in either database.
    QString sql = QStringLiteral("SELECT * FROM ") + Plain(table);
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    return Package(sql);
}

void TkvAxImportExport::MergeTexts(int objectType, const QVariant& objectId, TkvAxTarget& texts,
                                   bool allLanguages) {
    // Merges the texts of one object, by default only in languages the target has. The target
    // passed in must have been opened with a condition that covers objectType; otherwise existing
    // texts are not found and are appended again.
    QString where = QStringLiteral("lnt_obtID=%1 AND lntObjectID").arg(objectType) + EqualsLiteral(objectId);
    if (!allLanguages) where += QStringLiteral(" AND lnt_lngID IN (%1)").arg(GetLanguageList());
    const Rows src = PackageRows(QStringLiteral("_LangText"), where);
    MergeAll(src, texts, QStringLiteral("_LangText"), Info(QStringLiteral("_LangText")));
}

void TkvAxImportExport::Rekey(const QString& table, const QString& column, const QVariant& newKey,
                              const QVariant& oldKey, const QString& extra) {
    // EqualsLiteral brings its own operator, so the same helper forms both the assignment and the
    // condition. The extra text is appended to the condition unchanged and must begin with " AND"
    // if it is given.
    ExecSqlLogged(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                      .arg(QuoteName(table), QuoteName(column) + EqualsLiteral(newKey),
                           QuoteName(column) + EqualsLiteral(oldKey) + extra));
}

QVariant TkvAxImportExport::FindRenamedKey(const QString& table, const QString& nameFields, const Rows& src,
                                           int row) {
    // Looks in the target for a row with the same name fields but another primary key. If the
    // package has name X under key 5 and the target has X under key 9, the result is 9. No match
    // gives null; of several matches the first returned is taken.
    const TkvAxTableInfo info = Info(table);
    QStringList keyColumns;
    for (const QString& f : info.PK.split(u';', Qt::SkipEmptyParts))
        keyColumns << QuoteName(f.trimmed());
    const Rows r = Target(QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND NOT (%4)")
                              .arg(keyColumns.join(u','), QuoteName(table),
                                   KeyCondition(nameFields, GetKeyValues(src, row, nameFields)),
                                   KeyCondition(info.PK, GetKeyValues(src, row, info.PK))));
    if (r.size() == 0) return Null();
    // The result has the same shape as that of GetKeyValues, a plain value for one key field and a
    // list for more, so the two can be used in the same places.
    if (keyColumns.size() == 1) return r.rows[0][0];
    QVariantList key;
    for (const QVariant& v : r.rows[0])
        key << v;
    return key;
}

// --- TkvAxExpOther -----------------------------------------------------------------

void TkvAxExpOther::MergeTable(const QString& table, const TkvAxTableInfo& info, TkvAxExpRights* collector) {
    // Tables marked DestDelete are emptied before the merge, within MergeWhere or completely if
    // that is blank. This happens even when the package has no rows. It has to precede OpenTarget,
    // so that the deleted rows are not located and updated.
    if (info.DestDelete) {
        QString sql = QStringLiteral("DELETE FROM ") + QuoteName(table);
        if (!info.MergeWhere.isEmpty()) sql += QStringLiteral(" WHERE ") + info.MergeWhere;
        ExecSql(sql);
    }
    const Rows src = PackageRows(table, info.MergeWhere);
    ProgressStart(src.size());
    if (src.size() == 0) return; // nothing to merge: the target table is not read
    std::unique_ptr<TkvAxTarget> target = OpenTarget(table, info.TargetWhere);
    // Tables that refer to themselves need their rows in tree order, so they take a separate path
    // that reports its own progress steps.
    if (info.SelfRelated) {
        MergeLevel(src, table, info, *target, collector);
        return;
    }
    for (int r = 0; r < src.size(); ++r) {
        CheckAbort();
        ProgressStep();
        const QVariant key = MergeRecord(src, r, *target, table, info);
        if (collector) collector->AddObject(KeyText(key));
    }
}

// Parents first, each subtree before the next sibling. The package rows are read
// once and linked in memory: a query per row would make large trees quadratic.
void TkvAxExpOther::MergeLevel(const Rows& src, const QString& table, const TkvAxTableInfo& info,
                               TkvAxTarget& target, TkvAxExpRights* collector) {
    // Groups row numbers by the text of their parent key, so the children of any row are found
    // without another query. A row is reached only through its parents, starting from rows with a
    // null parent; one whose parent is not among the source rows is not merged.
    QHash<QString, QVector<int>> children;
    for (int r = 0; r < src.size(); ++r)
        children[KeyIndexText(GetKeyValues(src, r, info.SelfFKFields))] << r;
    const QStringList parentFields = info.SelfFKFields.split(u';', Qt::SkipEmptyParts);
    // The root key must have the shape GetKeyValues gives: a single null for one parent field, a
    // list of nulls for several. Otherwise the lookup of the roots finds nothing.
    QVariant rootKey = Null();
    if (parentFields.size() > 1) {
        QVariantList nulls;
        for (int i = 0; i < parentFields.size(); ++i)
            nulls << Null();
        rootKey = nulls;
    }
    // Rows are pushed in reverse because the last one is taken first. With roots A and B, and C
    // below A, the stack is B, A; after A it becomes B, C, so the order of writing is A, C, B.
    QVector<int> stack;
    const QVector<int> roots = children.value(KeyIndexText(rootKey));
    for (auto it = roots.crbegin(); it != roots.crend(); ++it)
        stack << *it;
    QSet<int> done;
    while (!stack.isEmpty()) {
        const int r = stack.takeLast();
        // Two source rows with the same key push the same children twice; each row is still merged
        // once, and a loop reached this way ends.
        if (done.contains(r)) continue;
        done.insert(r);
        CheckAbort();
        ProgressStep();
        const QVariant key = MergeRecord(src, r, target, table, info);
        if (collector) collector->AddObject(KeyText(key));
        const QVector<int> kids = children.value(KeyIndexText(key));
        for (auto it = kids.crbegin(); it != kids.crend(); ++it)
            stack << *it;
    }
}

// Walks the table register in its own order and merges the tables whose Merge flag is neither null
// nor 0. The sequence is resynchronised after the rows of its table are in.
void TkvAxExpOther::RunAll(TkvAxInterface& context) {
    TkvAxExpOther merger(context);
    Rows& tables = context.AllTables();
    for (int r = 0; r < tables.size(); ++r) {
        const QVariant merge = tables.value(r, QStringLiteral("Merge"));
        if (IsNull(merge) || merge.toLongLong() == 0) continue;
        const QString name = tables.value(r, QStringLiteral("Name")).toString().trimmed();
        merger.Log(QStringLiteral("Aktualizuji tabulku %1...").arg(name));
        merger.MergeTable(name, merger.Info(name));
        merger.ResyncSequence(name);
    }
}

void TkvAxExpOther::RunCleanup(TkvAxInterface& context) {
    TkvAxExpOther m(context);
    // Rows without a user are kept; only those that name a user no longer in _UsersGroups go.
    m.ExecSql(QStringLiteral(
        "DELETE FROM _PropertyStore WHERE pse_usgID IS NOT NULL AND pse_usgID NOT IN(SELECT usgID "
        "FROM _UsersGroups)"));
    m.ExecSql(QStringLiteral(
        "DELETE FROM _DataSets WHERE dstType=1 AND dst_frmID NOT IN(SELECT frmID FROM _Forms)"));
    // Report datasets without a link are removed only in the object groups the package
    // brings them in: those of the customer's designers stay.
    QStringList groups;
    // A package without the table yields no groups. The system object group is left out even if
    // the package has datasets in it, so unlinked report datasets of that group also stay.
    if (context.PackageDb()->hasTable(QStringLiteral("_DataSets")))
        for (const auto& row :
             m.Package(QStringLiteral("SELECT DISTINCT dst_otgID FROM _DataSets WHERE dstType=2 AND "
                                      "dst_otgID IS NOT NULL"))
                 .rows)
            if (context.InTargetGroups(row[0]) &&
                row[0].toString().trimmed().compare(kv::kvSystemObjectGroupID, Qt::CaseInsensitive) != 0)
                groups << row[0].toString().trimmed();
    // Without groups nothing is deleted, as the list in IN (...) must not be empty.
    if (!groups.isEmpty())
        m.ExecSql(
            QStringLiteral("DELETE FROM _DataSets WHERE dstType=2 AND dstID NOT IN(SELECT rep2dst_dstID FROM "
                           "_Reports2DataSets) AND dst_otgID IN (%1)")
                .arg(QuotedList(groups)));
    // Follows both dataset deletions above, so that links to datasets removed there are cleared as
    // well.
    m.ExecSql(QStringLiteral(
        "DELETE FROM _Reports2DataSets WHERE rep2dst_dstID NOT IN(SELECT dstID FROM _DataSets)"));
    m.ExecSql(QStringLiteral(
        "DELETE FROM _Users2Groups WHERE u2gUser_usgID NOT IN(SELECT usgID FROM _UsersGroups)"));
    m.ExecSql(QStringLiteral(
        "DELETE FROM _ContainerRegister WHERE ctr_cnsID NOT IN(SELECT cnsID FROM _Containers)"));
}

void TkvAxExpOtherRun::RunAll(TkvAxInterface& context) {
    TkvAxExpOther::RunAll(context);
}
void TkvAxExpOtherRun::RunCleanup(TkvAxInterface& context) {
    TkvAxExpOther::RunCleanup(context);
}

// --- TkvAxExpRights ----------------------------------------------------------------

void TkvAxExpRights::MergeRights() {
    // Adds right objects for the collected ids, but only where the target has none. Those already
    // there are not updated, so rights set in the target stay as they are.
    if (m_ids.isEmpty()) return;
    // Empties the id list on leaving the method in any way, also by an exception, so the next use
    // of this object starts with a fresh collection.
    struct Clear {
        QStringList& ids;
        ~Clear() { ids.clear(); }
    } clear{m_ids};
    Log(QStringLiteral("Aktualizuji práva k %1...").arg(m_caption));
    ProgressStart(int(m_ids.size()));
    const QString type = QString::number(m_type.toInt());
    auto objects = OpenTarget(QStringLiteral("_RightObjects"), QStringLiteral("rig_obtID=") + type);
    auto texts = OpenTarget(QStringLiteral("_LangText"), QStringLiteral("lnt_obtID IN (2)"));
    auto rights = OpenTarget(QStringLiteral("_UsrGrpRights"));
    for (const QString& id : m_ids) {
        const Rows pkg = PackageRows(QStringLiteral("_RightObjects"),
                                     QStringLiteral("rig_obtID=%1 AND rigObjectID=%2").arg(type, Lit(id)));
        if (pkg.size() > 0) {
            // For types other than 6, a single right object per id is enough and only the first
            // package row is used. An object of type 6 may appear under several parents, so each
            // package row is matched by id and parent together.
            if (type != QLatin1String("6")) {
                if (objects->Locate(QStringLiteral("rigObjectID"), id) < 0)
                    MergeRightObject(pkg, 0, *objects, *texts, *rights);
            } else {
                for (int r = 0; r < pkg.size(); ++r)
                    if (objects->Locate(QStringLiteral("rigObjectID;rigParent_rigID"),
                                        QVariantList{id, pkg.value(r, QStringLiteral("rigParent_rigID"))}) <
                        0)
                        MergeRightObject(pkg, r, *objects, *texts, *rights);
            }
        }
        ProgressStep();
        CheckAbort();
    }
}

void TkvAxExpRights::MergeRightObject(const Rows& src, int row, TkvAxTarget& objects, TkvAxTarget& texts,
                                      TkvAxTarget& rights) {
    // The right object is written first, then its type 2 texts in the target's languages and its
    // group rights, both of which refer to it by rigID.
    MergeRecord(src, row, objects, QStringLiteral("_RightObjects"), Info(QStringLiteral("_RightObjects")));
    const QVariant rigID = src.value(row, QStringLiteral("rigID"));
    const Rows t = PackageRows(QStringLiteral("_LangText"),
                               QStringLiteral("lnt_obtID=2 AND lntObjectID") + EqualsLiteral(rigID) +
                                   QStringLiteral(" AND lnt_lngID IN (%1)").arg(GetLanguageList()));
    MergeAll(t, texts, QStringLiteral("_LangText"), Info(QStringLiteral("_LangText")));
    const Rows g =
        PackageRows(QStringLiteral("_UsrGrpRights"), QStringLiteral("ugr_rigID") + EqualsLiteral(rigID));
    MergeAll(g, rights, QStringLiteral("_UsrGrpRights"), Info(QStringLiteral("_UsrGrpRights")));
}

// Repairs the parent of the right objects selected by statement 16. A parent may exist in the
// target under another rigID, so it is looked up by what it stands for: the package gives the
// parent's type and object id, and the target is searched for the same pair. If the package parent
// P1 stands for object X and the target holds X as T7, the child's parent becomes T7.
void TkvAxExpRights::RunCorrection(TkvAxInterface& context) {
    // Created only for its query and logging helpers; MergeRights is not called on it, so type and
    // caption can stay empty.
    TkvAxExpRights m(context, QString(), QString());
    TkvAxTarget orphans(context, QStringLiteral("_RightObjects"), SqlStatement(16, context.Kind()),
                        QStringLiteral("rigID"));
    if (orphans.Count() > 0) m.Log(QStringLiteral("Probíhá korekce práv..."));
    const QString root = QStringLiteral("FA6390FC5ACD428F99A7D3E7B256C282");
    for (int o = 0; o < orphans.Count(); ++o) {
        const QVariant rigID = orphans.Value(o, QStringLiteral("rigID"));
        const Rows parent = m.PackageRows(
            QStringLiteral("_RightObjects"),
            QStringLiteral("rigID") + m.EqualsLiteral(orphans.Value(o, QStringLiteral("rigParent_rigID"))));
        // Stays null if the parent is not in the package or the target has no right object for the
        // same type and object; the row is then placed under the fixed root below.
        QVariant newParent;
        if (parent.size() > 0) {
            const Rows q =
                m.Target(QStringLiteral("SELECT * FROM %1 WHERE rig_obtID%2 AND rigObjectID%3")
                             .arg(m.QuoteName(QStringLiteral("_RightObjects")),
                                  m.EqualsLiteral(parent.value(0, QStringLiteral("rig_obtID"))),
                                  m.EqualsLiteral(parent.value(0, QStringLiteral("rigObjectID")))));
            if (q.size() > 0) newParent = q.value(0, QStringLiteral("rigID"));
        }
        if (!IsNull(newParent)) {
            try {
                // The column name is in lower case, as in the values MergeRecord builds. A failed
                // update is logged and noted, and the next row is tried.
                orphans.Update(o, {{QStringLiteral("rigparent_rigid"), newParent}});
            } catch (const kvp::Exception& e) {
                m.Log(WithError(QStringLiteral("Chyba zápisu do tabulky %1 (%2):")
                                    .arg(QStringLiteral("_RightObjects"), KeyText(rigID)),
                                e));
                context.NoteFailure();
            }
        } else {
            m.ExecSqlLogged(
                QStringLiteral("UPDATE %1 SET rigParent_rigID=%2 WHERE rigID%3")
                    .arg(m.QuoteName(QStringLiteral("_RightObjects")), Lit(root), m.EqualsLiteral(rigID)));
        }
    }
}

void TkvAxExpRightsRun::RunCorrection(TkvAxInterface& context) {
    TkvAxExpRights::RunCorrection(context);
}

} // namespace orvex
