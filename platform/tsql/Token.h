#pragma once
// Tokens of the T-SQL lexer. A token is a span of the batch text (offset, length)
// plus its type and, for words, the keyword it spells; texts are read from the
// source only when the parser needs them.
#include <cstdint>
#include <QStringView>

namespace tsql {

enum class TokenType : std::uint8_t {
    End,
    Word,             // identifier or keyword (see Token::kw)
    QuotedIdentifier, // [name] or "name"
    Variable,         // @name
    GlobalVariable,   // @@name
    Integer,          // 12
    Decimal,          // 1.5, .5, 1.
    Float,            // 1e5, 1.5E-3
    Binary,           // 0x0A
    String,           // 'x'
    NString,          // N'x'
    LParen,
    RParen,
    Comma,
    Dot,
    Semicolon,
    Plus,
    Minus,
    Star,
    Slash,
    Percent,
    Amp,
    Pipe,
    Caret,
    Tilde,
    Eq,
    Ne, // <> and !=
    Lt,
    Le,
    Gt,
    Ge,
    NotLt, // !<
    NotGt, // !>
};

// Words the parser recognises. Reserved ones (T-SQL reserved keywords) can be
// neither a bare alias nor an unquoted name. A trailing '_' keeps a name clear of
// a macro (NULL_ is the keyword NULL).
// clang-format off
#define TSQL_KEYWORDS(X)                                                                                    \
    X(ADD, 1) X(ALL, 1) X(ALTER, 1) X(AND, 1) X(ANY, 1) X(AS, 1) X(ASC, 1) X(BEGIN, 1) X(BETWEEN, 1)         \
    X(BREAK, 1) X(BY, 1) X(CASCADE, 1) X(CASE, 1) X(CHECK, 1) X(CLOSE, 1) X(CLUSTERED, 1) X(COALESCE, 1)    \
    X(COLLATE, 1) X(COLUMN, 1) X(COMMIT, 1) X(COMPUTE, 1) X(CONSTRAINT, 1) X(CONTINUE, 1) X(CONVERT, 1)     \
    X(CREATE, 1) X(CROSS, 1) X(CURSOR, 1) X(DEALLOCATE, 1) X(DECLARE, 1) X(DEFAULT, 1) X(DELETE, 1)         \
    X(DESC, 1) X(DISTINCT, 1) X(DROP, 1) X(ELSE, 1) X(END, 1) X(ESCAPE, 1) X(EXCEPT, 1) X(EXEC, 1)          \
    X(EXECUTE, 1) X(EXISTS, 1) X(FETCH, 1) X(FOR, 1) X(FOREIGN, 1) X(FROM, 1) X(FULL, 1) X(FUNCTION, 1)     \
    X(GOTO, 1) X(GRANT, 1) X(GROUP, 1) X(HAVING, 1) X(IDENTITY, 1) X(IF, 1) X(IN, 1) X(INDEX, 1)            \
    X(INNER, 1) X(INSERT, 1) X(INTERSECT, 1) X(INTO, 1) X(IS, 1) X(JOIN, 1) X(KEY, 1) X(LEFT, 1)            \
    X(LIKE, 1) X(MERGE, 1) X(NOCHECK, 1) X(NONCLUSTERED, 1) X(NOT, 1) X(NULL_, 1) X(NULLIF, 1) X(OF, 1)     \
    X(OFF, 1) X(ON, 1) X(OPEN, 1) X(OPTION, 1) X(OR, 1) X(ORDER, 1) X(OUTER, 1) X(OVER, 1) X(PERCENT, 1)   \
    X(PRIMARY, 1) X(PRINT, 1) X(PROC, 1) X(PROCEDURE, 1) X(RAISERROR, 1) X(REFERENCES, 1) X(RETURN, 1)     \
    X(RIGHT, 1) X(ROLLBACK, 1) X(SAVE, 1) X(SELECT, 1) X(SET, 1) X(SOME, 1) X(TABLE, 1) X(THEN, 1)          \
    X(TO, 1) X(TOP, 1) X(TRAN, 1) X(TRANSACTION, 1) X(TRIGGER, 1) X(TRUNCATE, 1) X(UNION, 1) X(UNIQUE, 1)  \
    X(UPDATE, 1) X(USE, 1) X(VALUES, 1) X(VIEW, 1) X(WAITFOR, 1) X(WHEN, 1) X(WHERE, 1) X(WHILE, 1)         \
    X(WITH, 1)                                                                                              \
    X(ACTION, 0) X(AFTER, 0) X(APPLY, 0) X(CAST, 0) X(COMMITTED, 0) X(DATEADD, 0) X(DATEDIFF, 0)           \
    X(DATENAME, 0) X(DATEPART, 0) X(DISABLE, 0) X(ENABLE, 0) X(FAST, 0) X(FAST_FORWARD, 0)                 \
    X(FORWARD_ONLY, 0) X(GLOBAL, 0) X(INSTEAD, 0) X(ISOLATION, 0) X(KEYSET, 0) X(LEVEL, 0) X(LOCAL, 0)     \
    X(MAX, 0) X(NEXT, 0) X(NO, 0) X(OPTIMISTIC, 0) X(READ, 0) X(READ_ONLY, 0) X(REPEATABLE, 0)             \
    X(SCROLL, 0) X(SCROLL_LOCKS, 0) X(SERIALIZABLE, 0) X(SNAPSHOT, 0) X(STATIC, 0) X(TYPE_WARNING, 0)      \
    X(UNCOMMITTED, 0) X(DYNAMIC, 0) X(PRIOR, 0) X(FIRST, 0) X(LAST, 0) X(ABSOLUTE, 0) X(RELATIVE, 0)      \
    X(WORK, 0)
// clang-format on

enum class Kw : std::uint8_t {
    None,
#define TSQL_KW_ENUM(name, reserved) name,
    TSQL_KEYWORDS(TSQL_KW_ENUM)
#undef TSQL_KW_ENUM
};

struct Token {
    TokenType type = TokenType::End;
    Kw kw = Kw::None; // Word tokens only
    bool reserved = false;
    int offset = 0;
    int length = 0;

    bool is(TokenType t) const { return type == t; }
    bool is(Kw k) const { return kw == k; }
};

} // namespace tsql
