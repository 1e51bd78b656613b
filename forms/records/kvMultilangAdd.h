#pragma once
// A modal grid in which the user enters one text per language: the caller puts the language
// codes into column 0 and, after OK, reads the texts of column 1.
#include "forms/bases/kvModalForm.h"

class QTableWidget;

namespace kv {

class TfrmMultilangAdd : public TkvModalForm {
    Q_OBJECT
public:
    explicit TfrmMultilangAdd(QWidget* AParent = nullptr);

    // One row per language code, with an optional proposed text.
    void AddLanguage(const QString& ACode, const QString& AText = QString());
    QString Text(int ARow) const;
    int LanguageCount() const;

    // OK with an empty first text is a cancel.
    void btnOKClick();
    // The current row's text into every row.
    void btnCopyAllClick();

    QTableWidget* grdLang;
};

} // namespace kv
