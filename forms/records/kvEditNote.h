#pragma once
// A modal editor for a longer text.
#include "forms/bases/kvModalForm.h"

class QPlainTextEdit;

namespace kv {

class TfrmEditNote : public TkvModalForm {
    Q_OBJECT
public:
    explicit TfrmEditNote(QWidget* AParent = nullptr);
    QPlainTextEdit* memNote;
};

// Shows the text in the note editor; OK writes the edited text back and answers true, anything
// else leaves it as it was.
bool EditNote(QString& AText, QWidget* AParent = nullptr);

} // namespace kv
