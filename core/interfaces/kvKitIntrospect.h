#pragma once
// What the tools service asks of a control of the control kit without knowing its class:
// the dataset, field and lookup list it shows, its caption, whether it edits a grid cell,
// how to post its pending value and how to move through its records. Each kit class
// implements what applies to it; every default answers "nothing", so the service treats an
// unknown control as the Parts of the tools service say (nil, empty text, no action).
// core cannot include the kit: it reaches the controls through this interface only.
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

class QObject;

namespace kvdata {
class DataSet;
class DataSource;
class Field;
} // namespace kvdata

namespace kv {

class IkvKitIntrospect {
public:
    virtual ~IkvKitIntrospect() = default;

    enum class TkvKitNavigation { First, Prior, Next, Last };

    // Data the control shows: a grid its focused (or first) view's dataset, a stand-alone
    // editor its binding's, an in-place editor the dataset of the grid site's view.
    virtual kvdata::DataSet* KitDataSet() { return nullptr; }
    // The field of a column, of a bound editor, or of the focused item under an in-place editor.
    virtual kvdata::Field* KitField() { return nullptr; }
    // The field name also where the field is not found (an unopened dataset).
    virtual QString KitFieldName() { return QString(); }
    // The data source of a DB editor's binding (read-only marking of data sources).
    virtual kvdata::DataSource* KitDataSource() { return nullptr; }
    // A control's text or a grid item's caption; a null string when the control has none.
    virtual QString KitCaption() { return QString(); }
    // The name of a view (grid: focused or first view; site: its view).
    virtual QString KitViewName() { return QString(); }
    // The lookup list of a lookup editor or lookup column, and its key field: the list's key
    // field (AListSide) or the own side's field.
    virtual kvdata::DataSet* KitLookupDataSet() { return nullptr; }
    virtual kvdata::Field* KitLookupKeyField(bool AListSide) { return nullptr; }

    // In-place editing: the editor of a grid or tree cell answers the focused column and
    // its host; anything else answers itself / false.
    virtual QObject* KitInplaceEditColumn() { return nullptr; }
    virtual bool KitIsOwnedByGrid() { return false; }
    virtual bool KitIsInplaceEditorOfGridSite() { return false; }

    // Editors: writes a value modified since the editor was entered to its data source;
    // true when something was posted.
    virtual bool KitPostActiveEdit() { return false; }
    // Read-only state set by code: properties' ReadOnly (an editor, a list box).
    virtual bool KitIsReadOnly() { return false; }
    virtual void KitSetReadOnly(bool AReadOnly) {}
    // The control's link to its data source is read-only (the data source was made read-only):
    // it changes no value of the source, whatever its own settings allow.
    virtual void KitSetLinkReadOnly(bool AReadOnly) {}

    // Grids and trees.
    virtual QObject* KitGridRecordAtCursor() { return nullptr; }
    virtual QObject* KitFocusedColumn() { return nullptr; }
    virtual void KitFocusFirstColumn() {}
    virtual bool KitGoto(TkvKitNavigation AWhere) { return false; }
    // A token of the focus position: grid mode the dataset record number, loaded mode the
    // focused row index (ARelative: less the number of selected rows, for deletes).
    virtual QVariant KitStoreFocus(bool ARelative) { return QVariant(); }
    virtual void KitRestoreFocus(const QVariant& AToken, bool ARelative) {}
    // Image combos (editors, columns, repository items): a new item; false when not one.
    virtual bool KitAddImageComboItem(const QVariant& AValue, const QString& ADescription, int ATag) {
        return false;
    }
};

// AObject's introspection, or nullptr for objects outside the kit.
inline IkvKitIntrospect* KitIntrospect(QObject* AObject) {
    return dynamic_cast<IkvKitIntrospect*>(AObject);
}

// The controls bound to each data source, in binding order (the tools service walks them
// last to first to mark them read-only). DB editors and DB grid views register when bound and
// leave when unbound or destroyed.
void KitRegisterBoundControl(kvdata::DataSource* ASource, QObject* AControl);
void KitUnregisterBoundControl(kvdata::DataSource* ASource, QObject* AControl);
QList<QObject*> KitBoundControls(kvdata::DataSource* ASource);

} // namespace kv
