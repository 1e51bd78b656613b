// Mergers of the data side of forms and reports: datasets with their SQL commands
// and connections, saved filters, reports with folders, dataset links, parameters
// and sort groups.
#include "orvex/kvAxExpForms.h"
#include "orvex/kvAxMergers.h"

namespace orvex {

namespace {

// Owner written to flt_usgID when a public filter arrives whose own user or group does not exist
// in the target.
const QString kAdminUser = QStringLiteral("58160267022211D7983200E0983F00A5");

// Copies the datasets of one dstType together with the commands and connections they use. The
// condition is pasted straight after the type number in all three queries, so it has to begin with
// " AND" or be empty. It may only name columns that resolve both in _DataSets alone and in its
// join with _SqlCommands. The collector may be null and receives dataset keys only, not those of
// commands or connections.
void MergeDataSets(TkvAxImportExport& m, const QString& kind, const QString& condition,
                   TkvAxExpRights* collector) {
    TkvAxExpOther other(m.Context());
    struct Step {
        const char* table;
        QString where;
    };
    // Referenced rows come first: a command points to its connection and a dataset to its command,
    // so each row finds what it refers to already in the target.
    const Step steps[] = {
        {"_Connections",
         QStringLiteral("conID IN (SELECT sqc_conID FROM [_DataSets] D INNER JOIN [_SqlCommands] S ON "
                        "D.dst_sqcID=S.sqcID WHERE sqc_conID IS NOT NULL AND dstType=") +
             kind + condition + u')'},
        {"_SqlCommands", QStringLiteral("sqcID IN (SELECT dst_sqcID FROM _DataSets WHERE dstType=") + kind +
                             condition + u')'},
        {"_DataSets", QStringLiteral("dstType=") + kind + condition},
    };
    for (const Step& s : steps) {
        TkvAxTableInfo info = m.Info(QLatin1String(s.table));
        info.MergeWhere = s.where;
        // Without a target filter the whole target table is opened. A package row that sits in the
        // target under another form or group is then still found by its key and updated; with a
        // filter it would look new and be appended a second time.
        info.TargetWhere.clear();
        other.MergeTable(QLatin1String(s.table), info,
                         QLatin1String(s.table) == QLatin1String("_DataSets") ? collector : nullptr);
    }
}

// Merges filters with their commands, texts, extension row and columns. It is created as a
// temporary after the datasets are merged, so the targets its constructor opens come after the
// commands written by that step.
class FiltersMerger : public TkvAxImportExport {
public:
    explicit FiltersMerger(TkvAxInterface& context) : TkvAxImportExport(context) {
        m_sqlCommands = OpenTarget(QStringLiteral("_SqlCommands"));
        m_filters = OpenTarget(QStringLiteral("_Filters"));
        // Type 16 texts belong to filters and type 24 texts to their commands; one target serves
        // both MergeTexts calls, so its condition has to cover both types.
        m_texts = OpenTarget(QStringLiteral("_LangText"), QStringLiteral("lnt_obtID IN (16,24)"));
    }

    // Merges the filters of one fltType, 1 for forms and 2 for reports. The extra condition is
    // appended as it stands, so it must be empty or begin with " AND".
    void Run(int type, const QString& extra) {
        Log(QStringLiteral("Aktualizuji filtry %1...")
                .arg(type == 1   ? QStringLiteral("formulářů")
                     : type == 2 ? QStringLiteral("sestav")
                                 : QString()));
        ProgressStart(1);
        const Rows filters =
            PackageRows(QStringLiteral("_Filters"), QStringLiteral("fltType=%1").arg(type) + extra);
        const TkvAxTableInfo info = Info(QStringLiteral("_Filters"));
        for (int r = 0; r < filters.size(); ++r) {
            if (!InTargetGroups(filters.value(r, QStringLiteral("flt_otgID")))) continue;
            const QVariant group = filters.value(r, QStringLiteral("flt_usgID"));
            // Checks whether the filter's owner exists in the target. An empty answer reads as 0
            // through the default values, so it counts as unknown.
            const bool known =
                Target(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE usgID%2")
                           .arg(QuoteName(QStringLiteral("_UsersGroups")), EqualsLiteral(group)))
                    .rows.value(0)
                    .value(0)
                    .toLongLong() > 0;
            const QVariant pub = filters.value(r, QStringLiteral("fltPublic"));
            // A filter of an unknown owner is taken over only if it is public. With fltPublic null
            // or 0 it is skipped; with fltPublic 1 it goes on and is later given to kAdminUser.
            if (!known && (IsNull(pub) || pub.toLongLong() == 0)) continue;
            const QVariant id = filters.value(r, QStringLiteral("fltID"));
            // Commands are merged before the age check, so they are brought up to date even when
            // the filter row itself is newer in the target and stays untouched.
            MergeFilterSqlCommands(id);
            // This has to be asked before MergeFilter, which deletes the filter's columns in the
            // target without looking at timestamps. A filter that is newer in the target keeps its
            // columns this way.
            if (!NeedsMerge(filters, r, *m_filters, info)) continue;
            MergeFilter(filters, r, info);
            // The update goes by owner and not by filter id, so it moves all target filters that
            // carry this unknown owner, not just the one merged now. It must follow MergeFilter,
            // which writes the package's owner into the row.
            if (!known)
                ExecSqlLogged(
                    QStringLiteral("UPDATE %1 SET flt_usgID=%2 WHERE flt_usgID%3")
                        .arg(QuoteName(QStringLiteral("_Filters")), Lit(kAdminUser), EqualsLiteral(group)));
        }
    }

private:
    // Statement 20 lists the package commands of one filter. For each, the connection is merged
    // first, if there is one and the package holds it, then the command, then its texts. A command
    // whose connection is not in the package is still merged.
    void MergeFilterSqlCommands(const QVariant& filterId) {
        const Rows commands =
            Package(SqlStatement(20, kKindPackage).arg(ValueLiteral(filterId, TargetKind())));
        const TkvAxTableInfo info = Info(QStringLiteral("_SqlCommands"));
        for (int r = 0; r < commands.size(); ++r) {
            const QVariant con = commands.value(r, QStringLiteral("sqc_conID"));
            if (!IsNull(con)) {
                const QString where = QStringLiteral("conID") + EqualsLiteral(con);
                const Rows c = PackageRows(QStringLiteral("_Connections"), where);
                if (c.size() > 0) {
                    // Only the one connection row is opened in the target, which is enough for
                    // MergeAll to tell an update from an insert.
                    auto target = OpenTarget(QStringLiteral("_Connections"), where);
                    MergeAll(c, *target, QStringLiteral("_Connections"),
                             Info(QStringLiteral("_Connections")));
                }
            }
            const QVariant id =
                MergeRecord(commands, r, *m_sqlCommands, QStringLiteral("_SqlCommands"), info);
            MergeTexts(24, id, *m_texts);
        }
    }

    void MergeFilter(const Rows& filters, int r, const TkvAxTableInfo& info) {
        const QVariant id = filters.value(r, QStringLiteral("fltID"));
        // Has to be found out before MergeRecord, which adds a new filter to the target and would
        // make it look as if it had been there. Ids are compared trimmed, so padding in the key
        // column does not matter.
        bool wasThere = false;
        for (int i = 0; i < m_filters->Count() && !wasThere; ++i)
            wasThere =
                m_filters->Value(i, QStringLiteral("fltID")).toString().trimmed() == id.toString().trimmed();
        MergeRecord(filters, r, *m_filters, QStringLiteral("_Filters"), info);
        // A filter new to the target also gets its _FilterExt row, stamped with the server's
        // current time. The query keeps a second row from being inserted when one is left from
        // before; filters that were already there are not touched.
        if (!wasThere && Target(QStringLiteral("SELECT * FROM %1 WHERE fleID%2")
                                    .arg(QuoteName(QStringLiteral("_FilterExt")), EqualsLiteral(id)))
                                 .size() == 0)
            ExecSqlLogged(QStringLiteral("INSERT INTO %1(fleID,fleLastUpdated)VALUES(%2,GETDATE())")
                              .arg(QuoteName(QStringLiteral("_FilterExt")), ValueLiteral(id, TargetKind())));
        MergeTexts(16, id, *m_texts);
        const QString where = QStringLiteral("flc_fltID") + EqualsLiteral(id);
        // Columns are replaced as a whole, so those dropped in the package disappear from the
        // target. The delete must come before the target is opened; otherwise the old rows would
        // still be located by key and updated instead of inserted.
        ExecSqlLogged(QStringLiteral("DELETE FROM %1 WHERE %2")
                          .arg(QuoteName(QStringLiteral("_FiltersColumn")), where));
        auto columns = OpenTarget(QStringLiteral("_FiltersColumn"), where);
        MergeAll(PackageRows(QStringLiteral("_FiltersColumn"), where), *columns,
                 QStringLiteral("_FiltersColumn"), Info(QStringLiteral("_FiltersColumn")));
    }

    std::unique_ptr<TkvAxTarget> m_sqlCommands, m_filters, m_texts;
};

class OrderByMerger : public TkvAxImportExport {
public:
    explicit OrderByMerger(TkvAxInterface& context) : TkvAxImportExport(context) {}
    // Merges the sort groups of one object with their texts and items, then removes the target's
    // surplus items from those groups. Groups that exist only in the target are not removed here.
    void MergeForObject(const QVariant& objectId) {
        // Targets are opened on the first call rather than in the constructor, because the report
        // merger creates this object before its own preparation has changed the target. Later
        // calls reuse them.
        if (!m_groups) {
            m_groups = OpenTarget(QStringLiteral("_OrderByGroup"));
            m_texts = OpenTarget(QStringLiteral("_LangText"), QStringLiteral("lnt_obtID=19"));
        }
        const Rows groups = PackageRows(QStringLiteral("_OrderByGroup"),
                                        QStringLiteral("obgObjectID") + EqualsLiteral(objectId));
        const TkvAxTableInfo info = Info(QStringLiteral("_OrderByGroup"));
        const TkvAxTableInfo itemInfo = Info(QStringLiteral("_OrderByItems"));
        for (int r = 0; r < groups.size(); ++r) {
            const QVariant id = MergeRecord(groups, r, *m_groups, QStringLiteral("_OrderByGroup"), info);
            MergeTexts(19, id, *m_texts);
            const QString where = QStringLiteral("obi_obgID") + EqualsLiteral(id);
            const Rows items = PackageRows(QStringLiteral("_OrderByItems"), where);
            auto target = OpenTarget(QStringLiteral("_OrderByItems"), where);
            // Collects the keys of the package's items. MergeRecord returns the key also when the
            // target's row is newer or the write fails, so such an item is not deleted below.
            QStringList kept;
            for (int i = 0; i < items.size(); ++i)
                kept << KeyText(MergeRecord(items, i, *target, QStringLiteral("_OrderByItems"), itemInfo));
            QString del = QStringLiteral("DELETE FROM %1 WHERE %2")
                              .arg(QuoteName(QStringLiteral("_OrderByItems")), where);
            // With package items A and B and target items A, B and C, only C is deleted. If the
            // package has no items for the group, the restriction is left out, since NOT IN () is
            // not valid SQL, and the group's items all go.
            if (!kept.isEmpty()) del += QStringLiteral(" AND obiID NOT IN (") + QuotedList(kept) + u')';
            ExecSql(del);
        }
    }

private:
    std::unique_ptr<TkvAxTarget> m_groups, m_texts;
};

} // namespace

// --- form datasets -------------------------------------------------------------------

void TkvAxExpDataSets::Run(TkvAxInterface& context) {
    // Removes outdated form datasets, merges those of the package, then the form filters, and
    // finally the rights. The rights object is filled by MergeDataSets and used only at the end,
    // once the datasets it refers to are written.
    TkvAxImportExport m(context);
    TkvAxExpRights rights(context, QStringLiteral("28"), QStringLiteral("datovým množinám"));
    m.Log(QStringLiteral("Připravuji aktualizaci formulářových datasetů..."));
    m.ProgressStart(2);
    // Form datasets the package no longer has for its forms go.
    const Rows forms = m.PackageRows(QStringLiteral("_Forms"), QStringLiteral("frmType<>1"));
    for (int f = 0; f < forms.size(); ++f) {
        const QVariant form = forms.value(f, QStringLiteral("frmID"));
        // Statement 13 is run for one form in the target; the first column of its result is used
        // as a dataset id.
        const Rows existing =
            m.Target(SqlStatement(13, m.TargetKind()).arg(ValueLiteral(form, m.TargetKind())));
        for (int d = 0; d < existing.size(); ++d) {
            const QVariant ds = existing.rows[d][0];
            // Both dataset and form must match. A dataset that the package now ties to another
            // form counts as gone here, and MergeDataSets can bring it back under its new form.
            const qint64 inPackage =
                m.Package(QStringLiteral("SELECT COUNT(*) FROM [_DataSets] WHERE dstID%1 AND dst_frmID%2")
                              .arg(m.EqualsLiteral(ds), m.EqualsLiteral(form)))
                    .rows[0][0]
                    .toLongLong();
            if (inPackage > 0) continue;
            const QString lit = ValueLiteral(ds, m.TargetKind());
            // These statements run in the given order while the dataset row still exists; the row
            // itself is deleted last.
            for (int n : {9, 21, 22, 15})
                m.ExecSqlLogged(SqlStatement(n, m.TargetKind()).arg(lit));
            m.ExecSqlLogged(QStringLiteral("DELETE FROM %1 WHERE dstID=%2")
                                .arg(m.QuoteName(QStringLiteral("_DataSets")), lit));
        }
    }
    m.ProgressStep();
    m.ProgressStep();
    m.Log(QStringLiteral("Aktualizuji formulářové datasety..."));
    m.ProgressStart(1);
    const QString g = m.Groups();
    // An empty group list would produce IN (), which is not valid SQL, so the datasets are
    // skipped. With a list, arg puts the same text in place of both %1 marks.
    if (!g.isEmpty())
        MergeDataSets(
            m, QStringLiteral("1"),
            QStringLiteral(
                " AND dst_frmID IN (SELECT frmID FROM _Forms WHERE frm_otgID IN (%1)) AND dst_otgID IN (%1)")
                .arg(g),
            &rights);
    // Runs even when the group list is empty, because the filter merger checks the object group of
    // each filter itself.
    FiltersMerger(context).Run(1, QString());
    rights.MergeRights();
}

// --- reports ---------------------------------------------------------------------------

namespace {

// Merges reports with all they refer to. It keeps the form, sort group and rights mergers for the
// whole run, so their opened targets and collected ids are shared by all reports.
class ReportsMerger : public TkvAxImportExport {
public:
    explicit ReportsMerger(TkvAxInterface& context)
        : TkvAxImportExport(context),
          m_rights(context, QStringLiteral("10"), QStringLiteral("tiskovým sestavám")), m_forms(context),
          m_orderBy(context) {}

    // The order matters: datasets first, because MergeReport links a report only to datasets found
    // in the target; then the preparing statements, the opening of targets and the reports one by
    // one; filters and rights last, when the reports they belong to are written.
    void Run() {
        const QString g = Groups();
        if (!g.isEmpty()) {
            Log(QStringLiteral("Aktualizuji datasety tiskových sestav..."));
            // No collector is passed, so report datasets add nothing to the rights step; only the
            // reports themselves do.
            MergeDataSets(
                *this, QStringLiteral("2"),
                QStringLiteral(" AND dstID IN (SELECT R2D.rep2dst_dstID FROM _Reports R INNER JOIN "
                               "_Reports2DataSets R2D ON "
                               "R.repID=R2D.rep2dst_repID WHERE R.rep_otgID IN (%1)) AND dst_otgID IN (%1)")
                    .arg(g),
                nullptr);
        }
        Log(QStringLiteral("Připravuji aktualizaci tiskových sestav..."));
        ProgressStart(3);
        const Rows reports = Package(SqlStatement(1, kKindPackage));
        // Statement 8 runs for each report of the target's groups before the targets below are
        // opened, so that they are opened on the state it leaves behind. The report list read
        // above comes from the package and is used again for the merging loop.
        for (int r = 0; r < reports.size(); ++r)
            if (InTargetGroups(reports.value(r, QStringLiteral("rep_otgID"))))
                ExecSql(SqlStatement(8, TargetKind())
                            .arg(ValueLiteral(reports.value(r, QStringLiteral("repID")), TargetKind())));
        ProgressStep();
        m_forms.OpenTargets();
        ProgressStep();
        m_reports = OpenTarget(QStringLiteral("_Reports"));
        m_links = OpenTarget(QStringLiteral("_Reports2DataSets"));
        m_folders = OpenTarget(QStringLiteral("_Folders"));
        m_sqlCommands = OpenTarget(QStringLiteral("_SqlCommands"));
        m_folderTexts = OpenTarget(QStringLiteral("_LangText"), QStringLiteral("lnt_obtID IN (12)"));
        ProgressStep();
        for (int r = 0; r < reports.size(); ++r) {
            if (InTargetGroups(reports.value(r, QStringLiteral("rep_otgID")))) {
                Log(QStringLiteral("Aktualizuji tiskovou sestavu %1 (%2)...")
                        .arg(reports.value(r, QStringLiteral("lntShortText")).toString(),
                             reports.value(r, QStringLiteral("frmName")).toString()));
                MergeReport(reports, r);
            }
            CheckAbort();
        }
        // The group list goes into IN (...), so the filters are skipped when it is empty.
        if (!g.isEmpty())
            FiltersMerger(Context()).Run(
                2, QStringLiteral(" AND fltObjectID IN (SELECT repID FROM _Reports WHERE rep_otgID IN (%1))")
                       .arg(g));
        m_rights.MergeRights();
    }

private:
    // Merges one package report: its form, the report row, control texts, dataset links, folder,
    // command, parameters and sort groups. The form comes first because the report row refers to
    // it through rep_frmID.
    void MergeReport(const Rows& reports, int r) {
        ProgressStart(5);
        const QVariant form = reports.value(r, QStringLiteral("rep_frmID"));
        m_forms.MergeFormParts(form);
        const QVariant id =
            MergeRecord(reports, r, *m_reports, QStringLiteral("_Reports"), Info(QStringLiteral("_Reports")));
        // The id is collected even if the target's report was newer and left alone, so a missing
        // right object is still added for it.
        m_rights.AddObject(KeyText(id));
        // The %1 inside this text is left open on purpose: it is filled with the quoted table name
        // for the target and with the plain one for the package, so both sides select the texts of
        // the same form's controls.
        const QString controls =
            QStringLiteral("rtl_frcID IN(SELECT frcID FROM %1 WHERE frc_frvID") + EqualsLiteral(form) + u')';
        auto texts = OpenTarget(QStringLiteral("_ReportTextsLang"),
                                controls.arg(QuoteName(QStringLiteral("_FormControls"))));
        MergeAll(
            PackageRows(QStringLiteral("_ReportTextsLang"), controls.arg(QStringLiteral("_FormControls"))),
            *texts, QStringLiteral("_ReportTextsLang"), Info(QStringLiteral("_ReportTextsLang")));
        const Rows links = PackageRows(QStringLiteral("_Reports2DataSets"),
                                       QStringLiteral("rep2dst_repID") + EqualsLiteral(id));
        const TkvAxTableInfo linkInfo = Info(QStringLiteral("_Reports2DataSets"));
        // A link is merged only if statement 3 counts its dataset in the target. If the package
        // links D1 and D2 and only D1 was brought over, just the link to D1 is written. An empty
        // answer reads as 0 and drops the link.
        for (int l = 0; l < links.size(); ++l)
            if (Target(SqlStatement(3, TargetKind())
                           .arg(ValueLiteral(links.value(l, QStringLiteral("rep2dst_dstID")), TargetKind())))
                    .rows.value(0)
                    .value(0)
                    .toLongLong() > 0)
                MergeRecord(links, l, *m_links, QStringLiteral("_Reports2DataSets"), linkInfo);
        MergeFolder(reports.value(r, QStringLiteral("rep_folID")), 0);
        const Rows sqc = PackageRows(QStringLiteral("_SqlCommands"),
                                     QStringLiteral("sqcID") +
                                         EqualsLiteral(reports.value(r, QStringLiteral("rep_sqcID"))));
        MergeAll(sqc, *m_sqlCommands, QStringLiteral("_SqlCommands"), Info(QStringLiteral("_SqlCommands")));
        // Parameters are stored by the id of their owner, so the forms merger's parameter merger
        // is reused here with the report's id.
        m_forms.DstParams().MergeForObject(id);
        m_orderBy.MergeForObject(id);
        ProgressStep();
    }

    // Climbs to the topmost folder first and writes on the way back, so a parent is in the target
    // before its child. For A inside B inside C the rows are written as C, B, A. A folder the
    // package does not hold ends the climb, and the folders below it are still written.
    void MergeFolder(const QVariant& folder, int depth) {
        if (IsNull(folder) || folder.toString().isEmpty() || depth > 100)
            return; // a loop of parents ends here
        const Rows row =
            PackageRows(QStringLiteral("_Folders"), QStringLiteral("folID") + EqualsLiteral(folder));
        if (row.size() == 0) return;
        MergeFolder(row.value(0, QStringLiteral("folParent_folID")), depth + 1);
        MergeRecord(row, 0, *m_folders, QStringLiteral("_Folders"), Info(QStringLiteral("_Folders")));
        MergeTexts(12, folder, *m_folderTexts);
    }

    TkvAxExpRights m_rights;
    TkvAxExpFormsMerger m_forms;
    OrderByMerger m_orderBy;
    std::unique_ptr<TkvAxTarget> m_reports, m_links, m_folders, m_sqlCommands, m_folderTexts;
};

} // namespace

void TkvAxExpReports::Run(TkvAxInterface& context) {
    ReportsMerger(context).Run();
}

} // namespace orvex
