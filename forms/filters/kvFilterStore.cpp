/*
 * Loads, saves, copies and removes saved filters, which are spread over _Filters, _FilterExt, the
 * names in _LangText and the condition rows in _FiltersColumn. Each writing method hands its
 * statements to InTransaction as one unit, which reports an exception as false with a message.
 * Results reach the caller's objects only after the unit succeeded. Removal either deletes or
 * clears the valid flags, depending on the database's setting, so the loading queries test those
 * flags.
 */
#include "forms/filters/kvFilterStore.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvStrings.h"
#include "platform/data/DataSet.h"

#include <memory>

namespace kv::filters {

namespace {

// Each text value put into the statements below goes through this or IdOrNull; Format only inserts
// what it is given.
QString Q(const QString& AText) {
    return QuoteString(AText);
}
// An identifier or NULL when empty.
QString IdOrNull(const QString& AID) {
    // Used for optional references, so that a row without a command stores NULL and not an empty
    // string.
    return AID.isEmpty() ? QStringLiteral("NULL") : QuoteString(AID);
}
QString Flag(bool AValue) {
    return AValue ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

FilterStore::FilterStore(IkvDB* ADB, IkvApp* AApp) : m_db(ADB), m_app(AApp) {}

bool FilterStore::Exec(const QString& ASQL) {
    return m_db->ExecSQL(ASQL, true, true);
}

// AWork has no result of its own: returning normally means success, and throwing is its way to
// give up. Exceptions derived from std::exception end here as false, with the text in AError if
// the caller passed one; on success AError is left untouched.
bool FilterStore::InTransaction(const std::function<void()>& AWork, QString* AError) {
    try {
        return m_db->RunInTransaction([&] {
            AWork();
            return true;
        });
    } catch (const std::exception& e) {
        if (AError) *AError = QString::fromUtf8(e.what());
        return false;
    }
}

// Returns the filters of an object that the current user owns or that are public. Both joins are
// inner joins, so a filter without a _FilterExt row, or without a name in the current language, is
// not listed; Save and Copy therefore add the _FilterExt row for a new filter.
QList<SavedFilter> FilterStore::LoadFilters(const QString& AObjectID) {
    const int lang = m_app->GetLangID();
    // Arguments are matched by position. The two collate wrappers enclose lntShortText in the
    // ORDER BY, so that names with the same fleOrder sort by the rules of the user's language.
    const QString sql = Format(
        QStringLiteral("SELECT F.*,L.lntShortText FROM _Filters F INNER JOIN _FilterExt ON fleID=fltID "
                       "INNER JOIN _LangText L ON fltID=lntObjectID AND lnt_obtID=16 AND lnt_lngID=%d "
                       "WHERE (flt_usgID=%s OR fltPublic<>0) AND fltObjectID=%s AND fltValid<>0 "
                       "ORDER BY fleOrder,%slntShortText%s"),
        {lang, Q(m_app->GetUserID()), Q(AObjectID), m_app->GetCollateWrapper(false, lang),
         m_app->GetCollateWrapper(true, lang)});
    std::unique_ptr<kvdata::DataSet> ds(m_db->CreateDataSet(sql, false, true));
    ds->open();
    QList<SavedFilter> out;
    for (ds->first(); !ds->eof(); ds->next()) {
        SavedFilter f;
        f.ID = ds->fieldByName(QStringLiteral("fltID")).asString().trimmed();
        f.ObjectID = ds->fieldByName(QStringLiteral("fltObjectID")).asString().trimmed();
        f.Type = ds->fieldByName(QStringLiteral("fltType")).asInteger();
        f.UserID = ds->fieldByName(QStringLiteral("flt_usgID")).asString().trimmed();
        f.Public = ds->fieldByName(QStringLiteral("fltPublic")).asBoolean();
        f.Default = ds->fieldByName(QStringLiteral("fltDefault")).asBoolean();
        f.Condition = ds->fieldByName(QStringLiteral("fltFilter")).asString();
        f.OwnerGroup = ds->fieldByName(QStringLiteral("flt_otgID")).asString().trimmed();
        f.Name = ds->fieldByName(QStringLiteral("lntShortText")).asString();
        out << f;
    }
    return out;
}

// Rows come back in flcRow order, which matters because parentheses and row operators only make
// sense in sequence. ANames is optional and, if given, receives the filter's names keyed by
// language id.
QList<FilterRow> FilterStore::LoadRows(const QString& AFilterID, QHash<int, QString>* ANames) {
    std::unique_ptr<kvdata::DataSet> ds(m_db->CreateDataSet(
        Format(QStringLiteral(
                   "SELECT [_FiltersColumn].* FROM [_FiltersColumn] WHERE flc_fltID=%s AND flcValid<>0 "
                   "ORDER BY flcRow"),
               {Q(AFilterID)}),
        false, true));
    ds->open();
    QList<FilterRow> rows;
    auto text = [&](const char* AName) {
        return ds->fieldByName(QString::fromLatin1(AName)).asString().trimmed();
    };
    for (ds->first(); !ds->eof(); ds->next()) {
        FilterRow r;
        r.ID = text("flcID");
        r.Row = ds->fieldByName(QStringLiteral("flcRow")).asInteger();
        r.ParenOpen = text("flcParethOpen");
        r.Column = text("flcColumn");
        r.Operator = text("flcOperator");
        // Read without the trimming helper, because leading or trailing spaces can be part of the
        // value being compared.
        r.ValueText = ds->fieldByName(QStringLiteral("flcValue")).asString();
        r.ParenClose = text("flcParethClose");
        r.RowOper = text("flcRowOper");
        r.ValueType = ds->fieldByName(QStringLiteral("flcValueType")).asInteger();
        r.ListCommandID = text("flc_sqcID");
        r.DefaultCommandID = text("flcDV_sqcID");
        r.Ask = ds->fieldByName(QStringLiteral("flcAsk")).asBoolean();
        rows << r;
    }
    if (ANames) {
        // Earlier entries are dropped, so the map holds this filter's names only.
        ANames->clear();
        std::unique_ptr<kvdata::DataSet> names(m_db->CreateDataSet(
            Format(QStringLiteral("SELECT * FROM _LangText WHERE lnt_obtID=16 AND lntObjectID=%s"),
                   {Q(AFilterID)}),
            false, true));
        names->open();
        for (names->first(); !names->eof(); names->next())
            ANames->insert(names->fieldByName(QStringLiteral("lnt_lngID")).asInteger(),
                           names->fieldByName(QStringLiteral("lntShortText")).asString());
    }
    return rows;
}

// Private filters may hold phrases without restriction. A public one with, say, a single phrase
// row under "=" is accepted only if the user belongs to the system object group. A phrase row with
// a null-test operator does not count as a phrase.
bool FilterStore::MayStorePhrases(bool APublic, const QList<FilterRow>& ARows) {
    if (!APublic) return true;
    const bool hasPhrase = std::any_of(ARows.begin(), ARows.end(), [](const FilterRow& r) {
        return r.ValueType == int(FilterValueKind::Phrase) && !IsNullOperator(r.Operator);
    });
    return !hasPhrase ||
           m_app->GetUserObjectGroup().trimmed().compare(kvSystemObjectGroupID, Qt::CaseInsensitive) == 0;
}

// Inserts or updates a filter under AFilter.ID, which the caller has to set beforehand. Length and
// phrase rules are checked before the transaction begins, so a refusal touches nothing in the
// database.
bool FilterStore::Save(SavedFilter& AFilter, QList<FilterRow>& ARows, const QHash<int, QString>& ANames,
                       QString* AError) {
    if (AFilter.Condition.size() > kMaxConditionLength) {
        if (AError)
            *AError = QStringLiteral("The filter condition is %1 characters long; at most %2 can be stored.")
                          .arg(AFilter.Condition.size())
                          .arg(kMaxConditionLength);
        return false;
    }
    if (!MayStorePhrases(AFilter.Public, ARows)) {
        if (AError) *AError = QStringLiteral("Only designers may save a phrase into a public filter.");
        return false;
    }
    // New ids are given to this copy, not to ARows. If the transaction fails, the caller's new
    // rows still have empty ids, and a retry inserts them again instead of updating rows that were
    // never stored.
    QList<FilterRow> rows = ARows;
    const QString userID = m_app->GetUserID();
    const bool ok = InTransaction(
        [&] {
            // The id alone decides between insert and update; the caller does not say which it is.
            const bool isNew = m_db->QueryInteger(Format(
                                   QStringLiteral("SELECT COUNT(fltID) FROM [_Filters] WHERE fltID=%s"),
                                   {Q(AFilter.ID)})) == 0;
            if (isNew) {
                Exec(Format(
                    QStringLiteral(
                        "INSERT INTO [_Filters] (fltID,flt_usgID,fltObjectID,fltPublic,fltDefault,"
                        "fltFilter,fltLastUpdated,fltType,fltValid,flt_otgID)VALUES(%s,%s,%s,%s,%s,%s,"
                        "GETDATE(),%d,1,%s)"),
                    {Q(AFilter.ID), Q(userID), Q(AFilter.ObjectID), Flag(AFilter.Public),
                     Flag(AFilter.Default), Q(AFilter.Condition), AFilter.Type, Q(AFilter.OwnerGroup)}));
                Exec(Format(
                    QStringLiteral("INSERT INTO _FilterExt (fleID,fleLastUpdated)VALUES(%s,GETDATE())"),
                    {Q(AFilter.ID)}));
            } else {
                // An update makes the saving user the owner and leaves fltObjectID and fltType as
                // stored.
                Exec(Format(QStringLiteral(
                                "UPDATE [_Filters] SET flt_usgID=%s,fltPublic=%s,fltDefault=%s,fltFilter=%s,"
                                "flt_otgID=%s,fltLastUpdated=GETDATE() WHERE fltID=%s"),
                            {Q(userID), Flag(AFilter.Public), Flag(AFilter.Default), Q(AFilter.Condition),
                             Q(AFilter.OwnerGroup), Q(AFilter.ID)}));
            }
            // Only the languages in ANames are written; names in other languages stay as they are.
            // Since the lambda returns nothing, a failed name has to be thrown to stop the
            // remaining statements.
            for (auto it = ANames.begin(); it != ANames.end(); ++it)
                if (!m_db->SaveLangText(kFilterNameType, AFilter.ID, it.key(), QString(), it.value(),
                                        QString()))
                    throw FilterError(QStringLiteral("The filter's name could not be saved."));

            // Rows of this filter that the user removed; the filter id always limits the statement.
            QStringList kept;
            for (const FilterRow& r : rows)
                if (!r.ID.isEmpty()) kept << Q(r.ID);
            // Rows with ids A, empty and B give a condition that spares A and B. If no row has an
            // id the condition is left out, since an empty NOT IN list is not valid SQL, and each
            // stored row of the filter is then removed.
            const QString notKept =
                kept.isEmpty() ? QString() : QStringLiteral(" AND flcID NOT IN (%1)").arg(kept.join(','));
            // Has to run before the inserts below: a new row's id is not in the kept list, so the
            // row would be removed again straight away.
            Exec(
                (m_db->GetPhysicalDelete()
                     ? Format(QStringLiteral("DELETE FROM _FiltersColumn WHERE flc_fltID=%s"),
                              {Q(AFilter.ID)})
                     : Format(QStringLiteral("UPDATE _FiltersColumn SET flcValid=0, flcLastUpdated=GETDATE() "
                                             "WHERE flc_fltID=%s"),
                              {Q(AFilter.ID)})) +
                notKept);

            for (FilterRow& r : rows) {
                // Holds the values both statements share, in the column order both use. Format
                // matches by position, so a column added here must go to the same place in the
                // INSERT and in the UPDATE.
                const QVariantList common = {r.Row,
                                             Q(r.ParenOpen),
                                             Q(r.Column),
                                             Q(r.Operator),
                                             r.ValueText.isEmpty() ? QStringLiteral("NULL") : Q(r.ValueText),
                                             Q(r.ParenClose),
                                             Q(r.RowOper),
                                             Flag(r.Ask),
                                             r.ValueType,
                                             IdOrNull(r.ListCommandID),
                                             IdOrNull(r.DefaultCommandID)};
                // An empty id marks a row that has never been stored. The INSERT expects the row
                // and filter ids in front of the shared values, the UPDATE expects them after, for
                // its WHERE clause.
                if (r.ID.isEmpty()) {
                    r.ID = GuidWithoutDashes();
                    Exec(
                        Format(QStringLiteral(
                                   "INSERT INTO [_FiltersColumn] (flcID,flc_fltID,flcRow,flcParethOpen,"
                                   "flcColumn,flcOperator,flcValue,flcParethClose,flcRowOper,flcAsk,"
                                   "flcValueType,flc_sqcID,flcDV_sqcID,flcValid,flcLastUpdated) VALUES(%s,%s,"
                                   "%d,%s,%s,%s,%s,%s,%s,%s,%d,%s,%s,1,GETDATE())"),
                               QVariantList{Q(r.ID), Q(AFilter.ID)} + common));
                } else {
                    // The filter id in the WHERE clause keeps a row id that belongs to another
                    // filter from changing that filter's row.
                    Exec(Format(
                        QStringLiteral("UPDATE [_FiltersColumn] SET flcRow=%d,flcParethOpen=%s,flcColumn=%s,"
                                       "flcOperator=%s,flcValue=%s,flcParethClose=%s,flcRowOper=%s,flcAsk=%s,"
                                       "flcValueType=%d,flc_sqcID=%s,flcDV_sqcID=%s,flcLastUpdated=GETDATE() "
                                       "WHERE flcID=%s AND flc_fltID=%s"),
                        common + QVariantList{Q(r.ID), Q(AFilter.ID)}));
                }
            }
        },
        AError);
    // Only now does the caller see the generated row ids and the new owner.
    if (ok) {
        ARows = rows;
        AFilter.UserID = userID;
    }
    return ok;
}

// Duplicates a filter inside the database with INSERT ... SELECT, so its content never passes
// through this program. The copy keeps the source's owner and public flag, takes the current
// user's object group, and is never a default filter, because fltDefault is written as 0.
bool FilterStore::Copy(const QString& ASourceID, QString& ANewID, QString* AError) {
    const QString newID = GuidWithoutDashes();
    const bool ok = InTransaction(
        [&] {
            Exec(Format(QStringLiteral(
                            "INSERT INTO _Filters(fltID,fltObjectID,fltType,flt_usgID,fltPublic,fltDefault,"
                            "fltFilter,fltValid,fltLastUpdated,flt_otgID)SELECT %s,fltObjectID,fltType,"
                            "flt_usgID,fltPublic,0,fltFilter,1,GETDATE(),%s FROM _Filters WHERE fltID=%s"),
                        {Q(newID), IdOrNull(m_app->GetUserObjectGroup().trimmed()), Q(ASourceID)}));
            // INSERT ... SELECT from a missing source adds no row and raises no error, so the
            // count is what reveals it. Without this check, extension data would be written for a
            // filter that does not exist.
            if (m_db->QueryInteger(Format(QStringLiteral("SELECT COUNT(fltID) FROM _Filters WHERE fltID=%s"),
                                          {Q(newID)})) != 1)
                throw FilterError(QStringLiteral("The filter to copy no longer exists."));
            Exec(Format(QStringLiteral("INSERT INTO _FilterExt (fleID,fleLastUpdated)VALUES(%s,GETDATE())"),
                        {Q(newID)}));
            Exec(Format(QStringLiteral(
                            "INSERT INTO _LangText(lntObjectID,lnt_obtID,lnt_lngID,lntShortText,lntShortcut,"
                            "lntLongText,lntLastUpdated) SELECT %s,lnt_obtID,lnt_lngID,lntShortText,"
                            "lntShortcut,lntLongText,GETDATE() FROM _LangText WHERE lntObjectID=%s AND "
                            "lnt_obtID=16"),
                        {Q(newID), Q(ASourceID)}));
            // Runs after the names were copied and touches only those of the new id, so "Open
            // orders" becomes "Open orders Copy" in each language the source had.
            Exec(Format(QStringLiteral(
                            "UPDATE _LangText SET lntShortText = lntShortText + ' Copy' WHERE lntObjectID=%s "
                            "AND lnt_obtID=16"),
                        {Q(newID)}));
            // NEWID() is evaluated for each selected row, which gives every copied row its own id
            // in the dash-free form that Save also uses. Rows already marked invalid are left
            // behind.
            Exec(Format(QStringLiteral(
                            "INSERT INTO _FiltersColumn (flcID,flc_fltID,flcRow,flcParethOpen,flcColumn,"
                            "flcOperator,flcValue,flcParethClose,flcRowOper,flcAsk,flcValueType,flc_sqcID,"
                            "flcDV_sqcID,flcValid,flcLastUpdated) SELECT REPLACE(NEWID(),'-',''),%s,flcRow,"
                            "flcParethOpen,flcColumn,flcOperator,flcValue,flcParethClose,flcRowOper,flcAsk,"
                            "flcValueType,flc_sqcID,flcDV_sqcID,1,GETDATE() FROM _FiltersColumn WHERE "
                            "flc_fltID=%s AND flcValid<>0"),
                        {Q(newID), Q(ASourceID)}));
        },
        AError);
    // ANewID keeps its old content if the copy failed.
    if (ok) ANewID = newID;
    return ok;
}

// Handles the dependent tables first and the _Filters row last. An id that does not exist simply
// matches no rows.
bool FilterStore::Remove(const QString& AFilterID, QString* AError) {
    return InTransaction(
        [&] {
            const QString id = Q(AFilterID);
            if (m_db->GetPhysicalDelete()) {
                Exec(Format(QStringLiteral("DELETE FROM _FiltersColumn WHERE flc_fltID=%s"), {id}));
                Exec(Format(QStringLiteral("DELETE FROM _FilterExt WHERE fleID=%s"), {id}));
                Exec(Format(QStringLiteral("DELETE FROM [_LangText] WHERE lnt_obtID=16 AND lntObjectID=%s"),
                            {id}));
                Exec(Format(QStringLiteral("DELETE FROM [_Filters] WHERE fltID=%s"), {id}));
            } else {
                // Here the data stays and only the valid flags are cleared. The names in _LangText
                // are not touched, but LoadFilters no longer lists the filter, because it requires
                // fltValid to be set.
                Exec(Format(
                    QStringLiteral("UPDATE _FiltersColumn SET flcValid=0, flcLastUpdated=GETDATE() WHERE "
                                   "flc_fltID=%s"),
                    {id}));
                Exec(Format(QStringLiteral(
                                "UPDATE _FilterExt SET fleValid=0, fleLastUpdated=GETDATE() WHERE fleID=%s"),
                            {id}));
                Exec(Format(QStringLiteral(
                                "UPDATE [_Filters] SET fltValid=0, fltLastUpdated=GETDATE() WHERE fltID=%s"),
                            {id}));
            }
        },
        AError);
}

} // namespace kv::filters
