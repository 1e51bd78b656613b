#pragma once
// The extended lookup combo box: a lookup whose list is a grid view of several columns. The
// value is the key (KeyFieldNames) of the picked record of the view's dataset; the box shows,
// and typing searches, the list column (ListFieldItem). The view belongs to whoever set it
// (the combo only shows it while the list is open). Keyboard as in the plain lookup: Up, Down,
// F4, Alt+Down and typed characters open the list; in the list the arrows and pages move,
// typed characters search in the list column, Backspace takes the last one back, Enter picks,
// Escape closes; Delete on the closed box clears the value.
#include "controls/editors/kvExtLookupView.h"
#include "controls/editors/kvLookupComboBase.h"

#include <QPointer>
#include <QSize>

namespace kv {

class TkvExtLookupComboBoxProperties : public TkvCustomEditProperties {
    Q_OBJECT
    Q_PROPERTY(QString KeyFieldNames MEMBER KeyFieldNames NOTIFY PropertiesChanged)
    Q_PROPERTY(int DropDownRows MEMBER DropDownRows NOTIFY PropertiesChanged)
    Q_PROPERTY(int DropDownWidth MEMBER DropDownWidth NOTIFY PropertiesChanged)
    Q_PROPERTY(bool DropDownSizeable MEMBER DropDownSizeable NOTIFY PropertiesChanged)
    Q_PROPERTY(bool ImmediateDropDown MEMBER ImmediateDropDown NOTIFY PropertiesChanged)
    Q_PROPERTY(bool GridMode MEMBER GridMode NOTIFY PropertiesChanged)

public:
    static constexpr int DeleteKey = 46;
    Q_INVOKABLE explicit TkvExtLookupComboBoxProperties(QObject* AParent = nullptr);

    // The list view (not owned) and the column shown in the box and searched.
    TkvExtLookupView* View() const { return m_view; }
    void SetView(TkvExtLookupView* AView);
    TkvGridColumn* ListFieldItem() const { return m_listColumn; }
    void SetListFieldItem(TkvGridColumn* AColumn);

    QString KeyFieldNames;
    int DropDownRows = 15;
    int DropDownWidth = 0; // 0: the editor's width or the columns' widths
    bool DropDownSizeable = true;
    bool ImmediateDropDown = true;
    bool GridMode = true;
    int ClearKey = DeleteKey;

    QString DisplayText(const QVariant& AValue, bool AFocused) const override;
    bool ValueFromText(const QString& AText, QVariant& AValue, QString& AError) const override;

private:
    QPointer<TkvExtLookupView> m_view;
    QPointer<TkvGridColumn> m_listColumn;
};

class TkvCustomExtLookupComboBox : public TkvCustomLookupComboBase {
    Q_OBJECT
public:
    explicit TkvCustomExtLookupComboBox(QWidget* AParent = nullptr);
    ~TkvCustomExtLookupComboBox() override;
    TkvExtLookupComboBoxProperties* ExtProperties() const;

    // Opens the list (the init, pop-up and close events as the plain lookup fires them).
    bool DropDown() override;
    // The view row ARow picked as the user does.
    bool PickRow(int ARow);
    // The frame around the open list (nullptr while closed).
    QWidget* PopupWindow() const;

    // The list is the view's dataset and its key field KeyFieldNames, so a form called from the
    // box knows what to hand back; the box's own side is the field it is bound to.
    kvdata::DataSet* KitLookupDataSet() override;
    kvdata::Field* KitLookupKeyField(bool AListSide) override;

protected:
    QWidget* OpenList() const override;
    void PickCurrent() override;
    void Search(const QString& AText) override;
    int ClearKey() const override;
    bool ImmediateDropDown() const override;
    void ListClosed() override;
    void UpdateDisplay() override;

private:
    void ReleaseView();

    QPointer<TkvExtLookupView> m_shown; // the view while it sits in the pop-up
    int m_searchRow = -1;               // the row the search text matched, -1 when none
};

class TkvExtLookupComboBox : public TkvCustomExtLookupComboBox {
    Q_OBJECT
public:
    explicit TkvExtLookupComboBox(QWidget* AParent = nullptr) : TkvCustomExtLookupComboBox(AParent) {}
};

class TkvDBExtLookupComboBox : public TkvCustomExtLookupComboBox {
    Q_OBJECT
public:
    explicit TkvDBExtLookupComboBox(QWidget* AParent = nullptr) : TkvCustomExtLookupComboBox(AParent) {}
};

} // namespace kv
