/*
 * Shows a grid view owned by someone else as the drop-down list of a combo box. DropDown borrows
 * the view: it moves it into a pop-up, hooks its mouse and key events and remembers it in m_shown.
 * ReleaseView undoes this when the list closes or the combo is destroyed. While the list is open,
 * Search moves the focused row and PickRow turns a view row into the key value, which goes to
 * PickValue. The text in the box is looked up from that key through the view's dataset.
 */
#include "controls/editors/kvExtLookupComboBox.h"

#include "controls/editors/kvDropDown.h"
#include "controls/editors/kvExtLookupView.h"
#include "controls/editors/kvLookupKeys.h"
#include "core/util/kvTypes.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/Field.h"

#include <algorithm>
#include <QKeyEvent>
#include <QScrollBar>

namespace kv {

TkvExtLookupComboBoxProperties::TkvExtLookupComboBoxProperties(QObject* AParent)
    : TkvCustomEditProperties(AParent) {
    ImmediatePost = true;
    Buttons().Add(TkvEditButton::bkDown);
}

kvdata::DataSet* TkvCustomExtLookupComboBox::KitLookupDataSet() {
    if (TkvExtLookupView* view = ExtProperties()->View(); view && view->dataSet()) return view->dataSet();
    return TkvCustomLookupComboBase::KitLookupDataSet();
}

kvdata::Field* TkvCustomExtLookupComboBox::KitLookupKeyField(bool AListSide) {
    TkvExtLookupView* view = ExtProperties()->View();
    // Without a view that has a dataset the base class answers, as in KitLookupDataSet, so the
    // dataset and the key field come from the same side.
    if (!view || !view->dataSet()) return TkvCustomLookupComboBase::KitLookupKeyField(AListSide);
    if (AListSide) return view->dataSet()->findField(FirstFieldName(ExtProperties()->KeyFieldNames));
    return KitField();
}

void TkvExtLookupComboBoxProperties::SetView(TkvExtLookupView* AView) {
    if (m_view == AView) return;
    m_view = AView;
    // The combo's constructor connects this signal to UpdateDisplay, so the box shows its text
    // from the new view at once.
    emit PropertiesChanged();
}

void TkvExtLookupComboBoxProperties::SetListFieldItem(TkvGridColumn* AColumn) {
    if (m_listColumn == AColumn) return;
    m_listColumn = AColumn;
    emit PropertiesChanged();
}

QString TkvExtLookupComboBoxProperties::DisplayText(const QVariant& AValue, bool) const {
    kvdata::DataSet* ds = m_view ? m_view->dataSet() : nullptr;
    // Any missing part gives an empty text and not an error, so a box can be painted before its
    // view, dataset or list column is ready.
    if (!ds || !ds->isActive() || !m_listColumn || VarIsClear(AValue) || KeyFieldNames.isEmpty())
        return QString();
    try {
        const QVariant text = ds->lookup(FirstFieldName(KeyFieldNames), {AValue}, m_listColumn->fieldName());
        return VarIsClear(text) ? QString() : text.toString();
    } catch (const std::exception&) {
        return QString(); // a key that does not compare with the key field finds nothing
    }
}

bool TkvExtLookupComboBoxProperties::ValueFromText(const QString&, QVariant& AValue, QString&) const {
    AValue = QVariant(); // typed text only searches; the value changes by a pick
    return true;
}

// ---------------------------------------------------------------------------------------------

TkvCustomExtLookupComboBox::TkvCustomExtLookupComboBox(QWidget* AParent)
    : TkvCustomLookupComboBase(new TkvExtLookupComboBoxProperties, AParent) {
    // The shown text follows a new list column at once.
    connect(Properties(), &TkvCustomEditProperties::PropertiesChanged, this,
            &TkvCustomExtLookupComboBox::UpdateDisplay);
}

TkvCustomExtLookupComboBox::~TkvCustomExtLookupComboBox() {
    if (m_popup) {
        // Cut first, so that no signal from the closing frame reaches a combo that is already
        // being destroyed.
        disconnect(m_popup, nullptr, this, nullptr);
        ReleaseView(); // the view is not ours: it must not go with the pop-up
    }
}

TkvExtLookupComboBoxProperties* TkvCustomExtLookupComboBox::ExtProperties() const {
    auto* props = qobject_cast<TkvExtLookupComboBoxProperties*>(ActiveProperties());
    // The active properties may be null or of another class. The combo's own were created as this
    // class in the constructor, so the cast holds and callers need no null check.
    return props ? props : static_cast<TkvExtLookupComboBoxProperties*>(Properties());
}

QWidget* TkvCustomExtLookupComboBox::PopupWindow() const {
    return m_open ? m_popup : nullptr;
}

void TkvCustomExtLookupComboBox::UpdateDisplay() {
    // The flag is up only while the text is set here, which marks the change as the combo's own
    // and not as typing.
    m_updating = true;
    SetInnerText(ExtProperties()->DisplayText(m_value, false));
    m_updating = false;
}

// Everything that can refuse the opening is tested before the view is touched, so a false return
// leaves nothing to undo. A list that is already open counts as success.
bool TkvCustomExtLookupComboBox::DropDown() {
    if (m_open) return true;
    // Fired before the properties are read, so a handler can still set the view or open its
    // dataset.
    FirePopupEvent(&TkvCustomEditProperties::OnInitPopup);
    TkvExtLookupComboBoxProperties* props = ExtProperties();
    TkvExtLookupView* view = props->View();
    kvdata::DataSet* ds = view ? view->dataSet() : nullptr;
    if (!ds || !ds->isActive() || ds->isEmpty() || !ds->findField(FirstFieldName(props->KeyFieldNames)) ||
        !CanModify()) {
        FireCannotOpen();
        return false;
    }
    if (view->isGridMode() != props->GridMode) view->setGridMode(props->GridMode);
    // Rows edited since the list was last sorted take their places now (a kept order otherwise).
    view->resort();
    m_popup = new TkvDropDown(this);
    m_popup->SetSizeable(props->DropDownSizeable);
    view->setParent(m_popup);
    m_popup->SetContent(view);
    // Qt hides a widget when its parent changes, so the view must be shown again explicitly.
    view->show();
    m_shown = view;
    view->installEventFilter(this);
    // Only a left click on a cell picks, so clicks on the header or on empty space do nothing. The
    // handler captures this combo, which is why ReleaseView has to clear it.
    view->onMouseUp = [this](const kvgrid::HitInfo& AHit, Qt::MouseButton AButton, Qt::KeyboardModifiers) {
        if (AButton == Qt::LeftButton && AHit.code == kvgrid::HitCode::Cell) PickRow(AHit.row);
    };
    WatchPopup();
    // The matched row of an earlier opening means nothing now, as the list may have been sorted
    // anew.
    m_search.clear();
    m_searchRow = -1;

    int columnsWidth = 0;
    for (kvgrid::GridColumn* c : view->visibleColumns())
        columnsWidth += c->width();
    // Whole rows, as many as the list has now (up to DropDownRows and what the screen holds), with
    // the header and the view's frame.
    const int header = view->showHeader ? view->rowHeight() + 2 : 0;
    // The height of everything except the rows. With a chrome of 50, rows of 20 and room for 400,
    // fit is 350 / 20 = 17. A list of 8 rows under a limit of 15 then shows 8 and becomes 50 + 160
    // = 210 high. At least one row is shown even when none fits.
    const int chrome = m_popup->HeightFor(header + 2 * view->frameWidth());
    const int fit = (m_popup->RoomHeight() - chrome) / view->rowHeight();
    const int rows = qMax(1, std::min({props->DropDownRows, view->rowCount(), fit}));
    const int height = chrome + rows * view->rowHeight();
    // A set width wins. Otherwise the list is at least as wide as the box: with a box of 120,
    // columns of 200 and a scroll bar of 16 it becomes 200 + 16 + 4 = 220.
    int width = props->DropDownWidth > 0
                    ? props->DropDownWidth
                    : qMax(this->width(), columnsWidth + view->verticalScrollBar()->sizeHint().width() + 4);
    // Raised before the window appears, so a DropDown call made meanwhile returns at once and does
    // not build a second pop-up.
    m_open = true;
    m_popup->Popup(QSize(width, height));
    // Positioned on the current value.
    try {
        // locate moves the dataset's current record, and viewRow turns that record into a row of
        // the view, negative when the view does not show it. If the key is not found or cannot be
        // compared, the list stays open without being positioned.
        if (!VarIsClear(m_value) && ds->locate(FirstFieldName(props->KeyFieldNames), m_value)) {
            const int row = view->viewRow(ds->currentRow());
            if (row >= 0) {
                view->setFocusedRow(row);
                view->makeRowVisible(row);
            }
        }
    } catch (const std::exception&) {
    }
    view->setFocus();
    FirePopupEvent(&TkvCustomEditProperties::OnPopup);
    return true;
}

void TkvCustomExtLookupComboBox::ReleaseView() {
    // Makes a second call harmless. It also covers a view that its owner destroyed while the list
    // was open, since m_shown is then null.
    if (!m_shown) return;
    TkvExtLookupView* view = m_shown;
    m_shown = nullptr;
    view->removeEventFilter(this);
    view->onMouseUp = nullptr;
    view->hide();
    // The view goes back hidden and without a parent, whatever parent it had before the opening,
    // so deleting it stays with its owner.
    view->setParent(nullptr);
}

void TkvCustomExtLookupComboBox::ListClosed() {
    // A list the user sized keeps its width for the next opening (and the stored layout).
    if (m_popup->RememberedSize().isValid())
        ExtProperties()->DropDownWidth = m_popup->RememberedSize().width();
    ReleaseView();
}

QWidget* TkvCustomExtLookupComboBox::OpenList() const {
    return m_shown.data();
}

int TkvCustomExtLookupComboBox::ClearKey() const {
    return ExtProperties()->ClearKey;
}

bool TkvCustomExtLookupComboBox::ImmediateDropDown() const {
    return ExtProperties()->ImmediateDropDown;
}

// ARow counts rows as the view shows them, so it is first turned into the model's row: the top row
// of a sorted list may be row 7 of the model. The index of the key field serves as the model's
// column. Without an open list, a valid row or the key field, nothing is picked.
bool TkvCustomExtLookupComboBox::PickRow(int ARow) {
    TkvExtLookupView* view = m_shown;
    if (!view || !view->model() || ARow < 0 || ARow >= view->rowCount()) return false;
    kvdata::DataSet* ds = view->dataSet();
    const kvdata::Field* key = ds ? ds->findField(FirstFieldName(ExtProperties()->KeyFieldNames)) : nullptr;
    if (!key) return false;
    const int modelRow = view->modelRow(ARow);
    return PickValue(view->model()->data(view->model()->index(modelRow, key->index()), Qt::EditRole));
}

void TkvCustomExtLookupComboBox::Search(const QString& AText) {
    // A longer text can only match at or after the row the shorter one matched (and nowhere when
    // the shorter one matched nothing): typing on goes on from there.
    const bool extends = !m_search.isEmpty() && AText.startsWith(m_search, Qt::CaseInsensitive);
    int from = 0;
    // If "Be" matched row 12, "Ber" is searched from row 12 on. If "Ber" finds nothing, "Berl"
    // returns at once. After Backspace the text no longer extends the old one, so the search
    // starts again at row 0.
    if (extends) {
        if (m_searchRow < 0) {
            m_search = AText;
            return;
        }
        from = m_searchRow;
    }
    m_search = AText;
    m_searchRow = -1;
    TkvExtLookupView* view = m_shown;
    TkvGridColumn* column = ExtProperties()->ListFieldItem();
    if (!view || !column || AText.isEmpty()) return;
    // The loop has no limit of its own because the dataset may load its rows in portions. It ends
    // at a match, or when no more rows can be fetched.
    for (int row = from;; ++row) {
        if (row >= view->rowCount()) {
            kvdata::DataSetModel* model = view->model();
            if (!model || !model->canFetchMore(QModelIndex())) return;
            model->fetchMore(QModelIndex());
            // The fetch may bring no new row into the view, and cellText must not be asked for a
            // row past the end.
            if (row >= view->rowCount()) return;
        }
        if (view->cellText(row, column).startsWith(AText, Qt::CaseInsensitive)) {
            m_searchRow = row;
            view->setFocusedRow(row);
            view->makeRowVisible(row);
            return;
        }
    }
}

void TkvCustomExtLookupComboBox::PickCurrent() {
    // PickRow rejects a negative row, so a list without a focused row picks nothing.
    if (m_shown) PickRow(m_shown->focusedRow());
}

} // namespace kv
