/*
 * Lets the user maintain the saved filters of one object and their condition rows. LoadFilters
 * fills the combo from the store and calls LoadRows, which builds the cell editors through SetRow;
 * Rows reads the same cells back. Saving runs TestFilter first, because it leaves the built
 * condition in m_filters, from where SaveFilter takes it. m_filters and the combo share one order,
 * so a combo index serves for both. m_loading mutes the change signals while code fills the
 * controls, and m_newNames holds the names entered but not yet stored.
 */
#include "forms/tools/kvFilterEditor.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvUtils.h"
#include "forms/tools/kvFilterNameDialog.h"
#include "forms/tools/kvFilterParams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

using namespace filters;

namespace {

// "=" stands first, so FixedCombo falls back to it for an operator that is not in the list.
const QStringList kOperators = {
    QStringLiteral("="),        QStringLiteral("<>"),          QStringLiteral("<"),
    QStringLiteral(">"),        QStringLiteral("<="),          QStringLiteral(">="),
    QStringLiteral("IS NULL"),  QStringLiteral("IS NOT NULL"), QStringLiteral("LIKE"),
    QStringLiteral("NOT LIKE"), QStringLiteral("IN"),          QStringLiteral("NOT IN")};

// An ACurrent that is not among AItems gives index -1, which is raised to 0, so the first entry is
// chosen and the combo is never left without a selection. The caller places the returned combo in
// a cell, and the grid then owns it.
QComboBox* FixedCombo(const QStringList& AItems, const QString& ACurrent) {
    auto* combo = new QComboBox;
    combo->addItems(AItems);
    combo->setCurrentIndex(std::max(0, int(AItems.indexOf(ACurrent))));
    return combo;
}

// The choices for one bracket column, from no bracket up to five: entry 0 is empty and entry 2 of
// the opening ones is "((". The empty entry comes first so that a row without brackets selects it.
QStringList Runs(QChar ABracket) {
    QStringList out;
    for (int i = 0; i <= 5; ++i)
        out << QString(i, ABracket);
    return out;
}

// A dummy literal that stands in for an asked value while the condition is tested.
QString TestLiteral(kvdata::FieldType AType, IkvSQLFormatter* AFormatter) {
    using kvdata::FieldType;
    // The literal has to suit the column's type, or the server could refuse a comparison that is
    // correct with a real value. Types not handled here get the quoted text at the end.
    if (kvdata::isNumericType(AType) || AType == FieldType::Boolean) return QStringLiteral("0");
    if (AType == FieldType::Date) return AFormatter->DateToSQL(QDateTime::currentDateTime());
    if (AType == FieldType::DateTime || AType == FieldType::Time)
        return AFormatter->DateTimeToSQL(QDateTime::currentDateTime());
    return QStringLiteral("'test'");
}

} // namespace

// Builds the controls, connects them and only then loads the list. The dialog opens with no filter
// chosen; SelectFilter picks one afterwards.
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
                                          tr("Ask"), tr("Value Type"), tr("Value"), QStringLiteral(")"),
                                          tr("Row op.")});
    grdFilter->verticalHeader()->hide();
    grdFilter->horizontalHeader()->setSectionResizeMode(colValue, QHeaderView::Stretch);
    grdFilter->setColumnWidth(colRow, 36);
    grdFilter->setColumnWidth(colOpen, 60);
    grdFilter->setColumnWidth(colClose, 60);
    grdFilter->setColumnWidth(colColumn, 150);
    grdFilter->setColumnWidth(colOperator, 110);
    grdFilter->setColumnWidth(colAsk, 40);
    grdFilter->setColumnWidth(colValueType, 100);
    // Reports edits of the plain cells only. The combos and check boxes are cell widgets, which do
    // not raise itemChanged, so SetRow connects each of them itself.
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
    // The order matters: TestFilter writes the fresh condition text into m_filters, and SaveFilter
    // stores what it finds there. A condition that fails the test is not stored.
    connect(btnSave, &QPushButton::clicked, this, [this] {
        if (TestFilter()) SaveFilter();
    });
    connect(btnClose, &QPushButton::clicked, this, &TfrmFilterAgend::reject);
    connect(spbCopy, &QToolButton::clicked, this, &TfrmFilterAgend::CopyFilter);
    connect(spbDel, &QToolButton::clicked, this, &TfrmFilterAgend::DeleteFilter);
    connect(spbAdd, &QToolButton::clicked, this, [this] { EditNames(false); });
    connect(spbEdit, &QToolButton::clicked, this, [this] { EditNames(true); });
    // Clearing and refilling the combo also changes its index. Without the m_loading check the
    // rows would be read from the store during each refill, for filters the user did not choose.
    connect(cboFilters, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading) LoadRows();
    });
    resize(975, 365);
    setMinimumSize(560, 200);
    LoadFilters(QString());
}

// Rebuilds the list and chooses ASelect; an empty or unknown ID leaves nothing chosen. When the
// store raises an error, the assignment does not happen, so m_filters keeps its former content and
// the combo is filled from that.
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
    // The index is set even for "none", because a combo chooses its first item by itself when
    // items are added to an empty one.
    cboFilters->setCurrentIndex(ASelect.isEmpty() ? -1 : cboFilters->findData(ASelect));
    m_loading = false;
    // Called directly because the index signal was muted above.
    LoadRows();
}

// The rows follow through the index signal, so nothing is reloaded when the filter is already the
// chosen one. An unknown ID clears the selection.
void TfrmFilterAgend::SelectFilter(const QString& AFilterID) {
    cboFilters->setCurrentIndex(cboFilters->findData(AFilterID));
}

QString TfrmFilterAgend::CurrentFilterID() const {
    return cboFilters->currentData().toString();
}

// Replaces the grid's rows by the stored ones of the chosen filter, or just empties the grid when
// none is chosen. Edits not yet saved are dropped.
void TfrmFilterAgend::LoadRows() {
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
            // Keeps the highest number rather than the count, since numbers may have gaps: after
            // stored rows 1, 2 and 5 AddRow gives 6.
            m_highestRow = std::max(m_highestRow, r.Row);
        }
    }
    m_loading = false;
    // Must follow the reset of m_loading, as SetModified returns at once while that is set and the
    // save button would keep its old state.
    SetModified(false);
    UpdateButtons();
}

// Fills a row that has already been inserted at AIndex. The stored ID has no column of its own and
// travels in the number cell's user data, from where Rows takes it back.
void TfrmFilterAgend::SetRow(int AIndex, const FilterRow& ARow) {
    auto* number = new QTableWidgetItem(QString::number(ARow.Row));
    number->setData(Qt::UserRole, ARow.ID);
    grdFilter->setItem(AIndex, colRow, number);
    QStringList captions;
    int current = -1;
    auto* column = new QComboBox;
    for (int i = 0; i < m_columns.size(); ++i) {
        column->addItem(m_columns[i].Caption.isEmpty() ? m_columns[i].FieldName : m_columns[i].Caption,
                        m_columns[i].FieldName);
        // Field names are compared without regard to case, so a row stored as "name" still finds
        // the column "Name".
        if (m_columns[i].FieldName.compare(ARow.Column, Qt::CaseInsensitive) == 0) current = i;
    }
    if (current < 0 && !ARow.Column.isEmpty()) {
        // A stored column the dataset no longer has stays visible, so the user can replace it.
        column->addItem(ARow.Column + tr(" (missing)"), ARow.Column);
        current = column->count() - 1;
    }
    // Stays -1 for a row without a column: the combo shows nothing and Rows returns an empty
    // column name.
    column->setCurrentIndex(current);
    auto modified = [this] { SetModified(true); };
    QComboBox* combos[] = {
        FixedCombo(Runs(QLatin1Char('(')), ARow.ParenOpen),
        column,
        FixedCombo(kOperators, ARow.Operator.isEmpty() ? QStringLiteral("=") : ARow.Operator),
        FixedCombo({tr("Constant"), tr("Variable"), tr("List"), tr("Phrase")}, QString()),
        FixedCombo(Runs(QLatin1Char(')')), ARow.ParenClose),
        FixedCombo({QString(), QStringLiteral("AND"), QStringLiteral("OR")}, ARow.RowOper)};
    // The stored value type is the index into the four captions. A number outside 0 to 3 is drawn
    // to the nearer end: 7 becomes 3 (Phrase) and -1 becomes 0 (Constant).
    combos[3]->setCurrentIndex(std::clamp(ARow.ValueType, 0, 3));
    // Runs parallel to combos: entry i names the grid column of combo i, so both arrays must
    // change together.
    const int columns[] = {colOpen, colColumn, colOperator, colValueType, colClose, colRowOper};
    for (int i = 0; i < 6; ++i) {
        grdFilter->setCellWidget(AIndex, columns[i], combos[i]);
        // Connected after the stored values are set, so filling the combo is not taken for a
        // user's edit.
        connect(combos[i], &QComboBox::currentIndexChanged, this, modified);
    }
    auto* ask = new QCheckBox;
    ask->setChecked(ARow.Ask);
    connect(ask, &QCheckBox::toggled, this, modified);
    grdFilter->setCellWidget(AIndex, colAsk, ask);
    grdFilter->setItem(AIndex, colValue, new QTableWidgetItem(ARow.ValueText));
}

// Reads the rows in grid order. It relies on SetRow having filled every cell, and checks for a
// missing item only in the value cell. The column is taken from the combo's data and the value
// type from its index, so translated captions never reach the stored row.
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
        r.ParenClose = combo(i, colClose)->currentText();
        r.RowOper = combo(i, colRowOper)->currentText();
        rows << r;
    }
    return rows;
}

// The button's state is itself the record of unsaved edits. Without a chosen filter there is
// nothing to save to, so it stays off even for a true AValue.
void TfrmFilterAgend::SetModified(bool AValue) {
    if (m_loading) return;
    btnSave->setEnabled(AValue && !CurrentFilterID().isEmpty());
}

// A filter without an owner group may be edited by anyone, one with a group only by users with the
// right to that group. Copying needs just a chosen filter, so a user can still copy one he may not
// change. The save button is left to SetModified.
void TfrmFilterAgend::UpdateButtons() {
    const int index = cboFilters->currentIndex();
    const bool chosen = index >= 0;
    bool editable = chosen;
    if (chosen && App()) {
        const QString group = m_filters.value(index).OwnerGroup;
        editable = group.isEmpty() || App()->CanEditObjectGroup(group);
    }
    for (QWidget* w :
         {static_cast<QWidget*>(spbDel), static_cast<QWidget*>(spbEdit), static_cast<QWidget*>(btnNewRow),
          static_cast<QWidget*>(btnDeleteRow), static_cast<QWidget*>(grdFilter)})
        w->setEnabled(editable);
    spbCopy->setEnabled(chosen);
    lblFilterCap->setText(!chosen                         ? tr("Filters:")
                          : m_filters.value(index).Public ? tr("Public filter:")
                                                          : tr("Nonpublic filter:"));
}

// Edits the names and the public and default flags, of the chosen filter or of a new one. The
// result stays in memory until the filter is saved.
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
        // Names changed earlier but not yet saved win over the stored ones; otherwise a second
        // opening of the dialog would show the old names again.
        if (names.isEmpty()) m_store.LoadRows(id, &names);
        dialog.SetNames(names);
    }
    if (dialog.exec() != QDialog::Accepted) return;
    if (!AEdit) {
        CreateFilter(dialog.Names(), dialog.chbPublic->isChecked(), dialog.chbDefault->isChecked());
        return;
    }
    // A reference, not the copy taken above: TestFilter and SaveFilter work on the entry in
    // m_filters.
    SavedFilter& f = m_filters[index];
    f.Public = dialog.chbPublic->isChecked();
    f.Default = dialog.chbDefault->isChecked();
    m_newNames[id] = dialog.Names();
    // The caption is the name in the user's language, or the dialog's own filter name when that
    // language has none. m_newNames is filled first because the lookup reads it.
    f.Name = m_newNames[id].value(App() ? App()->GetLangID() : 0, dialog.GetFilterName());
    cboFilters->setItemText(index, f.DisplayName());
    UpdateButtons();
    SetModified(true);
}

// Adds the filter to m_filters and the combo only; SaveFilter writes it to the store later. Its
// m_newNames entry carries the names until then.
void TfrmFilterAgend::CreateFilter(const QHash<int, QString>& ANames, bool APublic, bool ADefault) {
    SavedFilter f;
    f.ID = GuidWithoutDashes();
    f.ObjectID = m_objectID;
    f.Type = m_kind;
    f.Public = APublic;
    f.Default = ADefault;
    const int lang = App() ? App()->GetLangID() : 0;
    // Without a name in the current language, some other given name is used; the hash has no fixed
    // order, so which one is open.
    f.Name = ANames.value(lang, ANames.isEmpty() ? QString() : *ANames.begin());
    f.OwnerGroup = App() ? App()->GetUserObjectGroup() : QString();
    m_filters << f;
    m_newNames[f.ID] = ANames;
    // Muted because choosing the new item would make LoadRows ask the store for a filter it does
    // not hold yet. The grid is emptied by hand below instead.
    m_loading = true;
    cboFilters->addItem(f.DisplayName(), f.ID);
    cboFilters->setCurrentIndex(cboFilters->count() - 1);
    m_loading = false;
    grdFilter->setRowCount(0);
    m_highestRow = 0;
    UpdateButtons();
    SetModified(true);
}

void TfrmFilterAgend::AddRow() {
    FilterRow r;
    // m_highestRow does not go down when rows are deleted: with rows 1 to 3, deleting 3 and adding
    // one gives number 4.
    r.Row = ++m_highestRow;
    if (!m_columns.isEmpty()) r.Column = m_columns.front().FieldName;
    grdFilter->insertRow(grdFilter->rowCount());
    SetRow(grdFilter->rowCount() - 1, r);
    grdFilter->setCurrentCell(grdFilter->rowCount() - 1, colValue);
    SetModified(true);
}

// Takes the row out of the grid only; the store learns of it at the next save. The remaining rows
// keep their numbers.
void TfrmFilterAgend::DeleteRow() {
    const int row = grdFilter->currentRow();
    if (row < 0) return;
    grdFilter->removeRow(row);
    SetModified(true);
}

// Builds the condition and lets the server check it against the form's statement; an exception
// means it failed and is shown. Only on success does the entry in m_filters get the new condition.
bool TfrmFilterAgend::TestFilter() {
    const int index = cboFilters->currentIndex();
    if (index < 0) return false;
    try {
        const QList<FilterRow> rows = Rows();
        const QString text = BuildCondition(rows, m_columns, DB());
        // Asked rows take a dummy of their type; the test reads no row.
        QList<AskedValue> dummies = AskedRowsOf(rows, m_columns, nullptr);
        QString working = text;
        for (const AskedValue& v : dummies)
            working.replace(v.Name, TestLiteral(v.Type, DB()), Qt::CaseInsensitive);
        // Expanded only in the working copy, after the dummies are in, so the server sees plain
        // SQL.
        if (Tools()) working = Tools()->ExpandMacros(working, nullptr, true);
        // A filter without conditions passes without a query, as "WHERE ()" would be a syntax
        // error. The brackets around the condition matter: in "a=1 OR b=2 AND 1<>1" the last part
        // would bind to b=2 alone and rows with a=1 would be counted. Both arguments go into one
        // arg call, so a "%2" inside the statement is not replaced.
        if (!text.trimmed().isEmpty())
            DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM (%1) VudodIrudi WHERE (%2) AND 1<>1")
                                   .arg(m_statement, working));
        // Keeps the untouched text, with the names of asked values and the macros still in it, not
        // the working copy with its dummies.
        m_filters[index].Condition = text;
        return true;
    } catch (const FilterError& e) {
        ShowError(QStringLiteral("Error in filter: ") + e.text());
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Error in filter: ") + QString::fromUtf8(e.what()));
    }
    return false;
}

// Stores the condition as the last TestFilter left it, together with the current rows. Works on a
// copy of the entry, so a failed save leaves m_filters and the pending names as they were for
// another try.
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
    m_newNames.remove(f.ID);
    m_changed = true;
    // Reads the list again, chooses the same filter and thereby turns the save button off.
    LoadFilters(f.ID);
    return true;
}

// The copy is made inside the store from what is saved there, so a filter with names still waiting
// to be saved is passed over. On success the copy becomes the chosen filter.
void TfrmFilterAgend::CopyFilter() {
    const QString id = CurrentFilterID();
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
    // Asks only when the configuration wants deletions confirmed. No is the default button, and
    // any answer other than Yes keeps the filter.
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
    LoadFilters(QString());
}

} // namespace kv
