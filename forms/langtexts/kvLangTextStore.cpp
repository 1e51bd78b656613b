/*
 * Reads and writes the texts and comments of objects, one row per language, and turns the texts of
 * many objects into a flat grid and back. Both save methods load the stored rows first, compare
 * them with what is passed in and write just the differences inside AllOrNothing, which hands back
 * the number of rows written. TranslationGrid and ApplyTranslation share one layout: three key
 * columns, then the source texts, then the target texts, with ShownTextColumns deciding how many
 * of each. A grid must therefore be applied with the same AKinds it was built with, and its source
 * half is not written back.
 */
#include "forms/langtexts/kvLangTextStore.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvStrings.h"
#include "platform/data/DataSet.h"

#include <memory>

namespace kv::langtexts {

namespace {

// A text as an SQL literal; an empty text is NULL.
QString TextOrNull(const QString& AText) {
    return AText.isEmpty() ? QStringLiteral("NULL") : QuoteString(AText);
}

std::unique_ptr<kvdata::DataSet> Open(IkvDB* ADB, const QString& ASQL) {
    std::unique_ptr<kvdata::DataSet> ds(ADB->CreateDataSet(ASQL, false, true));
    ds->open();
    return ds;
}

void Exec(IkvDB* ADB, const QString& ASQL) {
    ADB->ExecSQL(ASQL, true, true);
}

QString Text(kvdata::DataSet& ADS, const char* AField) {
    return ADS.fieldByName(QString::fromLatin1(AField)).asString();
}

// Points AOut at the member of AText that belongs to the column, so callers read or write it in
// place; the pointer is valid while AText lives. Any name other than Shortcut or Note selects
// Name.
LangText& Field(LangText& AText, const QString& AColumn, QString** AOut) {
    *AOut = AColumn == QLatin1String("Shortcut") ? &AText.Shortcut
            : AColumn == QLatin1String("Note")   ? &AText.Note
                                                 : &AText.Name;
    return AText;
}

void InsertText(IkvDB* ADB, int AType, int ALang, const QString& AID, const LangText& AText) {
    Exec(ADB, Format(QStringLiteral(
                         "INSERT INTO [_LangText] (lnt_obtID,lnt_lngID,lntObjectID,lntShortcut,lntShortText,"
                         "lntLongText,lntLastUpdated) VALUES (%d,%d,%s,%s,%s,%s,GETDATE())"),
                     {AType, ALang, QuoteString(AID), TextOrNull(AText.Shortcut), TextOrNull(AText.Name),
                      TextOrNull(AText.Note)}));
}

void UpdateText(IkvDB* ADB, int AType, int ALang, const QString& AID, const LangText& AText) {
    Exec(ADB, Format(QStringLiteral(
                         "UPDATE [_LangText] SET lntShortcut=%s,lntShortText=%s,lntLongText=%s,"
                         "lntLastUpdated=GETDATE() WHERE lnt_obtID=%d AND lnt_lngID=%d AND lntObjectID=%s"),
                     {TextOrNull(AText.Shortcut), TextOrNull(AText.Name), TextOrNull(AText.Note), AType,
                      ALang, QuoteString(AID)}));
}

// Runs AWork in one transaction and passes its database error on.
template <typename Work> int AllOrNothing(IkvDB* ADB, Work AWork) {
    int written = 0;
    ADB->RunInTransaction([&] {
        written = AWork();
        return true;
    });
    return written;
}

} // namespace

// The order here is the column order of the grid. TranslationGrid fills the cells and
// ApplyTranslation reads them by this same list, so a change moves both together, but a workbook
// exported earlier keeps the old order.
QStringList ShownTextColumns(int AKinds) {
    if (AKinds == 0) return {QStringLiteral("Shortcut"), QStringLiteral("Name"), QStringLiteral("Note")};
    if (AKinds == 1) return {QStringLiteral("Shortcut"), QStringLiteral("Name")};
    return {QStringLiteral("Name")};
}

// Keyed by language id; should two rows share a language, the one read last replaces the other. An
// object without rows gives an empty hash.
QHash<int, LangText> LangTextStore::Load(int AObjectType, const QString& AObjectID) {
    auto ds =
        Open(m_db, Format(QStringLiteral("SELECT * FROM _LangText WHERE lnt_obtID=%d AND lntObjectID=%s"),
                          {AObjectType, QuoteString(AObjectID)}));
    QHash<int, LangText> out;
    for (ds->first(); !ds->eof(); ds->next())
        out.insert(ds->fieldByName(QStringLiteral("lnt_lngID")).asInteger(),
                   {Text(*ds, "lntShortcut"), Text(*ds, "lntShortText"), Text(*ds, "lntLongText")});
    return out;
}

int LangTextStore::Save(int AObjectType, const QString& AObjectID, const QHash<int, LangText>& ATexts) {
    const QHash<int, LangText> stored = Load(AObjectType, AObjectID);
    return AllOrNothing(m_db, [&] {
        int written = 0;
        // Languages missing from ATexts are not touched, as the loop walks ATexts and looks each
        // one up in stored.
        for (auto it = ATexts.begin(); it != ATexts.end(); ++it) {
            const auto old = stored.constFind(it.key());
            if (old == stored.constEnd()) {
                if (it->Shortcut.isEmpty() && it->Name.isEmpty() && it->Note.isEmpty()) continue;
                InsertText(m_db, AObjectType, it.key(), AObjectID, *it);
            } else {
                // Compares all three texts. Clearing them for a language that has a row is a
                // difference, so the row stays and its texts become NULL.
                if (*old == *it) continue;
                UpdateText(m_db, AObjectType, it.key(), AObjectID, *it);
            }
            ++written;
        }
        return written;
    });
}

QHash<int, Comment> LangTextStore::LoadComments(int AObjectType, const QString& AObjectID) {
    auto ds = Open(
        m_db, Format(QStringLiteral("SELECT * FROM [_Documentation] WHERE dcm_obtID=%d AND dcmObjectID=%s "
                                    "AND dcmValid=1"),
                     {AObjectType, QuoteString(AObjectID)}));
    QHash<int, Comment> out;
    for (ds->first(); !ds->eof(); ds->next())
        out.insert(ds->fieldByName(QStringLiteral("dcm_lngID")).asInteger(),
                   {Text(*ds, "dcmSystemData"), Text(*ds, "dcmUserData")});
    return out;
}

int LangTextStore::SaveComments(int AObjectType, const QString& AObjectID,
                                const QHash<int, Comment>& AComments) {
    // Only rows with dcmValid=1 are in here, so a language whose row was marked deleted counts as
    // having none and takes the insert branch.
    const QHash<int, Comment> stored = LoadComments(AObjectType, AObjectID);
    return AllOrNothing(m_db, [&] {
        int written = 0;
        for (auto it = AComments.begin(); it != AComments.end(); ++it) {
            const auto old = stored.constFind(it.key());
            if (old == stored.constEnd()) {
                if (it->SystemData.isEmpty() && it->UserData.isEmpty()) continue;
                // A deleted row of the same key would block the insert; the new row is written
                // valid, as every reader asks for dcmValid=1.
                Exec(m_db, Format(QStringLiteral(
                                      "DELETE FROM [_Documentation] WHERE dcm_obtID=%d AND dcm_lngID=%d AND "
                                      "dcmObjectID=%s AND dcmValid=0"),
                                  {AObjectType, it.key(), QuoteString(AObjectID)}));
                Exec(m_db, Format(QStringLiteral(
                                      "INSERT INTO [_Documentation] (dcm_obtID,dcm_lngID,dcmObjectID,dcmName,"
                                      "dcmSystemData,dcmUserData,dcmFilterOptions,dcmFormat,dcmValid,"
                                      "dcmLastUpdated) VALUES (%d,%d,%s,'',%s,%s,'','TXT',1,GETDATE())"),
                                  {AObjectType, it.key(), QuoteString(AObjectID), QuoteString(it->SystemData),
                                   QuoteString(it->UserData)}));
            } else {
                if (*old == *it) continue;
                Exec(m_db,
                     Format(QStringLiteral("UPDATE [_Documentation] SET dcmSystemData=%s,dcmUserData=%s,"
                                           "dcmLastUpdated=GETDATE(),dcmValid=1 WHERE dcm_obtID=%d AND "
                                           "dcm_lngID=%d AND dcmObjectID=%s AND dcmValid=1"),
                            {QuoteString(it->SystemData), QuoteString(it->UserData), AObjectType, it.key(),
                             QuoteString(AObjectID)}));
            }
            ++written;
        }
        return written;
    });
}

// Reads the texts of the whole type once per language and picks the wanted ids out of the hashes,
// so the number of queries does not grow with AObjectIDs. Rows follow the order of AObjectIDs, and
// an id without texts still gets a row with empty text cells.
QList<QStringList> LangTextStore::TranslationGrid(int AObjectType, const QStringList& AObjectIDs, int ASource,
                                                  int ATarget, int AKinds) {
    const QStringList shown = ShownTextColumns(AKinds);
    QStringList header = {QStringLiteral("Key"), QStringLiteral("Type"), QStringLiteral("InternalName")};
    // Added twice, for the source and then for the target: with AKinds 1 the header has 3 + 2 + 2
    // = 7 columns.
    header += shown;
    header += shown;
    QList<QStringList> grid = {header};
    // Only the source query asks for the internal name, and it is looked up for object type 4
    // alone. An id with no row in the source language therefore shows an empty internal name.
    auto side = [&](int ALang, bool ASourceSide) {
        auto ds = Open(
            m_db,
            Format(QStringLiteral("SELECT lntObjectID,lnt_obtID,lntShortcut,lntShortText,lntLongText%s "
                                  "FROM _LangText WHERE lnt_lngID=%d AND lnt_obtID=%d"),
                   {ASourceSide ? QStringLiteral(",(CASE WHEN lnt_obtID=4 THEN (SELECT frcFieldName FROM "
                                                 "_FormControls WHERE frcID=lntObjectID) ELSE NULL END) "
                                                 "AS InternalName")
                                : QString(),
                    ALang, AObjectType}));
        // Keys are trimmed so that padded ids from the table still match; the ids in AObjectIDs
        // are looked up as given and must carry no padding.
        QHash<QString, std::pair<LangText, QString>> texts;
        for (ds->first(); !ds->eof(); ds->next())
            texts.insert(Text(*ds, "lntObjectID").trimmed(),
                         {{Text(*ds, "lntShortcut"), Text(*ds, "lntShortText"), Text(*ds, "lntLongText")},
                          ASourceSide ? Text(*ds, "InternalName") : QString()});
        return texts;
    };
    const auto source = side(ASource, true);
    const auto target = side(ATarget, false);
    for (const QString& id : AObjectIDs) {
        QStringList row = {id, QString::number(AObjectType), source.value(id).second};
        for (const auto* texts : {&source, &target}) {
            LangText t = texts->value(id).first;
            for (const QString& column : shown) {
                QString* value = nullptr;
                Field(t, column, &value);
                row << *value;
            }
        }
        grid << row;
    }
    return grid;
}

int LangTextStore::ApplyTranslation(const QList<QStringList>& AGrid, int ATarget, int AKinds) {
    const QStringList shown = ShownTextColumns(AKinds);
    // With AKinds 0 the targets start at 3 + 3 = 6, with AKinds 1 at 5 and otherwise at 4.
    const int first = 3 + int(shown.size()); // the target texts follow the source texts
    return AllOrNothing(m_db, [&] {
        int written = 0;
        for (int r = 1; r < AGrid.size(); ++r) {
            const QStringList& row = AGrid[r];
            const QString id = row.value(0).trimmed();
            bool typeOk = false;
            // The type comes from each row, so one grid may hold several object types. A row
            // without an id, or with a type that is no number, such as a blank line in the sheet,
            // is skipped.
            const int type = row.value(1).toInt(&typeOk);
            if (id.isEmpty() || !typeOk) continue;
            const QHash<int, LangText> stored = Load(type, id);
            const bool exists = stored.contains(ATarget);
            // Starting from the stored text keeps the kinds that are not shown: with AKinds 2 just
            // Name is overwritten, while Shortcut and Note are written back as they were.
            LangText text = exists ? stored.value(ATarget) : LangText{};
            bool allEmpty = true;
            // row.value() gives an empty text past the end of a row, so a row cut short clears the
            // target texts it lacks.
            for (int i = 0; i < shown.size(); ++i) {
                QString* value = nullptr;
                Field(text, shown[i], &value);
                *value = row.value(first + i);
                allEmpty = allEmpty && value->isEmpty();
            }
            if (exists) {
                if (text == stored.value(ATarget)) continue;
                UpdateText(m_db, type, ATarget, id, text);
            } else {
                if (allEmpty) continue;
                InsertText(m_db, type, ATarget, id, text);
            }
            ++written;
        }
        return written;
    });
}

} // namespace kv::langtexts
