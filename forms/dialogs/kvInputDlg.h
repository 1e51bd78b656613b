#pragma once
// Small modal question dialogs built in code: pick an entry of a list, type a text into an
// editable list, pick a record of a query by its key, enter a date, a time, a (masked) text or
// a number. Each entry shows one TfrmComboSel and answers true when the user confirmed.
#include "forms/bases/kvModalForm.h"

#include <memory>
#include <QVariant>

class QLabel;

namespace kvdata {
class DataSet;
class DataSource;
} // namespace kvdata

namespace kv {

class TkvButton;
class TkvCustomEdit;

class TfrmComboSel : public TkvModalForm {
    Q_OBJECT
public:
    enum TKind {
        ckFixedList = 0,
        ckEditList = 1,
        ckLookup = 2,
        ckDate = 3,
        ckTime = 4,
        ckMask = 6,
        ckNumber = 7
    };

    explicit TfrmComboSel(TKind AKind, QWidget* AParent = nullptr);
    ~TfrmComboSel() override;

    TKind Kind() const { return m_kind; }
    QLabel* Prompt() const { return m_prompt; }
    TkvCustomEdit* Editor() const { return m_editor; }
    TkvButton* OkButton() const { return m_ok; }
    TkvButton* CancelButton() const { return m_cancel; }

    // Caption and prompt, then the layout below the prompt's lines.
    void Prepare(const QString& ACaption, const QString& APrompt);
    // OK enabled only while the editor holds a value (checked on every change).
    void SetRequired(bool ARequired);
    // Enter confirms instead of moving on; the caret goes before the last character.
    void SetConfirmationMode();

    bool LocalizeOnShow() const override { return false; }
    bool EnterMovesFocus() const override { return m_enterMovesFocus; }

    // The editor's value after it took the edited text.
    QVariant Value() const;
    QString Text() const;

    // The look-up list's dataset (kind 2); owned by the dialog.
    void SetListDataSet(std::unique_ptr<kvdata::DataSet> ADataSet);

    void accept() override;

private:
    void UpdateOk();
    bool HasValue() const;

    TKind m_kind;
    QLabel* m_prompt = nullptr;
    int m_singleLineHeight = 0;
    TkvCustomEdit* m_editor = nullptr;
    TkvButton* m_ok = nullptr;
    TkvButton* m_cancel = nullptr;
    bool m_required = false;
    bool m_enterMovesFocus = true;
    std::unique_ptr<kvdata::DataSet> m_list;
    kvdata::DataSource* m_source = nullptr;
};

bool InputComboIndex(const QString& ACaption, const QString& APrompt, const QStringList& AItems, int& AIndex);
bool InputComboText(const QString& ACaption, const QString& APrompt, const QStringList& AItems,
                    QString& AText);
// The key of a row of ASQL; AColumnWidths such as "100;235" sets the list's column widths.
bool InputLookupValue(const QString& ACaption, const QString& APrompt, const QString& ASQL,
                      const QString& AListFieldNames, const QString& AKeyFieldName, QVariant& AKeyValue,
                      const QString& AColumnWidths = QString());
// As InputLookupValue, but a result of exactly one row is taken without asking.
bool SelectLookupValue(const QString& ACaption, const QString& APrompt, const QString& ASQL,
                       const QString& AListFieldNames, const QString& AKeyFieldName, QVariant& AKeyValue,
                       const QString& AColumnWidths = QString());
// AFlags: 1 hides OK, 2 enables OK only while a date is entered.
bool InputDate(const QString& ACaption, const QString& APrompt, QVariant& AValue, int AFlags = 0);
bool InputTime(const QString& ACaption, const QString& APrompt, QVariant& AValue, bool AWithSeconds);
// AFlags: 1 hides OK, 2 enables OK only while the text is not blank, 4 confirmation mode.
bool InputMaskText(const QString& ACaption, const QString& APrompt, QString& AText,
                   const QString& AEditMask = QString(), int AFlags = 0);
bool InputNumber(const QString& ACaption, const QString& APrompt, int ADecimals, QVariant& AValue);

} // namespace kv
