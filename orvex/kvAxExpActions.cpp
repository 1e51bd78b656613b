// Mergers of actions with their menu structure, of the entity definitions, and
// the generic pass over the tables the package marks for merging.
#include "orvex/kvAxImportExport.h"
#include "orvex/kvAxMergers.h"

namespace orvex {

namespace {

// Works in two passes over the package's actions: the first moves renamed ones to the package's
// key, the second writes records, texts and menu structure. Both use one target dataset, opened
// before the first pass.
class ActionsMerger : public TkvAxImportExport {
public:
    explicit ActionsMerger(TkvAxInterface& context)
        : TkvAxImportExport(context), m_rights(context, QStringLiteral("6"), QStringLiteral("akcím")) {}

    // With all set, the structure table is emptied first and refilled in one merge after the
    // actions; otherwise only the structure rows of each merged action are handled, inside the
    // second loop.
    void Run(bool all) {
        Log(QStringLiteral("Aktualizuji akce..."));
        const QString structure = QStringLiteral("_ActionStruct");
        if (all) ExecSql(QStringLiteral("DELETE FROM ") + QuoteName(structure));
        m_texts = OpenTarget(QStringLiteral("_LangText"), QStringLiteral("lnt_obtID IN (6)"));
        const Rows actions = PackageRows(QStringLiteral("_Actions"));
        auto target = OpenTarget(QStringLiteral("_Actions"));
        const TkvAxTableInfo info = Info(QStringLiteral("_Actions"));
        // Every action is stepped once per pass, so 10 actions give a maximum of 20.
        ProgressStart(actions.size() * 2);
        for (int r = 0; r < actions.size(); ++r) {
            Reconcile(actions, r, *target, info);
            ProgressStep();
            CheckAbort();
        }
        const TkvAxTableInfo structInfo = Info(structure);
        // Starts only after the whole reconciling pass, so renamed keys are settled before records
        // are written. The group filter applies to this pass but not to the first.
        for (int r = 0; r < actions.size(); ++r) {
            if (InTargetGroups(actions.value(r, QStringLiteral("act_otgID")))) {
                const QVariant id = MergeRecord(actions, r, *target, QStringLiteral("_Actions"), info);
                m_rights.AddObject(KeyText(id));
                MergeTexts(6, id, *m_texts);
                if (!all) {
                    const QString where = QStringLiteral("acs_actID") + EqualsLiteral(id);
                    auto rows = OpenTarget(structure, where);
                    MergeAll(PackageRows(structure, where), *rows, structure, structInfo);
                }
            }
            ProgressStep();
            CheckAbort();
        }
        if (all) {
            Log(QStringLiteral("Aktualizuji strukturu akcí..."));
            TkvAxExpOther(Context()).MergeTable(structure, structInfo);
            // The structure merge does not go through the group filter above, so rows whose action
            // is not in the target are removed here. Rows that name no action are kept by the IS
            // NOT NULL test.
            ExecSql(
                QStringLiteral(
                    "DELETE FROM %1 WHERE acs_actID IS NOT NULL AND acs_actID NOT IN (SELECT actID FROM %2)")
                    .arg(QuoteName(structure), QuoteName(QStringLiteral("_Actions"))));
        }
        // Runs in both modes and after the delete above, which can remove a row that others name
        // as their parent; those rows lose the reference instead of pointing nowhere.
        ExecSql(
            QStringLiteral(
                "UPDATE %1 SET acsParent_acsID=NULL WHERE acsParent_acsID IS NOT NULL AND acsParent_acsID "
                "NOT IN (SELECT acsID FROM %1)")
                .arg(QuoteName(structure)));
        m_rights.MergeRights();
    }

private:
    void Reconcile(const Rows& actions, int r, TkvAxTarget& target, const TkvAxTableInfo& info) {
        const QVariant old =
            FindRenamedKey(QStringLiteral("_Actions"), QStringLiteral("actName"), actions, r);
        if (IsNull(old)) return;
        const QVariant key = actions.value(r, QStringLiteral("actID"));
        // Keys are compared as trimmed text, so blank padding does not hide the row.
        for (int t = 0; t < target.Count(); ++t)
            if (target.Value(t, QStringLiteral("actID")).toString().trimmed() == old.toString().trimmed()) {
                try {
                    target.Update(t, {{QStringLiteral("actid"), key}});
                } catch (const kvp::Exception& e) {
                    Log(WithError(QStringLiteral("Chyba zápisu do tabulky %1 (%2):")
                                      .arg(QStringLiteral("_Actions"), KeyText(old)),
                                  e));
                    Context().NoteFailure();
                }
                break;
            }
        // Structure rows, texts and rights refer to the action by its key and must follow it. The
        // last two tables hold ids of several object types, so the type 6 condition leaves equal
        // ids of other types alone.
        Rekey(QStringLiteral("_ActionStruct"), QStringLiteral("acs_actID"), key, old);
        Rekey(QStringLiteral("_LangText"), QStringLiteral("lntObjectID"), key, old,
              QStringLiteral(" AND lnt_obtID=6"));
        Rekey(QStringLiteral("_RightObjects"), QStringLiteral("rigObjectID"), key, old,
              QStringLiteral(" AND rig_obtID=6"));
        Q_UNUSED(info);
    }

    TkvAxExpRights m_rights;
    std::unique_ptr<TkvAxTarget> m_texts;
};

} // namespace

void TkvAxExpActions::RunAll(TkvAxInterface& context) {
    ActionsMerger(context).Run(true);
}
void TkvAxExpActions::RunSelected(TkvAxInterface& context) {
    ActionsMerger(context).Run(false);
}

void TkvAxExpEntity::Run(TkvAxInterface& context) {
    TkvAxExpOther m(context);
    m.Log(QStringLiteral("Aktualizuji entity..."));
    const QString languages = m.GetLanguageList();
    struct Step {
        const char* table;
        QString mergeWhere; // empty: the package's own
    };
    // Steps run in array order. _LangText comes twice because the texts of Entity have type 99 and
    // those of EntitySuperior type 97; with a language list of 1,2 both conditions end in
    // lnt_lngID IN (1,2).
    const Step steps[] = {
        {"Entity", QString()},
        {"_LangText",
         QStringLiteral(
             "lnt_obtID=99 AND lntObjectID IN (SELECT entLangTextID FROM Entity) AND lnt_lngID IN (") +
             languages + u')'},
        {"_SqlCommands", QStringLiteral("sqcID IN (SELECT ent_sqcID FROM Entity)")},
        {"EntitySuperior", QString()},
        {"_LangText",
         QStringLiteral("lnt_obtID=97 AND lntObjectID IN (SELECT esuLangTextID FROM EntitySuperior) AND "
                        "lnt_lngID IN (") +
             languages + u')'},
        {"EntityInferior", QString()},
        {"Esu2Strt", QString()},
    };
    for (const Step& s : steps) {
        // The info is fetched anew for each step, so a condition replaced for one step does not
        // carry over to the next.
        TkvAxTableInfo info = m.Info(QLatin1String(s.table));
        if (!s.mergeWhere.isEmpty()) info.MergeWhere = s.mergeWhere;
        m.MergeTable(QLatin1String(s.table), info);
    }
}

} // namespace orvex
