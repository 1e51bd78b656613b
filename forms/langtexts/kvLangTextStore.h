#pragma once
// Language texts (_LangText) and comments (_Documentation) of objects: reading them per language,
// saving what changed, and the translators' grid of a source and a target language.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {
class IkvDB;
}

namespace kv::langtexts {

struct LangText {
    QString Shortcut, Name, Note;
    bool operator==(const LangText&) const = default;
};

struct Comment {
    QString SystemData, UserData;
    bool operator==(const Comment&) const = default;
};

// Which texts a translation grid shows: 0 shortcut, name and note; 1 shortcut and name; else name.
QStringList ShownTextColumns(int AKinds);

class LangTextStore {
public:
    explicit LangTextStore(IkvDB* ADB) : m_db(ADB) {}

    // The texts of one object by language id.
    QHash<int, LangText> Load(int AObjectType, const QString& AObjectID);
    // Inserts or updates the texts that differ from the stored ones, in one transaction; a
    // language without stored row and with empty texts gets none. Returns how many rows were
    // written; raises the database error (nothing is then written).
    int Save(int AObjectType, const QString& AObjectID, const QHash<int, LangText>& ATexts);

    // Comments: only valid rows are read; new rows are written valid.
    QHash<int, Comment> LoadComments(int AObjectType, const QString& AObjectID);
    int SaveComments(int AObjectType, const QString& AObjectID, const QHash<int, Comment>& AComments);

    // The translation grid: a header row, then per object its id, type and internal name, the
    // shown source texts and the shown target texts.
    QList<QStringList> TranslationGrid(int AObjectType, const QStringList& AObjectIDs, int ASource,
                                       int ATarget, int AKinds);
    // Writes the target texts of the grid (rows with an id) into language ATarget; returns the
    // number of rows written.
    int ApplyTranslation(const QList<QStringList>& AGrid, int ATarget, int AKinds);

private:
    IkvDB* m_db;
};

} // namespace kv::langtexts
