/*
 * Builds a small modal dialog around one editor, chosen by kind in the constructor, and wraps it
 * in functions that ask the user for a list entry, lookup key, date, time, masked text or number.
 * Each function creates the dialog on the stack, sets up and fills the editor, calls Prepare for
 * the layout, runs the dialog and writes to the caller's argument only when it returns true. The
 * state of the OK button is shared: editor signals refresh it through UpdateOk, and accept refuses
 * to close while it is disabled or hidden.
 */
#include "forms/dialogs/kvInputDlg.h"

#include "controls/editors/kvComboEdit.h"
#include "controls/editors/kvDateEdit.h"
#include "controls/editors/kvLookupComboEdit.h"
#include "controls/editors/kvMaskEdit.h"
#include "controls/editors/kvNumberEdit.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/ui/kvButtons.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

namespace kv {

namespace {

constexpr int kLeft = 17;

// Searches the editor's children at any depth for its inner line edit. The result can be null, so
// callers test it.
QLineEdit* LineEditOf(QWidget* AEditor) {
    return AEditor ? AEditor->findChild<QLineEdit*>() : nullptr;
}

// The top of 0 is provisional; Prepare moves the buttons below the editor.
TkvButton* MakeButton(QWidget* AParent, const QString& ACaption, int ALeft) {
    auto* button = new TkvButton(AParent);
    button->setText(ACaption);
    button->setGeometry(ALeft, 0, 84, 25);
    button->SetDefaultColor(QColor(0xFF, 0xFF, 0xFF));
    return button;
}

// Shows the dialog modally and frees it; true for OK.
bool Run(TfrmComboSel& ADialog) {
    return ADialog.exec() == QDialog::Accepted;
}

// Run, and on OK the editor's value into AValue.
bool RunForValue(TfrmComboSel& ADialog, QVariant& AValue) {
    // On cancel AValue keeps what the caller passed in.
    if (!Run(ADialog)) return false;
    AValue = ADialog.Value();
    return true;
}

} // namespace

TfrmComboSel::TfrmComboSel(TKind AKind, QWidget* AParent) : TkvModalDialog(AParent), m_kind(AKind) {
    setObjectName(QStringLiteral("frmComboSel"));
    setWindowFlags((windowFlags() | Qt::WindowSystemMenuHint | Qt::MSWindowsFixedSizeDialogHint) &
                   ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    QFont font(QStringLiteral("Calibri"));
    font.setPointSize(10);
    setFont(font);

    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("lblPrompt"));
    m_prompt->move(kLeft, 10);
    // A one-character text measures the height of a single prompt line, which Prepare later
    // subtracts from the real prompt's height. The dialog font has to be set before this, or the
    // measure would not match the text shown.
    m_prompt->setText(QStringLiteral("X"));
    m_prompt->adjustSize();
    m_singleLineHeight = m_prompt->height();

    // The width for kinds that do not choose their own. The editor then ends at 17 + 335 = 352,
    // about level with Cancel's right edge at 267 + 84 = 351.
    int width = 335;
    switch (AKind) {
    case ckFixedList:
    case ckEditList: {
        auto* combo = new TkvComboBox(this);
        auto* props = qobject_cast<TkvComboBoxProperties*>(combo->Properties());
        props->DropDownListStyle =
            AKind == ckFixedList ? TkvComboBoxProperties::lsFixedList : TkvComboBoxProperties::lsEditList;
        emit props->PropertiesChanged();
        m_editor = combo;
        break;
    }
    case ckLookup: {
        auto* lookup = new TkvLookupComboBox(this);
        // Created without a dataset; SetListDataSet attaches one once the query is open.
        m_source = new kvdata::DataSource(this);
        TkvLookupComboBoxProperties* props = lookup->LookupProperties();
        props->ShowHeader = false;
        props->ClearKey = 0;
        props->SetListSource(m_source);
        m_editor = lookup;
        break;
    }
    case ckDate:
        m_editor = new TkvDateEdit(this);
        width = 100;
        break;
    case ckTime:
        m_editor = new TkvTimeEdit(this);
        width = 60;
        break;
    case ckMask:
        m_editor = new TkvMaskEdit(this);
        break;
    case ckNumber:
        m_editor = new TkvNumberEdit(this);
        break;
    }
    m_editor->setObjectName(QStringLiteral("edValue"));
    m_editor->setGeometry(kLeft, 0, width, m_editor->sizeHint().height());

    m_ok = MakeButton(this, QStringLiteral("OK"), 177);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    m_ok->SetModalResult(QDialog::Accepted);
    connect(m_ok, &QPushButton::clicked, this, &TfrmComboSel::accept);
    m_cancel = MakeButton(this, QStringLiteral("&Cancel"), 267);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->SetModalResult(QDialog::Rejected);
    connect(m_cancel, &QPushButton::clicked, this, &TfrmComboSel::reject);

    setTabOrder(m_editor, m_ok);
    setTabOrder(m_ok, m_cancel);
    // Three signals feed UpdateOk: typing in the line edit, a new index in a combo, and a changed
    // edit value. Typing needs its own connection so that OK follows the text before it has become
    // the editor's value.
    if (QLineEdit* edit = LineEditOf(m_editor))
        connect(edit, &QLineEdit::textChanged, this, &TfrmComboSel::UpdateOk);
    if (auto* combo = qobject_cast<TkvCustomComboBox*>(m_editor))
        connect(combo->ComboBox(), &QComboBox::currentIndexChanged, this, &TfrmComboSel::UpdateOk);
    connect(m_editor, &TkvCustomEdit::EditValueChanged, this, &TfrmComboSel::UpdateOk);
    resize(375, 145);
}

// C++ destroys the members, m_list among them, before the QWidget base deletes its children.
// Without the explicit delete the editor would still exist when its list is already gone.
TfrmComboSel::~TfrmComboSel() {
    // The editor lets go of the list before the dataset goes.
    delete m_editor;
    m_editor = nullptr;
}

// Lays the dialog out for the prompt's height. With a single-line height of 16, a one-line prompt
// puts the editor at 37, the buttons at 37 + 16 + 14 = 67 and the dialog's height at 67 + 25 + 10
// = 102. A prompt 48 high moves all of that down by 32. The closing UpdateOk takes account of a
// value set before this call.
void TfrmComboSel::Prepare(const QString& ACaption, const QString& APrompt) {
    setWindowTitle(ACaption);
    m_prompt->setText(APrompt);
    m_prompt->adjustSize();
    const int editorTop = m_prompt->height() - m_singleLineHeight + 37;
    m_editor->move(kLeft, editorTop);
    const int buttonTop = editorTop + m_singleLineHeight + 14;
    m_ok->move(m_ok->x(), buttonTop);
    m_cancel->move(m_cancel->x(), buttonTop);
    setFixedSize(375, buttonTop + m_ok->height() + 10);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    UpdateOk();
}

void TfrmComboSel::SetRequired(bool ARequired) {
    m_required = ARequired;
    UpdateOk();
}

// Turns OK into a Yes button and puts the caret before the last character: position 2 for a text
// of 3 characters, 0 for an empty one.
void TfrmComboSel::SetConfirmationMode() {
    m_enterMovesFocus = false;
    m_ok->setText(QStringLiteral("&Yes"));
    if (QLineEdit* edit = LineEditOf(m_editor)) {
        edit->deselect();
        edit->setCursorPosition(qMax(0, int(edit->text().size()) - 1));
        // The editor selects its text when it takes the focus; the caret goes back after it.
        QMetaObject::invokeMethod(
            edit,
            [edit] {
                edit->deselect();
                edit->setCursorPosition(qMax(0, int(edit->text().size()) - 1));
            },
            Qt::QueuedConnection);
    }
}

// What counts as a value depends on the kind: a selected index for a fixed list, any text, even
// blanks, for an editable one.
bool TfrmComboSel::HasValue() const {
    if (auto* combo = qobject_cast<TkvCustomComboBox*>(m_editor))
        return m_kind == ckFixedList ? combo->ComboBox()->currentIndex() >= 0
                                     : !combo->ComboBox()->currentText().isEmpty();
    QLineEdit* edit = LineEditOf(m_editor);
    if (m_kind == ckMask && edit) {
        // Only trailing blanks are dropped, so a text of nothing but spaces counts as empty, while
        // leading blanks before a character do not matter.
        QString text = edit->text();
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        return !text.isEmpty();
    }
    if (edit && m_kind != ckLookup) {
        // Date, time and number are judged by converting the typed text into a scratch variable,
        // so a half-typed entry keeps a required dialog's OK disabled. A lookup is left out
        // because its text is not its key; its edit value decides below.
        QVariant value;
        QString error;
        return !edit->text().trimmed().isEmpty() &&
               m_editor->ActiveProperties()->ValueFromText(edit->text(), value, error) && !VarIsClear(value);
    }
    return !VarIsClear(m_editor->EditValue());
}

// When no value is required OK stays enabled with an empty editor, so callers must expect a null
// result.
void TfrmComboSel::UpdateOk() {
    if (m_ok) m_ok->setEnabled(!m_required || HasValue());
}

// Read this after accept, whose ValidateEdit call turns typed text into the value.
QVariant TfrmComboSel::Value() const {
    return m_editor->EditValue();
}

QString TfrmComboSel::Text() const {
    if (auto* combo = qobject_cast<TkvCustomComboBox*>(m_editor)) return combo->ComboBox()->currentText();
    if (QLineEdit* edit = LineEditOf(m_editor)) return edit->text();
    return VarToStr(m_editor->EditValue());
}

// Takes ownership of the dataset. Valid only for ckLookup, the one kind for which the constructor
// creates m_source.
void TfrmComboSel::SetListDataSet(std::unique_ptr<kvdata::DataSet> ADataSet) {
    m_list = std::move(ADataSet);
    m_source->setDataSet(m_list.get());
}

// The visibility test makes a dialog with a hidden OK display-only: no route through accept can
// close it. Combos skip validation because their results are read straight from the inner combo
// box.
void TfrmComboSel::accept() {
    if (!m_ok->isEnabled() || !m_ok->isVisible()) return;
    // The typed text becomes the value; a text that does not convert keeps the dialog open.
    if (m_kind != ckFixedList && m_kind != ckEditList && !m_editor->ValidateEdit()) return;
    TkvModalDialog::accept();
}

bool InputComboIndex(const QString& ACaption, const QString& APrompt, const QStringList& AItems,
                     int& AIndex) {
    TfrmComboSel dialog(TfrmComboSel::ckFixedList);
    auto* combo = static_cast<TkvCustomComboBox*>(dialog.Editor());
    combo->ComboBox()->addItems(AItems);
    // An index outside the list selects nothing: with 3 items, 2 selects the last and 3 becomes
    // -1.
    combo->ComboBox()->setCurrentIndex(AIndex >= 0 && AIndex < AItems.size() ? AIndex : -1);
    dialog.Prepare(ACaption, APrompt);
    // OK is not tied to a selection here, so confirming with nothing selected is reported like a
    // cancel.
    if (!Run(dialog) || combo->ComboBox()->currentIndex() < 0) return false;
    AIndex = combo->ComboBox()->currentIndex();
    return true;
}

bool InputComboText(const QString& ACaption, const QString& APrompt, const QStringList& AItems,
                    QString& AText) {
    TfrmComboSel dialog(TfrmComboSel::ckEditList);
    auto* combo = static_cast<TkvCustomComboBox*>(dialog.Editor());
    combo->ComboBox()->addItems(AItems);
    // Set after the items are added, because filling an empty combo box can select its first item
    // and overwrite the text. AText need not be in the list.
    combo->ComboBox()->setEditText(AText);
    dialog.Prepare(ACaption, APrompt);
    if (!Run(dialog) || dialog.Text().isEmpty()) return false;
    AText = dialog.Text();
    return true;
}

namespace {

// Opens the query, preselects a row and asks for a key. A false result means cancel or a list that
// could not be opened; AKeyValue is unchanged in both cases.
bool LookupValue(const QString& ACaption, const QString& APrompt, const QString& ASQL,
                 const QString& AListFieldNames, const QString& AKeyFieldName, QVariant& AKeyValue,
                 const QString& AColumnWidths, bool ATakeSingleRow) {
    TfrmComboSel dialog(TfrmComboSel::ckLookup);
    auto* lookup = static_cast<TkvCustomLookupComboBox*>(dialog.Editor());
    std::unique_ptr<kvdata::DataSet> list(DB()->CreateDataSet(ASQL, false, true));
    // The raw pointer stays usable after the move below, since the dialog then owns the dataset
    // and lives to the end of this function.
    kvdata::DataSet* ds = list.get();
    TkvLookupComboBoxProperties* props = lookup->LookupProperties();
    props->KeyFieldNames = AKeyFieldName;
    props->ListFieldNames = AListFieldNames;
    if (HasTools()) Tools()->ApplyLookupListOrder(props);
    try {
        if (IkvDS* dsx = AsDS(ds, true))
            if (!dsx->TryRequery(true)) return false;
        // Covers a dataset without the IkvDS interface and one still closed after the requery.
        if (!ds->isActive()) ds->open();
    } catch (const std::exception&) {
        return false;
    }
    dialog.SetListDataSet(std::move(list));
    emit props->PropertiesChanged();
    if (!AColumnWidths.isEmpty() && HasTools())
        if (auto* sys = dynamic_cast<IkvToolsSys*>(Tools())) sys->SetLookupColumnWidths(props, AColumnWidths);
    // A missing or unknown key falls back to the first row, so pressing OK at once returns that
    // row's key. An empty list leaves the editor without a preselection.
    if (VarIsClear(AKeyValue) || !ds->locate(AKeyFieldName, AKeyValue)) ds->first();
    if (!ds->isEmpty()) lookup->SetEditValue(ds->fieldByName(AKeyFieldName).value());
    // Skips the dialog when there is nothing to choose. A count of 1 is trusted only once the
    // dataset is fully loaded, as more rows could still follow.
    if (ATakeSingleRow && ds->recordCount() == 1 && ds->isFullyLoaded()) {
        AKeyValue = lookup->EditValue();
        return true;
    }
    dialog.Prepare(ACaption, APrompt);
    if (!Run(dialog)) return false;
    AKeyValue = lookup->EditValue();
    return true;
}

} // namespace

// Shows the dialog even when the list has a single row.
bool InputLookupValue(const QString& ACaption, const QString& APrompt, const QString& ASQL,
                      const QString& AListFieldNames, const QString& AKeyFieldName, QVariant& AKeyValue,
                      const QString& AColumnWidths) {
    return LookupValue(ACaption, APrompt, ASQL, AListFieldNames, AKeyFieldName, AKeyValue, AColumnWidths,
                       false);
}

// Returns the key of a single-row list without asking.
bool SelectLookupValue(const QString& ACaption, const QString& APrompt, const QString& ASQL,
                       const QString& AListFieldNames, const QString& AKeyFieldName, QVariant& AKeyValue,
                       const QString& AColumnWidths) {
    return LookupValue(ACaption, APrompt, ASQL, AListFieldNames, AKeyFieldName, AKeyValue, AColumnWidths,
                       true);
}

// AFlags is a bit set: 2 requires a valid date before OK is enabled, 1 hides OK so that the date
// is only shown and the result is false.
bool InputDate(const QString& ACaption, const QString& APrompt, QVariant& AValue, int AFlags) {
    TfrmComboSel dialog(TfrmComboSel::ckDate);
    dialog.Editor()->SetEditValue(AValue);
    dialog.Prepare(ACaption, APrompt);
    dialog.SetRequired(AFlags & 2);
    if (AFlags & 1) dialog.OkButton()->hide();
    return RunForValue(dialog, AValue);
}

bool InputTime(const QString& ACaption, const QString& APrompt, QVariant& AValue, bool AWithSeconds) {
    TfrmComboSel dialog(TfrmComboSel::ckTime);
    auto* props = qobject_cast<TkvTimeEditProperties*>(dialog.Editor()->Properties());
    props->TimeFormat = AWithSeconds ? TkvTimeEditProperties::tfHourMinSec : TkvTimeEditProperties::tfHourMin;
    emit props->PropertiesChanged();
    dialog.Editor()->SetEditValue(AValue);
    dialog.Prepare(ACaption, APrompt);
    return RunForValue(dialog, AValue);
}

// AFlags: 2 requires text, 4 asks for confirmation, 1 hides OK. Bit 4 wins over bit 1, so 5 still
// shows the Yes button. The result is the text as displayed, not the edit value.
bool InputMaskText(const QString& ACaption, const QString& APrompt, QString& AText, const QString& AEditMask,
                   int AFlags) {
    TfrmComboSel dialog(TfrmComboSel::ckMask);
    if (!AEditMask.isEmpty()) {
        auto* props = qobject_cast<TkvMaskEditProperties*>(dialog.Editor()->Properties());
        props->EditMask = AEditMask;
        emit props->PropertiesChanged();
    }
    dialog.Editor()->SetEditValue(AText);
    dialog.Prepare(ACaption, APrompt);
    dialog.SetRequired(AFlags & 2);
    if (AFlags & 4)
        dialog.SetConfirmationMode();
    else if (AFlags & 1)
        dialog.OkButton()->hide();
    if (!Run(dialog)) return false;
    AText = dialog.Text();
    return true;
}

bool InputNumber(const QString& ACaption, const QString& APrompt, int ADecimals, QVariant& AValue) {
    TfrmComboSel dialog(TfrmComboSel::ckNumber);
    auto* props = static_cast<TkvCustomNumberEdit*>(dialog.Editor())->NumberProperties();
    props->SetDecimalPlaces(ADecimals);
    // Builds one # per decimal: 2 gives "0.##", while 0 or less gives "0" without a decimal point.
    props->DisplayFormat =
        ADecimals <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(ADecimals, u'#');
    props->EditFormat = props->DisplayFormat;
    emit props->PropertiesChanged();
    dialog.Editor()->SetEditValue(AValue);
    dialog.Prepare(ACaption, APrompt);
    return RunForValue(dialog, AValue);
}

} // namespace kv
