/*
 * Shows the text that a key stands for in a dataset and lets the user choose another key from a
 * drop-down table. List() settles where the rows come from, the properties' list source or the
 * lookup list of the bound field, and the display, the column searches and DropDown all ask it.
 * Each opening builds a new pop-up with its model and table view, and ListClosed drops the
 * pointers to them. A click or Enter goes through PickRow to PickValue, while typed text goes to
 * Search, which moves the selection without changing the value.
 */
#include "controls/editors/kvLookupComboEdit.h"

#include "controls/editors/kvDropDown.h"
#include "controls/editors/kvLookupKeys.h"
#include "core/util/kvTypes.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

#include <algorithm>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>

namespace kv {

TkvLookupComboBoxProperties::TkvLookupComboBoxProperties(QObject* AParent)
    : TkvCustomEditProperties(AParent) {
    ImmediatePost = true;
    // The base box toggles the list for button index 0, so this button has to stay the first.
    Buttons().Add(TkvEditButton::bkDown);
}

void TkvLookupComboBoxProperties::SetListSource(kvdata::DataSource* ASource) {
    if (m_listSource == ASource) return;
    m_listSource = ASource;
    emit PropertiesChanged();
}

QObject* TkvLookupComboBoxProperties::ListSourceObject() const {
    return m_listSource.data();
}

void TkvLookupComboBoxProperties::SetListSourceObject(QObject* ASource) {
    // An object that is not a DataSource clears the list source, as nullptr does.
    SetListSource(qobject_cast<kvdata::DataSource*>(ASource));
}

void TkvLookupComboBoxProperties::SetListColumnWidth(int AIndex, int AWidth) {
    if (AIndex < 0) return;
    // Both lists grow as far as AIndex needs: index 2 on empty lists gives three entries. DropDown
    // applies only widths above 0.
    if (ListColumnWidths.size() <= AIndex) ListColumnWidths.resize(AIndex + 1);
    if (ListColumnMinWidths.size() <= AIndex) ListColumnMinWidths.resize(AIndex + 1);
    ListColumnWidths[AIndex] = AWidth;
    // The minimum never stays above the width: a width of 30 lowers a minimum of 50 to 30, while a
    // width of 80 leaves it at 50.
    if (AWidth < ListColumnMinWidths[AIndex]) ListColumnMinWidths[AIndex] = AWidth;
    emit PropertiesChanged();
}

kvdata::DataSet* TkvLookupComboBoxProperties::ListDataSet() const {
    kvdata::DataSet* ds = m_listSource ? m_listSource->dataSet() : nullptr;
    // A closed dataset counts as none, so callers need only test for nullptr.
    return ds && ds->isActive() ? ds : nullptr;
}

QString TkvLookupComboBoxProperties::ListFieldName() const {
    const QStringList names = ListFieldNames.split(u';', Qt::SkipEmptyParts);
    // An index out of range is pulled to the nearest name: for "CODE;NAME" an index of 5 gives
    // NAME and -1 gives CODE.
    return names.value(qBound(0, ListFieldIndex, int(names.size()) - 1)).trimmed();
}

QString TkvLookupComboBoxProperties::DisplayText(const QVariant& AValue, bool) const {
    kvdata::DataSet* ds = ListDataSet();
    // With no open dataset, value, key field or list field there is nothing to look up, and the
    // text stays empty.
    if (!ds || VarIsClear(AValue) || KeyFieldNames.isEmpty() || ListFieldName().isEmpty()) return QString();
    try {
        const QVariant text = ds->lookup(KeyFieldNames, {AValue}, ListFieldName());
        return VarIsClear(text) ? QString() : text.toString();
    } catch (const std::exception&) {
        return QString(); // a key that does not compare with the key field finds nothing
    }
}

bool TkvLookupComboBoxProperties::ValueFromText(const QString&, QVariant& AValue, QString&) const {
    AValue = QVariant(); // text never gives a value; the editor keeps its own
    return true;
}

// ---------------------------------------------------------------------------------------------

TkvCustomLookupComboBox::TkvCustomLookupComboBox(QWidget* AParent)
    : TkvCustomLookupComboBase(new TkvLookupComboBoxProperties, AParent) {}

TkvLookupComboBoxProperties* TkvCustomLookupComboBox::LookupProperties() const {
    auto* props = qobject_cast<TkvLookupComboBoxProperties*>(ActiveProperties());
    // Active properties of another class are passed over for the box's own, which the constructor
    // made of this class.
    return props ? props : static_cast<TkvLookupComboBoxProperties*>(Properties());
}

TkvCustomLookupComboBox::TkvListInfo TkvCustomLookupComboBox::List() const {
    const TkvLookupComboBoxProperties* props = LookupProperties();
    TkvListInfo info;
    // A list source decides alone once it is set. If its dataset is closed, DataSet becomes
    // nullptr and the field's lookup list is not tried.
    if (props->ListSource()) {
        info.DataSet = props->ListDataSet();
        info.KeyField = FirstFieldName(props->KeyFieldNames);
        info.ListFields = props->ListFieldNames.split(u';', Qt::SkipEmptyParts);
        info.ListField = props->ListFieldName();
        return info;
    }
    // Bound to a lookup field without a list of its own: the field's lookup list.
    const kvdata::Field* field = Field();
    // The lookup dataset must be active, the same rule ListDataSet() keeps. Its result field is
    // then both the only column shown and the one searched.
    if (field && field->isLookup() && field->lookupDataSet && field->lookupDataSet->isActive()) {
        info.DataSet = field->lookupDataSet;
        info.KeyField = FirstFieldName(field->lookupKeyFields);
        info.ListField = FirstFieldName(field->lookupResultField);
        info.ListFields = QStringList{info.ListField};
    }
    return info;
}

void TkvCustomLookupComboBox::UpdateDisplay() {
    const TkvListInfo list = List();
    QString text;
    // Whatever is missing here leaves the text empty, so an old text does not stay beside a new
    // value.
    if (list.DataSet && !VarIsClear(m_value) && !list.KeyField.isEmpty() && !list.ListField.isEmpty()) {
        try {
            const QVariant shown = list.DataSet->lookup(list.KeyField, {m_value}, list.ListField);
            text = VarIsClear(shown) ? QString() : shown.toString();
        } catch (const std::exception&) {
            text.clear(); // a key that does not compare with the key field finds nothing
        }
    }
    // Marks the change of text as the box's own while it is being set.
    m_updating = true;
    SetInnerText(text);
    m_updating = false;
}

// The field's index in the dataset serves as the column number in the model, so the model must
// keep its columns in field order. Gives -1 without a dataset or when the field is not found.
int TkvCustomLookupComboBox::KeyColumn() const {
    const TkvListInfo list = List();
    kvdata::Field* f = list.DataSet ? list.DataSet->findField(list.KeyField) : nullptr;
    return f ? f->index() : -1;
}

int TkvCustomLookupComboBox::ListColumn() const {
    const TkvListInfo list = List();
    kvdata::Field* f = list.DataSet ? list.DataSet->findField(list.ListField) : nullptr;
    return f ? f->index() : -1;
}

bool TkvCustomLookupComboBox::DropDown() {
    if (m_open) return true;
    // Fired before the properties and the list are read, so a handler can still set them up for
    // this opening.
    FirePopupEvent(&TkvCustomEditProperties::OnInitPopup);
    const TkvLookupComboBoxProperties* props = LookupProperties();
    const TkvListInfo list = List();
    kvdata::DataSet* ds = list.DataSet;
    // Checked before anything is created, so a refusal has nothing to undo.
    if (!ds || ds->isEmpty() || KeyColumn() < 0 || !CanModify()) {
        FireCannotOpen();
        return false;
    }
    m_popup = new TkvDropDown(this);
    m_popup->SetSizeable(props->DropDownSizeable);
    // The pop-up is the parent of the model, which therefore goes when the pop-up does.
    m_model = new kvdata::DataSetModel(ds, m_popup);
    m_model->onError = [this](const std::exception& e) { ReportError(QString::fromUtf8(e.what())); };
    m_view = new QTableView(m_popup);
    m_view->setObjectName(QStringLiteral("LookupList"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    // The row height follows the font; the height of the pop-up is worked out from it further
    // down.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 4);
    m_view->horizontalHeader()->setVisible(props->ShowHeader);
    m_view->setShowGrid(false);
    m_view->setFrameShape(QFrame::NoFrame);
    const QStringList& listFields = list.ListFields;
    // Columns whose field is not among the list fields are hidden. The widths set for the others
    // are added up, so 80 and 120 give 200, and 0 means that no width was set.
    int columnsWidth = 0;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const kvdata::Field* f = m_model->fieldAt(c);
        int listIndex = -1;
        for (int i = 0; i < listFields.size() && listIndex < 0; ++i)
            if (f && f->fieldName().compare(listFields[i].trimmed(), Qt::CaseInsensitive) == 0) listIndex = i;
        m_view->setColumnHidden(c, listIndex < 0);
        if (listIndex >= 0 && props->ListColumnWidth(listIndex) > 0) {
            m_view->setColumnWidth(c, props->ListColumnWidth(listIndex));
            columnsWidth += props->ListColumnWidth(listIndex);
        }
    }
    // Without any set width the last column fills the spare room; otherwise the set widths are
    // kept.
    m_view->horizontalHeader()->setStretchLastSection(columnsWidth == 0);
    // The list columns in the order of ListFieldNames.
    for (int i = 0; i < listFields.size(); ++i) {
        const kvdata::Field* f = ds->findField(listFields[i].trimmed());
        if (!f) continue;
        QHeaderView* header = m_view->horizontalHeader();
        // Earlier moves shift the other sections, so the present visual place is asked for each
        // time. With fields CODE, NAME and the list "NAME;CODE", NAME goes from 1 to 0, which
        // pushes CODE to 1, where it belongs.
        header->moveSection(header->visualIndex(f->index()), i);
    }
    // Brings the keys pressed in the list to eventFilter, which recognises the view through
    // OpenList().
    m_view->installEventFilter(this);
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex& AIndex) { PickRow(AIndex.row()); });
    m_popup->SetContent(m_view);
    WatchPopup();
    // Each opening starts a new search.
    m_search.clear();
    // Positioned on the current value.
    int row = -1;
    // A clear value or a key that is not found leaves row at -1, and no row is selected below.
    try {
        if (!VarIsClear(m_value) && ds->locate(list.KeyField, m_value)) row = ds->currentRow();
    } catch (const std::exception&) {
        row = -1;
    }
    // Whole rows, as many as the list has now (up to DropDownRows and what the screen holds); a
    // list with more rows scrolls, its scroll bar beside the columns.
    const int rowHeight = m_view->verticalHeader()->defaultSectionSize();
    const int header = props->ShowHeader ? m_view->horizontalHeader()->sizeHint().height() : 0;
    m_view->setMinimumHeight(header + rowHeight); // a short list keeps a short pop-up
    // Rows that fit on the screen, with the part of a row left over dropped: a room of 300, 30 of
    // it taken by header and frame, holds 13 rows of 20.
    const int fit = (m_popup->RoomHeight() - m_popup->HeightFor(header)) / rowHeight;
    // The smallest limit wins: with DropDownRows 8, room for 13 and 50 records it is 8, with 3
    // records it is 3. One row is shown even where none would fit.
    const int rows = qMax(1, std::min({props->DropDownRows, m_model->rowCount(), fit}));
    // The model can load its rows in portions, so rowCount() alone does not tell whether more will
    // follow.
    const bool scrolls = rows < m_model->rowCount() || m_model->canFetchMore(QModelIndex());
    const int height = m_popup->HeightFor(rows * rowHeight + header);
    // A set DropDownWidth wins. Otherwise the column widths count, so 200 with a scroll bar of 17
    // gives 221; without those it is the width of the box, but at least 120.
    int width = props->DropDownWidth > 0 ? props->DropDownWidth : qMax(this->width(), 120);
    if (columnsWidth > 0 && props->DropDownWidth <= 0)
        width = columnsWidth + 4 + (scrolls ? m_view->verticalScrollBar()->sizeHint().width() : 0);
    // Set before the pop-up shows, because Closed() ignores the signal while the flag is false.
    m_open = true;
    // A size remembered from an earlier opening goes before the computed one.
    m_popup->Popup(m_popupSize.isValid() ? m_popupSize : QSize(width, height));
    if (row >= 0) {
        m_view->selectRow(row);
        // Column -1 would make an invalid index and nothing would scroll, so column 0 stands in
        // when the list field is not found.
        m_view->scrollTo(m_model->index(row, qMax(0, ListColumn())));
    }
    // The list needs the focus, since picking and searching by key start from its key events.
    m_view->setFocus();
    FirePopupEvent(&TkvCustomEditProperties::OnPopup);
    return true;
}

void TkvCustomLookupComboBox::ListClosed() {
    // The base box calls this while m_popup still exists, the last chance to read its size.
    if (m_popup->RememberedSize().isValid()) m_popupSize = m_popup->RememberedSize();
    // Only the pointers are cleared here; from now on OpenList() gives nullptr and the list keys
    // are no longer handled.
    m_view = nullptr;
    m_model = nullptr;
}

QWidget* TkvCustomLookupComboBox::OpenList() const {
    return m_view;
}

int TkvCustomLookupComboBox::ClearKey() const {
    return LookupProperties()->ClearKey;
}

bool TkvCustomLookupComboBox::ImmediateDropDown() const {
    return LookupProperties()->ImmediateDropDown;
}

bool TkvCustomLookupComboBox::PickRow(int ARow) {
    // Also catches row -1, which an invalid index gives when the list has no current row; the list
    // then stays open.
    if (!m_model || ARow < 0 || ARow >= m_model->rowCount()) return false;
    // The key is read before PickValue closes the list and m_model becomes nullptr. EditRole asks
    // for the value rather than the text shown.
    return PickValue(m_model->data(m_model->index(ARow, KeyColumn()), Qt::EditRole));
}

void TkvCustomLookupComboBox::PickCurrent() {
    PickRow(m_view->currentIndex().row());
}

void TkvCustomLookupComboBox::Search(const QString& AText) {
    // Kept even when nothing matches, so that a following paste adds to it.
    m_search = AText;
    if (!m_model || AText.isEmpty()) return;
    const int column = ListColumn();
    if (column < 0) return;
    // Goes down from the first row to the first text that starts with AText, so "ma" finds
    // "Martin". Without a match the selection stays where it was.
    for (int row = 0;; ++row) {
        if (row >= m_model->rowCount()) {
            if (!m_model->canFetchMore(QModelIndex())) return;
            // Loads more rows only when the search has reached the end of those present. A fetch
            // that brings none ends the search, or the row read next would not exist.
            m_model->fetchMore(QModelIndex());
            if (row >= m_model->rowCount()) return;
        }
        const QString text = m_model->data(m_model->index(row, column), Qt::DisplayRole).toString();
        if (text.startsWith(AText, Qt::CaseInsensitive)) {
            m_view->selectRow(row);
            m_view->scrollTo(m_model->index(row, column));
            return;
        }
    }
}

bool TkvCustomLookupComboBox::InnerKeyPress(QKeyEvent* AEvent) {
    // Taken before the base box sorts the key, which knows nothing of this paste.
    if (AEvent->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
        return true;
    }
    return TkvCustomLookupComboBase::InnerKeyPress(AEvent);
}

void TkvCustomLookupComboBox::PasteFromClipboard() {
    if (m_open) {
        // The clipboard text extends the search: after "Sm" a pasted "ith" searches for "Smith".
        Search(m_search + QApplication::clipboard()->text());
        return;
    }
    // A paste over the closed editor is bracketed like an opening of the list.
    FirePopupEvent(&TkvCustomEditProperties::OnInitPopup);
    // The value stays as it is; a paste over the closed box only raises the events.
    FirePopupEvent(&TkvCustomEditProperties::OnCloseUp);
}

bool TkvCustomLookupComboBox::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // Only an in-place editor with a handler takes the double click; otherwise it goes on to the
    // base box.
    if (AWatched == Inner() && AEvent->type() == QEvent::MouseButtonDblClick && IsInplace() &&
        InplaceDblClick) {
        InplaceDblClick(this);
        return true;
    }
    return TkvCustomLookupComboBase::eventFilter(AWatched, AEvent);
}

kvdata::DataSet* TkvCustomLookupComboBox::KitLookupDataSet() {
    // Hands out the dataset even while it is closed, unlike ListDataSet().
    if (kvdata::DataSource* source = LookupProperties()->ListSource()) return source->dataSet();
    return TkvCustomEdit::KitLookupDataSet();
}

kvdata::Field* TkvCustomLookupComboBox::KitLookupKeyField(bool AListSide) {
    const TkvLookupComboBoxProperties* props = LookupProperties();
    if (kvdata::DataSource* source = props->ListSource()) {
        // The list side is the key field in the list's dataset; the other side is the field of the
        // edited record that holds the key.
        if (AListSide)
            return source->dataSet() ? source->dataSet()->findField(FirstFieldName(props->KeyFieldNames))
                                     : nullptr;
        // A cell of a look-up field stands for the look-up's key field of its dataset.
        kvdata::Field* own = KitField();
        // A look-up field with keyFields "CUST_ID" gives the field CUST_ID of its own dataset. If
        // that is not found, the look-up field itself is returned.
        if (own && own->isLookup() && own->dataSet())
            if (kvdata::Field* key = own->dataSet()->findField(FirstFieldName(own->keyFields))) return key;
        return own;
    }
    return TkvCustomEdit::KitLookupKeyField(AListSide);
}

} // namespace kv
