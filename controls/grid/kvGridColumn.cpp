/*
 * Implements a grid column whose visibility, editing and content style are limited by a set of
 * access flags. SetAccess stores the flags, hands them to the editor properties in use and works
 * out the style again. Those properties are a repository item when one is set, otherwise an own
 * object created by class name, and a replacement of either runs through PropertiesReplaced. While
 * m_guard is set, during a change notice, the flags are not handed back to the object that sent
 * it. Field data is reached through the parent view, so it is null without one.
 */
#include "controls/grid/kvGridColumn.h"

#include "controls/base/kvFieldLookup.h"
#include "controls/base/kvStyles.h"
#include "controls/editors/kvEditorRegistry.h"
#include "controls/editors/kvEditProperties.h"
#include "controls/editors/kvImageComboEdit.h"
#include "controls/editors/kvNumberEdit.h"
#include "controls/grid/kvGridTableView.h"
#include "platform/data/DataSet.h"

namespace kv {

TkvGridColumn::TkvGridColumn(QObject* AParent) : kvgrid::GridColumn(AParent) {
    // The framework's column defaults: sorting on, no filtering UI.
    SetAccess(kvDefaultAccessFlags);
}

TkvCustomGridTableView* TkvGridColumn::View() const {
    return qobject_cast<TkvCustomGridTableView*>(parent());
}

bool TkvGridColumn::isVisible() const {
    return m_packVisible && (m_access & afVisible);
}

void TkvGridColumn::setVisible(bool AVisible) {
    m_packVisible = AVisible && (m_access & afVisible);
    // The mark set here outlasts the flag: once a column without afVisible has been through this
    // call, isHidden() stays true until setHidden(false) is called with the flag granted.
    if (!(m_access & afVisible)) m_packHidden = true;
    GridColumn::setVisible(m_packVisible);
    // Keys and searches go to a column the user sees: the focus leaves a column that is hidden.
    TkvCustomGridTableView* view = View();
    if (!view) return;
    if (m_packVisible) {
        // The first column shown takes the focus from a hidden one (a hidden key column in front).
        GridColumn* focused = view->focusedColumn();
        if (focused && focused != this && !focused->isVisible()) view->setFocusedColumn(this);
        return;
    }
    if (view->focusedColumn() != this) return;
    // With no visible column left the loop ends without a match and the focus stays on this one.
    for (int i = 0; i < view->columnCount(); ++i)
        if (view->column(i)->isVisible()) {
            view->setFocusedColumn(view->column(i));
            return;
        }
}

bool TkvGridColumn::isHidden() const {
    return m_packHidden || !(m_access & afVisible);
}

void TkvGridColumn::setHidden(bool AHidden) {
    m_packHidden = AHidden || !(m_access & afVisible);
}

bool TkvGridColumn::isEditable() const {
    return GridColumn::isEditable() && !(m_access & afReadOnly);
}

void TkvGridColumn::SetAccess(TkvAccessFlags AFlags) {
    // Coming from flags that held afVisible, this clears m_packVisible and leaves m_packHidden
    // alone. Granting the flag again therefore does not show the column; that takes a
    // setVisible(true).
    if (!(AFlags & afVisible)) setVisible(false); // consults the flags still stored
    m_access = AFlags;
    HandFlags();
    ApplyStyleRule();
    emit changed();
}

void TkvGridColumn::SetStyle(QObject* AStyle) {
    if (!m_ownStyle) m_ownStyle = new TkvStyle(this);
    // An object that is no TkvStyle leaves the own style's values as they were.
    if (auto* style = qobject_cast<TkvStyle*>(AStyle)) style->AssignTo(*m_ownStyle);
    ApplyStyleRule();
}

void TkvGridColumn::SetStylesContent(TkvStyle* AStyle) {
    m_content = AStyle;
    ApplyStyleRule();
}

// Only with an own style: afStyled puts it in force; without afStyled it leaves only when
// it is the one in force.
void TkvGridColumn::ApplyStyleRule() {
    if (m_ownStyle) {
        if (m_access & afStyled)
            m_content = m_ownStyle;
        else if (m_content == m_ownStyle)
            m_content = nullptr;
    }
    // Starting from an empty style drops values the previous style had assigned and this one does
    // not.
    contentStyle = {};
    if (m_content) {
        if (m_content->IsAssigned(TkvStyle::svColor)) contentStyle.color = m_content->Color();
        if (m_content->IsAssigned(TkvStyle::svTextColor)) contentStyle.textColor = m_content->TextColor();
        if (m_content->IsAssigned(TkvStyle::svBold)) contentStyle.bold = m_content->Bold();
    }
    emit changed();
}

QString TkvGridColumn::PropertiesClassName() const {
    return m_properties ? m_properties->ClassName() : QString();
}

void TkvGridColumn::SetPropertiesClassName(const QString& AClassName) {
    // Naming the current class again keeps the object and its settings. The m_properties test
    // matters for an empty name, which would otherwise count as equal while no object exists.
    if (PropertiesClassName().compare(AClassName, Qt::CaseInsensitive) == 0 && m_properties) return;
    TkvCustomEditProperties* created = TkvEditorRegistry::Instance().CreateProperties(AClassName, this);
    // New properties take the bound field's alignment: numbers to the right.
    if (const kvdata::Field* f = KitField(); created && f && kvdata::isNumericType(f->dataType())) {
        created->Alignment = TkvCustomEditProperties::taRightJustify;
        // Whole-number fields take no decimals: a typed "12.5" could not be stored.
        const bool whole = f->dataType() == kvdata::FieldType::Integer ||
                           f->dataType() == kvdata::FieldType::SmallInt ||
                           f->dataType() == kvdata::FieldType::LargeInt;
        if (auto* number = qobject_cast<TkvNumberEditProperties*>(created); number && whole)
            number->SetDecimalPlaces(0);
    }
    if (m_properties) m_properties->deleteLater();
    m_properties = created;
    // While a repository item is in force the own object is stored but not watched;
    // SetRepositoryItem(nullptr) connects it later.
    if (!m_repositoryItem) Watch(created);
    PropertiesReplaced();
}

void TkvGridColumn::SetRepositoryItem(TkvCustomEditProperties* AItem) {
    // Has to happen before the pointer changes, since Watch can only disconnect the item stored
    // now.
    if (m_repositoryItem) disconnect(m_repositoryItem, nullptr, this, nullptr);
    m_repositoryItem = AItem;
    Watch(ActiveProperties());
    PropertiesReplaced();
}

TkvCustomEditProperties* TkvGridColumn::ActiveProperties() const {
    return m_repositoryItem ? m_repositoryItem.data() : m_properties.data();
}

bool TkvGridColumn::KitAddImageComboItem(const QVariant& AValue, const QString& ADescription, int ATag) {
    auto* props = qobject_cast<TkvImageComboBoxProperties*>(ActiveProperties());
    if (!props) return false;
    props->AddItem(AValue, ADescription, -1, ATag);
    return true;
}

TkvCustomEditProperties* TkvGridColumn::PropertiesForRecord(int ARecordIndex) {
    if (OnGetProperties)
        if (TkvCustomEditProperties* props = OnGetProperties(this, ARecordIndex)) return props;
    return ActiveProperties();
}

void TkvGridColumn::Watch(TkvCustomEditProperties* AProperties) {
    // Disconnecting first keeps repeated calls from stacking up connections, which would deliver
    // each notice several times.
    if (m_properties) disconnect(m_properties, nullptr, this, nullptr);
    if (m_repositoryItem) disconnect(m_repositoryItem, nullptr, this, nullptr);
    if (AProperties)
        connect(AProperties, &TkvCustomEditProperties::PropertiesChanged, this,
                &TkvGridColumn::PropertiesNotice);
}

void TkvGridColumn::PropertiesReplaced() {
    if (!m_guard) {
        HandFlags();
        ApplyDateDisplay();
    }
    emit changed();
}

void TkvGridColumn::ApplyDateDisplay() {
    TkvCustomEditProperties* props = ActiveProperties();
    if (m_guard || !props || props->ClassName() != QLatin1String("TkvDateEditProperties")) return;
    const kvdata::Field* f = KitField();
    // Without a field there is no text handler either, so the value itself is used.
    props->setProperty("UseValueWhenFocused", !f || !f->hasGetTextHandler());
}

void TkvGridColumn::PropertiesNotice() {
    // Restores the former value, not false, so a nested notice cannot end the guard of the outer
    // one.
    struct Guard {
        bool& flag;
        bool saved;
        explicit Guard(bool& f) : flag(f), saved(f) { flag = true; }
        ~Guard() { flag = saved; }
    } guard(m_guard);
    PropertiesReplaced();
}

void TkvGridColumn::HandFlags() {
    if (m_guard) return;
    if (auto* props = ActiveProperties()) props->SetAccess(m_access);
}

kvdata::DataSet* TkvGridColumn::KitDataSet() {
    return View() ? View()->dataSet() : nullptr;
}

kvdata::Field* TkvGridColumn::KitField() {
    return View() ? View()->fieldOf(this) : nullptr;
}

QString TkvGridColumn::KitCaption() {
    // The own caption comes first, then the field's label, and without a field the plain field
    // name.
    if (!caption().isEmpty()) return caption();
    kvdata::Field* f = KitField();
    return f ? f->displayLabel() : fieldName();
}

kvdata::DataSet* TkvGridColumn::KitLookupDataSet() {
    return LookupDataSetOf(KitField());
}

kvdata::Field* TkvGridColumn::KitLookupKeyField(bool AListSide) {
    return LookupKeyFieldOf(KitField(), AListSide);
}

} // namespace kv
