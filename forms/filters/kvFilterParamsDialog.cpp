/*
 * Shows an editor for each asked value and turns the input back into variants.
 * MakeAskedValueEditor picks the widget by choices or field type and AskedEditorValue reads it by
 * widget class, so a new kind of editor needs a change in both. The dialog has two modes, fixed by
 * the constructor: it builds its own editors over a copy of the values, or it borrows an existing
 * parameter grid and returns it in the destructor. AskFilterValues wraps the first mode and
 * replaces the caller's list after OK.
 */
#include "forms/filters/kvFilterParamsDialog.h"

#include "forms/filters/kvFilterParamsGrid.h"

#include <limits>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kv {

using filters::AskedValue;
using kvdata::FieldType;

// The widget is created without a parent; the caller has to place it in a layout or otherwise own
// it.
QWidget* MakeAskedValueEditor(const AskedValue& AValue) {
    const QVariant& v = AValue.Value;
    const bool hasValue = v.isValid() && !v.isNull();
    // Choices take precedence over the type, so a date or number with a list is still picked from
    // a combo box.
    if (!AValue.Choices.isEmpty()) {
        auto* combo = new QComboBox;
        for (const auto& choice : AValue.Choices)
            combo->addItem(choice.second, choice.first);
        // findData gives -1 for a value that is not among the choices; nothing is selected then
        // and the answer reads back as null.
        combo->setCurrentIndex(hasValue ? combo->findData(v) : -1);
        return combo;
    }
    switch (AValue.Type) {
    case FieldType::Boolean: {
        auto* box = new QCheckBox;
        // The third state means "not answered yet" and exists only without a proposal. The first
        // change removes it, so the user cannot go back to it. The signal is connected after the
        // starting state is set, so that call does not trigger it.
        box->setTristate(!hasValue);
        box->setCheckState(hasValue ? (v.toBool() ? Qt::Checked : Qt::Unchecked) : Qt::PartiallyChecked);
        QObject::connect(box, &QCheckBox::stateChanged, box, [box](int) { box->setTristate(false); });
        return box;
    }
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::LargeInt: {
        auto* spin = new QSpinBox;
        // Qt's default range of 0 to 99 would clamp the value, so the range is widened before
        // setValue. A number has no empty state: without a proposal it shows 0 and reads back as
        // 0.
        spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        spin->setValue(hasValue ? v.toInt() : 0);
        return spin;
    }
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd: {
        auto* spin = new QDoubleSpinBox;
        spin->setRange(-1e15, 1e15);
        // Has to precede setValue, which rounds to the current number of decimals: 1.23456 is kept
        // as 1.2346, while the default of two would make it 1.23.
        spin->setDecimals(4);
        spin->setValue(hasValue ? v.toDouble() : 0);
        return spin;
    }
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Time: {
        // Without a proposal the present moment is shown and also returned, so a date or time is
        // never null after OK.
        auto* edit = new QDateTimeEdit(hasValue ? v.toDateTime() : QDateTime::currentDateTime());
        edit->setCalendarPopup(AValue.Type != FieldType::Time);
        edit->setDisplayFormat(AValue.Type == FieldType::Date       ? QStringLiteral("yyyy-MM-dd")
                               : AValue.Type == FieldType::DateTime ? QStringLiteral("yyyy-MM-dd HH:mm")
                                                                    : QStringLiteral("HH:mm:ss"));
        return edit;
    }
    default: {
        auto* line = new QLineEdit(hasValue ? v.toString() : QString());
        return line;
    }
    }
}

QVariant AskedEditorValue(QWidget* AEditor, const AskedValue& AValue) {
    if (auto* combo = qobject_cast<QComboBox*>(AEditor))
        return combo->currentIndex() < 0 ? QVariant() : combo->currentData();
    if (auto* box = qobject_cast<QCheckBox*>(AEditor))
        return box->checkState() == Qt::PartiallyChecked ? QVariant() : QVariant(box->isChecked());
    if (auto* spin = qobject_cast<QSpinBox*>(AEditor)) return spin->value();
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(AEditor)) return spin->value();
    if (auto* edit = qobject_cast<QDateTimeEdit*>(AEditor)) {
        const QDateTime d = edit->dateTime();
        // A Date answer is set to midnight, like the day values ProposedRowValue builds; DateTime
        // and Time keep their time.
        return AValue.Type == FieldType::Date ? QDateTime(d.date(), QTime(0, 0)) : d;
    }
    // An empty text becomes null, which AskedValueLiteral replaces by the type's default.
    if (auto* line = qobject_cast<QLineEdit*>(AEditor))
        return line->text().isEmpty() ? QVariant() : line->text();
    // Reached for a null widget or an unknown class; the value then stays as proposed.
    return AValue.Value;
}

TfrmFilterDialog::TfrmFilterDialog(const QList<AskedValue>& AValues, QWidget* AParent)
    : TkvModalForm(AParent), m_values(AValues) {
    setObjectName(QStringLiteral("frmFilterDialog"));
    setWindowTitle(tr("Parameters"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("<b>Field</b>")), 0, 0);
    grid->addWidget(new QLabel(tr("<b>Operator</b>")), 0, 1);
    grid->addWidget(new QLabel(tr("<b>Value</b>")), 0, 2);
    // Row 0 holds the headings, so value i sits in grid row i + 1. Editors are appended in the
    // order of m_values, and Values relies on the equal indexes.
    for (int i = 0; i < m_values.size(); ++i) {
        const AskedValue& v = m_values[i];
        QWidget* editor = MakeAskedValueEditor(v);
        editor->setObjectName(QStringLiteral("edValue%1").arg(i));
        auto* caption = new QLabel(v.Caption);
        caption->setBuddy(editor);
        grid->addWidget(caption, i + 1, 0);
        grid->addWidget(new QLabel(v.Operator), i + 1, 1);
        grid->addWidget(editor, i + 1, 2);
        m_editors << editor;
    }
    grid->setColumnStretch(2, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmFilterDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmFilterDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(buttons);
    // The height grows by 34 for each value: three values give 120 + 102 = 222.
    resize(460, 120 + 34 * int(m_values.size()));
    if (!m_editors.isEmpty()) m_editors.front()->setFocus();
}

// AParams must not be null. Its parent is noted in the initializer list because adding it to the
// layout below makes this dialog the parent.
TfrmFilterDialog::TfrmFilterDialog(TfrmFilterParams* AParams, QWidget* AParent)
    : TkvModalForm(AParent), m_hosted(AParams), m_hostedParent(AParams->parentWidget()) {
    setObjectName(QStringLiteral("frmFilterDialog"));
    setWindowTitle(tr("Parameters"));
    resize(380, 280);
    setMinimumSize(350, 250);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 0);
    layout->addWidget(AParams, 1);
    // Needed when the same grid is hosted again, since the destructor hides it explicitly.
    AParams->show();
    auto* bottom = new QWidget;
    bottom->setFixedHeight(44);
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(0, 10, 0, 10);
    buttons->addStretch();
    auto* ok = new QPushButton(tr("OK"));
    auto* cancel = new QPushButton(tr("Cancel"));
    for (QPushButton* b : {ok, cancel}) {
        b->setFixedSize(85, 24);
        buttons->addWidget(b);
    }
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TfrmFilterDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &TfrmFilterDialog::reject);
    layout->addWidget(bottom);
    if (QWidget* first = AParams->RowEditor(0)) first->setFocus();
}

// Without the change of parent the borrowed grid would be deleted along with the dialog as its
// child. The grid and its former parent must therefore outlive the dialog.
TfrmFilterDialog::~TfrmFilterDialog() {
    if (!m_hosted) return;
    m_hosted->hide();
    m_hosted->setParent(m_hostedParent);
}

// An index out of range gives null in the dialog's own mode, through QList::value.
QWidget* TfrmFilterDialog::Editor(int AIndex) const {
    return m_hosted ? m_hosted->RowEditor(AIndex) : m_editors.value(AIndex);
}

// While a grid is hosted m_values is empty and so is this list; the answers are then in the grid's
// own rows.
QList<AskedValue> TfrmFilterDialog::Values() const {
    QList<AskedValue> out = m_values;
    for (int i = 0; i < out.size(); ++i)
        out[i].Value = AskedEditorValue(m_editors[i], out[i]);
    return out;
}

bool AskFilterValues(QList<AskedValue>& AValues, QWidget* AParent) {
    // With nothing to ask no dialog appears and the caller goes on as after OK.
    if (AValues.isEmpty()) return true;
    TfrmFilterDialog dialog(AValues, AParent);
    if (dialog.exec() != QDialog::Accepted) return false;
    AValues = dialog.Values();
    return true;
}

} // namespace kv
