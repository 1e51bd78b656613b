/*
 * Finds, in the text of a SELECT list and a FROM clause, the joined table behind one output
 * column, and writes a condition that tests the column through that table's keys. FindJoinedColumn
 * cuts both texts into tokens, picks the select item, finds the join with its qualifier and sorts
 * the ON condition into one key pair and constant conditions. JoinedKeysCondition turns that
 * result into an IN subquery. Tokens keep their positions, so pieces are copied as they were
 * written. A text that does not fit the expected shapes gives nullopt rather than a guess.
 */
#include "data/sql/kvJoinedColumn.h"

#include <functional>
#include <QList>

namespace kv {

namespace {

struct Token {
    enum Kind { Name, Constant, Symbol } kind;
    qsizetype start, end; // in the text
    QString text;         // a name unquoted, a symbol's character, a constant as written
};

bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

// The statement part as names, constants (texts, numbers, #macros# and :parameters) and symbols;
// comments are skipped. False when a text or a quoted name does not end.
bool Tokenize(const QString& S, QList<Token>& ATokens) {
    const qsizetype n = S.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = S[i];
        const qsizetype start = i;
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && S[i + 1] == u'-') {
            while (i < n && S[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && S[i + 1] == u'*') {
            const qsizetype close = S.indexOf(QStringLiteral("*/"), i + 2);
            if (close < 0) return false;
            i = close + 2;
        } else if (c == u'\'' || ((c == u'N' || c == u'n') && i + 1 < n && S[i + 1] == u'\'')) {
            // A doubled quote is part of the text: 'it''s' is one constant, kept with its quotes.
            // The N prefix is stepped over together with the opening quote.
            for (i += c == u'\'' ? 1 : 2;; ++i) {
                if (i >= n) return false;
                if (S[i] != u'\'') continue;
                if (i + 1 < n && S[i + 1] == u'\'') {
                    ++i;
                    continue;
                }
                break;
            }
            ++i;
            ATokens.append({Token::Constant, start, i, S.mid(start, i - start)});
        } else if (c == u'[' || c == u'"') {
            // A doubled closing mark stands for itself, so [a]]b] gives the name a]b. An opening
            // bracket inside is an ordinary character.
            const QChar close = c == u'[' ? QChar(u']') : c;
            QString name;
            for (++i;; ++i) {
                if (i >= n) return false;
                if (S[i] != close) {
                    name += S[i];
                    continue;
                }
                if (i + 1 < n && S[i + 1] == close) {
                    name += S[++i];
                    continue;
                }
                break;
            }
            ++i;
            ATokens.append({Token::Name, start, i, name});
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && S[i + 1].isDigit())) {
            while (i < n && (S[i].isLetterOrNumber() || S[i] == u'.'))
                ++i;
            ATokens.append({Token::Constant, start, i, S.mid(start, i - start)});
        } else if (c == u'#' || c == u':') {
            // A macro "#Name#" or a parameter ":Name", put in before the statement runs.
            for (++i; i < n && (S[i].isLetterOrNumber() || S[i] == u'_');)
                ++i;
            if (c == u'#' && i < n && S[i] == u'#') ++i;
            // A lone # or : has no name behind it, and the whole text is given up as unreadable.
            // This branch comes before the one for names, so a word that begins with # is taken as
            // a constant.
            if (i - start < 2) return false;
            ATokens.append({Token::Constant, start, i, S.mid(start, i - start)});
        } else if (IsNameChar(c)) {
            while (i < n && IsNameChar(S[i]))
                ++i;
            ATokens.append({Token::Name, start, i, S.mid(start, i - start)});
        } else {
            ++i;
            ATokens.append({Token::Symbol, start, i, QString(c)});
        }
    }
    return true;
}

using Tokens = QList<Token>;

bool IsWord(const Token& T, const char* AWord) {
    return T.kind == Token::Name && T.text.compare(QLatin1String(AWord), Qt::CaseInsensitive) == 0;
}

bool IsSymbol(const Token& T, char16_t C) {
    return T.kind == Token::Symbol && T.text == QChar(C);
}

bool SameName(const QString& A, const QString& B) {
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// The text the tokens [AFrom, ATo) were written as.
QString Written(const QString& S, const Tokens& T, qsizetype AFrom, qsizetype ATo) {
    return S.mid(T[AFrom].start, T[ATo - 1].end - T[AFrom].start);
}

// Splits [AFrom, ATo) where ASeparator stands outside parentheses; an empty list when the range
// holds an unbalanced parenthesis.
QList<std::pair<qsizetype, qsizetype>> SplitTopLevel(const Tokens& T, qsizetype AFrom, qsizetype ATo,
                                                     const std::function<bool(const Token&)>& ASeparator) {
    // Split at commas, "a, f(b, c), d" gives the parts a, f(b, c) and d. An empty range gives one
    // empty part, so an empty list can only mean unbalanced parentheses.
    QList<std::pair<qsizetype, qsizetype>> parts;
    int depth = 0;
    qsizetype start = AFrom;
    for (qsizetype i = AFrom; i < ATo; ++i) {
        if (IsSymbol(T[i], u'(')) {
            ++depth;
        } else if (IsSymbol(T[i], u')')) {
            if (--depth < 0) return {};
        } else if (depth == 0 && ASeparator(T[i])) {
            parts.append({start, i});
            start = i + 1;
        }
    }
    if (depth != 0) return {};
    parts.append({start, ATo});
    return parts;
}

// A column written "q.name" (the last two parts of a longer name); AQualifier empty when plain.
bool ReadColumn(const Tokens& T, qsizetype AFrom, qsizetype ATo, QString& AQualifier, QString& AName) {
    const qsizetype n = ATo - AFrom;
    // Names with dots between them make an odd count: dbo.Orders.Id is 5 tokens, with Id as the
    // name and Orders as the qualifier.
    if (n < 1 || n % 2 == 0) return false;
    for (qsizetype i = AFrom; i < ATo; ++i) {
        const bool wantName = (i - AFrom) % 2 == 0;
        if (wantName ? T[i].kind != Token::Name : !IsSymbol(T[i], u'.')) return false;
    }
    AName = T[ATo - 1].text;
    AQualifier = n >= 3 ? T[ATo - 3].text : QString();
    return true;
}

bool IsConstant(const Tokens& T, qsizetype AFrom, qsizetype ATo) {
    // Lets one minus sign stand before the constant, as in -1, which comes as two tokens.
    if (ATo - AFrom == 2 && IsSymbol(T[AFrom], u'-')) ++AFrom;
    return ATo - AFrom == 1 && T[AFrom].kind == Token::Constant;
}

struct SelectItem {
    QString qualifier, column; // unquoted; empty column for an expression
    QString written;           // the column as written
    QString output;
};

QList<SelectItem> SelectItems(const QString& S, const Tokens& T) {
    QList<SelectItem> items;
    qsizetype from = 0;
    if (from < T.size() && IsWord(T[from], "SELECT")) ++from;
    if (from < T.size() && (IsWord(T[from], "DISTINCT") || IsWord(T[from], "ALL"))) ++from;
    for (auto [a, b] : SplitTopLevel(T, from, T.size(), [](const Token& t) { return IsSymbol(t, u','); })) {
        SelectItem item;
        qsizetype exprFrom = a, exprTo = b;
        // "Cost = o.Price", "o.Price AS Cost" and "o.Price Cost" each give the output Cost and
        // leave o.Price as the expression. In a bare "o.Price" the dot before the last name shows
        // that it is no alias, and the output becomes Price.
        if (b - a >= 3 && T[a].kind == Token::Name && IsSymbol(T[a + 1], u'=')) {
            item.output = T[a].text; // "name = expression"
            exprFrom = a + 2;
        } else if (b - a >= 2 && T[b - 1].kind == Token::Name && !IsSymbol(T[b - 2], u'.')) {
            item.output = T[b - 1].text; // "expression [AS] name"
            exprTo = IsWord(T[b - 2], "AS") ? b - 2 : b - 1;
        }
        if (exprTo > exprFrom && ReadColumn(T, exprFrom, exprTo, item.qualifier, item.column)) {
            item.written = Written(S, T, exprFrom, exprTo);
            if (item.output.isEmpty()) item.output = item.column;
        }
        items.append(item);
    }
    return items;
}

struct Join {
    QString table, alias;             // as written
    QString qualifier;                // the name its columns are qualified with, unquoted
    qsizetype onFrom = -1, onTo = -1; // the ON condition's tokens
};

bool IsJoinWord(const Token& T) {
    for (const char* w : {"JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "OUTER"})
        if (IsWord(T, w)) return true;
    return IsSymbol(T, u',');
}

// The joins "[INNER | LEFT [OUTER]] JOIN table [AS] alias [WITH (hints)] ON condition" of the
// FROM clause; false when it has a right or full join.
bool Joins(const QString& S, const Tokens& T, QList<Join>& AJoins) {
    int depth = 0;
    for (qsizetype i = 0; i < T.size(); ++i) {
        if (IsSymbol(T[i], u'(')) ++depth;
        if (IsSymbol(T[i], u')')) --depth;
        if (depth != 0) continue;
        if (IsWord(T[i], "RIGHT") || IsWord(T[i], "FULL")) return false;
        if (!IsWord(T[i], "JOIN")) continue;
        qsizetype k = i + 1;
        const qsizetype tableFrom = k;
        // The table name goes on only while a dot follows: in "dbo.Clients c" the loop stops after
        // Clients and leaves c to be read as the alias.
        while (k < T.size() && T[k].kind == Token::Name && !IsJoinWord(T[k]) && !IsWord(T[k], "ON") &&
               !IsWord(T[k], "AS") && !IsWord(T[k], "WITH")) {
            ++k;
            if (k < T.size() && IsSymbol(T[k], u'.')) {
                ++k;
            } else {
                break;
            }
        }
        if (k == tableFrom || IsSymbol(T[k - 1], u'.')) continue; // a derived table or a function
        Join join;
        join.table = Written(S, T, tableFrom, k);
        join.qualifier = T[k - 1].text;
        if (k < T.size() && IsWord(T[k], "AS")) ++k;
        if (k < T.size() && T[k].kind == Token::Name && !IsWord(T[k], "ON") && !IsWord(T[k], "WITH") &&
            !IsJoinWord(T[k])) {
            join.alias = Written(S, T, k, k + 1);
            // An alias hides the table's own name in SQL, so it takes over as the qualifier.
            join.qualifier = T[k++].text;
        }
        if (k + 1 < T.size() && IsWord(T[k], "WITH") && IsSymbol(T[k + 1], u'(')) {
            while (k < T.size() && !IsSymbol(T[k], u')'))
                ++k;
            ++k;
        }
        if (k >= T.size() || !IsWord(T[k], "ON")) continue;
        join.onFrom = ++k;
        int inner = 0;
        // The condition runs to the next join word, comma or ON outside its parentheses, or to a
        // closing parenthesis it did not open.
        for (; k < T.size(); ++k) {
            if (IsSymbol(T[k], u'(')) ++inner;
            if (IsSymbol(T[k], u')') && --inner < 0) break;
            if (inner == 0 && (IsJoinWord(T[k]) || IsWord(T[k], "ON"))) break;
        }
        join.onTo = k;
        AJoins.append(join);
        // The loop's own step then lands on the token that ended the condition, so a JOIN right
        // there is not missed.
        i = k - 1;
    }
    return true;
}

// The conjuncts of [AFrom, ATo): AND outside parentheses, parentheses around the whole taken off.
// False for any other operator between them (OR, NOT).
bool Conjuncts(const Tokens& T, qsizetype AFrom, qsizetype ATo,
               QList<std::pair<qsizetype, qsizetype>>& AOut) {
    const auto parts = SplitTopLevel(T, AFrom, ATo, [](const Token& t) { return IsWord(t, "AND"); });
    if (parts.isEmpty()) return false;
    for (auto [a, b] : parts) {
        // The outer parentheses come off only when they are a pair. In "(x) = (y)" the inside, "x)
        // = (y", does not balance, SplitTopLevel gives an empty list and the part stays whole.
        if (b - a >= 2 && IsSymbol(T[a], u'(') && IsSymbol(T[b - 1], u')') &&
            SplitTopLevel(T, a + 1, b - 1, [](const Token&) { return false; }).size() == 1) {
            if (!Conjuncts(T, a + 1, b - 1, AOut)) return false;
            continue;
        }
        for (qsizetype i = a; i < b; ++i)
            if (IsWord(T[i], "OR") || IsWord(T[i], "NOT")) return false;
        AOut.append({a, b});
    }
    return true;
}

} // namespace

// For the list "o.Id, o.ClientId, c.Name AS Client", the clause "Orders o LEFT JOIN Clients c ON
// c.Id = o.ClientId AND c.Kind = 1" and the name Client, the result is Table Clients, Alias c,
// Column c.Name, JoinColumn c.Id, Conditions "c.Kind = 1" and KeyName ClientId. A column of the
// first table gives nullopt, as only tables after a JOIN are searched.
std::optional<TkvJoinedColumn> FindJoinedColumn(const QString& ASelectPart, const QString& AFrom,
                                                const QString& AOutputName) {
    Tokens select, from;
    if (!Tokenize(ASelectPart, select) || !Tokenize(AFrom, from)) return std::nullopt;
    const QList<SelectItem> items = SelectItems(ASelectPart, select);
    const SelectItem* target = nullptr;
    for (const SelectItem& item : items) {
        if (!SameName(item.output, AOutputName)) continue;
        if (target) return std::nullopt; // two columns of that name
        target = &item;
    }
    // Without a qualifier it cannot be told which join the column belongs to, and an expression
    // has no single column to test.
    if (!target || target->column.isEmpty() || target->qualifier.isEmpty()) return std::nullopt;

    QList<Join> joins;
    if (!Joins(AFrom, from, joins)) return std::nullopt;
    for (const Join& join : joins) {
        const QString& own = join.qualifier;
        if (!SameName(own, target->qualifier)) continue;

        QList<std::pair<qsizetype, qsizetype>> conjuncts;
        if (!Conjuncts(from, join.onFrom, join.onTo, conjuncts)) return std::nullopt;
        TkvJoinedColumn result;
        result.Table = join.table;
        result.Alias = join.alias;
        result.Column = target->written;
        QString keyQualifier, keyColumn;
        for (auto [a, b] : conjuncts) {
            qsizetype eq = -1;
            // A second = turns eq to -2, so the test below turns down a conjunct with none as well
            // as one with two.
            for (qsizetype i = a; i < b; ++i)
                if (IsSymbol(from[i], u'=')) eq = eq < 0 ? i : -2;
            if (eq < 0) return std::nullopt;
            QString q1, c1, q2, c2;
            const bool col1 = ReadColumn(from, a, eq, q1, c1), col2 = ReadColumn(from, eq + 1, b, q2, c2);
            const bool own1 = col1 && SameName(q1, own), own2 = col2 && SameName(q2, own);
            // The key pair needs exactly one side from the joined table and a qualifier on both.
            // Either order will do, so "o.ClientId = c.Id" gives the same result.
            if (col1 && col2 && own1 != own2 && !q1.isEmpty() && !q2.isEmpty()) {
                if (!keyColumn.isEmpty()) return std::nullopt; // a second key
                result.JoinColumn = Written(AFrom, from, own1 ? a : eq + 1, own1 ? eq : b);
                keyQualifier = own1 ? q2 : q1;
                keyColumn = own1 ? c2 : c1;
            } else if ((own1 && IsConstant(from, eq + 1, b)) || (own2 && IsConstant(from, a, eq))) {
                // A comparison of the joined table's own column with a constant needs no other
                // table, so it can move into the subquery; a conjunct of another form ends the
                // search.
                result.Conditions << Written(AFrom, from, a, b);
            } else {
                return std::nullopt;
            }
        }
        if (keyColumn.isEmpty()) return std::nullopt;
        // The key must itself be in the select list, since the result names it by its output name:
        // a join on o.ClientId helps only when o.ClientId is selected.
        for (const SelectItem& item : items) {
            if (SameName(item.column, keyColumn) && SameName(item.qualifier, keyQualifier)) {
                result.KeyName = item.output;
                return result;
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

QString JoinedKeysCondition(const TkvJoinedColumn& AColumn, const QString& AKeyExpression,
                            const QString& ATest) {
    QStringList conditions = AColumn.Conditions;
    conditions << AColumn.Column + QLatin1Char(' ') + ATest;
    // With the result for Client, the key expression o.ClientId and the test "LIKE 'A%'", this
    // gives COALESCE(o.ClientId,o.ClientId) IN (SELECT c.Id FROM Clients c WHERE c.Kind = 1 AND
    // c.Name LIKE 'A%'). The five texts go in by one arg call, which does not look again at what
    // it inserted, so a % inside them stays as it is.
    return QStringLiteral("COALESCE(%1,%1) IN (SELECT %2 FROM %3%4 WHERE %5)")
        .arg(AKeyExpression, AColumn.JoinColumn, AColumn.Table,
             AColumn.Alias.isEmpty() ? QString() : QLatin1Char(' ') + AColumn.Alias,
             conditions.join(QStringLiteral(" AND ")));
}

} // namespace kv
