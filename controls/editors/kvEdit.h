#pragma once
// The base of the framework's editors: a widget hosting the inner editing widget and the
// properties' buttons, carrying the access flags and looks, an edit value (a QVariant, Null
// for empty), the active properties (repository item's or own), the optional binding to a
// field of a data source, and the in-place mode used in grid and tree cells.
//
// Values the user types reach the edit value when the editor validates (leaving it, Enter,
// a post): a text that does not convert is refused with the message of the field (or of the
// editor when unbound) and the old value stays. Errors go to the kit's error handler; the
// kit never ends the program.
#include "controls/base/kvAccess.h"
#include "controls/editors/kvEditProperties.h"
#include "core/interfaces/kvKitIntrospect.h"

#include "platform/data/DataSource.h"

#include <functional>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class QHBoxLayout;
class QMouseEvent;
class QToolButton;

namespace kvdata {
class Field;
}

namespace kv {

class TkvCustomEdit : public QWidget, public IkvControlAccess, public IkvKitIntrospect {
    Q_OBJECT
    Q_PROPERTY(QVariant EditValue READ EditValue WRITE SetEditValue)
    Q_PROPERTY(QObject* Properties READ PropertiesObject)

public:
    ~TkvCustomEdit() override;

    // Own properties (owned by the editor), the repository item (not owned) and the one in force.
    TkvCustomEditProperties* Properties() const { return m_properties; }
    QObject* PropertiesObject() const { return m_properties; }
    TkvCustomEditProperties* RepositoryItem() const { return m_repositoryItem; }
    void SetRepositoryItem(TkvCustomEditProperties* AItem);
    TkvCustomEditProperties* ActiveProperties() const {
        return m_repositoryItem ? m_repositoryItem.data() : m_properties;
    }

    // IkvControlAccess.
    void SetAccess(TkvAccessFlags AFlags) override;
    TkvAccessFlags GetAccess() override { return m_access.Flags(); }
    void SetStyle(QObject* AStyle) override;
    TkvAccessState& Access() { return m_access; }
    // Showing while afVisible is clear leaves the editor hidden.
    void setVisible(bool AVisible) override;

    // The value; setting it from code is not a user modification.
    QVariant EditValue() const { return m_value; }
    void SetEditValue(const QVariant& AValue);
    // Modified by the user since the editor was entered (or since the last post).
    bool IsModified() const { return m_modified; }
    // Whether the user may change the value now: not while afReadOnly (in cells: the
    // active properties' afReadOnly), the properties' ReadOnly, or a read-only binding.
    virtual bool CanModify() const;
    // Takes the edited text into the value; false (error reported, old value shown) when
    // it does not convert or OnValidate refuses it.
    bool ValidateEdit();
    // Validates and writes a modified value to the bound field; false when refused.
    bool PostEditValue();
    // Text editing of the inner editor; cut copies when the editor may not be modified.
    virtual void CutToClipboard();
    virtual void CopyToClipboard();
    virtual void PasteFromClipboard();
    bool HasFocusInside() const { return m_focused; }

    // DB binding (the DB variants of each kind set it).
    void SetDataBinding(kvdata::DataSource* ASource, const QString& AFieldName);
    kvdata::DataSource* DataSource() const { return m_source; }
    QString DataField() const { return m_fieldName; }
    kvdata::Field* Field() const;
    // The field the value is read from and posted to: the bound field, or for a lookup field
    // the own key field behind it (lookup editors).
    virtual kvdata::Field* ValueField() const { return Field(); }
    bool IsBound() const { return !m_fieldName.isEmpty() || m_source; }

    // In-place mode: editing a cell of AHost (a grid site or tree), whose column is AColumn.
    void SetInplace(QObject* AHost, QObject* AColumn);
    bool IsInplace() const { return m_inplace; }
    QObject* InplaceHost() const { return m_host; }

    // The kit's handler of refused values and failed posts; by default a message box that
    // does not block. ASender is the editor.
    // In cells: the host's double-click handler (the delegate sets it); editors that hand
    // double clicks on call it instead of acting themselves.
    std::function<void(QObject* AEditor)> InplaceDblClick;
    // In cells: the host's mouse-up handler; a check box hands its mouse-up to it instead
    // of toggling.
    std::function<void(QObject* AEditor, QMouseEvent* AEvent)> InplaceMouseUp;

    using TkvErrorHandler = std::function<void(QWidget* ASender, const QString& AMessage)>;
    static TkvErrorHandler& ErrorHandler();

    // IkvKitIntrospect.
    kvdata::DataSet* KitDataSet() override;
    kvdata::Field* KitField() override;
    QString KitFieldName() override;
    kvdata::DataSource* KitDataSource() override { return m_source; }
    // The binding of a read-only data source: the editor changes nothing through it.
    void KitSetLinkReadOnly(bool AReadOnly) override;
    QString KitCaption() override { return DisplayTextNow(); }
    QObject* KitInplaceEditColumn() override;
    bool KitIsOwnedByGrid() override { return m_inplace; }
    bool KitIsInplaceEditorOfGridSite() override { return m_inplace; }
    bool KitPostActiveEdit() override;
    bool KitIsReadOnly() override { return ActiveProperties()->ReadOnly(); }
    void KitSetReadOnly(bool AReadOnly) override { m_properties->SetReadOnly(AReadOnly); }
    kvdata::DataSet* KitLookupDataSet() override;
    kvdata::Field* KitLookupKeyField(bool AListSide) override;

signals:
    // The value changed (by the user or by code).
    void EditValueChanged();
    // In cells: the user finished editing (Enter, Tab) and the host should commit.
    void EditingFinished();

protected:
    TkvCustomEdit(TkvCustomEditProperties* AProperties, QWidget* AParent, bool ALooks = true);

    // Places the inner widget (left of the buttons) and watches its focus and keys.
    void SetInner(QWidget* AInner);
    QWidget* Inner() const { return m_inner; }
    // Shows the value in the inner widget (editing text while focused).
    virtual void UpdateDisplay();
    // The text currently shown; kinds without text answer the value's display text.
    virtual QString DisplayTextNow() const;
    // Reads the inner widget into a value; false with AError when it does not convert.
    virtual bool ReadDisplay(QVariant& AValue, QString& AError);
    // Kinds whose inner widget holds no text override these.
    virtual QString InnerText() const;
    virtual void SetInnerText(const QString& AText);
    virtual void SetInnerReadOnly(bool AReadOnly);
    // A button was clicked; index 0 of drop-down kinds opens the list.
    virtual void ButtonClicked(int AIndex);
    void FireButtonClick(int AIndex);
    // Keys reaching the inner widget; true when consumed.
    virtual bool InnerKeyPress(QKeyEvent* AEvent);
    // The user changed the edited text: starts editing the record, marks modified, OnChange.
    // false when the change is not allowed (the text is put back).
    bool UserChanging();
    // The user picked a value (check box, lists): checks, stores, posts when ImmediatePost.
    bool UserSetValue(const QVariant& AValue);
    // The user cleared the value (lookups' clear key): nothing when the value may not change.
    void UserClear();
    // Re-reads the bound field's value (not while a user modification is pending).
    void LoadFromField();
    virtual void PropertiesChangedEvent();
    void ReportError(const QString& AMessage);

    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    // The flat one-pixel frame of stand-alone editors (cells have none).
    void paintEvent(QPaintEvent* AEvent) override;

    QVariant m_value;
    bool m_modified = false;
    bool m_focused = false;
    bool m_updating = false; // the display is being set by code

private:
    void RebuildButtons();
    // The bound field is a look-up field keyed on AKey.
    bool ShowsLookupOf(const kvdata::Field* AKey) const;
    void ConnectProperties(TkvCustomEditProperties* AProperties);
    void SetValueInternal(const QVariant& AValue);
    void InnerFocusIn();
    void InnerFocusOut();

    TkvCustomEditProperties* m_properties;
    QPointer<TkvCustomEditProperties> m_repositoryItem;
    TkvAccessState m_access;
    QHBoxLayout* m_layout;
    QWidget* m_inner = nullptr;
    QList<QToolButton*> m_buttons;
    QString m_buttonSignature;
    QPointer<kvdata::DataSource> m_source;
    QString m_fieldName;
    bool m_inplace = false;
    bool m_linkReadOnly = false;
    QPointer<QObject> m_host;
    QPointer<QObject> m_column;
};

} // namespace kv
