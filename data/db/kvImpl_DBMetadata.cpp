/*
 * Adds and deletes rows of the metadata tables together with the rows that hang on them: rights,
 * language texts, filters, sort orders, views, datasets and forms. Statements go through Exec, and
 * a chain of && or an early return stops at the first one that fails. A method whose name starts
 * with Do runs its statements without opening a transaction, so a larger delete can call it inside
 * its own; its partner without Do wraps it in AllOrNothing. Rows that a subselect needs to find
 * their dependants are deleted after those dependants.
 */
#include "data/db/kvImpl_DBMetadata.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "data/db/kvImpl_DBRows.h"

namespace kv {

namespace {

// Both texts are built during static initialisation, so constructors of static objects in other
// source files must not depend on them.
const QString kNewRightsGroup = QString::fromLatin1(kNewRightsGroupID);
const QString kOrphanParent = QString::fromLatin1(kOrphanRightsParentID);

// A template whose "%s" are all the one identifier.
QString withId(const char* ATemplate, const QString& AID) {
    const QString t = QString::fromLatin1(ATemplate);
    QVariantList args;
    // Format gets one argument for each placeholder: a template with one "%s" receives the literal
    // once, one with two receives it twice.
    for (int i = t.count(QStringLiteral("%s")); i > 0; --i)
        args << IdLiteral(AID);
    return Format(t, args);
}

// A template of an object type and an identifier, repeated as often as it needs.
QString withTypeAndId(const char* ATemplate, const QString& AType, const QString& AID) {
    const QString t = QString::fromLatin1(ATemplate);
    QVariantList args;
    // Placeholders must come in pairs, type before id. Two "%s" give one round and the arguments
    // type, id; four would give two rounds. A template with a single "%s" belongs in withId, since
    // 1 / 2 is 0 here and it would get no argument.
    for (int i = t.count(QStringLiteral("%s")) / 2; i > 0; --i)
        args << ObjectTypeLiteral(AType) << IdLiteral(AID);
    return Format(t, args);
}

} // namespace

TkvMetadataMaintenance::TkvMetadataMaintenance(IkvDBBase* ADB, TLanguageIDs ALanguages)
    : m_db(ADB), m_languages(std::move(ALanguages)) {}

// Errors are not raised, so a failed statement shows in the result alone and callers have to pass
// it on.
bool TkvMetadataMaintenance::Exec(const QString& ASQL) {
    return m_db->ExecSQL(ASQL, false, false);
}

// The work returns false to report that a step failed. No work passed in from this class calls
// AllOrNothing again, so its transactions do not nest; keep it so by calling the Do methods from
// inside.
bool TkvMetadataMaintenance::AllOrNothing(const std::function<bool()>& AWork) {
    return m_db->RunInTransaction(AWork);
}

// --- right objects ------------------------------------------------------------------------

bool TkvMetadataMaintenance::AddRightObject(const QString& RightID, const QString& ParentRightID,
                                            const QString& ObjectTypeID, const QString& ObjectID,
                                            bool ReadOnly) {
    // The right is inserted first and then granted to the group of new rights, which refers to it
    // by RightID. If the first insert fails, the second is not tried. ReadOnly affects only the
    // grant, not the right itself.
    return AllOrNothing([&] {
        return Exec(Format(
                   QStringLiteral(
                       "INSERT INTO [_RightObjects] (rigID,rigParent_rigID,rig_obtID,rigObjectID,"
                       "rigAdmin,rigSystem,rigValid,rigLastUpdated) VALUES (%s,%s,%s,%s,0,0,1,GETDATE())"),
                   {IdLiteral(RightID), VarToQuotedSQL(ParentRightID), ObjectTypeLiteral(ObjectTypeID),
                    VarToQuotedSQL(ObjectID)})) &&
               Exec(Format(
                   QStringLiteral("INSERT INTO [_UsrGrpRights] (ugr_usgID,ugr_rigID,ugrReadOnly,ugrValid,"
                                  "ugrLastUpdated) VALUES (%s,%s,%s,1,GETDATE())"),
                   {IdLiteral(kNewRightsGroup), IdLiteral(RightID),
                    ReadOnly ? QStringLiteral("1") : QStringLiteral("0")}));
    });
}

// Child rights are kept: they move under the orphan parent before their own parent disappears. If
// right A has the children B and C, only A is deleted, and B and C stay with kOrphanParent as
// their parent. Grants and texts of A go before its row.
bool TkvMetadataMaintenance::DoDeleteRightObject(const QString& RightID) {
    return Exec(withId("DELETE FROM [_UsrGrpRights] WHERE ugr_rigID=%s", RightID)) &&
           Exec(Format(
               QStringLiteral("UPDATE [_RightObjects] SET rigParent_rigID=%s,rigLastUpdated=GETDATE() WHERE "
                              "rigParent_rigID=%s"),
               {IdLiteral(kOrphanParent), IdLiteral(RightID)})) &&
           Exec(withTypeAndId("DELETE FROM [_LangText] WHERE lnt_obtID=%s AND lntObjectID=%s",
                              QStringLiteral("2"), RightID)) &&
           Exec(withId("DELETE FROM [_RightObjects] WHERE rigID=%s", RightID));
}

bool TkvMetadataMaintenance::DeleteRightObject(const QString& RightID) {
    return AllOrNothing([&] { return DoDeleteRightObject(RightID); });
}

// Does for all rights of one object what DoDeleteRightObject does for a single right. The first
// three statements find the rights through _RightObjects, so the delete from that table has to
// come last. The given type selects the rights by their object, while the 2 in the text statement
// is the type under which the texts of the rights themselves are stored.
bool TkvMetadataMaintenance::DoDeleteObjectRights(const QString& ObjectTypeID, const QString& ObjectID) {
    return Exec(withTypeAndId(
               "DELETE FROM [_UsrGrpRights] WHERE ugr_rigID IN (SELECT rigID FROM [_RightObjects] "
               "WHERE rig_obtID=%s AND rigObjectID=%s AND rigValid<>0)",
               ObjectTypeID, ObjectID)) &&
           Exec(Format(
               QStringLiteral("UPDATE [_RightObjects] SET rigParent_rigID=%s,rigLastUpdated=GETDATE() WHERE "
                              "rigParent_rigID IN (SELECT rigID FROM [_RightObjects] WHERE rig_obtID=%s AND "
                              "rigObjectID=%s)"),
               {IdLiteral(kOrphanParent), ObjectTypeLiteral(ObjectTypeID), IdLiteral(ObjectID)})) &&
           Exec(withTypeAndId(
               "DELETE FROM [_LangText] WHERE lnt_obtID=2 AND lntObjectID IN (SELECT rigID FROM "
               "[_RightObjects] WHERE rig_obtID=%s AND rigObjectID=%s AND rigValid<>0)",
               ObjectTypeID, ObjectID)) &&
           Exec(withTypeAndId("DELETE FROM [_RightObjects] WHERE rig_obtID=%s AND rigObjectID=%s",
                              ObjectTypeID, ObjectID));
}

bool TkvMetadataMaintenance::DeleteObjectRights(const QString& ObjectTypeID, const QString& ObjectID) {
    return AllOrNothing([&] { return DoDeleteObjectRights(ObjectTypeID, ObjectID); });
}

// --- language texts -----------------------------------------------------------------------

bool TkvMetadataMaintenance::LangTextExists(const QString& ObjectTypeID, const QString& ObjectID) {
    // The row count is read as the boolean, so any language will do; LangTextExistsFor narrows the
    // same question to one language.
    return m_db->QueryBoolean(withTypeAndId(
        "SELECT COUNT(*) FROM [_LangText] WHERE lnt_obtID=%s AND lntObjectID=%s", ObjectTypeID, ObjectID));
}

bool TkvMetadataMaintenance::LangTextExistsFor(const QString& ObjectTypeID, const QString& ObjectID,
                                               int LanguageID) {
    return m_db->QueryBoolean(
        Format(QStringLiteral(
                   "SELECT COUNT(*) FROM [_LangText] WHERE lnt_obtID=%s AND lnt_lngID=%d AND lntObjectID=%s"),
               {ObjectTypeLiteral(ObjectTypeID), LanguageID, IdLiteral(ObjectID)}));
}

// Inserts without looking for a row that is already there; SaveLangText makes that check before it
// calls this.
bool TkvMetadataMaintenance::InsertLangText(const QString& ObjectTypeID, const QString& ObjectID,
                                            int LanguageID, const QString& Shortcut, const QString& ShortText,
                                            const QString& LongText) {
    return Exec(Format(
        QStringLiteral("INSERT INTO [_LangText] (lnt_obtID,lnt_lngID,lntObjectID,lntShortcut,lntShortText,"
                       "lntLongText,lntLastUpdated) VALUES (%s,%d,%s,%s,%s,%s,GETDATE())"),
        {ObjectTypeLiteral(ObjectTypeID), LanguageID, VarToQuotedSQL(ObjectID), VarToQuotedSQL(Shortcut),
         VarToQuotedSQL(ShortText), VarToQuotedSQL(LongText)}));
}

// The existence test picks the statement: a row found means an update, none means an insert. The
// result is that of the one write.
bool TkvMetadataMaintenance::SaveLangText(const QString& ObjectTypeID, const QString& ObjectID,
                                          int LanguageID, const QString& Shortcut, const QString& ShortText,
                                          const QString& LongText) {
    if (LangTextExistsFor(ObjectTypeID, ObjectID, LanguageID))
        return Exec(Format(
            QStringLiteral("UPDATE [_LangText] SET lntShortcut=%s,lntShortText=%s,lntLongText=%s,"
                           "lntLastUpdated=GETDATE() WHERE lnt_obtID=%s AND lnt_lngID=%d AND lntObjectID=%s"),
            {VarToQuotedSQL(Shortcut), VarToQuotedSQL(ShortText), VarToQuotedSQL(LongText),
             ObjectTypeLiteral(ObjectTypeID), LanguageID, IdLiteral(ObjectID)}));
    return InsertLangText(ObjectTypeID, ObjectID, LanguageID, Shortcut, ShortText, LongText);
}

QList<int> TkvMetadataMaintenance::ActiveLanguages() {
    // A language source given to the constructor takes precedence, and its order is the order in
    // which texts are inserted. Without one the table is read, in no fixed order.
    if (m_languages) return m_languages();
    QList<int> ids;
    for (const TkvRow& row : ReadRows(m_db, QStringLiteral("SELECT * FROM [_Language] WHERE lngActive<>0")))
        ids << row.Value(QStringLiteral("lngID")).toInt();
    return ids;
}

// Inserts one row per active language. A language named in LanguageIDs gets its own texts and the
// others get a common source text. With the ids {1031, 1033}, the short texts {"Ja", "Yes"} and
// 1031, 1033 and 1036 active, 1031 gets "Ja", 1033 gets "Yes", and 1036, which is not in the list,
// gets "Yes" from the entry of 1033.
bool TkvMetadataMaintenance::AddLangTextAllLanguages(const QString& ObjectTypeID, const QString& ObjectID,
                                                     const QList<int>& LanguageIDs,
                                                     const QStringList& Shortcuts,
                                                     const QStringList& ShortTexts,
                                                     const QStringList& LongTexts, bool SkipCurrentLanguage) {
    struct Texts {
        QString shortcut, shortText, longText;
    };
    // QList::value gives an empty string for an index past the end, so a text list may be shorter
    // than LanguageIDs.
    auto entriesAt = [&](int i) {
        return Texts{Shortcuts.value(i), ShortTexts.value(i), LongTexts.value(i)};
    };
    const int currentLanguage = App()->GetLangID();

    // The source is the entry of 1033 if the list has one, the stored texts if the list is empty,
    // and otherwise the first entry. It stays blank when no stored text is found, and blank texts
    // are then inserted.
    Texts source;
    if (LanguageIDs.contains(1033)) {
        source = entriesAt(int(LanguageIDs.indexOf(1033)));
    } else if (LanguageIDs.isEmpty()) {
        // Stored texts of 1033 win over those of the current language, and the first language with
        // a row ends the search.
        for (int language : {1033, currentLanguage}) {
            const QList<TkvRow> rows = ReadRows(
                m_db,
                Format(QStringLiteral(
                           "SELECT %s FROM _LangText WHERE lnt_obtID=%s AND lntObjectID=%s AND lnt_lngID=%d"),
                       {QStringLiteral("lntShortcut,lntShortText,lntLongText"),
                        ObjectTypeLiteral(ObjectTypeID), IdLiteral(ObjectID), language}));
            if (rows.isEmpty()) continue;
            const TkvRow& r = rows.first();
            source = Texts{r.Text(QStringLiteral("lntShortcut")), r.Text(QStringLiteral("lntShortText")),
                           r.Text(QStringLiteral("lntLongText"))};
            break;
        }
    } else {
        source = entriesAt(0);
    }

    const QList<int> languages = ActiveLanguages();
    return AllOrNothing([&] {
        for (int language : languages) {
            if (SkipCurrentLanguage && language == currentLanguage) continue;
            // indexOf returns -1 for a language that the caller did not name, which selects the
            // source text.
            const qsizetype at = LanguageIDs.indexOf(language);
            const Texts texts = at >= 0 ? entriesAt(int(at)) : source;
            if (!InsertLangText(ObjectTypeID, ObjectID, language, texts.shortcut, texts.shortText,
                                texts.longText))
                return false;
        }
        return true;
    });
}

// The statements are independent and their results are ignored, so one that fails does not keep
// the others from running. No transaction is opened here.
void TkvMetadataMaintenance::DeleteOrphanLangTexts() {
    // Each entry holds an object type, the id column and the table where its objects live. The
    // second one deletes texts of type 3 whose object id is not a frmID in _Forms. Types missing
    // from the list are not swept. In SQL, NOT IN matches nothing once the subselect yields a
    // NULL, so name an id column that cannot be null.
    static const char* const kPairs[][3] = {{"2", "rigID", "_RightObjects"}, {"3", "frmID", "_Forms"},
                                            {"4", "frcID", "_FormControls"}, {"6", "actID", "_Actions"},
                                            {"16", "fltID", "_Filters"},     {"27", "frvID", "_FormView"}};
    for (const auto& pair : kPairs)
        Exec(Format(
            QStringLiteral("DELETE FROM [_LangText] WHERE lnt_obtID=%0:s AND lntObjectID NOT IN (SELECT %1:s "
                           "FROM [%2:s])"),
            {QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1]), QString::fromLatin1(pair[2])}));
}

// --- cascading deletes --------------------------------------------------------------------

bool TkvMetadataMaintenance::DoDeleteFilters(const QString& ObjectID) {
    // Texts and filter columns are found through _Filters by the object id, so the filters
    // themselves go last.
    return Exec(withId(
               "DELETE FROM [_LangText] WHERE lnt_obtID=16 AND lntObjectID IN (SELECT fltID FROM [_Filters] "
               "WHERE fltObjectID=%s)",
               ObjectID)) &&
           Exec(withId("DELETE FROM _FiltersColumn WHERE flc_fltID IN (SELECT fltID FROM [_Filters] WHERE "
                       "fltObjectID=%s)",
                       ObjectID)) &&
           Exec(withId("DELETE FROM [_Filters] WHERE fltObjectID=%s", ObjectID));
}

bool TkvMetadataMaintenance::DeleteFilters(const QString& ObjectID) {
    return AllOrNothing([&] { return DoDeleteFilters(ObjectID); });
}

// The items are found through their groups, so _OrderByGroup must be the last table here.
bool TkvMetadataMaintenance::DeleteOrderBy(const QString& ObjectID) {
    return AllOrNothing([&] {
        return Exec(withTypeAndId("DELETE FROM [_LangText] WHERE lnt_obtID=%s AND lntObjectID=%s",
                                  QStringLiteral("19"), ObjectID)) &&
               Exec(withId(
                   "DELETE FROM _OrderByItems WHERE obi_obgID IN (SELECT obgID FROM _OrderByGroup WHERE "
                   "obgObjectID=%s)",
                   ObjectID)) &&
               Exec(withId("DELETE FROM _OrderByGroup WHERE obgObjectID=%s", ObjectID));
    });
}

// Empties a view but leaves its row in _FormView, which DoDeleteFormContent removes afterwards.
bool TkvMetadataMaintenance::DoDeleteFormViewContent(const QString& FormViewID) {
    // The order matters: documentation and texts of the controls go before _FormControls, and user
    // settings, SQL commands and texts of the grids before _GridView, because their subselects
    // read those tables. Each template has one "%s", which receives the view id.
    static const char* const kSteps[] = {
        "DELETE FROM [_Documentation] WHERE dcm_obtID=4 AND dcmObjectID IN (SELECT frcID FROM "
        "[_FormControls] WHERE "
        "frc_frvID=%s AND frcValid<>0)",
        "DELETE FROM [_LangText] WHERE lnt_obtID=4 AND lntObjectID IN (SELECT frcID FROM [_FormControls] "
        "WHERE "
        "frc_frvID=%s)",
        "DELETE FROM _FormControls WHERE frc_frvID=%s",
        "DELETE FROM [_User2GridView] WHERE ugv_grwID IN (SELECT grwID FROM [_GridView] WHERE grw_frvID=%s)",
        "DELETE FROM [_SqlCommands] WHERE sqcID IN (SELECT grw_sqcID FROM [_GridView] WHERE grw_frvID=%s AND "
        "grwValid<>0)",
        "DELETE FROM [_LangText] WHERE lnt_obtID=29 AND lntObjectID IN (SELECT grwID FROM [_GridView] WHERE "
        "grw_frvID=%s AND grwValid<>0)",
        "DELETE FROM [_GridView] WHERE grw_frvID=%s",
        "DELETE FROM _PropertyStore WHERE pseObjectID=%s",
    };
    for (const char* step : kSteps)
        if (!Exec(withId(step, FormViewID))) return false;
    return Exec(withTypeAndId("DELETE FROM [_LangText] WHERE lnt_obtID=%s AND lntObjectID=%s",
                              QStringLiteral("27"), FormViewID)) &&
           DoDeleteObjectRights(QStringLiteral("27"), FormViewID);
}

bool TkvMetadataMaintenance::DeleteFormViewContent(const QString& FormViewID) {
    return AllOrNothing([&] { return DoDeleteFormViewContent(FormViewID); });
}

bool TkvMetadataMaintenance::DoDeleteDataSetDef(const QString& DataSetID) {
    // The rights of type 6 below the dataset's own right must be read now: DoDeleteObjectRights
    // moves them under the orphan parent, after which this subselect would no longer find them.
    // The rows are held in a list, so the loop can change the table.
    const QList<TkvRow> actionRights = ReadRows(
        m_db,
        withId("SELECT rigID FROM [_RightObjects] WHERE rig_obtID=6 AND rigValid<>0 AND rigParent_rigID "
               "IN (SELECT rigID FROM [_RightObjects] WHERE rig_obtID=28 AND rigValid<>0 AND rigObjectID=%s)",
               DataSetID));
    // A right that cannot go stays; the dataset's own rights go all the same.
    for (const TkvRow& right : actionRights)
        DoDeleteRightObject(right.Text(QStringLiteral("rigID")).trimmed());
    // The row in _DataSets itself is left to the caller. Datasets that have this one as their
    // parent are kept and only lose the link, which becomes NULL.
    return DoDeleteObjectRights(QStringLiteral("28"), DataSetID) && DoDeleteFilters(DataSetID) &&
           Exec(withId("DELETE FROM _Reports2DataSets WHERE rep2dst_dstID=%s", DataSetID)) &&
           Exec(withId("UPDATE _DataSets SET dstParent_dstID = NULL, dstLastUpdated=GETDATE() WHERE "
                       "dstParent_dstID = %s ",
                       DataSetID));
}

bool TkvMetadataMaintenance::DeleteDataSetDef(const QString& DataSetID) {
    return AllOrNothing([&] { return DoDeleteDataSetDef(DataSetID); });
}

// Works from the details up to the form: context views, datasets, views, viewer structure, then
// the form's rights and texts. A false from any step ends the work, and the transaction opened by
// the caller covers what was done before. The row in _Forms stays.
bool TkvMetadataMaintenance::DoDeleteFormContent(const QString& FormID) {
    if (!Exec(withId("DELETE FROM _ContextViews WHERE cxv_frmID=%s", FormID))) return false;

    for (const TkvRow& dataSet :
         ReadRows(m_db, withId("SELECT * FROM [_DataSets] WHERE dst_frmID=%s AND dstValid<>0", FormID)))
        if (!DoDeleteDataSetDef(dataSet.Text(QStringLiteral("dstID")).trimmed())) return false;
    // Has to follow the loop above, which takes its dataset ids from these rows.
    if (!Exec(withId("DELETE FROM [_DataSets] WHERE dst_frmID=%s", FormID))) return false;

    for (const TkvRow& view :
         ReadRows(m_db, withId("SELECT frvID FROM _FormView WHERE frv_frmID=%s AND frvValid<>0", FormID))) {
        const QString viewID = view.Text(QStringLiteral("frvID")).trimmed();
        // The content goes first, and the view's row is deleted only if that worked.
        if (!DoDeleteFormViewContent(viewID) || !Exec(withId("DELETE FROM _FormView WHERE frvID=%s", viewID)))
            return false;
    }

    // The command ids are read before the structure rows are deleted, because those rows are where
    // this method learns which commands belong to the form. The commands then go after the rows
    // that refer to them.
    const QList<TkvRow> structure = ReadRows(
        m_db,
        withId("SELECT vwsID,vws_sqcID FROM _ViewerStructure WHERE vws_frmID=%s AND vwsValid<>0", FormID));
    if (!Exec(withId("DELETE FROM _ViewerStructure WHERE vws_frmID=%s", FormID))) return false;
    for (const TkvRow& row : structure)
        if (!Exec(Format(QStringLiteral("DELETE FROM [_SqlCommands] WHERE sqcID=%s"),
                         {VarToQuotedSQL(row.Text(QStringLiteral("vws_sqcID")).trimmed())})))
            return false;

    return DoDeleteObjectRights(QStringLiteral("3"), FormID) &&
           Exec(withTypeAndId("DELETE FROM [_LangText] WHERE lnt_obtID=%s AND lntObjectID=%s",
                              QStringLiteral("3"), FormID));
}

bool TkvMetadataMaintenance::DeleteFormContent(const QString& FormID) {
    return AllOrNothing([&] { return DoDeleteFormContent(FormID); });
}

// Calls the Do method rather than DeleteFormContent, so that the content and the form's row share
// one transaction: if the last delete fails, the work as a whole reports false.
bool TkvMetadataMaintenance::DeleteForm(const QString& FormID) {
    return AllOrNothing([&] {
        return DoDeleteFormContent(FormID) && Exec(withId("DELETE FROM _Forms WHERE frmID=%s", FormID));
    });
}

} // namespace kv
