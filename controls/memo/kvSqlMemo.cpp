/*
 * Edits SQL text and offers completions for the word left of the cursor. A key press goes to the
 * editor first, then UpdateCompletion filters the list by that word and shows or hides it. A
 * chosen word comes in through the completer's activated signal or straight from keyPressEvent,
 * and both end in InsertCompletion.
 */
#include "controls/memo/kvSqlMemo.h"

#include "controls/memo/kvSqlHighlighter.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStringListModel>

namespace kv {

TkvSqlMemo::TkvSqlMemo(QWidget* AParent)
    : QPlainTextEdit(AParent), m_completer(new QCompleter(this)),
      m_highlighter(new TkvSqlHighlighter(document())) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    m_completer->setWidget(this);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setModel(new QStringListModel(m_completer));
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this,
            &TkvSqlMemo::InsertCompletion);
    SetCompletionWords(
        {"SELECT", "FROM", "INNER", "LEFT", "JOIN", "WHERE", "GROUP", "HAVING", "ORDER", "BY"});
}

// m_words keeps the caller's order, while the model gets a sorted copy. The completer is told the
// model is sorted without regard to case and may search it on that basis, so the sort must use the
// same rule. The cast relies on the model set in the constructor.
void TkvSqlMemo::SetCompletionWords(const QStringList& AWords) {
    m_words = AWords;
    QStringList sorted = AWords;
    sorted.sort(Qt::CaseInsensitive);
    static_cast<QStringListModel*>(m_completer->model())->setStringList(sorted);
    m_completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
}

// Walks back over letters, digits and underscores: with the cursor at the end of "t.cus" the dot
// stops it and "cus" is returned.
QString TkvSqlMemo::WordBeforeCursor() const {
    QTextCursor cursor = textCursor();
    const QString line = cursor.block().text();
    int start = cursor.positionInBlock();
    while (start > 0 && (line[start - 1].isLetterOrNumber() || line[start - 1] == u'_'))
        --start;
    return line.mid(start, cursor.positionInBlock() - start);
}

// The typed letters are replaced by the word as listed.
void TkvSqlMemo::InsertCompletion(const QString& AWord) {
    QTextCursor cursor = textCursor();
    // Selecting the typed part makes insertText replace it, so "sel" becomes SELECT. textCursor()
    // returns a copy, which has to be set back.
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, int(WordBeforeCursor().size()));
    cursor.insertText(AWord);
    setTextCursor(cursor);
    m_completer->popup()->hide();
}

void TkvSqlMemo::UpdateCompletion() {
    const QString prefix = WordBeforeCursor();
    QAbstractItemView* popup = m_completer->popup();
    if (prefix.size() < CompletionPrefixLength) {
        popup->hide();
        return;
    }
    m_completer->setCompletionPrefix(prefix);
    // A word already typed in full, such as "from" when FROM is the sole match, closes the list,
    // so that Enter makes a new line again.
    if (m_completer->completionCount() == 0 ||
        (m_completer->completionCount() == 1 &&
         m_completer->currentCompletion().compare(prefix, Qt::CaseInsensitive) == 0)) {
        popup->hide();
        return;
    }
    // The first match is preselected for Enter or Tab. This follows setCompletionPrefix, which
    // changes the rows of the completion model.
    popup->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    QRect at = cursorRect();
    at.setWidth(popup->sizeHintForColumn(0) + popup->verticalScrollBar()->sizeHint().width());
    m_completer->complete(at);
}

void TkvSqlMemo::keyPressEvent(QKeyEvent* AEvent) {
    QAbstractItemView* popup = m_completer->popup();
    if (popup->isVisible()) {
        switch (AEvent->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Tab: {
            // Keys reach the memo itself when the list has no focus of its own (and from the
            // completer, which hands them on); either way the chosen word goes in.
            const QModelIndex chosen = popup->currentIndex();
            InsertCompletion(
                (chosen.isValid() ? chosen : m_completer->completionModel()->index(0, 0)).data().toString());
            AEvent->accept();
            return;
        }
        case Qt::Key_Escape:
            popup->hide();
            AEvent->accept();
            return;
        default:
            break;
        }
    }
    // The editor handles the key before the list is updated, because WordBeforeCursor must see the
    // new text.
    QPlainTextEdit::keyPressEvent(AEvent);
    if (!AEvent->text().isEmpty() || AEvent->key() == Qt::Key_Backspace) UpdateCompletion();
}

} // namespace kv
