/*
 * Cuts a SELECT statement into its clauses in one pass over the text, without building a syntax
 * tree. The constructor does all the work: it decides whether the text is a query, then walks it
 * with a Scanner that jumps over strings, comments and parenthesised groups, so only keywords of
 * the outermost level end a clause. Each clause is stored with its keyword. SharedParse keeps
 * finished parsers per thread, and the helpers for the first table and the FAST hint read their
 * positions and clauses from those.
 */
#include "data/sql/kvSelectParser.h"

#include <cstring>
#include <QHash>
#include <QRegularExpression>

namespace kv {

namespace {

// Character classes and span skipping over the statement text. Every skip returns the index
// after the span; an unclosed span runs to the end of the text.
class Scanner {
public:
    explicit Scanner(const QString& AText) : p(AText.constData()), n(int(AText.size())) {}

    // Points into the caller's string without owning it, so that string must outlive the scanner
    // and stay unchanged.
    const QChar* p;
    int n;

    static bool IsBlank(QChar c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }
    // A keyword may follow the start of the text or one of these.
    static bool IsBeforeSeparator(QChar c) {
        // The "*" allows "SELECT *FROM", and the "/" allows a keyword right after the end of a
        // block comment.
        return IsBlank(c) || c == u'"' || c == u')' || c == u'*' || c == u'/' || c == u']';
    }
    // A keyword may be followed by the end of the text or one of these.
    static bool IsAfterSeparator(QChar c) {
        // The "-" and "/" are here because a comment may start right after the keyword.
        return IsBlank(c) || c == u'"' || c == u'(' || c == u'*' || c == u'-' || c == u'/' || c == u'[';
    }

    bool At(int i, char16_t c) const { return i < n && p[i] == c; }
    bool IsLineCommentAt(int i) const { return At(i, u'-') && At(i + 1, u'-'); }
    bool IsBlockCommentAt(int i) const { return At(i, u'/') && At(i + 1, u'*'); }

    // A quoted string or name; a doubled quote stands for one.
    int SkipQuoted(int i, QChar quote) const {
        ++i;
        while (i < n) {
            if (p[i] == quote) {
                // In 'it''s' the pair at index 3 moves the scan to 5, and the quote at 6 closes
                // the string, so 7 is returned.
                if (i + 1 < n && p[i + 1] == quote) {
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            ++i;
        }
        return n;
    }
    // A bracketed name, up to the first "]".
    int SkipBracketed(int i) const {
        while (i < n && p[i] != u']')
            ++i;
        return i < n ? i + 1 : n;
    }
    // To the end of the line, taking one more line-end character right after it.
    int SkipLineComment(int i) const {
        i += 2;
        while (i < n && p[i] != u'\r' && p[i] != u'\n')
            ++i;
        if (i < n) ++i;
        if (i < n && (p[i] == u'\r' || p[i] == u'\n')) ++i;
        return i;
    }
    // Block comments nest.
    int SkipBlockComment(int i) const {
        int depth = 0;
        while (i < n) {
            if (IsBlockCommentAt(i)) {
                ++depth;
                i += 2;
            } else if (At(i, u'*') && At(i + 1, u'/')) {
                i += 2;
                if (--depth == 0) return i;
            } else {
                ++i;
            }
        }
        return n;
    }
    // A parenthesised group up to its matching ")". Strings, quoted and bracketed names are
    // skipped inside it as well, so that a ")" or "--" inside a literal does not end it.
    int SkipGroup(int i) const {
        int depth = 0;
        while (i < n) {
            const QChar c = p[i];
            if (c == u'(') {
                ++depth;
                ++i;
            } else if (c == u')') {
                ++i;
                if (--depth == 0) return i;
            } else {
                // Inner parentheses are counted by depth in this loop, so only the spans that can
                // hide a parenthesis are skipped here.
                const int next = SkipSpanInGroup(i);
                i = next > i ? next : i + 1;
            }
        }
        return n;
    }
    // Any skipped span starting at i; i itself when none starts there.
    int SkipSpan(int i) const {
        const QChar c = p[i];
        if (c == u'(') return SkipGroup(i);
        return SkipSpanInGroup(i);
    }
    // Blanks and comments from i.
    int SkipBlanksAndComments(int i) const {
        while (i < n) {
            if (IsBlank(p[i]))
                ++i;
            else if (IsLineCommentAt(i))
                i = SkipLineComment(i);
            else if (IsBlockCommentAt(i))
                i = SkipBlockComment(i);
            else
                break;
        }
        return i;
    }
    // The letters of AWord at i, case ignored.
    bool MatchLetters(int i, QLatin1StringView AWord) const {
        if (i + int(AWord.size()) > n) return false;
        for (qsizetype k = 0; k < AWord.size(); ++k) {
            // Only the text is raised to upper case, so the word passed in must already be in
            // capitals.
            if (p[i + k].toUpper() != QLatin1Char(AWord[k])) return false;
        }
        return true;
    }
    bool EndsWord(int i) const { return i >= n || IsAfterSeparator(p[i]); }

    // The end of a whole-word keyword at i (a two-word one may have blanks and comments between
    // its words), or -1 when the keyword does not stand there.
    int MatchKeyword(int i, QLatin1StringView AWord, QLatin1StringView ASecond = {}) const {
        if (i > 0 && !IsBeforeSeparator(p[i - 1])) return -1;
        if (!MatchLetters(i, AWord)) return -1;
        int end = i + int(AWord.size());
        if (!ASecond.isEmpty()) {
            // For "ORDER  BY x" at 0, ORDER ends at 5, the two blanks lead to 7, and the result is
            // 9, just after BY.
            end = SkipBlanksAndComments(end);
            if (!MatchLetters(end, ASecond)) return -1;
            end += int(ASecond.size());
        }
        return EndsWord(end) ? end : -1;
    }

private:
    int SkipSpanInGroup(int i) const {
        const QChar c = p[i];
        if (c == u'\'' || c == u'"') return SkipQuoted(i, c);
        if (c == u'[') return SkipBracketed(i);
        if (IsLineCommentAt(i)) return SkipLineComment(i);
        if (IsBlockCommentAt(i)) return SkipBlockComment(i);
        return i;
    }
};

// The parts of a statement in reading order. Where also takes a HAVING that follows FROM directly,
// and Tail takes everything from the first OPTION, FOR or COMPUTE.
enum class Clause { Head, SelectList, From, Where, GroupBy, OrderBy, Tail };

enum class Keyword { None, Select, From, Where, Having, GroupBy, OrderBy, Option, For, Compute };

// The keyword at i among those that end AState's clause; ALength gets its length.
Keyword KeywordAt(const Scanner& s, int i, Clause AState, int& AEnd) {
    const char16_t c = s.p[i].toUpper().unicode();
    const bool afterFrom = AState == Clause::From || AState == Clause::Where || AState == Clause::GroupBy ||
                           AState == Clause::OrderBy;
    // A miss writes -1 to AEnd, so the caller may use it only when a keyword is returned.
    auto found = [&](int end, Keyword k) {
        AEnd = end;
        return end >= 0 ? k : Keyword::None;
    };
    Keyword k = Keyword::None;
    switch (c) {
    case u'S':
        // SELECT is sought only before the first clause. The one after a UNION therefore ends
        // nothing and stays in the text of the clause being read.
        if (AState == Clause::Head)
            k = found(s.MatchKeyword(i, QLatin1StringView("SELECT")), Keyword::Select);
        break;
    case u'F':
        if (AState == Clause::SelectList) {
            k = found(s.MatchKeyword(i, QLatin1StringView("FROM")), Keyword::From);
            if (k == Keyword::None) k = found(s.MatchKeyword(i, QLatin1StringView("FOR")), Keyword::For);
        } else if (afterFrom) {
            k = found(s.MatchKeyword(i, QLatin1StringView("FOR")), Keyword::For);
        }
        break;
    case u'O':
        if (AState == Clause::SelectList || afterFrom)
            k = found(s.MatchKeyword(i, QLatin1StringView("OPTION")), Keyword::Option);
        if (k == Keyword::None &&
            (AState == Clause::From || AState == Clause::Where || AState == Clause::GroupBy))
            k = found(s.MatchKeyword(i, QLatin1StringView("ORDER"), QLatin1StringView("BY")),
                      Keyword::OrderBy);
        break;
    case u'C':
        if (afterFrom) k = found(s.MatchKeyword(i, QLatin1StringView("COMPUTE")), Keyword::Compute);
        break;
    case u'W':
        if (AState == Clause::From) k = found(s.MatchKeyword(i, QLatin1StringView("WHERE")), Keyword::Where);
        break;
    case u'H':
        // HAVING starts a clause only straight after FROM. After GROUP BY it remains part of the
        // GROUP BY text.
        if (AState == Clause::From)
            k = found(s.MatchKeyword(i, QLatin1StringView("HAVING")), Keyword::Having);
        break;
    case u'G':
        if (AState == Clause::From || AState == Clause::Where)
            k = found(s.MatchKeyword(i, QLatin1StringView("GROUP"), QLatin1StringView("BY")),
                      Keyword::GroupBy);
        break;
    default:
        break;
    }
    return k;
}

Clause NextClause(Keyword k) {
    switch (k) {
    case Keyword::Select:
        return Clause::SelectList;
    case Keyword::From:
        return Clause::From;
    case Keyword::Where:
    case Keyword::Having:
        return Clause::Where;
    case Keyword::GroupBy:
        return Clause::GroupBy;
    case Keyword::OrderBy:
        return Clause::OrderBy;
    // OPTION, FOR and COMPUTE all lead to the tail, after which no further clause is cut.
    default:
        return Clause::Tail;
    }
}

// A cheap test that spares most characters the keyword search. It must list the first letter of
// each keyword KeywordAt knows, or that keyword would never be looked for.
bool IsKeywordInitial(QChar c) {
    switch (c.toUpper().unicode()) {
    case u'C':
    case u'F':
    case u'G':
    case u'H':
    case u'O':
    case u'S':
    case u'W':
        return true;
    default:
        return false;
    }
}

// Delphi's Trim family: characters up to the blank count as blanks.
QString TrimLeftCtl(const QString& S) {
    qsizetype i = 0;
    while (i < S.size() && S[i].unicode() <= u' ')
        ++i;
    return S.mid(i);
}
QString TrimCtl(const QString& S) {
    qsizetype b = 0, e = S.size();
    while (b < e && S[b].unicode() <= u' ')
        ++b;
    while (e > b && S[e - 1].unicode() <= u' ')
        --e;
    return S.mid(b, e - b);
}

const QLatin1StringView BeginParseMarker("/*BEGIN_PARSE*/");

} // namespace

TkvSelectParser::TkvSelectParser(const QString& SQL) : m_text(SQL) {
    // Must run before the flags below, which record the parts the statement had when it was
    // parsed.
    Parse();
    m_hasHead = !m_head.isEmpty();
    m_hasFrom = !m_from.isEmpty();
    m_hasWhere = !m_where.isEmpty();
    m_hasGroupBy = !m_groupBy.isEmpty();
    m_hasOrderBy = !m_orderBy.isEmpty();
    m_hasTail = !m_tail.isEmpty();
}

QString TkvSelectParser::GetWhereCondition() {
    return TrimCtl(TrimLeftCtl(m_where).mid(5));
}

void TkvSelectParser::Parse() {
    const Scanner s(m_text);
    int start = 0;
    const qsizetype marker = m_text.indexOf(BeginParseMarker);
    // An even number of apostrophes before the marker means it does not stand inside a string. A
    // doubled quote adds two and so keeps the count right: 'it''s' has four.
    if (marker >= 0 && QStringView(m_text).left(marker).count(u'\'') % 2 == 0)
        start = int(marker + BeginParseMarker.size());

    // The first character that is no blank, comment, or lone "-" or "/" decides.
    int i = start;
    while (i < s.n) {
        const int next = s.SkipBlanksAndComments(i);
        if (next < s.n && (s.p[next] == u'-' || s.p[next] == u'/'))
            i = next + 1;
        else {
            i = next;
            break;
        }
    }
    // The whole word must match, so "SELECTED" does not count as SELECT.
    auto startsWord = [&](QLatin1StringView w) {
        return s.MatchLetters(i, w) && s.EndsWord(i + int(w.size()));
    };
    // WITH counts as a query because the bodies of its named queries stand in parentheses and are
    // skipped. In "WITH c AS (SELECT 1 x) SELECT x FROM c" the second SELECT opens the list, and
    // all before it becomes the head.
    m_isSelect =
        i < s.n && (startsWord(QLatin1StringView("SELECT")) || startsWord(QLatin1StringView("WITH")));
    if (!m_isSelect) {
        // Any other statement is kept whole as the head, with its clauses left empty.
        m_head = m_text;
        return;
    }
    ScanClauses(start);
}

void TkvSelectParser::ScanClauses(int AStart) {
    const Scanner s(m_text);
    Clause state = Clause::Head;
    int clauseStart = AStart;

    auto store = [&](Clause c, int from, int to) {
        const QString text = m_text.mid(from, to - from);
        switch (c) {
        case Clause::SelectList:
            m_selectPart = text;
            break;
        case Clause::From:
            m_from = text;
            break;
        case Clause::Where:
            m_where = text;
            break;
        case Clause::GroupBy:
            m_groupBy = text;
            break;
        case Clause::OrderBy:
            m_orderBy = text;
            break;
        default:
            break;
        }
    };

    int i = AStart;
    // In "SELECT a FROM t WHERE x = 1" keywords are found at 0, 9 and 16. This gives "SELECT a ",
    // "FROM t " and, once the text runs out, "WHERE x = 1".
    while (i < s.n) {
        const QChar c = s.p[i];
        if (IsKeywordInitial(c)) {
            int end = -1;
            const Keyword k = KeywordAt(s, i, state, end);
            if (k != Keyword::None) {
                // Taken from the start of the text, not from AStart, so that whatever precedes the
                // parse marker is kept in the head.
                if (state == Clause::Head)
                    m_head = m_text.left(i); // everything before the query's SELECT
                else
                    store(state, clauseStart, i);
                state = NextClause(k);
                clauseStart = i;
                if (state == Clause::Tail) {
                    m_tail = m_text.mid(i);
                    // The tail may begin with FOR or COMPUTE and still hold an OPTION further on,
                    // so it is searched separately.
                    FindOptionList(i);
                    break;
                }
                i = end;
                continue;
            }
            // A single step is enough: no string, comment or group begins with one of these
            // letters.
            ++i;
            continue;
        }
        const int next = s.SkipSpan(i);
        i = next > i ? next : i + 1;
    }
    // The last clause has no keyword after it to end it, so it is stored up to the end of the
    // text.
    if (state != Clause::Head && state != Clause::Tail) store(state, clauseStart, s.n);

    if (!m_orderBy.isEmpty()) {
        const Scanner o(m_orderBy);
        const int by = o.SkipBlanksAndComments(5); // after "ORDER"
        // For "ORDER BY a, b" BY stands at 6, so the items are the text from 8, with the leading
        // blank kept.
        m_orderByItems = m_orderBy.mid(by + 2);
    }
    SplitTop();
}

void TkvSelectParser::FindOptionList(int AFrom) {
    const Scanner s(m_text);
    int i = AFrom;
    while (i < s.n) {
        if (s.p[i].toUpper() == u'O') {
            const int end = s.MatchKeyword(i, QLatin1StringView("OPTION"));
            if (end >= 0) {
                const int open = s.SkipBlanksAndComments(end);
                // The position counts from the start of the whole statement, not of the tail,
                // because WithFastHint inserts into the whole statement. The search ends at the
                // first OPTION, with or without a list.
                if (s.At(open, u'(')) m_optionListStart = open + 1;
                return;
            }
        }
        const int next = s.SkipSpan(i);
        i = next > i ? next : i + 1;
    }
}

bool TkvSelectParser::WhereIsHaving() const {
    // Tells which of the two keywords opens the text in m_where.
    return TrimLeftCtl(m_where).startsWith(QLatin1StringView("HAVING"), Qt::CaseInsensitive);
}

std::shared_ptr<TkvSelectParser> SharedParse(const QString& SQL) {
    // Parsers are read-only once made. The texts are the program's statements, a
    // bounded lot; the table starts afresh should something make it grow anyway.
    constexpr qsizetype kMaxKept = 256;
    thread_local QHash<QString, std::shared_ptr<TkvSelectParser>> kept;
    auto it = kept.constFind(SQL);
    if (it != kept.constEnd()) return *it;
    // Dropping the table's entries does not harm callers: a parser lives on for as long as someone
    // holds its pointer.
    if (kept.size() >= kMaxKept) kept.clear();
    auto parsed = std::make_shared<TkvSelectParser>(SQL);
    kept.insert(SQL, parsed);
    return parsed;
}

QString FirstTableOfFrom(const QString& SQL) {
    // The local copy keeps the text alive that the scanner points into.
    const QString from = SharedParse(SQL)->GetFrom();
    const Scanner s(from);
    const int keyword = s.MatchKeyword(0, QLatin1StringView("FROM"));
    // Also the way out for a statement without a FROM clause, whose text is empty.
    if (keyword < 0) return QString();
    int i = s.SkipBlanksAndComments(keyword);
    QString name;
    while (i < s.n) {
        const QChar c = s.p[i];
        int end = i;
        if (c == u'[') {
            end = s.SkipSpan(i);
            // The end lies after the "]", so two characters are taken off: "[dbo]" spans 5 and
            // gives the 3 of dbo.
            name = from.mid(i + 1, end - i - 2);
        } else if (c == u'"') {
            end = s.SkipSpan(i);
            name = from.mid(i + 1, end - i - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        } else {
            while (end < s.n && (s.p[end].isLetterOrNumber() || s.p[end] == u'_' || s.p[end] == u'@' ||
                                 s.p[end] == u'#' || s.p[end] == u'$'))
                ++end;
            if (end == i) return QString(); // a derived table, a function or nothing
            name = from.mid(i, end - i);
        }
        // In "FROM [dbo].[My Table] t" the dot after dbo starts another round, and "My Table",
        // with no dot behind it, is returned.
        if (!s.At(end, u'.')) return name;
        i = end + 1; // a schema or database part: the table follows
    }
    return QString();
}

QString WithFastHint(const QString& SQL, int Rows) {
    const QString hint = QStringLiteral("FAST ") + QString::number(Rows);
    const int list = SharedParse(SQL)->GetOptionListStart();
    // Without a list, 50 rows append " OPTION(FAST 50)". With "OPTION(MAXDOP 1)" the hint goes in
    // front and gives "OPTION(FAST 50, MAXDOP 1)".
    if (list < 0) return SQL + QStringLiteral(" OPTION(") + hint + QLatin1Char(')');
    const int close = int(SQL.indexOf(u')', list));
    const QString hints = SQL.mid(list, close < 0 ? -1 : close - list);
    static const QRegularExpression fast(QStringLiteral("\\bFAST\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    // A FAST hint already in the statement wins over the row count asked for here.
    if (hints.contains(fast)) return SQL;
    return SQL.left(list) + hint + QStringLiteral(", ") + SQL.mid(list);
}

void TkvSelectParser::SplitTop() {
    // Without a leading TOP this copy of the full select part stands, and m_top is not set.
    m_selectWithoutTop = m_selectPart;
    const qsizetype topPos = m_selectPart.indexOf(QLatin1StringView("TOP "));
    if (topPos < 0) return;
    QString before = m_selectPart.left(topPos);
    // Only the first of each word is removed. In "SELECT (SELECT TOP 1 x FROM y) z" the text
    // "(SELECT " is left over, which shows that the TOP is not the outer query's.
    for (const char* word : {"SELECT ", "DISTINCT ", "ALL "}) {
        const qsizetype at = before.indexOf(QLatin1StringView(word), 0, Qt::CaseInsensitive);
        if (at >= 0) before.remove(at, qsizetype(strlen(word)));
    }
    if (!TrimCtl(before).isEmpty()) return; // the TOP belongs to an expression of the list
    qsizetype end = topPos + 4;
    while (end < m_selectPart.size()) {
        const QChar c = m_selectPart[end];
        if (c == u'\t' || c == u'\r' || c == u' ') break;
        ++end;
    }
    // For "SELECT DISTINCT TOP 10 a" TOP stands at 16 and the number ends at 22. This makes "TOP
    // 10 " with its blank, while the other part also keeps that blank before "a".
    m_top = m_selectPart.mid(topPos, end - topPos + 1);
    m_selectWithoutTop = m_selectPart.left(topPos) + m_selectPart.mid(end);
}

} // namespace kv
