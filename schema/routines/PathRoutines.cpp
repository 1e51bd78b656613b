#include "schema/routines/NativeQuery.h"
#include "schema/routines/RoutineMemo.h"
#include "schema/routines/RoutineValues.h"
#include "schema/routines/TreeRoutines.h"
#include <QDate>
#include <QHash>
#include <QStringList>

namespace schema::routines {
namespace {

// Settings of group 0 that shape a kind of path.
struct PathKind {
    qint64 textType;      // _LangText object type of the names
    qint64 separatorCode; // setting holding the separator
    qint64 formCode;      // setting holding the configured path type
};
constexpr PathKind kMachinery{112, 7705, 7711};
constexpr PathKind kResource{123, 7706, 7712};
constexpr PathKind kGroup{108, 7707, 7713};
constexpr PathKind kLocation{115, 7708, 7714};

QVariant readSetting(sqlite3* db, qint64 code, const char* column) {
    const QDate today = QDate::currentDate();
    KeptQuery q(db, QByteArray("SELECT ") + column +
                        " FROM _Params WHERE paramGroup=0 AND paramCode=?1"
                        " AND paramValidityFrom<=?2 AND paramValidityTo>=?3");
    q->bind(1, code).bind(2, dayEnd(today)).bind(3, dayStart(today));
    if (!q->next() || q->isNull(0)) return {};
    return QVariant(q->text(0));
}

QString settingText(sqlite3* db, RoutineMemo& memo, qint64 code) {
    auto it = memo.texts.constFind(code);
    if (it == memo.texts.constEnd()) it = memo.texts.insert(code, readSetting(db, code, "paramValText"));
    return it->isNull() ? QString() : it->toString();
}

qint64 settingNumber(sqlite3* db, RoutineMemo& memo, qint64 code) {
    auto it = memo.numbers.constFind(code);
    if (it == memo.numbers.constEnd()) {
        const QDate today = QDate::currentDate();
        KeptQuery q(db, "SELECT paramValNum FROM _Params WHERE paramGroup=0 AND paramCode=?1"
                        " AND paramValidityFrom<=?2 AND paramValidityTo>=?3");
        q->bind(1, code).bind(2, dayEnd(today)).bind(3, dayStart(today));
        it = memo.numbers.insert(code, q->next() ? QVariant(q->integer(0)) : QVariant(qint64(0)));
    }
    return it->toLongLong();
}

// The form of a kind's paths in a language as asked (1 short names, 2 long, else the kind's
// setting), its settings read once per memo: a list asks for it on every row.
RoutineMemo::PathForm& pathForm(sqlite3* db, RoutineMemo& memo, const PathKind& kind,
                                const QVariant& language, const QVariant& form) {
    const qint64 lang = intArg(language).value_or(0);
    qint64 asked = intArg(form).value_or(0);
    if (asked != 1 && asked != 2) asked = 0;
    for (RoutineMemo::PathForm& known : memo.pathForms)
        if (known.textType == kind.textType && known.language == lang && known.form == asked) return known;
    RoutineMemo::PathForm made;
    made.textType = kind.textType;
    made.language = lang;
    made.form = asked;
    made.shortNames = (asked ? asked : settingNumber(db, memo, kind.formCode)) == 1;
    // What tells the parts of a text type, language and form apart in the memo.
    made.prefix = QString::number(kind.textType) + u':' + QString::number(lang) +
                  (made.shortNames ? QLatin1String(":s:") : QLatin1String(":l:"));
    made.separator = settingText(db, memo, kind.separatorCode);
    if (made.separator.isEmpty()) made.separator = QStringLiteral("\\");
    memo.pathForms.push_back(std::move(made));
    return memo.pathForms.back();
}

// Rows read whole into one of the memo's stores at most (a bound for plants beyond any known
// size): what was read stays valid, the rest is read by key.
constexpr int kMaxWholeRows = 500000;

// The bytes of a column as the statement holds them, nullopt for NULL.
std::optional<QByteArrayView> columnBytes(NativeQuery& q, int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), column));
    if (!p) return std::nullopt;
    return QByteArrayView(p, sqlite3_column_bytes(q.get(), column));
}

// Every name of one text type in one language (shortcut and name by object), read in one pass
// over the index that holds them together.
const KeyedTexts& readWholeNames(sqlite3* db, RoutineMemo& memo, const PathKind& kind, qint64 language,
                                 const QString& memoPrefix) {
    KeyedTexts& names = memo.wholeNames[memoPrefix];
    KeptQuery all(db, "SELECT lntObjectID, lntShortcut, lntShortText FROM _LangText"
                      " WHERE lnt_obtID=?1 AND lnt_lngID=?2");
    all->bind(1, kind.textType).bind(2, language);
    while (names.size() < kMaxWholeRows && all->next())
        if (const std::optional<QByteArrayView> object = columnBytes(*all, 0))
            names.add(*object, columnBytes(*all, 1), columnBytes(*all, 2));
    memo.namesReadByKey = 0;
    return names;
}

// An object's shortcut and name: from its kind's names read whole, else by key (nullopt: none).
std::optional<KeyedTexts::Texts> objectNames(sqlite3* db, RoutineMemo& memo, const PathKind& kind,
                                             const QString& item, qint64 language,
                                             const QString& memoPrefix) {
    const auto kept = memo.wholeNames.constFind(memoPrefix);
    const KeyedTexts* whole = kept != memo.wholeNames.constEnd() ? &*kept : nullptr;
    if (!whole && ++memo.namesReadByKey > readWholeAfter())
        whole = &readWholeNames(db, memo, kind, language, memoPrefix);
    if (whole)
        if (std::optional<KeyedTexts::Texts> names = whole->find(item)) return names;
    // The names come from the index that holds them (no row of the table is read). A look-up
    // of one table by every column of a unique key is planned straight onto the first such
    // index, which is the primary key's; the language compared as an expression ("+") leaves
    // that key incomplete, so the planner weighs the indexes and takes the one with the names.
    KeptQuery q(db, "SELECT lntShortcut, lntShortText FROM _LangText"
                    " WHERE lntObjectID=?1 AND lnt_obtID=?2 AND +lnt_lngID=?3");
    q->bind(1, item).bind(2, kind.textType).bind(3, language);
    if (!q->next()) return std::nullopt;
    return KeyedTexts::Texts{q->text(0), q->text(1)};
}

// The part of a path an item stands for: its shortcut or its name as the form asks,
// the other one when that is empty, its code when both are (an empty text without
// `codeByIdSql`).
QString itemPart(sqlite3* db, RoutineMemo& memo, const PathKind& kind, const QString& item,
                 const RoutineMemo::PathForm& form, const char* codeByIdSql) {
    const bool shortNames = form.shortNames;
    const auto nameOf = [shortNames](const KeyedTexts::Texts& names) {
        const QString& first = shortNames ? names.first : names.second;
        return first.trimmed().isEmpty() ? (shortNames ? names.second : names.first) : first;
    };
    // Names read whole are looked up where they are, not copied into the parts; only the
    // text the form asks for is made (the other one when that is blank).
    const auto whole = memo.wholeNames.constFind(form.prefix);
    if (whole != memo.wholeNames.constEnd())
        if (const std::optional<KeyedTexts::Row> names = whole->findRow(item)) {
            QString part = KeyedTexts::text(shortNames ? names->first : names->second).trimmed();
            if (part.isEmpty()) part = KeyedTexts::text(shortNames ? names->second : names->first).trimmed();
            if (!part.isEmpty()) return part;
        }
    const QString key = form.prefix + item;
    if (std::optional<QString> kept = memo.parts.find(key)) return *kept;
    QString part;
    if (const std::optional<KeyedTexts::Texts> names =
            objectNames(db, memo, kind, item, form.language, form.prefix))
        part = nameOf(*names);
    if (part.trimmed().isEmpty() && codeByIdSql) {
        KeptQuery code(db, codeByIdSql);
        part = firstText(code->bind(1, item));
    }
    part = part.trimmed();
    RoutineMemo::keep(memo.parts, key, part);
    return part;
}

// Every position of a structure with its item and parent put into the memo, in one pass over
// the index that holds them together.
void readWholeStructure(sqlite3* db, RoutineMemo& memo, qint64 structure) {
    KeptQuery all(db, "SELECT e2eID, e2e_eitID, e2eParent_e2eID FROM EI2EI WHERE e2e_esuID=?1");
    all->bind(1, structure);
    while (memo.treeRows.size() < kMaxWholeRows && all->next())
        if (const std::optional<QByteArrayView> position = columnBytes(*all, 0))
            memo.treeRows.add(*position, columnBytes(*all, 1), columnBytes(*all, 2));
    memo.wholeStructures.insert(structure);
    memo.positionsReadByKey = 0;
}

// A position's item and parent (none: a top position) read by key (nullopt: no such position);
// past `readWholeAfter()` such reads its structure is read whole.
std::optional<KeyedTexts::Texts> positionRowByKey(sqlite3* db, RoutineMemo& memo, const QString& position) {
    KeptQuery row(db, "SELECT e2e_eitID, e2eParent_e2eID, e2e_esuID FROM EI2EI WHERE e2eID=?1");
    row->bind(1, position);
    if (!row->next()) return std::nullopt;
    KeyedTexts::Texts found{row->text(0), row->text(1)};
    if (!row->isNull(2) && ++memo.positionsReadByKey > readWholeAfter() &&
        !memo.wholeStructures.contains(row->integer(2)))
        readWholeStructure(db, memo, row->integer(2));
    return found;
}

// The path of a tree position: its parent's path, then its own item's part. The walk goes
// up the parent positions only as far as the first one whose path is kept, so a list names
// each line and machine once and each further position with one look-up of its row and one
// of its item's name (not one of every ancestor), in memory once a long list had its
// structure and names read whole. Paths are kept per connection (lists show the same
// positions again on every refresh): those of positions read whole by their row, the others
// by key; a position that does not exist has none.
QVariant positionPath(sqlite3* db, const PathKind& kind, const QString& position, const QVariant& language,
                      const QVariant& form, const char* codeByIdSql) {
    if (position.isNull()) return {};
    RoutineMemo& memo = routineMemo(db); // the same memo for the whole call (item parts go there too)
    RoutineMemo::PathForm& pathOf = pathForm(db, memo, kind, language, form);
    const QString& memoPrefix = pathOf.prefix;
    // The kept path of a position and its row read whole (-1: not read whole).
    const auto keptPath = [&](const QString& at, int row) -> std::optional<QString> {
        if (row >= 0) {
            if (std::size_t(row) < pathOf.wholePaths.size() && !pathOf.wholePaths[std::size_t(row)].isNull())
                return pathOf.wholePaths[std::size_t(row)];
            return std::nullopt;
        }
        return memo.paths.find(memoPrefix + at);
    };

    // Up from the position to the first kept path or the top: each position with its item.
    struct Step {
        QString position, item;
        int row; // read whole, else -1
    };
    QList<Step> steps;
    std::optional<QString> above; // the kept path above the last step: none at the top
    {
        QString at = position;
        // A parent chain never loops (the tree refuses such a move); the bound ends one anyway.
        for (int depth = 0; depth <= 1000 && !at.isNull(); ++depth) {
            const std::optional<KeyedTexts::Row> whole = memo.treeRows.findRow(at);
            const int row = whole ? whole->number : -1;
            if (std::optional<QString> kept = keptPath(at, row)) {
                if (steps.isEmpty()) return kept->isNull() ? QVariant() : QVariant(*kept);
                if (!kept->isNull()) above = *kept; // else a parent gone: the one below is a top one
                break;
            }
            QString parent;
            if (whole) {
                steps.append({at, KeyedTexts::text(whole->first), row});
                parent = KeyedTexts::text(whole->second);
            } else {
                const std::optional<KeyedTexts::Texts> byKey = positionRowByKey(db, memo, at);
                if (!byKey) break; // no such position: the one below is a top one
                steps.append({at, byKey->first, -1});
                parent = byKey->second;
            }
            at = parent;
        }
    }
    if (steps.isEmpty()) { // no such position
        RoutineMemo::keep(memo.paths, memoPrefix + position, QString());
        return {};
    }
    QString path = above.value_or(QString());
    bool top = !above;
    for (auto step = steps.crbegin(); step != steps.crend(); ++step) {
        const QString part = itemPart(db, memo, kind, step->item, pathOf, codeByIdSql);
        path =
            top ? (part.isNull() ? QStringLiteral("") : part) : path + pathOf.separator + part; // never null
        top = false;
        if (step->row >= 0) {
            if (pathOf.wholePaths.size() <= std::size_t(step->row))
                pathOf.wholePaths.resize(std::size_t(memo.treeRows.size()));
            pathOf.wholePaths[std::size_t(step->row)] = path;
        } else {
            RoutineMemo::keep(memo.paths, memoPrefix + step->position, path);
        }
    }
    return QVariant(path);
}

// The path of a row of a self-referencing table (group or location tree): the row and
// its ancestors, found by key one level at a time up to 1,000 levels above it (which also
// ends a loop), named from the top. Each row's part is named once per connection, as the
// items of positions are: lists show the same few groups on many rows.
QVariant parentChainPath(sqlite3* db, const PathKind& kind, const char* table, const char* key,
                         const char* parent, const char* code /* nullptr: none */, const Args& a) {
    const QString id = textArg(a.value(0));
    if (id.isNull()) return {};
    QStringList rows; // from the row up
    {
        KeptQuery up(db, QStringLiteral("SELECT %2, %3 FROM %1 WHERE %2=?1")
                             .arg(QLatin1String(table), QLatin1String(key), QLatin1String(parent))
                             .toUtf8());
        QString at = id;
        for (int depth = 0; depth <= 1000 && !at.isNull(); ++depth) {
            up->reset();
            up->bind(1, at);
            if (!up->next()) break;
            rows << up->text(0);
            at = up->isNull(1) ? QString() : up->text(1);
        }
    }
    if (rows.isEmpty()) return {};
    RoutineMemo& memo = routineMemo(db);
    const RoutineMemo::PathForm& form = pathForm(db, memo, kind, a.value(1), a.value(2));
    const QByteArray codeSql = code ? QStringLiteral("SELECT %3 FROM %1 WHERE %2=?1")
                                          .arg(QLatin1String(table), QLatin1String(key), QLatin1String(code))
                                          .toUtf8()
                                    : QByteArray();
    QStringList parts;
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        parts << itemPart(db, memo, kind, *row, form, code ? codeSql.constData() : nullptr);
    return parts.join(form.separator);
}

} // namespace

QVariant getCirPath(sqlite3* db, const Args& a) {
    return positionPath(db, kMachinery, textArg(a.value(0)), a.value(1), a.value(2),
                        "SELECT cirCode FROM CatItemRole WHERE cirId=?1");
}

QVariant getResPathPri(sqlite3* db, const Args& a) {
    const QString position = positionAt(db, textArg(a.value(0)), kResourceTree, QDateTime::currentDateTime());
    return positionPath(db, kResource, position, a.value(1), a.value(2),
                        "SELECT resCode FROM Resources WHERE resId=?1");
}

QVariant getCatGroupPath(sqlite3* db, const Args& a) {
    return parentChainPath(db, kGroup, "CatGroup", "catgId", "catgParent_catgId", nullptr, a);
}

QVariant getCatLocationPath(sqlite3* db, const Args& a) {
    return parentChainPath(db, kLocation, "CatLocation", "catlId", "catlParent_catlId", "catlUserCode", a);
}

} // namespace schema::routines
