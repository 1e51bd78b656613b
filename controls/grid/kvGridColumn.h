#pragma once
// Grid columns of the framework: a record-view column with access flags (the visibility and
// read-only gates), an own content style put in force by afStyled, and editor properties
// chosen by class name that receive the column's flags, also when they are re-created.
#include "controls/base/kvAccess.h"
#include "controls/base/kvStyles.h"
#include "controls/editors/kvEditProperties.h"
#include "core/interfaces/kvKitIntrospect.h"
#include "platform/grid/GridColumn.h"

#include <functional>
#include <QPointer>

namespace kv {

class TkvCustomGridTableView;

class TkvGridColumn : public kvgrid::GridColumn, public IkvControlAccess, public IkvKitIntrospect {
    Q_OBJECT
    Q_PROPERTY(QString PropertiesClassName READ PropertiesClassName WRITE SetPropertiesClassName)
    Q_PROPERTY(QVariant Tag MEMBER tag)

public:
    explicit TkvGridColumn(QObject* AParent = nullptr);

    TkvCustomGridTableView* View() const;

    // The gates: Visible needs afVisible; Hidden is set while afVisible is clear.
    bool isVisible() const override;
    void setVisible(bool AVisible) override;
    bool isHidden() const override;
    void setHidden(bool AHidden) override;
    bool isEditable() const override;

    // IkvControlAccess.
    void SetAccess(TkvAccessFlags AFlags) override;
    TkvAccessFlags GetAccess() override { return m_access; }
    void SetStyle(QObject* AStyle) override;
    // The content style in force (the own style while afStyled, or one set by other code).
    TkvStyle* StylesContent() const { return m_content; }
    void SetStylesContent(TkvStyle* AStyle);
    TkvStyle* OwnStyle() const { return m_ownStyle; }

    // Editor properties: the repository item's when assigned, else the own.
    QString PropertiesClassName() const;
    void SetPropertiesClassName(const QString& AClassName);
    TkvCustomEditProperties* Properties() const { return m_properties; }
    TkvCustomEditProperties* RepositoryItem() const { return m_repositoryItem; }
    void SetRepositoryItem(TkvCustomEditProperties* AItem);
    TkvCustomEditProperties* ActiveProperties() const;
    // Per record: the properties that paint and edit the cell of record ARecordIndex (a value
    // column whose editor follows each record's type); nullptr keeps the active properties.
    // The hook keeps ownership of what it answers.
    std::function<TkvCustomEditProperties*(TkvGridColumn* ASender, int ARecordIndex)> OnGetProperties;
    TkvCustomEditProperties* PropertiesForRecord(int ARecordIndex);
    // Date properties show the value itself unless the bound field formats its own text.
    void ApplyDateDisplay();

    // IkvKitIntrospect.
    kvdata::DataSet* KitDataSet() override;
    kvdata::Field* KitField() override;
    QString KitFieldName() override { return fieldName(); }
    QString KitCaption() override;
    kvdata::DataSet* KitLookupDataSet() override;
    kvdata::Field* KitLookupKeyField(bool AListSide) override;
    // A column with image combo properties takes the item into them.
    bool KitAddImageComboItem(const QVariant& AValue, const QString& ADescription, int ATag) override;

private:
    // The properties object changed (assigned, re-created): the flags go to it.
    void PropertiesReplaced();
    // A change notice forwarded by the properties: handled under the guard, so the flags
    // they received do not go back to them.
    void PropertiesNotice();
    void HandFlags();
    void ApplyStyleRule();
    void Watch(TkvCustomEditProperties* AProperties);

    TkvAccessFlags m_access = 0;
    bool m_packVisible = true;
    bool m_packHidden = false;
    bool m_guard = false;
    QPointer<TkvCustomEditProperties> m_properties;
    QPointer<TkvCustomEditProperties> m_repositoryItem;
    TkvStyle* m_ownStyle = nullptr;
    QPointer<TkvStyle> m_content;
};

// A column bound to a dataset field through the view's data controller.
class TkvGridDBColumn : public TkvGridColumn {
    Q_OBJECT
public:
    explicit TkvGridDBColumn(QObject* AParent = nullptr) : TkvGridColumn(AParent) {}
};

} // namespace kv
