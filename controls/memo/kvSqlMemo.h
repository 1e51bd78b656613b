#pragma once
// The SQL memo: a plain-text editor with SQL styling and completion of its completion words.
// Typing a word's first letters pops the matching words up; Enter or Tab takes the chosen word,
// Escape closes the list. Without the list Enter makes a new line.
#include <QPlainTextEdit>
#include <QStringList>

class QCompleter;

namespace kv {

class TkvSqlHighlighter;

class TkvSqlMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TkvSqlMemo(QWidget* AParent = nullptr);

    QStringList CompletionWords() const { return m_words; }
    void SetCompletionWords(const QStringList& AWords);
    // Letters typed before the list pops up.
    int CompletionPrefixLength = 2;

    QCompleter* Completer() const { return m_completer; }
    TkvSqlHighlighter* Highlighter() const { return m_highlighter; }

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    QString WordBeforeCursor() const;
    void InsertCompletion(const QString& AWord);
    void UpdateCompletion();

    QStringList m_words;
    QCompleter* m_completer;
    TkvSqlHighlighter* m_highlighter;
};

} // namespace kv
