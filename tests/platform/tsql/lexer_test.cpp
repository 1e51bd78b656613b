// The T-SQL lexer: token kinds and values, comments kept as trivia, errors.
#include "platform/tsql/Lexer.h"
#include "platform/tsql/ParseError.h"
#include <gtest/gtest.h>

namespace {

using tsql::Kw;
using tsql::TokenType;

// Passing no vector means the caller does not want the comments. Tokens are read back through the
// source text, as in tokenText(text, token), so a test keeps its text in a variable for as long as
// it uses the tokens.
std::vector<tsql::Token> lex(const QString& text, std::vector<tsql::ast::Comment>* comments = nullptr) {
    return tsql::tokenize(text, comments);
}

TEST(Lexer, ReadsEveryTokenKind) {
    // The order of the pieces must match the expected list below one for one. Both ways to quote a
    // name appear, and both a bracket and an apostrophe occur doubled, which is how each is
    // written inside its own delimiters.
    const QString text =
        QStringLiteral("sElEcT [a]]b] \"q\" @v @@FETCH_STATUS 12 1.5 .5 1e5 1.5E-3 0x0A 'it''s' N'č''' "
                       "<> != <= >= !< !> < > = + - * / % & | ^ ~ ( ) , . ;");
    const auto t = lex(text);
    // Two spellings may share one type: <> and != are both Ne. The forms !< and !> keep types of
    // their own instead of turning into Ge and Le. The closing End has no text of its own but
    // counts in the size.
    const std::vector<TokenType> expected = {TokenType::Word,
                                             TokenType::QuotedIdentifier,
                                             TokenType::QuotedIdentifier,
                                             TokenType::Variable,
                                             TokenType::GlobalVariable,
                                             TokenType::Integer,
                                             TokenType::Decimal,
                                             TokenType::Decimal,
                                             TokenType::Float,
                                             TokenType::Float,
                                             TokenType::Binary,
                                             TokenType::String,
                                             TokenType::NString,
                                             TokenType::Ne,
                                             TokenType::Ne,
                                             TokenType::Le,
                                             TokenType::Ge,
                                             TokenType::NotLt,
                                             TokenType::NotGt,
                                             TokenType::Lt,
                                             TokenType::Gt,
                                             TokenType::Eq,
                                             TokenType::Plus,
                                             TokenType::Minus,
                                             TokenType::Star,
                                             TokenType::Slash,
                                             TokenType::Percent,
                                             TokenType::Amp,
                                             TokenType::Pipe,
                                             TokenType::Caret,
                                             TokenType::Tilde,
                                             TokenType::LParen,
                                             TokenType::RParen,
                                             TokenType::Comma,
                                             TokenType::Dot,
                                             TokenType::Semicolon,
                                             TokenType::End};
    // This is an ASSERT because the loop and the checks after it index into the tokens, and a
    // short list would be read past its end.
    ASSERT_EQ(t.size(), expected.size());
    // The types are compared as int so that a failure prints numbers, and the index tells which
    // token differs.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(int(t[i].type), int(expected[i])) << "token " << i;

    EXPECT_EQ(t[0].kw, Kw::SELECT); // keywords in any case
    EXPECT_TRUE(t[0].reserved);
    // identifierValue drops the delimiters and turns a doubled closing bracket into one, so [a]]b]
    // becomes a]b. tokenText, used below, returns the text as it was written.
    EXPECT_EQ(tsql::identifierValue(text, t[1]), QStringLiteral("a]b"));
    EXPECT_EQ(tsql::identifierValue(text, t[2]), QStringLiteral("q"));
    EXPECT_EQ(tsql::tokenText(text, t[4]), QStringLiteral("@@FETCH_STATUS"));
    EXPECT_EQ(tsql::stringValue(text, t[11]), QStringLiteral("it's"));
    EXPECT_EQ(tsql::stringValue(text, t[12]), QStringLiteral("č'"));
    // End sits just past the last character.
    EXPECT_EQ(t.back().offset, text.size());
}

TEST(Lexer, WordsAreKeywordsOnlyWhenSpelledWhole) {
    // The first two words begin with a keyword but go on with a letter or an underscore, so they
    // must come out as plain names.
    const QString text = QStringLiteral("selected Select_ apply Čas n #tmp");
    const auto t = lex(text);
    EXPECT_EQ(t[0].kw, Kw::None);
    EXPECT_EQ(t[1].kw, Kw::None);
    EXPECT_EQ(t[2].kw, Kw::APPLY);
    // A keyword that is not reserved can still serve as a name, which is why the token carries
    // both facts.
    EXPECT_FALSE(t[2].reserved);
    EXPECT_EQ(t[3].type, TokenType::Word); // non-ASCII letters make names
    EXPECT_EQ(t[4].type, TokenType::Word); // a lone N is a name, not a string prefix
    // The number sign belongs to the name and stays in the token text.
    EXPECT_EQ(tsql::tokenText(text, t[5]), QStringLiteral("#tmp"));
}

TEST(Lexer, KeepsCommentsAsTriviaAndNestsBlockComments) {
    // Block comments nest, so the first closing mark ends only the inner comment, and "still
    // comment" belongs to the outer one. A lexer that stopped at the first mark would produce
    // extra words here.
    const QString text =
        QStringLiteral("/*STMT*/SELECT /* a /* nested */ still comment */ 1 -- tail\n/*END_STMT_LIST*/");
    std::vector<tsql::ast::Comment> comments;
    const auto t = lex(text, &comments);
    ASSERT_EQ(t.size(), 3u); // SELECT 1 End
    EXPECT_EQ(t[0].kw, Kw::SELECT);
    EXPECT_EQ(t[1].type, TokenType::Integer);
    ASSERT_EQ(comments.size(), 4u);
    // Comments arrive in source order with their delimiters kept.
    EXPECT_EQ(comments[0].text, QStringLiteral("/*STMT*/"));
    EXPECT_EQ(comments[0].offset, 0);
    EXPECT_EQ(comments[1].text, QStringLiteral("/* a /* nested */ still comment */"));
    // A line comment ends before the line break, so its text has no newline.
    EXPECT_EQ(comments[2].text, QStringLiteral("-- tail"));
    EXPECT_EQ(comments[3].text, QStringLiteral("/*END_STMT_LIST*/"));
}

TEST(Lexer, MinusMinusInsideAStringIsText) {
    // The reverse case is tested too: an apostrophe inside a comment must not open a string, or
    // the 2 after it would be swallowed.
    const QString text = QStringLiteral("'a--b' /* 'x */ 2");
    const auto t = lex(text);
    // The three tokens are the string, the 2 and End.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(tsql::stringValue(text, t[0]), QStringLiteral("a--b"));
    EXPECT_EQ(t[1].type, TokenType::Integer);
}

TEST(Lexer, ReportsUnclosedTextsWithTheirPosition) {
    // Line and column count from 1.
    struct Case {
        const char* text;
        int number, line, column;
    };
    const Case cases[] = {
        {"SELECT 'abc", 105, 1, 8},
        {"SELECT 1\n  FROM [t", 105, 2, 8},
        {"SELECT /* a /* b */ 1", 113, 1, 8},
        {"SELECT 1 ? 2", 102, 1, 10},
        {"SELECT @", 102, 1, 8},
    };
    for (const Case& c : cases) {
        try {
            lex(QString::fromUtf8(c.text));
            // ADD_FAILURE records the failure and goes on, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const tsql::ParseError& e) {
            EXPECT_EQ(e.number(), c.number) << c.text;
            EXPECT_EQ(e.line(), c.line) << c.text;
            EXPECT_EQ(e.column(), c.column) << c.text;
        }
    }
}

} // namespace
