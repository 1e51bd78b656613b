/*
 * Lets the user pick, create, copy, delete and edit the saved filters of one object, with one grid
 * line for each condition row. Choosing a filter runs LoadRows, which builds the cell editors
 * through SetRow; the editors write back into the cells, and Rows reads the grid into FilterRow
 * values again. Saving goes through TestFilter, which builds the condition and tries it on the
 * database, and then SaveFilter, which stores it and reloads the list. The combo box and m_filters
 * are kept in the same order, so the current index serves both. While m_loading is set, filling
 * the controls neither marks the filter as changed nor loads rows again.
 */
#include "forms/filters/kvFilterEditor.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvStrings.h"
#include "forms/filters/kvFilterListValues.h"
#include "forms/filters/kvFilterNameDialog.h"
#include "forms/filters/kvFilterParams.h"
#include "forms/filters/kvFilterValueEditors.h"
#include "forms/records/kvEditNote.h"
#include "forms/sqlcommands/kvQueryDef.h"
#include "forms/sqlcommands/kvQueryDefinition.h"
#include "platform/data/DataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

using namespace filters;

namespace {

QComboBox* FixedCombo(const QStringList& AItems, const QString& ACurrent) {
    auto* combo = new QComboBox;
    combo->addItems(AItems);
    // A value that is not among the items selects the first one, since indexOf then gives -1.
    combo->setCurrentIndex(std::max(0, int(AItems.indexOf(ACurrent))));
    return combo;
}

// The index equals the number of brackets, from none to five, the longest run BuildCondition
// accepts.
QStringList Runs(QChar ABracket) {
    QStringList out;
    for (int i = 0; i <= 5; ++i)
        out << QString(i, ABracket);
    return out;
}

// A dummy literal that stands in for an asked value while the condition is tested.
QString TestLiteral(kvdata::FieldType AType, IkvSQLFormatter* AFormatter) {
    using kvdata::FieldType;
    if (kvdata::isNumericType(AType) || AType == FieldType::Boolean) return QStringLiteral("0");
    if (AType == FieldType::Date) return AFormatter->DateToSQL(QDateTime::currentDateTime());
    if (AType == FieldType::DateTime || AType == FieldType::Time)
        return AFormatter->DateTimeToSQL(QDateTime::currentDateTime());
    return QStringLiteral("'test'");
}

// An editor with an ellipsis button beside it, sharing one cell; the editor takes the focus.
struct EditorWithButton {
    QWidget* Box;
    QToolButton* Button;
};
EditorWithButton WithEllipsis(QWidget* AEditor, const char* AButtonName) {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* button = new QToolButton;
    button->setText(QStringLiteral("…"));
    button->setObjectName(QString::fromLatin1(AButtonName));
    // The layout makes the editor a child of the box, so the grid owns both through the one cell
    // widget and Rows can find the combo box inside it.
    layout->addWidget(AEditor, 1);
    layout->addWidget(button);
    box->setFocusProxy(AEditor);
    return {box, button};
}

} // namespace

TfrmFilterAgend::TfrmFilterAgend(int AKind, const QString& AObjectID, const QString& AStatement,
                                 const QList<FilterColumn>& AColumns, QWidget* AParent)
    : TkvModalForm(AParent), m_kind(AKind), m_objectID(AObjectID), m_statement(AStatement),
      m_columns(AColumns), m_store(DB(), App()) {
    setObjectName(QStringLiteral("frmFilterAgend"));
    setWindowTitle(tr("Filters"));
    lblFilterCap = new QLabel(tr("Filters:"));
    cboFilters = new QComboBox;
    cboFilters->setObjectName(QStringLiteral("cboFilters"));
    cboFilters->setMinimumWidth(260);
    auto tool = [this](const char* AName, const QString& AText, const QString& AHint) {
        auto* b = new QToolButton;
        b->setObjectName(QString::fromLatin1(AName));
        b->setText(AText);
        b->setToolTip(AHint);
        return b;
    };
    spbAdd = tool("spbAdd", QStringLiteral("+"), tr("Create new"));
    spbEdit = tool("spbEdit", QStringLiteral("✎"), tr("Edit current"));
    spbDel = tool("spbDel", QStringLiteral("−"), tr("Delete current"));
    spbCopy = tool("spbCopy", tr("Copy"), tr("Copy from current"));
    auto* top = new QHBoxLayout;
    top->addWidget(lblFilterCap);
    top->addWidget(cboFilters);
    top->addWidget(spbEdit);
    top->addWidget(spbAdd);
    top->addWidget(spbDel);
    top->addWidget(spbCopy);
    top->addStretch();

    grdFilter = new QTableWidget(0, colCount);
    grdFilter->setObjectName(QStringLiteral("grdFilter"));
    grdFilter->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("("), tr("Column"), tr("Oper."),
                                          tr("Ask"), tr("Value Type"), tr("Value"), tr("Value SQL"),
                                          QStringLiteral(")"), tr("Row op.")});
    grdFilter->verticalHeader()->hide();
    grdFilter->horizontalHeader()->setSectionResizeMode(colValue, QHeaderView::Stretch);
    grdFilter->setColumnWidth(colRow, 36);
    grdFilter->setColumnWidth(colOpen, 60);
    grdFilter->setColumnWidth(colClose, 60);
    grdFilter->setColumnWidth(colColumn, 150);
    grdFilter->setColumnWidth(colOperator, 110);
    grdFilter->setColumnWidth(colAsk, 40);
    grdFilter->setColumnWidth(colValueType, 100);
    grdFilter->setColumnWidth(colValueSQL, 150);
    grdFilter->verticalHeader()->setDefaultSectionSize(26);
    // This also fires when code fills the cells, which is why SetModified ignores calls made while
    // m_loading is set.
    connect(grdFilter, &QTableWidget::itemChanged, this, [this] { SetModified(true); });

    btnNewRow = new QPushButton(tr("New row"));
    btnNewRow->setObjectName(QStringLiteral("btnNewRow"));
    btnDeleteRow = new QPushButton(tr("Delete row"));
    btnDeleteRow->setObjectName(QStringLiteral("btnDeleteRow"));
    btnSave = new QPushButton(tr("&Save"));
    btnSave->setObjectName(QStringLiteral("btnSave"));
    auto* btnClose = new QPushButton(tr("&Close"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Return belongs to the grid's editors, never to a default button.
    for (QPushButton* b : {btnNewRow, btnDeleteRow, btnSave, btnClose})
        b->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnNewRow);
    bottom->addWidget(btnDeleteRow);
    bottom->addStretch();
    bottom->addWidget(btnSave);
    bottom->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdFilter, 1);
    layout->addLayout(bottom);

    connect(btnNewRow, &QPushButton::clicked, this, &TfrmFilterAgend::AddRow);
    connect(btnDeleteRow, &QPushButton::clicked, this, &TfrmFilterAgend::DeleteRow);
    // A filter that fails its test is not saved, and SaveFilter relies on the condition text that
    // TestFilter leaves behind.
    connect(btnSave, &QPushButton::clicked, this, [this] {
        if (TestFilter()) SaveFilter();
    });
    connect(btnClose, &QPushButton::clicked, this, &TfrmFilterAgend::reject);
    connect(spbCopy, &QToolButton::clicked, this, &TfrmFilterAgend::CopyFilter);
    connect(spbDel, &QToolButton::clicked, this, &TfrmFilterAgend::DeleteFilter);
    connect(spbAdd, &QToolButton::clicked, this, [this] { EditNames(false); });
    connect(spbEdit, &QToolButton::clicked, this, [this] { EditNames(true); });
    // Clearing and refilling the combo box changes its index several times; the guard keeps those
    // steps from each reading rows.
    connect(cboFilters, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading) LoadRows();
    });
    resize(975, 365);
    setMinimumSize(560, 200);
    // The list commands must be loaded before any row is built, because CreateValueSQLEditor fills
    // its combo box from them. LoadFilters with an empty ID then starts the form with no filter
    // chosen and an empty grid.
    LoadListCommands();
    LoadFilters(QString());
}

// Refills the combo box and chooses ASelect; an empty or unknown ID leaves nothing chosen. When
// the store fails, the error is shown and the list held before is displayed again.
void TfrmFilterAgend::LoadFilters(const QString& ASelect) {
    m_loading = true;
    try {
        m_filters = m_store.LoadFilters(m_objectID);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Error in filter: ") + QString::fromUtf8(e.what()));
    }
    cboFilters->clear();
    for (const SavedFilter& f : m_filters)
        cboFilters->addItem(f.DisplayName(), f.ID);
    cboFilters->setCurrentIndex(ASelect.isEmpty() ? -1 : cboFilters->findData(ASelect));
    m_loading = false;
    // The index signal was held back by m_loading, so the rows have to be loaded by hand here.
    LoadRows();
}

void TfrmFilterAgend::SelectFilter(const QString& AFilterID) {
    // The index signal does the loading. An ID that is not in the list gives index -1, which
    // empties the grid.
    cboFilters->setCurrentIndex(cboFilters->findData(AFilterID));
}

// The keys of ALists must be field names in lower case, because the editors look them up by
// FieldName.toLower(). Rows already on screen get new value editors; their operators do not depend
// on the lists and stay.
void TfrmFilterAgend::SetLookupLists(const QHash<QString, FilterLookupList>& ALists) {
    m_lookups = ALists;
    for (int row = 0; row < grdFilter->rowCount(); ++row)
        RefreshRow(row, false);
}

QString TfrmFilterAgend::CurrentFilterID() const {
    return cboFilters->currentData().toString();
}

void TfrmFilterAgend::LoadRows() {
    // Building rows sets cell texts and may store default values; m_loading keeps this from
    // counting as a change by the user.
    m_loading = true;
    grdFilter->setRowCount(0);
    m_highestRow = 0;
    const QString id = CurrentFilterID();
    if (!id.isEmpty()) {
        QList<FilterRow> rows;
        try {
            rows = m_store.LoadRows(id);
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("Error in filter: ") + QString::fromUtf8(e.what()));
        }
        for (const FilterRow& r : rows) {
            grdFilter->insertRow(grdFilter->rowCount());
            SetRow(grdFilter->rowCount() - 1, r);
            // AddRow continues from the highest number and not from the row count, as the stored
            // numbers may have gaps.
            m_highestRow = std::max(m_highestRow, r.Row);
        }
    }
    // The flag must be cleared before SetModified, which does nothing while it is set; Save would
    // otherwise keep its former state.
    m_loading = false;
    SetModified(false);
    UpdateButtons();
}

// Fills one grid line that has already been inserted. What has no visible place is kept in item
// data: the row's ID on the number cell, and the list command on the value cell under Qt::UserRole
// + 1. Rows reads both back.
void TfrmFilterAgend::SetRow(int AIndex, const FilterRow& ARow) {
    auto* number = new QTableWidgetItem(QString::number(ARow.Row));
    number->setData(Qt::UserRole, ARow.ID);
    grdFilter->setItem(AIndex, colRow, number);
    int current = -1;
    auto* column = new QComboBox;
    for (int i = 0; i < m_columns.size(); ++i) {
        column->addItem(m_columns[i].Caption.isEmpty() ? m_columns[i].FieldName : m_columns[i].Caption,
                        m_columns[i].FieldName);
        if (m_columns[i].FieldName.compare(ARow.Column, Qt::CaseInsensitive) == 0) current = i;
    }
    if (current < 0 && !ARow.Column.isEmpty()) {
        // A stored column the dataset no longer has stays visible, so the user can replace it.
        column->addItem(ARow.Column + tr(" (missing)"), ARow.Column);
        current = column->count() - 1;
    }
    column->setCurrentIndex(current);
    auto modified = [this] { SetModified(true); };
    // The kind is also the index in the combo box, so a stored number outside 0 to 3 is brought to
    // the nearest end.
    const int valueType = std::clamp(ARow.ValueType, 0, 3);
    QStringList operators = OperatorsFor(FindFilterColumn(m_columns, ARow.Column), valueType);
    const QString op = ARow.Operator.isEmpty() ? QStringLiteral("=") : ARow.Operator.trimmed().toUpper();
    if (!operators.contains(op)) operators << op; // as stored; the test decides whether it still fits
    // The order matches the columns array below, and places 1, 2 and 3 are used again by position
    // when the signals are connected.
    QComboBox* combos[] = {
        FixedCombo(Runs(QLatin1Char('(')), ARow.ParenOpen),
        column,
        FixedCombo(operators, op),
        FixedCombo({tr("Constant"), tr("Variable"), tr("List"), tr("Phrase")}, QString()),
        FixedCombo(Runs(QLatin1Char(')')), ARow.ParenClose),
        FixedCombo({QString(), QStringLiteral("AND"), QStringLiteral("OR")}, ARow.RowOper)};
    // Chosen by index because the captions are translated, while the stored kind is a number.
    combos[3]->setCurrentIndex(valueType);
    const int columns[] = {colOpen, colColumn, colOperator, colValueType, colClose, colRowOper};
    for (int i = 0; i < 6; ++i) {
        grdFilter->setCellWidget(AIndex, columns[i], combos[i]);
        connect(combos[i], &QComboBox::currentIndexChanged, this, modified);
    }
    // A new column or value type changes the operators offered; any of the three the value editor.
    for (int c : {colColumn, colOperator, colValueType}) {
        QComboBox* combo = combos[c == colColumn ? 1 : c == colOperator ? 2 : 3];
        // The handler looks up its line when it runs. An index captured here would point to the
        // wrong line once a row above it had been deleted.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, c] {
            if (m_loading) return;
            const int row = RowOf(combo, c);
            // An operator change must not rebuild the list of operators, which would replace the
            // very items the user has just picked from.
            if (row >= 0) RefreshRow(row, c != colOperator);
        });
    }
    auto* ask = new QCheckBox;
    ask->setChecked(ARow.Ask);
    connect(ask, &QCheckBox::toggled, this, modified);
    grdFilter->setCellWidget(AIndex, colAsk, ask);
    // This item holds the value in its stored text form behind the editor. The editors write to it
    // and Rows reads it, so an editor can be replaced without losing the value.
    auto* value = new QTableWidgetItem(ARow.ValueText);
    value->setData(Qt::UserRole + 1, ARow.ListCommandID);
    grdFilter->setItem(AIndex, colValue, value);
    grdFilter->setCellWidget(AIndex, colValueSQL, CreateValueSQLEditor(ARow.DefaultCommandID));
    // Comes last because CreateValueEditor reads the column, operator and value type from the cell
    // widgets set above, and the text and list command from the value item.
    grdFilter->setCellWidget(AIndex, colValue, CreateValueEditor(AIndex));
}

int TfrmFilterAgend::RowOf(QWidget* AWidget, int AColumn) const {
    for (int i = 0; i < grdFilter->rowCount(); ++i)
        if (grdFilter->cellWidget(i, AColumn) == AWidget) return i;
    return -1;
}

// Brings a line into step after its column, operator or value type has changed: first the
// operators on offer, then whether the value still fits, then the editor. The order matters, since
// the editor depends on the operator and reads the value that is left.
void TfrmFilterAgend::RefreshRow(int ARow, bool AOperators) {
    auto* opCombo = qobject_cast<QComboBox*>(grdFilter->cellWidget(ARow, colOperator));
    const int valueType = qobject_cast<QComboBox*>(grdFilter->cellWidget(ARow, colValueType))->currentIndex();
    const FilterColumn* column = FindFilterColumn(
        m_columns,
        qobject_cast<QComboBox*>(grdFilter->cellWidget(ARow, colColumn))->currentData().toString());
    if (AOperators) {
        const QString current = opCombo->currentText();
        const QStringList operators = OperatorsFor(column, valueType);
        // Refilling the combo box would otherwise signal index changes and call this method again
        // halfway through.
        const QSignalBlocker quiet(opCombo);
        opCombo->clear();
        opCombo->addItems(operators);
        // The operator stays when the new list still offers it; if not, the first one offered is
        // taken.
        opCombo->setCurrentIndex(std::max(0, int(operators.indexOf(current))));
    }
    QTableWidgetItem* value = grdFilter->item(ARow, colValue);
    // A row that takes no value keeps none; a value keeps only where the new editor reads it.
    const FilterLookupList lookup =
        column ? m_lookups.value(column->FieldName.toLower()) : FilterLookupList{};
    const ValueEditorKind kind =
        ValueEditorFor(column, opCombo->currentText(), valueType, lookup.List != nullptr);
    QWidget* old = grdFilter->cellWidget(ARow, colValue);
    // The kind of the old editor was noted on it by CreateValueEditor, so this has to be read
    // before the widget is replaced.
    const auto oldKind = old ? ValueEditorKind(old->property("kvValueKind").toInt()) : kind;
    bool number = false;
    value->text().toDouble(&number);
    // Example: going from a text to a number editor, "12" stays and "abc" is cleared. Going from a
    // check box to a date clears the "1", and the new date editor then stores today.
    const bool fits = kind == oldKind || kind == ValueEditorKind::Text || kind == ValueEditorKind::Phrase ||
                      (kind == ValueEditorKind::Number && number);
    if ((kind == ValueEditorKind::Disabled || !fits) && !value->text().isEmpty()) value->setText(QString());
    grdFilter->setCellWidget(ARow, colValue, CreateValueEditor(ARow));
}

// Needs the column, operator and value type widgets of the line to exist already, as their
// pointers are used without a test. The kind is set on the outermost widget, since that is the one
// the grid returns as the cell widget.
QWidget* TfrmFilterAgend::CreateValueEditor(int ARow) {
    QWidget* editor = CreateTypedValueEditor(ARow);
    const QString op = qobject_cast<QComboBox*>(grdFilter->cellWidget(ARow, colOperator))->currentText();
    const int valueType = qobject_cast<QComboBox*>(grdFilter->cellWidget(ARow, colValueType))->currentIndex();
    const FilterColumn* column = FindFilterColumn(
        m_columns,
        qobject_cast<QComboBox*>(grdFilter->cellWidget(ARow, colColumn))->currentData().toString());
    const FilterLookupList lookup =
        column ? m_lookups.value(column->FieldName.toLower()) : FilterLookupList{};
    // Remembered, so that a change of column or kind knows whether the value still fits.
    editor->setProperty("kvValueKind", int(ValueEditorFor(column, op, valueType, lookup.List != nullptr)));
    return editor;
}

// Creates the editor for the row's column, operator and value kind, shows the stored text in it
// and connects its changes to the value item. Starting values are set before the signal is
// connected, so showing a value does not write it back; the check box and date editors store a
// starting value on purpose where none fits.
QWidget* TfrmFilterAgend::CreateTypedValueEditor(int ARow) {
    using kvdata::FieldType;
    QTableWidgetItem* item = grdFilter->item(ARow, colValue);
    const QString op = qobject_cast<QComboBox*>(grdFilter->cellWidget(ARow, colOperator))->currentText();
    const int valueType = qobject_cast<QComboBox*>(grdFilter->cellWidget(ARow, colValueType))->currentIndex();
    const FilterColumn* column = FindFilterColumn(
        m_columns,
        qobject_cast<QComboBox*>(grdFilter->cellWidget(ARow, colColumn))->currentData().toString());
    const QString text = item->text();
    // Every editor writes its value into the row's cell in its stored text form.
    auto store = [item](const QString& AText) {
        // Setting an item's text signals a change even if the text is the same, so an equal text
        // is not written and does not enable Save.
        if (item->text() != AText) item->setText(AText);
    };
    const FieldType type = column ? column->Type : FieldType::String;
    const FilterLookupList lookup =
        column ? m_lookups.value(column->FieldName.toLower()) : FilterLookupList{};
    switch (ValueEditorFor(column, op, valueType, lookup.List != nullptr)) {
    case ValueEditorKind::Disabled: {
        auto* e = new QLineEdit;
        e->setEnabled(false);
        return e;
    }
    case ValueEditorKind::Variable: {
        auto* combo = new QComboBox;
        // Editable, so a stored text that is not among the offered variables can still be shown
        // and kept.
        combo->setEditable(true);
        combo->addItems(VariablesFor(column));
        combo->setCurrentText(text);
        connect(combo, &QComboBox::currentTextChanged, this, store);
        return combo;
    }
    case ValueEditorKind::List:
        return CreateListEditor(ARow, item);
    case ValueEditorKind::Lookup: {
        // The look-up's own list, shown by its result field and stored by its key.
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("cboLookup"));
        // The empty entry stands for "no value", so a row without a key does not seem to have the
        // first choice picked.
        combo->addItem(QString(), QString());
        try {
            for (const auto& choice : LookupChoices(lookup))
                combo->addItem(choice.second, choice.first);
        } catch (const std::exception&) {
            // The list stays empty; a stored key is still shown below.
        }
        // A stored key the list does not offer is added with itself as caption. Without this the
        // combo box would fall back to the empty entry and hide the value that is stored.
        int at = combo->findData(text.trimmed());
        if (at < 0 && !text.isEmpty()) {
            combo->addItem(text, text);
            at = combo->count() - 1;
        }
        combo->setCurrentIndex(std::max(0, at));
        connect(combo, &QComboBox::currentIndexChanged, this,
                [combo, store] { store(combo->currentData().toString()); });
        return combo;
    }
    case ValueEditorKind::Boolean: {
        auto* box = new QCheckBox;
        box->setChecked(text.trimmed() == QLatin1String("1") ||
                        text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        // An unticked box looks like an answer, but ConstantLiteral refuses an empty text as a
        // boolean. Storing "0" at once makes the cell agree with what is seen.
        if (text.isEmpty()) store(QStringLiteral("0"));
        connect(box, &QCheckBox::toggled, this,
                [store](bool AOn) { store(AOn ? QStringLiteral("1") : QStringLiteral("0")); });
        return box;
    }
    case ValueEditorKind::Date:
    case ValueEditorKind::DateTime:
    case ValueEditorKind::Time: {
        const ValueEditorKind kind = ValueEditorFor(column, op, valueType);
        auto* e = kind == ValueEditorKind::Date   ? new QDateEdit
                  : kind == ValueEditorKind::Time ? static_cast<QDateTimeEdit*>(new QTimeEdit)
                                                  : new QDateTimeEdit;
        e->setCalendarPopup(kind != ValueEditorKind::Time);
        const QVariant v = FilterValueFromText(text, type);
        e->setDateTime(v.isValid() && v.toDateTime().isValid()
                           ? v.toDateTime()
                           : QDateTime(QDate::currentDate(), QTime(0, 0)));
        // The editor cannot show an empty state. With no value, or a text that is not a number, it
        // shows today at midnight, and this is stored so that the saved filter has the date on
        // screen.
        if (text.isEmpty() || !v.isValid()) store(FilterValueToText(e->dateTime(), type));
        connect(e, &QDateTimeEdit::dateTimeChanged, this,
                [store, type](const QDateTime& AValue) { store(FilterValueToText(AValue, type)); });
        return e;
    }
    case ValueEditorKind::Number: {
        auto* e = new QLineEdit(text);
        auto* validator = new QDoubleValidator(e);
        // The C locale asks for a decimal point, as NumberLiteral does when it reads the text
        // back.
        validator->setLocale(QLocale::c());
        e->setValidator(validator);
        // Unfinished input such as a lone minus sign is stored as well; it is refused later, when
        // TestFilter builds the condition.
        connect(e, &QLineEdit::textChanged, this, store);
        return e;
    }
    case ValueEditorKind::Phrase:
    case ValueEditorKind::Text:
    default: {
        // A longer text is edited in the note editor behind the button.
        auto* e = new QLineEdit(text);
        const auto [box, more] = WithEllipsis(e, "btnNote");
        connect(e, &QLineEdit::textChanged, this, store);
        connect(more, &QToolButton::clicked, this, [this, e] {
            QString note = e->text();
            // Setting the text triggers textChanged, which stores the note, so the cell needs no
            // separate update. A cancelled note leaves the line as it was.
            if (EditNote(note, this)) e->setText(note);
        });
        return box;
    }
    }
}

// Builds the combo box for a value of the kind List: captions are shown and keys are stored. The
// command that supplies the choices is an ID kept on the value item, and the button beside the
// combo box lets the user choose another.
QWidget* TfrmFilterAgend::CreateListEditor(int ARow, QTableWidgetItem* AItem) {
    Q_UNUSED(ARow);
    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("cboRowList"));
    const auto [box, more] = WithEllipsis(combo, "btnRowList");
    more->setToolTip(tr("List"));
    const QString command = AItem->data(Qt::UserRole + 1).toString();
    combo->addItem(QString(), QString());
    // The values the stored list command offers; a list that fails to run stays empty.
    try {
        for (const auto& choice : ListCommandChoices(command))
            combo->addItem(choice.second, choice.first);
    } catch (const std::exception&) {
    }
    // Selecting the stored key comes before connecting the signal, so that opening a filter does
    // not write to the cell.
    const int at = combo->findData(AItem->text().trimmed());
    if (at >= 0) {
        combo->setCurrentIndex(at);
    } else if (!AItem->text().isEmpty()) {
        combo->addItem(AItem->text(), AItem->text()); // a stored key the list no longer offers
        combo->setCurrentIndex(combo->count() - 1);
    }
    connect(combo, &QComboBox::currentIndexChanged, this, [combo, AItem] {
        const QString key = combo->currentData().toString();
        if (AItem->text() != key) AItem->setText(key);
    });
    connect(more, &QToolButton::clicked, this, [this, AItem] {
        const QString before = AItem->data(Qt::UserRole + 1).toString();
        const QString chosen = EditListCommand(before);
        if (chosen == before) return;
        AItem->setData(Qt::UserRole + 1, chosen);
        SetModified(true);
        // The line is asked from the item at this moment, because deleting rows may have moved it
        // since the editor was made. The whole editor is built again, as its choices come from the
        // new command.
        const int row = AItem->row();
        if (row >= 0) grdFilter->setCellWidget(row, colValue, CreateValueEditor(row));
    });
    return box;
}

// Offers the list commands as the source of the row's default value; the empty entry means none. A
// stored ID that is not among the loaded commands is added under its own ID, so that saving the
// filter does not drop it.
QWidget* TfrmFilterAgend::CreateValueSQLEditor(const QString& ACommandID) {
    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("cboValueSQL"));
    combo->addItem(QString(), QString());
    for (const auto& command : m_listCommands)
        combo->addItem(command.second, command.first);
    int at = combo->findData(ACommandID.trimmed());
    if (at < 0 && !ACommandID.isEmpty()) {
        combo->addItem(ACommandID, ACommandID);
        at = combo->count() - 1;
    }
    combo->setCurrentIndex(std::max(0, at));
    const auto [box, more] = WithEllipsis(combo, "btnValueSQL");
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { SetModified(true); });
    connect(more, &QToolButton::clicked, this, [this, combo] {
        const QString before = combo->currentData().toString();
        const QString chosen = EditListCommand(before);
        if (chosen == before) return;
        // Clearing and refilling would signal several changes of index, so the signals are blocked
        // and the change is reported once below.
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItem(QString(), QString());
        // EditListCommand has just reloaded m_listCommands, so a command created in the dialog is
        // already among them.
        for (const auto& command : m_listCommands)
            combo->addItem(command.second, command.first);
        combo->setCurrentIndex(std::max(0, int(combo->findData(chosen))));
        SetModified(true);
    });
    return box;
}

// Opens the command definition dialog, for a new command when ACurrent is empty. Cancelling
// returns ACurrent itself, which is how the callers see that there is nothing to update.
QString TfrmFilterAgend::EditListCommand(const QString& ACurrent) {
    TkvQueryDefHelper def(DB());
    def.Load(ACurrent.isEmpty() ? QVariant() : QVariant(ACurrent), QVariant());
    if (!def.Execute(TfrmQueryDefinition::optConnection | TfrmQueryDefinition::optList, this))
        return ACurrent;
    // Reloaded before returning, because the caller refills its combo box from m_listCommands.
    LoadListCommands();
    return def.CommandID.toString();
}

void TfrmFilterAgend::LoadListCommands() {
    m_listCommands.clear();
    try {
        // The left join keeps a command that has no text in the current language; it is listed
        // with an empty caption instead of being left out.
        std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
            Format(QStringLiteral(
                       "SELECT S.sqcID,L.lntShortText FROM _SqlCommands S LEFT JOIN _LangText L ON "
                       "lnt_obtID=24 AND lnt_lngID=%d AND S.sqcID=L.lntObjectID WHERE S.sqcList=1 AND "
                       "S.sqcValid<>0 ORDER BY L.lntShortText"),
                   {App() ? App()->GetLangID() : 0}),
            false, true));
        ds->open();
        for (ds->first(); !ds->eof(); ds->next())
            m_listCommands << qMakePair(ds->fieldByName(QStringLiteral("sqcID")).asString().trimmed(),
                                        ds->fieldByName(QStringLiteral("lntShortText")).asString());
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

// Reads the grid back into rows, in the order shown. The column comes from the combo box's data
// and not its text, because the text may be a caption or end in the mark for a missing field.
QList<FilterRow> TfrmFilterAgend::Rows() const {
    QList<FilterRow> rows;
    auto combo = [this](int ARow, int AColumn) {
        return qobject_cast<QComboBox*>(grdFilter->cellWidget(ARow, AColumn));
    };
    for (int i = 0; i < grdFilter->rowCount(); ++i) {
        FilterRow r;
        r.ID = grdFilter->item(i, colRow)->data(Qt::UserRole).toString();
        r.Row = grdFilter->item(i, colRow)->text().toInt();
        r.ParenOpen = combo(i, colOpen)->currentText();
        r.Column = combo(i, colColumn)->currentData().toString();
        r.Operator = combo(i, colOperator)->currentText();
        r.Ask = qobject_cast<QCheckBox*>(grdFilter->cellWidget(i, colAsk))->isChecked();
        r.ValueType = combo(i, colValueType)->currentIndex();
        r.ValueText = grdFilter->item(i, colValue) ? grdFilter->item(i, colValue)->text() : QString();
        r.ListCommandID = grdFilter->item(i, colValue)
                              ? grdFilter->item(i, colValue)->data(Qt::UserRole + 1).toString()
                              : QString();
        // The cell keeps the command while the user tries other kinds, so switching back to List
        // finds it again; only a row of the kind List passes it on for saving.
        if (r.ValueType != int(FilterValueKind::List)) r.ListCommandID.clear();
        if (QWidget* sql = grdFilter->cellWidget(i, colValueSQL))
            r.DefaultCommandID = sql->findChild<QComboBox*>()->currentData().toString();
        r.ParenClose = combo(i, colClose)->currentText();
        r.RowOper = combo(i, colRowOper)->currentText();
        rows << r;
    }
    return rows;
}

// Turns Save on or off. Calls during loading have no effect, and Save stays off while no filter is
// chosen, since there would be nothing to save to.
void TfrmFilterAgend::SetModified(bool AValue) {
    if (m_loading) return;
    btnSave->setEnabled(AValue && !CurrentFilterID().isEmpty());
}

void TfrmFilterAgend::UpdateButtons() {
    const int index = cboFilters->currentIndex();
    const bool chosen = index >= 0;
    bool editable = chosen;
    if (chosen && App()) {
        const QString group = m_filters.value(index).OwnerGroup;
        // A filter without an owner group may be edited by anyone; otherwise the application
        // decides by the user's rights on that group.
        editable = group.isEmpty() || App()->CanEditObjectGroup(group);
    }
    for (QWidget* w :
         {static_cast<QWidget*>(spbDel), static_cast<QWidget*>(spbEdit), static_cast<QWidget*>(btnNewRow),
          static_cast<QWidget*>(btnDeleteRow), static_cast<QWidget*>(grdFilter)})
        w->setEnabled(editable);
    // Copying needs only a chosen filter, because the original is left untouched.
    spbCopy->setEnabled(chosen);
    lblFilterCap->setText(!chosen                         ? tr("Filters:")
                          : m_filters.value(index).Public ? tr("Public filter:")
                                                          : tr("Nonpublic filter:"));
}

// Shows the dialog for names and options, for the current filter or a new one. Accepted changes
// stay in memory, in m_filters and m_newNames, until the filter is saved.
void TfrmFilterAgend::EditNames(bool AEdit) {
    const int index = cboFilters->currentIndex();
    if (AEdit && index < 0) return;
    SavedFilter current = AEdit ? m_filters[index] : SavedFilter{};
    const QString id = AEdit ? current.ID : GuidWithoutDashes();
    const QString group = AEdit ? current.OwnerGroup : (App() ? App()->GetUserObjectGroup() : QString());
    TfrmFilterEdit dialog(id, m_objectID, group, this);
    dialog.setWindowTitle(AEdit ? tr("Change filter") : tr("New filter"));
    if (AEdit) {
        dialog.chbPublic->setChecked(current.Public);
        dialog.chbDefault->setChecked(current.Default);
        QHash<int, QString> names = m_newNames.value(id);
        // Names from an earlier, still unsaved edit come first; the store is asked only when there
        // are none, as it would return the old names.
        if (names.isEmpty()) m_store.LoadRows(id, &names);
        dialog.SetNames(names);
    }
    if (dialog.exec() != QDialog::Accepted) return;
    if (!AEdit) {
        CreateFilter(dialog.Names(), dialog.chbPublic->isChecked(), dialog.chbDefault->isChecked());
        return;
    }
    SavedFilter& f = m_filters[index];
    f.Public = dialog.chbPublic->isChecked();
    f.Default = dialog.chbDefault->isChecked();
    m_newNames[id] = dialog.Names();
    // The list shows the name in the user's language; if none was given in it, the dialog's own
    // filter name is used.
    f.Name = m_newNames[id].value(App() ? App()->GetLangID() : 0, dialog.GetFilterName());
    cboFilters->setItemText(index, f.DisplayName());
    UpdateButtons();
    SetModified(true);
}

// Adds a filter that exists only in the form until SaveFilter stores it. It is appended to
// m_filters and to the combo box alike, which keeps their indexes equal.
void TfrmFilterAgend::CreateFilter(const QHash<int, QString>& ANames, bool APublic, bool ADefault) {
    SavedFilter f;
    f.ID = GuidWithoutDashes();
    f.ObjectID = m_objectID;
    f.Type = m_kind;
    f.Public = APublic;
    f.Default = ADefault;
    const int lang = App() ? App()->GetLangID() : 0;
    // Without a name in the current language some other given name is taken, and with no names at
    // all the filter's name is empty.
    f.Name = ANames.value(lang, ANames.isEmpty() ? QString() : *ANames.begin());
    f.OwnerGroup = App() ? App()->GetUserObjectGroup() : QString();
    m_filters << f;
    m_newNames[f.ID] = ANames;
    // Selecting the new entry would otherwise call LoadRows and ask the store for a filter it does
    // not hold yet; the grid is emptied by hand below instead.
    m_loading = true;
    cboFilters->addItem(f.DisplayName(), f.ID);
    cboFilters->setCurrentIndex(cboFilters->count() - 1);
    m_loading = false;
    grdFilter->setRowCount(0);
    m_highestRow = 0;
    UpdateButtons();
    // Must follow the selection of the new entry, because Save is enabled only when there is a
    // current filter ID.
    SetModified(true);
}

void TfrmFilterAgend::AddRow() {
    FilterRow r;
    // Example: after loading rows 1, 2 and 5 the new row gets 6. Numbers must not repeat, since an
    // asked row is known in the condition by its number, as in #Row6#.
    r.Row = ++m_highestRow;
    if (!m_columns.isEmpty()) r.Column = m_columns.front().FieldName;
    grdFilter->insertRow(grdFilter->rowCount());
    SetRow(grdFilter->rowCount() - 1, r);
    grdFilter->setCurrentCell(grdFilter->rowCount() - 1, colValue);
    SetModified(true);
}

// The remaining rows keep their numbers, so deleting row 2 of three leaves 1 and 3. BuildCondition
// needs only their order, so the gap does no harm.
void TfrmFilterAgend::DeleteRow() {
    const int row = grdFilter->currentRow();
    if (row < 0) return;
    grdFilter->removeRow(row);
    SetModified(true);
}

// Builds the condition from the grid and lets the database check it. Returns true only when both
// succeed, and then leaves the text in m_filters for SaveFilter; every failure is shown to the
// user and returns false.
bool TfrmFilterAgend::TestFilter() {
    const int index = cboFilters->currentIndex();
    if (index < 0) return false;
    try {
        const QList<FilterRow> rows = Rows();
        // No list for skipped rows is passed, so a row whose column is missing stops the save with
        // a message instead of quietly becoming neutral.
        const QString text = BuildCondition(rows, m_columns, DB());
        // Asked rows take a dummy of their type; the test reads no row.
        QList<AskedValue> dummies = AskedRowsOf(rows, m_columns, nullptr);
        // The dummies go into a copy. Example: "VudodIrudi.Age > #Row3#" is tested as
        // "VudodIrudi.Age > 0", while the text that is stored keeps its placeholder.
        QString working = text;
        for (const AskedValue& v : dummies)
            working.replace(v.Name, TestLiteral(v.Type, DB()), Qt::CaseInsensitive);
        if (Tools()) working = Tools()->ExpandMacros(working, nullptr, true);
        // The database has to parse the condition and resolve its columns, though 1<>1 lets no row
        // through. The parentheses around %2 keep an OR in the condition from getting past that
        // test. Both texts are inserted by one arg call, so a "%2" inside the statement is not
        // taken for a placeholder. An empty condition has nothing to check.
        if (!text.trimmed().isEmpty())
            DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM (%1) VudodIrudi WHERE (%2) AND 1<>1")
                                   .arg(m_statement, working));
        m_filters[index].Condition = text;
        return true;
    } catch (const FilterError& e) {
        ShowError(QStringLiteral("Error in filter: ") + e.text());
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Error in filter: ") + QString::fromUtf8(e.what()));
    }
    return false;
}

// Stores the chosen filter with the rows now in the grid. The condition text comes from m_filters,
// so TestFilter must have succeeded on the same rows just before.
bool TfrmFilterAgend::SaveFilter() {
    const int index = cboFilters->currentIndex();
    if (index < 0) return false;
    SavedFilter f = m_filters[index];
    QList<FilterRow> rows = Rows();
    QString error;
    if (!m_store.Save(f, rows, m_newNames.value(f.ID), &error)) {
        ShowError(error);
        return false;
    }
    // The pending names are dropped only after the save has succeeded; after a failure they remain
    // for the next attempt.
    m_newNames.remove(f.ID);
    m_changed = true;
    // Reading everything back gives new rows the IDs they have in the store, so a second save
    // finds them as existing rows.
    LoadFilters(f.ID);
    return true;
}

void TfrmFilterAgend::CopyFilter() {
    const QString id = CurrentFilterID();
    // A filter with names still waiting to be saved is not copied, because the copy is made by ID
    // from what the store holds.
    if (id.isEmpty() || m_newNames.contains(id)) return;
    QString copyID, error;
    if (!m_store.Copy(id, copyID, &error)) {
        ShowError(error);
        return;
    }
    m_changed = true;
    LoadFilters(copyID);
}

void TfrmFilterAgend::DeleteFilter() {
    const QString id = CurrentFilterID();
    if (id.isEmpty()) return;
    // Any answer other than Yes keeps the filter, and the question is skipped when the database
    // settings do not ask for confirmation.
    if (DB()->GetConfirmDelete() &&
        Prompt(tr("Do you want to delete this record?"), mtWarning, {mbYes, mbNo}, mbNo) != mrYes)
        return;
    if (m_newNames.remove(id) == 0) {
        QString error;
        if (!m_store.Remove(id, &error)) {
            ShowError(error);
            return;
        }
        m_changed = true;
    }
    // An empty ID leaves no filter chosen afterwards, so the user does not land in a neighbouring
    // filter by accident.
    LoadFilters(QString());
}

} // namespace kv
