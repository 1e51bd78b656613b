/*
 * Implements the functions a clause can call and finds them by name, ignoring case. The built-in
 * ones sit in a constant table and read their arguments by index without checking the count, so
 * the caller must keep to minArgs and maxArgs. A FunctionTable is searched before that table.
 * Lookups return pointers into the tables, which is why an added function is marked as removed and
 * not erased.
 */
#include "platform/expr/ExprFunctions.h"
#include "platform/expr/ExprValues.h"
#include <QDateTime>

namespace kvexpr {
namespace {

QVariant length(const Args& a) {
    return QVariant(qint64(toText(a[0]).size()));
}

// Copy(S, Index, Count): Count characters from the 1-based Index; out-of-range parts are cut.
QVariant copy(const Args& a) {
    const QString s = toText(a[0]);
    qint64 index = toInteger(a[1]);
    qint64 count = toInteger(a[2]);
    // An index below 1 becomes 1 without shortening Count, so Copy('abc', -1, 2) gives 'ab'.
    if (index < 1) index = 1;
    if (count <= 0 || index > s.size()) return QVariant(QString());
    // Cuts Count to what is left: for Copy('abcdef', 5, 10) that is 6 - 5 + 1 = 2, giving 'ef'.
    // The check above ensures at least one character is left.
    count = std::min<qint64>(count, s.size() - index + 1);
    return QVariant(s.mid(index - 1, count));
}

// Pos(Sub, S): the 1-based place of Sub in S, 0 when absent or Sub is empty.
QVariant pos(const Args& a) {
    const QString sub = toText(a[0]);
    // indexOf finds an empty text at 0, which would come out as place 1. An absent Sub gives -1
    // and so 0 below.
    if (sub.isEmpty()) return QVariant(qint64(0));
    return QVariant(qint64(toText(a[1]).indexOf(sub) + 1));
}

QVariant upperCase(const Args& a) {
    return QVariant(toText(a[0]).toUpper());
}
QVariant lowerCase(const Args& a) {
    return QVariant(toText(a[0]).toLower());
}

// Blanks and control characters go from both ends.
QVariant trim(const Args& a) {
    const QString s = toText(a[0]);
    qsizetype first = 0, last = s.size();
    // Codes 0 to 32 are cut. QString::trimmed would not do: it leaves control characters such as
    // #1 and takes the no-break space.
    while (first < last && s[first] <= u' ')
        ++first;
    while (last > first && s[last - 1] <= u' ')
        --last;
    return QVariant(s.mid(first, last - first));
}

QVariant strToInt(const Args& a) {
    const QString s = toText(a[0]);
    bool ok = false;
    // Blanks around the number are allowed, but the whole rest must be a decimal integer: '12.0'
    // and '$1F' fail. The message shows the text as it was given.
    const qint64 n = s.trimmed().toLongLong(&ok);
    if (!ok) throw EvalFailure{QStringLiteral("'%1' is not a valid integer value").arg(s)};
    return QVariant(n);
}

QVariant strToFloat(const Args& a) {
    const QString s = toText(a[0]);
    // The failure is caught only to replace its message with one that quotes the text.
    try {
        return QVariant(toDouble(QVariant(s)));
    } catch (const EvalFailure&) {
        throw EvalFailure{QStringLiteral("'%1' is not a valid floating point value").arg(s)};
    }
}

QVariant intToStr(const Args& a) {
    return QVariant(QString::number(toInteger(a[0])));
}
QVariant floatToStr(const Args& a) {
    return QVariant(floatText(toDouble(a[0])));
}

QVariant date(const Args&) {
    return QVariant(QDate::currentDate());
}
QVariant now(const Args&) {
    return QVariant(QDateTime::currentDateTime());
}

QVariant strToDate(const Args& a) {
    // Any time part is dropped, leaving a plain date.
    return QVariant(toDateTime(a[0]).date());
}

QVariant year(const Args& a) {
    return QVariant(qint64(toDateTime(a[0]).date().year()));
}
QVariant month(const Args& a) {
    return QVariant(qint64(toDateTime(a[0]).date().month()));
}
QVariant day(const Args& a) {
    return QVariant(qint64(toDateTime(a[0]).date().day()));
}

QVariant varIsNull(const Args& a) {
    return QVariant(kindOf(a[0]) == Kind::Null);
}

// Searched from the top, so of two entries with the same name the first would win. Pointers to
// entries stay good for the whole run of the program. The table is filled during static
// initialisation, so another file's static initialiser should not look functions up.
const Function kFunctions[] = {
    // clang-format off
    {QStringLiteral("Length"), 1, 1, length, {}, {}},
    {QStringLiteral("Copy"), 3, 3, copy, {}, {}},
    {QStringLiteral("Pos"), 2, 2, pos, {}, {}},
    {QStringLiteral("UpperCase"), 1, 1, upperCase, {}, {}},
    {QStringLiteral("LowerCase"), 1, 1, lowerCase, {}, {}},
    {QStringLiteral("Trim"), 1, 1, trim, {}, {}},
    {QStringLiteral("StrToInt"), 1, 1, strToInt, {}, {}},
    {QStringLiteral("StrToFloat"), 1, 1, strToFloat, {}, {}},
    {QStringLiteral("IntToStr"), 1, 1, intToStr, {}, {}},
    {QStringLiteral("FloatToStr"), 1, 1, floatToStr, {}, {}},
    {QStringLiteral("Date"), 0, 0, date, {}, {}},
    {QStringLiteral("Now"), 0, 0, now, {}, {}},
    {QStringLiteral("StrToDate"), 1, 1, strToDate, {}, {}},
    {QStringLiteral("Year"), 1, 1, year, {}, {}},
    {QStringLiteral("Month"), 1, 1, month, {}, {}},
    {QStringLiteral("Day"), 1, 1, day, {}, {}},
    {QStringLiteral("VarIsNull"), 1, 1, varIsNull, {}, {}},
    // clang-format on
};

} // namespace

const Function* findFunction(const QString& name) {
    for (const Function& f : kFunctions) {
        if (name.compare(f.name, Qt::CaseInsensitive) == 0) return &f;
    }
    return nullptr;
}

std::vector<const Function*> builtInFunctions() {
    std::vector<const Function*> out;
    for (const Function& f : kFunctions)
        out.push_back(&f);
    return out;
}

// Retires a live entry of the same name and appends the new one, so a replaced function moves to
// the end of added(). After adding "Net" and then "net", m_removed is {true, false} and find
// returns the second.
void FunctionTable::add(Function function) {
    for (size_t i = 0; i < m_functions.size(); ++i) {
        if (!m_removed[i] && m_functions[i].name.compare(function.name, Qt::CaseInsensitive) == 0) {
            // A parsed clause may point at the old one: it keeps working until reparsed.
            m_removed[i] = true;
        }
    }
    // Both containers grow together, since an entry and its removed mark share an index. push_back
    // on a deque leaves pointers to existing entries valid.
    m_functions.push_back(std::move(function));
    m_removed.push_back(false);
}

// Only added functions can go; a built-in name gives false. Removing a function that hid a
// built-in one makes the built-in visible to find again.
bool FunctionTable::remove(const QString& name) {
    for (size_t i = 0; i < m_functions.size(); ++i) {
        if (!m_removed[i] && m_functions[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            m_removed[i] = true;
            return true;
        }
    }
    return false;
}

const Function* FunctionTable::find(const QString& name) const {
    for (size_t i = 0; i < m_functions.size(); ++i) {
        // At most one live entry has a given name, because add retires the earlier one, so the
        // search order does not matter here.
        if (!m_removed[i] && m_functions[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return &m_functions[i];
    }
    return findFunction(name);
}

std::vector<const Function*> FunctionTable::added() const {
    std::vector<const Function*> out;
    for (size_t i = 0; i < m_functions.size(); ++i) {
        if (!m_removed[i]) out.push_back(&m_functions[i]);
    }
    return out;
}

} // namespace kvexpr
