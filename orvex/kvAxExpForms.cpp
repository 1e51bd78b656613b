/*
 * Brings forms and form containers from the package into the target, together with their views,
 * controls, texts, documentation, rights, grid views, viewer structure and dataset parameters.
 * Forms and containers are both handled in two passes: ids of renamed objects are first rekeyed in
 * the database, and only then are the long-lived target datasets opened and the records merged.
 * That order matters because a dataset works on rows it has already read. For each form the parts
 * come first, then context views, grid views and the viewer structure, whose levels lead on to
 * their dataset parameters.
 */
#include "orvex/kvAxExpForms.h"

#include "core/interfaces/kvFixedKeys.h"
#include "orvex/kvAxMergers.h"

namespace orvex {

// --- dataset parameters ------------------------------------------------------------

TkvAxExpDstParams::TkvAxExpDstParams(TkvAxInterface& context) : TkvAxImportExport(context) {}

// Rebuilds the parameter links of one object: its links in the target are deleted, then each
// package link is written again after the parameter it points to has been merged.
void TkvAxExpDstParams::MergeForObject(const QVariant& objectId) {
    // The two datasets are opened on first use and kept for all later objects. They are set
    // together, so one test covers both, and MergeParam and MergeSqlCommand rely on them being
    // open.
    if (!m_sqlCommands) {
        m_sqlCommands = OpenTarget(QStringLiteral("_SqlCommands"));
        m_texts = OpenTarget(QStringLiteral("_LangText"), QStringLiteral("lnt_obtID IN (25,24)"));
    }
    const QString where = QStringLiteral("dspoObjectID") + EqualsLiteral(objectId);
    // The delete must precede OpenTarget, so that the dataset does not hold links already gone
    // from the database. Links the package no longer has disappear this way.
    ExecSql(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QuoteName(QStringLiteral("_Dsp2Object")), where));
    auto links = OpenTarget(QStringLiteral("_Dsp2Object"), where);
    const Rows src = PackageRows(QStringLiteral("_Dsp2Object"), where);
    const TkvAxTableInfo info = Info(QStringLiteral("_Dsp2Object"));
    for (int r = 0; r < src.size(); ++r) {
        MergeParam(src.value(r, QStringLiteral("dspo_dspID")));
        MergeRecord(src, r, *links, QStringLiteral("_Dsp2Object"), info);
    }
}

// Merges one parameter with its texts and the two SQL commands it can refer to. The target dataset
// is limited to this one key, so it is opened for each call; a null command reference is passed on
// and ignored by MergeSqlCommand.
void TkvAxExpDstParams::MergeParam(const QVariant& paramId) {
    const QString where = QStringLiteral("dspID") + EqualsLiteral(paramId);
    const Rows src = PackageRows(QStringLiteral("_DataSetParams"), where);
    auto target = OpenTarget(QStringLiteral("_DataSetParams"), where);
    MergeAll(src, *target, QStringLiteral("_DataSetParams"), Info(QStringLiteral("_DataSetParams")));
    for (int r = 0; r < src.size(); ++r) {
        MergeSqlCommand(src.value(r, QStringLiteral("dsp_sqcID")));
        MergeSqlCommand(src.value(r, QStringLiteral("dspDV_sqcID")));
    }
    MergeTexts(25, paramId, *m_texts);
}

// Does nothing for a null reference or a command the package does not contain. The connection goes
// first, so that it is in place when the command naming it is written.
void TkvAxExpDstParams::MergeSqlCommand(const QVariant& commandId) {
    if (IsNull(commandId)) return;
    const Rows src =
        PackageRows(QStringLiteral("_SqlCommands"), QStringLiteral("sqcID") + EqualsLiteral(commandId));
    if (src.size() == 0) return;
    MergeConnection(src.value(0, QStringLiteral("sqc_conID")));
    MergeAll(src, *m_sqlCommands, QStringLiteral("_SqlCommands"), Info(QStringLiteral("_SqlCommands")));
    MergeTexts(24, commandId, *m_texts, true);
}

// Follows the same rule as the commands: a null id or one not found in the package leaves the
// target untouched.
void TkvAxExpDstParams::MergeConnection(const QVariant& connectionId) {
    if (IsNull(connectionId)) return;
    const QString where = QStringLiteral("conID") + EqualsLiteral(connectionId);
    const Rows src = PackageRows(QStringLiteral("_Connections"), where);
    if (src.size() == 0) return;
    auto target = OpenTarget(QStringLiteral("_Connections"), where);
    MergeAll(src, *target, QStringLiteral("_Connections"), Info(QStringLiteral("_Connections")));
}

// --- grid views ----------------------------------------------------------------------

void TkvAxExpGridView::Prepare() {
    // Must run before MergeForForm, which dereferences these datasets without a test. Merge calls
    // it after the ids have been reconciled, because that step also rekeys _GridView.
    m_gridViews = OpenTarget(QStringLiteral("_GridView"));
    m_texts = OpenTarget(QStringLiteral("_LangText"), QStringLiteral("lnt_obtID=29"));
    m_sqlCommands = OpenTarget(QStringLiteral("_SqlCommands"));
}

// Merges the grid views of one form that belong to the target's groups, each preceded by its SQL
// command, then the stored layouts of the form's views and finally the grid view rights.
void TkvAxExpGridView::MergeForForm(const QVariant& formId) {
    const Rows views = Package(SqlStatement(23, kKindPackage).arg(ValueLiteral(formId, TargetKind())));
    const TkvAxTableInfo info = Info(QStringLiteral("_GridView"));
    for (int r = 0; r < views.size(); ++r) {
        if (!InTargetGroups(views.value(r, QStringLiteral("grw_otgID")))) continue;
        const Rows sqc =
            PackageRows(QStringLiteral("_SqlCommands"),
                        QStringLiteral("sqcID") + EqualsLiteral(views.value(r, QStringLiteral("grw_sqcID"))));
        MergeAll(sqc, *m_sqlCommands, QStringLiteral("_SqlCommands"), Info(QStringLiteral("_SqlCommands")));
        m_rights.AddObject(KeyText(MergeRecord(views, r, *m_gridViews, QStringLiteral("_GridView"), info)));
        MergeTexts(29, views.value(r, QStringLiteral("grwID")), *m_texts);
    }
    // With no groups the condition would end in an empty IN (), which is not valid SQL, so the
    // layouts are left out altogether.
    const QString groups = Groups();
    if (!groups.isEmpty()) {
        TkvAxTableInfo layouts = Info(QStringLiteral("_PropertyStore"));
        layouts.MergeWhere = QStringLiteral("pseObjectID IN (SELECT frvID FROM _FormView WHERE frv_frmID") +
                             EqualsLiteral(formId) + QStringLiteral(") AND pse_otgID IN (") + groups + u')';
        TkvAxExpOther(Context()).MergeTable(QStringLiteral("_PropertyStore"), layouts);
    }
    // Grid view rights are merged at the end of each form, while the rights of forms and form
    // views wait for the end of Merge.
    m_rights.MergeRights();
}

// --- forms -----------------------------------------------------------------------------

TkvAxExpFormsMerger::TkvAxExpFormsMerger(TkvAxInterface& context)
    : TkvAxImportExport(context), m_formRights(context, QStringLiteral("3"), QStringLiteral("formulářům")),
      m_viewRights(context, QStringLiteral("27"), QStringLiteral("variantám formulářů")),
      m_gridViews(context), m_dstParams(context) {}

void TkvAxExpForms::Run(TkvAxInterface& context) {
    TkvAxExpFormsMerger m(context);
    m.MergeFormats();
    m.Merge();
}

void TkvAxExpFormsMerger::MergeFormats() {
    auto target = OpenTarget(QStringLiteral("_FormatRepository"));
    MergeAll(PackageRows(QStringLiteral("_FormatRepository")), *target, QStringLiteral("_FormatRepository"),
             Info(QStringLiteral("_FormatRepository")));
}

// Opens the shared datasets once; m_forms stands for the whole set. Both Merge and MergeFormParts
// call this, so the latter also works when it is entered on its own.
void TkvAxExpFormsMerger::OpenTargets() {
    if (m_forms) return;
    m_forms = OpenTarget(QStringLiteral("_Forms"));
    m_views = OpenTarget(QStringLiteral("_FormView"));
    m_controls = OpenTarget(QStringLiteral("_FormControls"));
    m_texts = OpenTarget(QStringLiteral("_LangText"), QStringLiteral("lnt_obtID IN (4,3,27)"));
    m_docs = OpenTarget(QStringLiteral("_Documentation"), QStringLiteral("dcm_obtID IN (4,3,27)"));
}

// The first pass only rekeys renamed forms, the second merges them one at a time. Both apply the
// same group filter, so a form outside the target's groups is neither rekeyed nor merged.
void TkvAxExpFormsMerger::Merge() {
    Log(QStringLiteral("Připravuji aktualizaci formulářů..."));
    const Rows forms = Package(SqlStatement(17, kKindPackage));
    ProgressStart(forms.size());
    for (int r = 0; r < forms.size(); ++r) {
        if (InTargetGroups(forms.value(r, QStringLiteral("frm_otgID")))) ReconcileFormId(forms, r);
        ProgressStep();
        CheckAbort();
    }
    // Opened only after the first pass: datasets read earlier would still hold the old ids, and
    // the package's keys would not be found in them.
    OpenTargets();
    m_gridViews.Prepare();
    for (int r = 0; r < forms.size(); ++r) {
        if (InTargetGroups(forms.value(r, QStringLiteral("frm_otgID")))) {
            const QVariant id = forms.value(r, QStringLiteral("frmID"));
            // Progress restarts for each form; the maximum of 4 matches the four ProgressStep
            // calls in MergeFormParts.
            ProgressStart(4);
            Log(QStringLiteral("Aktualizuji formulář %1 (%2)...")
                    .arg(forms.value(r, QStringLiteral("lntShortText")).toString(),
                         forms.value(r, QStringLiteral("frmName")).toString()));
            MergeFormParts(id);
            MergeContextViews(id);
            m_gridViews.MergeForForm(id);
            MergeViewerStructure(id);
        }
        CheckAbort();
    }
    // Rights come last, when the forms and views of the whole run have been gathered.
    m_formRights.MergeRights();
    m_viewRights.MergeRights();
}

// Looks for a target form with the same name and group under another id and, if there is one,
// moves the form and the references to it over to the package's id. A null result means there is
// nothing to move.
void TkvAxExpFormsMerger::ReconcileFormId(const Rows& forms, int row) {
    const QVariant old =
        FindRenamedKey(QStringLiteral("_Forms"), QStringLiteral("frmName;frm_otgID"), forms, row);
    if (IsNull(old)) return;
    const QVariant key = forms.value(row, QStringLiteral("frmID"));
    // Template filled with the type column of a table that holds several object types: dcm_obtID
    // gives AND dcm_obtID=3, which keeps documentation of other types with an equal id unchanged.
    const QString form3 = QStringLiteral(" AND %1=3");
    struct Ref {
        const char* table;
        const char* column;
        const char* typeColumn;
    };
    // Entries with a null typeColumn are rekeyed by id alone. The form's id is also looked for in
    // view id columns such as frvID, frc_frvID and grw_frvID, so a view that shares its form's id
    // moves with it, along with its controls and grid views. A new table that stores form ids
    // needs an entry here.
    static const Ref refs[] = {{"_Forms", "frmID", nullptr},
                               {"_FormView", "frvID", nullptr},
                               {"_FormControls", "frc_frvID", nullptr},
                               {"_FormView", "frv_frmID", nullptr},
                               {"_DataSets", "dst_frmID", nullptr},
                               {"_ContextViews", "cxv_frmID", nullptr},
                               {"_Documentation", "dcmObjectID", "dcm_obtID"},
                               {"_LangText", "lntObjectID", "lnt_obtID"},
                               {"_RightObjects", "rigObjectID", "rig_obtID"},
                               {"_GridView", "grw_frvID", nullptr},
                               {"_PropertyStore", "pseObjectID", nullptr},
                               {"_UserDefValues", "udv_frvID", nullptr}};
    for (const Ref& ref : refs)
        Rekey(QLatin1String(ref.table), QLatin1String(ref.column), key, old,
              ref.typeColumn ? form3.arg(QLatin1String(ref.typeColumn)) : QString());
}

// Merges the form record, then its views, then the controls of those views, each with texts.
// Controls the package dropped are deleted before the remaining ones are written.
void TkvAxExpFormsMerger::MergeFormParts(const QVariant& formId) {
    OpenTargets();
    ProgressStep();
    const Rows form = PackageRows(QStringLiteral("_Forms"), QStringLiteral("frmID") + EqualsLiteral(formId));
    // The rights collector is handed over here because nothing else in this code feeds
    // m_formRights before Merge calls its MergeRights.
    MergeAll(form, *m_forms, QStringLiteral("_Forms"), Info(QStringLiteral("_Forms")), &m_formRights);
    MergeTexts(3, formId, *m_texts);
    const TkvAxTableInfo docInfo = Info(QStringLiteral("_Documentation"));
    MergeAll(PackageRows(QStringLiteral("_Documentation"),
                         QStringLiteral("dcm_obtID=3 AND dcmObjectID") + EqualsLiteral(formId)),
             *m_docs, QStringLiteral("_Documentation"), docInfo);
    ProgressStep();

    const Rows views =
        PackageRows(QStringLiteral("_FormView"), QStringLiteral("frv_frmID") + EqualsLiteral(formId));
    const TkvAxTableInfo viewInfo = Info(QStringLiteral("_FormView"));
    // Holds the package ids of the views that pass the group filter. Controls are read, deleted
    // and merged for these views only, so views of other groups keep theirs.
    QVariantList merged;
    for (int r = 0; r < views.size(); ++r) {
        if (!InTargetGroups(views.value(r, QStringLiteral("frv_otgID")))) continue;
        m_viewRights.AddObject(
            KeyText(MergeRecord(views, r, *m_views, QStringLiteral("_FormView"), viewInfo)));
        merged << views.value(r, QStringLiteral("frvID"));
        MergeTexts(27, merged.last(), *m_texts);
    }
    ProgressStep();

    // A control the package moved to another view of the form is merged there with its texts;
    // only the controls the package no longer has in any of these views are deleted.
    const TkvAxTableInfo controlInfo = Info(QStringLiteral("_FormControls"));
    // The package controls of all merged views are read before anything is deleted. If control 7
    // moved from view A to view B, it is in kept through B, so the delete loop over A passes it
    // by. KeyIndexText keeps a mere difference in letter case from causing a deletion.
    QVector<Rows> controls;
    QSet<QString> kept;
    for (const QVariant& view : merged) {
        controls << PackageRows(QStringLiteral("_FormControls"),
                                QStringLiteral("frc_frvID") + EqualsLiteral(view));
        for (int r = 0; r < controls.last().size(); ++r)
            kept << KeyIndexText(controls.last().value(r, QStringLiteral("frcID")));
    }
    for (const QVariant& view : merged) {
        auto target =
            OpenTarget(QStringLiteral("_FormControls"), QStringLiteral("frc_frvID") + EqualsLiteral(view));
        // Runs backwards so that deleting row c does not shift the rows still to be visited.
        for (int c = target->Count() - 1; c >= 0; --c) {
            const QVariant id = target->Value(c, QStringLiteral("frcID"));
            if (kept.contains(KeyIndexText(id))) continue;
            // Both statements take object type 4 and the control's id, and run before the
            // control's own row is deleted.
            ExecSql(SqlStatement(4, TargetKind()).arg(QStringLiteral("4"), ValueLiteral(id, TargetKind())));
            ExecSql(SqlStatement(5, TargetKind()).arg(QStringLiteral("4"), ValueLiteral(id, TargetKind())));
            target->Delete(c);
            // The control was deleted through another dataset, so the shared ones must drop their
            // copies too. Otherwise a later merge could locate a row that is no longer in the
            // database, and Update raises an exception for that. Column names must be lower-case
            // here.
            m_controls->Forget({{QStringLiteral("frcid"), id}});
            m_texts->Forget({{QStringLiteral("lnt_obtid"), 4}, {QStringLiteral("lntobjectid"), id}});
            m_docs->Forget({{QStringLiteral("dcm_obtid"), 4}, {QStringLiteral("dcmobjectid"), id}});
        }
    }
    for (const Rows& src : controls) {
        for (int r = 0; r < src.size(); ++r) {
            const QVariant id =
                MergeRecord(src, r, *m_controls, QStringLiteral("_FormControls"), controlInfo);
            MergeTexts(4, id, *m_texts);
            MergeItemRepository(src.value(r, QStringLiteral("frcIryCode")));
            MergeAll(PackageRows(QStringLiteral("_Documentation"),
                                 QStringLiteral("dcm_obtID=4 AND dcmObjectID") + EqualsLiteral(id)),
                     *m_docs, QStringLiteral("_Documentation"), docInfo);
        }
    }
    ProgressStep();
}

// Merges the repository entry a control names by code, with its texts of type 17. An empty code or
// an empty group list ends the call without a change.
void TkvAxExpFormsMerger::MergeItemRepository(const QVariant& code) {
    if (IsNull(code) || code.toString().isEmpty()) return;
    const QString groups = Groups();
    if (groups.isEmpty()) return;
    // The sort puts entries of the system object group last: with one entry there and one in
    // another permitted group, the latter gets 0 and wins; the system entry is taken when it is
    // the sole match. TOP in Jet returns ties as well, hence the size test below.
    const Rows entry =
        Package(QStringLiteral("SELECT TOP 1 * FROM [_ItemRepository] WHERE iryCode=%1 AND iry_otgID IN(%2) "
                               "ORDER BY IIF(iry_otgID=%3, 1, 0)")
                    .arg(Lit(code.toString()), groups, Lit(kv::kvSystemObjectGroupID)));
    if (entry.size() != 1) return; // none, or several entries tie for the first place
    const QVariant id = entry.value(0, QStringLiteral("iryID"));
    const QString table = QStringLiteral("_ItemRepository");
    const TkvAxTableInfo info = Info(table);
    // The row that already has the package's id sorts first. If the package has id 8 and the
    // target holds the code only under id 5, row 0 is 5 and gets rekeyed to 8; if the target also
    // has 8, row 0 is 8 and no rekey is tried, which would collide with the existing key.
    const QString sql =
        QStringLiteral(
            "SELECT * FROM %1 WHERE iryCode=%2 OR iryID%3 ORDER BY (CASE WHEN iryID%3 THEN 0 ELSE 1 END)")
            .arg(QuoteName(table), Lit(code.toString()), EqualsLiteral(id));
    auto target = std::make_unique<TkvAxTarget>(Context(), table, sql, info.PK);
    if (target->Count() > 0) {
        const QVariant old = target->Value(0, QStringLiteral("iryID"));
        if (old.toString().trimmed() != id.toString().trimmed()) {
            Rekey(table, QStringLiteral("iryID"), id, old);
            Rekey(QStringLiteral("_LangText"), QStringLiteral("lntObjectID"), id, old,
                  QStringLiteral(" AND lnt_obtID=17"));
            // The dataset still holds the old id, so it is read again before MergeRecord looks for
            // the new one.
            target = std::make_unique<TkvAxTarget>(Context(), table, sql, info.PK);
        }
    }
    MergeRecord(entry, 0, *target, table, info);
    auto texts = OpenTarget(QStringLiteral("_LangText"),
                            QStringLiteral("lnt_obtID=17 AND lntObjectID") + EqualsLiteral(id));
    MergeTexts(17, id, *texts);
}

// Target rows are looked up by cxvID and not by form, so a context view that belongs to another
// form in the target is still found and updated. Context views that only the target has are not
// touched here.
void TkvAxExpFormsMerger::MergeContextViews(const QVariant& formId) {
    const Rows src =
        PackageRows(QStringLiteral("_ContextViews"), QStringLiteral("cxv_frmID") + EqualsLiteral(formId));
    const TkvAxTableInfo info = Info(QStringLiteral("_ContextViews"));
    for (int r = 0; r < src.size(); ++r) {
        const QVariant id = src.value(r, QStringLiteral("cxvID"));
        auto target =
            OpenTarget(QStringLiteral("_ContextViews"), QStringLiteral("cxvID") + EqualsLiteral(id));
        MergeRecord(src, r, *target, QStringLiteral("_ContextViews"), info);
        auto texts = OpenTarget(QStringLiteral("_LangText"),
                                QStringLiteral("lnt_obtID=33 AND lntObjectID") + EqualsLiteral(id));
        MergeTexts(33, id, *texts);
    }
}

// Merges what the viewer levels of a form refer to before the levels themselves, and the dataset
// parameters of each level at the end.
void TkvAxExpFormsMerger::MergeViewerStructure(const QVariant& formId) {
    const QString form = EqualsLiteral(formId);
    struct Step {
        const char* table;
        QString mergeWhere;
        QString targetWhere;
    };
    // The order follows the references: connections, the commands using them, command texts, then
    // the structure rows naming the commands. EqualsLiteral supplies the operator as well as the
    // value, so form is appended straight to a column name. In the last step both sides are
    // limited to this form, which keeps the levels of other forms out of the merge.
    const Step steps[] = {
        {"_Connections",
         QStringLiteral("conID IN (SELECT sqc_conID FROM [_ViewerStructure] V INNER JOIN [_SqlCommands] S ON "
                        "V.vws_sqcID=S.sqcID WHERE vws_frmID") +
             form + u')',
         QString()},
        {"_SqlCommands",
         QStringLiteral(
             "sqcID IN (SELECT vws_sqcID FROM _ViewerStructure WHERE vws_sqcID IS NOT NULL AND vws_frmID") +
             form + u')',
         QString()},
        {"_SqlCommands",
         QStringLiteral("sqcID IN (SELECT vwsDMS_sqcID FROM _ViewerStructure WHERE vwsDMS_sqcID IS NOT NULL "
                        "AND vws_frmID") +
             form + u')',
         QString()},
        {"_LangText",
         QStringLiteral("lnt_obtID=24 AND lntObjectID IN (SELECT vwsDMS_sqcID FROM _ViewerStructure WHERE "
                        "vwsDMS_sqcID IS "
                        "NOT NULL AND vws_frmID") +
             form + u')',
         QStringLiteral("lnt_obtID=24")},
        {"_ViewerStructure", QStringLiteral("vws_frmID") + form, QStringLiteral("vws_frmID") + form},
    };
    TkvAxExpOther other(Context());
    for (const Step& s : steps) {
        TkvAxTableInfo info = Info(QLatin1String(s.table));
        info.MergeWhere = s.mergeWhere;
        info.TargetWhere = s.targetWhere;
        other.MergeTable(QLatin1String(s.table), info);
    }
    const Rows levels = PackageRows(QStringLiteral("_ViewerStructure"), QStringLiteral("vws_frmID") + form);
    // Runs after the structure merge; the parameter links are attached to the level's vwsID, not
    // to the form.
    for (int r = 0; r < levels.size(); ++r)
        m_dstParams.MergeForObject(levels.value(r, QStringLiteral("vwsID")));
}

// --- containers ----------------------------------------------------------------------

void TkvAxExpContns::Run(TkvAxInterface& context) {
    // The first pass clears register rows and rekeys renamed containers, the second merges the
    // containers, their texts, registers and stored layouts.
    TkvAxImportExport m(context);
    m.Log(QStringLiteral("Aktualizuji kontejnery formulářů..."));
    const Rows all = m.PackageRows(QStringLiteral("_Containers"));
    // Containers follow the object-group rule of the forms when the package gives their group.
    const bool grouped = all.column(QStringLiteral("cns_otgID")) >= 0;
    // A filtered copy with the same columns, so both passes and their progress count work on the
    // same rows. When the package has no cns_otgID column, every container is accepted.
    Rows containers;
    containers.columns = all.columns;
    for (int r = 0; r < all.size(); ++r)
        if (!grouped || m.InTargetGroups(all.value(r, QStringLiteral("cns_otgID"))))
            containers.rows << all.rows[r];

    m.ProgressStart(containers.size());
    const QString table = QStringLiteral("_Containers");
    for (int r = 0; r < containers.size(); ++r) {
        const QVariant id = containers.value(r, QStringLiteral("cnsID"));
        // Register rows are removed before the registers dataset is opened and come back from the
        // package in the second pass. An error is logged and counted, and the run goes on with the
        // next statement.
        m.ExecSqlLogged(QStringLiteral("DELETE FROM %1 WHERE ctr_cnsID%2")
                            .arg(m.QuoteName(QStringLiteral("_ContainerRegister")), m.EqualsLiteral(id)));
        const QVariant old = m.FindRenamedKey(table, QStringLiteral("cnsName"), containers, r);
        if (!IsNull(old)) {
            // The container's texts and stored layouts carry its id and have to move with it.
            // Texts are narrowed to type 5, while _PropertyStore is matched by the object id
            // alone.
            m.Rekey(table, QStringLiteral("cnsID"), id, old);
            m.Rekey(QStringLiteral("_LangText"), QStringLiteral("lntObjectID"), id, old,
                    QStringLiteral(" AND lnt_obtID=5"));
            m.Rekey(QStringLiteral("_PropertyStore"), QStringLiteral("pseObjectID"), id, old);
        }
        m.ProgressStep();
        m.CheckAbort();
    }
    // Opened after the first pass, so the datasets contain the new ids and no cleared register
    // rows.
    auto target = m.OpenTarget(table);
    auto registers = m.OpenTarget(QStringLiteral("_ContainerRegister"));
    auto texts = m.OpenTarget(QStringLiteral("_LangText"), QStringLiteral("lnt_obtID IN (5)"));
    const TkvAxTableInfo info = m.Info(table);
    const TkvAxTableInfo registerInfo = m.Info(QStringLiteral("_ContainerRegister"));
    const QString groups = m.Groups();
    m.ProgressStart(containers.size());
    for (int r = 0; r < containers.size(); ++r) {
        const QVariant id = m.MergeRecord(containers, r, *target, table, info);
        m.MergeTexts(5, id, *texts);
        m.MergeAll(m.PackageRows(QStringLiteral("_ContainerRegister"),
                                 QStringLiteral("ctr_cnsID") + m.EqualsLiteral(id)),
                   *registers, QStringLiteral("_ContainerRegister"), registerInfo);
        // As with the grid views, an empty group list would produce an invalid IN (), so layouts
        // are skipped. Otherwise only those stored for this container and the target's groups are
        // merged.
        if (!groups.isEmpty()) {
            TkvAxTableInfo layouts = m.Info(QStringLiteral("_PropertyStore"));
            layouts.MergeWhere = QStringLiteral("pseObjectID") + m.EqualsLiteral(id) +
                                 QStringLiteral(" AND pse_otgID IN (") + groups + u')';
            TkvAxExpOther(context).MergeTable(QStringLiteral("_PropertyStore"), layouts);
        }
        m.ProgressStep();
        m.CheckAbort();
    }
}

} // namespace orvex
