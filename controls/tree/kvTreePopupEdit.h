#pragma once
// The tree pop-up editor: picks one record of a list whose records point to their parent and
// keeps its key; shows the first list field of that record. A data-aware tree drops down below
// the editor: it is attached to the list when the pop-up opens (positioned on the current value)
// and detached when it closes, so the list can move freely in between. A click on a node's cell
// (not its expand button) or Enter picks; Escape cancels; typing never changes the value (it
// opens the tree and searches in it); Delete clears. An unready or empty list never opens, but
// the close events still follow the init event.
#include "controls/editors/kvLookupComboBase.h"

#include <QPointer>
#include <QSize>

namespace kvdata {
class DataSet;
class DataSource;
} // namespace kvdata

namespace kv {

class TkvDBTreeList;
class TkvEditorRegistry;

class TkvTreePopupEditProperties : public TkvCustomEditProperties {
    Q_OBJECT
    Q_PROPERTY(QObject* ListSource READ ListSourceObject WRITE SetListSourceObject NOTIFY PropertiesChanged)
    Q_PROPERTY(QString ListKeyFieldName MEMBER ListKeyFieldName NOTIFY PropertiesChanged)
    Q_PROPERTY(QString ListParentFieldName MEMBER ListParentFieldName NOTIFY PropertiesChanged)
    Q_PROPERTY(QString ListFieldNames MEMBER ListFieldNames NOTIFY PropertiesChanged)
    Q_PROPERTY(int ClearKey MEMBER ClearKey NOTIFY PropertiesChanged)
    Q_PROPERTY(bool ImmediateDropDown MEMBER ImmediateDropDown NOTIFY PropertiesChanged)
    Q_PROPERTY(bool ImmediatePopup MEMBER ImmediatePopup NOTIFY PropertiesChanged)
    Q_PROPERTY(bool PopupAutoSize MEMBER PopupAutoSize NOTIFY PropertiesChanged)
    Q_PROPERTY(bool PopupSizeable MEMBER PopupSizeable NOTIFY PropertiesChanged)
    Q_PROPERTY(bool PopupSysPanelStyle MEMBER PopupSysPanelStyle NOTIFY PropertiesChanged)
    Q_PROPERTY(int PopupWidth MEMBER PopupWidth NOTIFY PropertiesChanged)
    Q_PROPERTY(int PopupHeight MEMBER PopupHeight NOTIFY PropertiesChanged)

public:
    static constexpr int DeleteKey = 46;

    Q_INVOKABLE explicit TkvTreePopupEditProperties(QObject* AParent = nullptr);

    // The list's data source; a source that is destroyed leaves it empty.
    kvdata::DataSource* ListSource() const { return m_listSource; }
    void SetListSource(kvdata::DataSource* ASource);
    QObject* ListSourceObject() const;
    void SetListSourceObject(QObject* ASource);
    QString ListKeyFieldName;
    QString ListParentFieldName;
    QString ListFieldNames; // ";"-separated; the first is the editor's text
    int ClearKey = DeleteKey;
    bool ImmediateDropDown = true;
    bool ImmediatePopup = false;
    bool PopupAutoSize = false;
    bool PopupSizeable = true;
    bool PopupSysPanelStyle = true;
    int PopupWidth = 350;
    int PopupHeight = 300;

    // The list dataset when the list is ready: a source with an open dataset.
    kvdata::DataSet* ListDataSet() const;
    // The first field of ListFieldNames of the record whose key is AValue; empty when none.
    QString DisplayText(const QVariant& AValue, bool AFocused) const override;
    bool ValueFromText(const QString& AText, QVariant& AValue, QString& AError) const override;
    void Assign(const TkvCustomEditProperties& ASource) override;

private:
    void WatchSource(kvdata::DataSource* ASource);
    QPointer<kvdata::DataSource> m_listSource;
};

class TkvCustomTreePopupEdit : public TkvCustomLookupComboBase {
    Q_OBJECT
public:
    explicit TkvCustomTreePopupEdit(QWidget* AParent = nullptr);
    TkvTreePopupEditProperties* TreePopupProperties() const;

    // The tree of the pop-up, made with the editor.
    TkvDBTreeList* Tree() const { return m_tree; }
    bool DropDown() override;
    // Picks the focused node of the open tree as Enter does; false when nothing was picked.
    bool PickFocused();
    QSize PopupSize() const { return m_popupSize; }

    kvdata::DataSet* KitLookupDataSet() override;

protected:
    QWidget* OpenList() const override;
    void PickCurrent() override { PickFocused(); }
    void Search(const QString& AText) override;
    int ClearKey() const override;
    bool ImmediateDropDown() const override;
    void ListClosed() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void UpdateDisplay() override;

private:
    // Puts the tree's columns on ListFieldNames (unless they already are, in any letter case)
    // and attaches it to the list.
    void AttachTree(const TkvTreePopupEditProperties& AProperties);

    TkvDBTreeList* m_tree;
    QSize m_popupSize; // the size the user dragged the pop-up to
};

class TkvTreePopupEdit : public TkvCustomTreePopupEdit {
    Q_OBJECT
public:
    explicit TkvTreePopupEdit(QWidget* AParent = nullptr) : TkvCustomTreePopupEdit(AParent) {}
};

// Registers the editor as "kvTreePopup".
void RegisterTreePopupEditor(TkvEditorRegistry& ARegistry);

} // namespace kv
