/*
 * Builds a grid view over the given data set, hangs it on the combo and keeps the combo's list
 * column in step with the column order. A column move reported by the view runs ColumnMoved, which
 * calls SyncListField and then sorts by its result. Combo and view are held by QPointer, as either
 * may be destroyed first.
 */
#include "domain/common/kvCatalogueLookView.h"

#include "controls/editors/kvExtLookupComboBox.h"
#include "controls/editors/kvExtLookupView.h"
#include "forms/stores/kvFormStorage.h"
#include "platform/data/DataSource.h"

namespace kv {

TkvCatalogueLookView::TkvCatalogueLookView(TkvDBExtLookupComboBox* ACombo, kvdata::DataSet* ADataSet)
    : m_dataSet(ADataSet), m_combo(ACombo) {
    m_source = std::make_unique<kvdata::DataSource>(ADataSet);
    m_view = new TkvExtLookupView;
    m_view->setObjectName(QStringLiteral("CatalogueLookView"));
    m_view->KeyFieldNames = QStringLiteral("catId");
    m_view->allowSorting = true;
    m_view->multiSelect = false;
    m_view->setGridMode(true);
    m_view->SetDataSource(m_source.get());
    m_userCode = m_view->AddColumn(QStringLiteral("CatalogueLookViewUserCode"), QStringLiteral("catUserCode"),
                                   QStringLiteral("Cat. Code"), 100);
    m_name = m_view->AddColumn(QStringLiteral("CatalogueLookViewName"), QStringLiteral("lntShortText"),
                               QStringLiteral("Name"), 100);
    m_code = m_view->AddColumn(QStringLiteral("CatalogueLookViewCode"), QStringLiteral("catCode"),
                               QStringLiteral("Code IS"), 100);
    m_code2 = m_view->AddColumn(QStringLiteral("CatalogueLookViewCode2"), QStringLiteral("catCode2"),
                                QStringLiteral("Code IS2"), 100);
    m_userCode->SetSortOrder(TkvExtLookupColumn::soAscending);
    // The callback holds this object, which is sound only because the destructor deletes the view.
    m_view->OnColumnMoved = [this](TkvExtLookupColumn*) { ColumnMoved(); };
    TkvExtLookupComboBoxProperties* props = ACombo->ExtProperties();
    props->KeyFieldNames = QStringLiteral("catId");
    props->GridMode = true;
    props->SetView(m_view);
    props->SetListFieldItem(m_userCode);
}

// The combo lets go of the view before it is deleted, but only if it still uses this one. The data
// source is a member and is destroyed after this body, so it outlives the view.
TkvCatalogueLookView::~TkvCatalogueLookView() {
    if (m_combo) {
        m_combo->CloseUp();
        if (m_combo->ExtProperties()->View() == m_view) {
            m_combo->ExtProperties()->SetListFieldItem(nullptr);
            m_combo->ExtProperties()->SetView(nullptr);
        }
    }
    delete m_view.data();
}

void TkvCatalogueLookView::SyncListField() {
    if (!m_combo) return;
    TkvExtLookupColumn* leftmost = m_view ? m_view->LeftmostVisibleColumn() : nullptr;
    // Without a visible column, or with an unknown one leftmost, the user code is taken, so the
    // combo keeps a list column.
    const bool other = leftmost && (leftmost == m_code || leftmost == m_code2 || leftmost == m_name);
    m_combo->ExtProperties()->SetListFieldItem(other ? leftmost : m_userCode);
}

void TkvCatalogueLookView::ColumnMoved() {
    SyncListField();
    auto* list =
        m_combo ? qobject_cast<TkvExtLookupColumn*>(m_combo->ExtProperties()->ListFieldItem()) : nullptr;
    if (!list || !m_view) return;
    // Cleared first, so that the former list column does not remain as a further sort key.
    m_view->clearSorting(false);
    list->SetSortOrder(TkvExtLookupColumn::soAscending);
}

// Goes through the columns by index, so it covers those the view has at the time of the call.
void TkvCatalogueLookView::RegisterStoredProperties(TkvFormStorage* AStorage) {
    if (!AStorage || !m_view) return;
    const QStringList names = {QStringLiteral("SortOrder"), QStringLiteral("Width")};
    for (int i = 0; i < m_view->columnCount(); ++i)
        AStorage->AddProperties(m_view->column(i), names);
    if (m_combo) AStorage->AddProperties(m_combo, {QStringLiteral("Properties.DropDownWidth")});
}

} // namespace kv
