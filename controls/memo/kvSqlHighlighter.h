#pragma once
// Styles SQL text: key words, quoted strings, line comments "--" and block comments "/*" to "*/"
// (a block comment or string may span lines). Bracketed names such as [Order] are not key words.
#include <QSet>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace kv {

class TkvSqlHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    explicit TkvSqlHighlighter(QTextDocument* ADocument);

    // Upper-case words styled as key words.
    QSet<QString> KeyWords;
    QTextCharFormat KeyWordFormat;
    QTextCharFormat StringFormat;
    QTextCharFormat CommentFormat;

protected:
    void highlightBlock(const QString& AText) override;

private:
    enum TState { stPlain = 0, stBlockComment = 1, stString = 2 };
    // Styles from AFrom to the end of what the state opens; returns where plain text resumes, or
    // -1 when the state goes on into the next line.
    qsizetype CloseBlockComment(const QString& AText, qsizetype AFrom, qsizetype AStart);
    qsizetype CloseString(const QString& AText, qsizetype AFrom, qsizetype AStart);
};

} // namespace kv
