#pragma once
// The lookup combo box: picks a record of a list dataset and keeps its key; shows the list
// field of that record. The value changes only by an explicit pick from the opened list:
// the wheel over a closed editor does nothing, Up, Down and Backspace open the list, typed
// characters open it and search in it, Delete clears the value. OnInitPopup is always
// followed by OnCloseUp, also when the list cannot open. The default editor of lookup fields.
#include "controls/editors/kvLookupComboBase.h"

#include <QPointer>
#include <QSize>
#include <QVector>

class QTableView;

namespace kvdata {
class DataSet;
class DataSetModel;
} // namespace kvdata

namespace kv {

class TkvLookupComboBoxProperties : public TkvCustomEditProperties {
    Q_OBJECT
    Q_PROPERTY(QObject* ListSource READ ListSourceObject WRITE SetListSourceObject NOTIFY PropertiesChanged)
    Q_PROPERTY(QString KeyFieldNames MEMBER KeyFieldNames NOTIFY PropertiesChanged)
    Q_PROPERTY(QString ListFieldNames MEMBER ListFieldNames NOTIFY PropertiesChanged)
    Q_PROPERTY(int ListFieldIndex MEMBER ListFieldIndex NOTIFY PropertiesChanged)
    Q_PROPERTY(int DropDownRows MEMBER DropDownRows NOTIFY PropertiesChanged)
    Q_PROPERTY(int DropDownWidth MEMBER DropDownWidth NOTIFY PropertiesChanged)
    Q_PROPERTY(bool DropDownSizeable MEMBER DropDownSizeable NOTIFY PropertiesChanged)
    Q_PROPERTY(bool ImmediateDropDown MEMBER ImmediateDropDown NOTIFY PropertiesChanged)
    Q_PROPERTY(int ClearKey MEMBER ClearKey NOTIFY PropertiesChanged)
    Q_PROPERTY(bool ShowHeader MEMBER ShowHeader NOTIFY PropertiesChanged)
    Q_PROPERTY(TkvDropDownListStyle DropDownListStyle MEMBER DropDownListStyle NOTIFY PropertiesChanged)

public:
    enum TkvDropDownListStyle { lsEditList, lsEditFixedList, lsFixedList };
    Q_ENUM(TkvDropDownListStyle)
    static constexpr int DeleteKey = 46;

    Q_INVOKABLE explicit TkvLookupComboBoxProperties(QObject* AParent = nullptr);

    kvdata::DataSource* ListSource() const { return m_listSource; }
    void SetListSource(kvdata::DataSource* ASource);
    QObject* ListSourceObject() const;
    void SetListSourceObject(QObject* ASource);
    QString KeyFieldNames;
    QString ListFieldNames;
    int ListFieldIndex = 0;
    int DropDownRows = 15;
    int DropDownWidth = 0; // 0: the editor's width
    bool DropDownSizeable = true;
    bool ImmediateDropDown = true;
    int ClearKey = DeleteKey;
    bool ShowHeader = false;
    TkvDropDownListStyle DropDownListStyle = lsFixedList;

    // Widths of the list columns (one per name of ListFieldNames; 0: fitted) and their
    // minimum widths. The tools service sets them from stored widths.
    QVector<int> ListColumnWidths;
    QVector<int> ListColumnMinWidths;
    Q_INVOKABLE int ListColumnWidth(int AIndex) const { return ListColumnWidths.value(AIndex); }
    Q_INVOKABLE int ListColumnMinWidth(int AIndex) const { return ListColumnMinWidths.value(AIndex); }
    // A width below the column's minimum lowers the minimum.
    Q_INVOKABLE void SetListColumnWidth(int AIndex, int AWidth);

    // The list dataset when the list can open: a source with an open dataset.
    kvdata::DataSet* ListDataSet() const;
    // The shown list field (ListFieldNames at ListFieldIndex).
    QString ListFieldName() const;
    // The list field of the record whose key is AValue; empty when none (or the key does not
    // compare with the key field).
    QString DisplayText(const QVariant& AValue, bool AFocused) const override;
    bool ValueFromText(const QString& AText, QVariant& AValue, QString& AError) const override;

private:
    QPointer<kvdata::DataSource> m_listSource;
};

class TkvCustomLookupComboBox : public TkvCustomLookupComboBase {
    Q_OBJECT
public:
    explicit TkvCustomLookupComboBox(QWidget* AParent = nullptr);
    TkvLookupComboBoxProperties* LookupProperties() const;

    bool DropDown() override;
    // The open list (nullptr when closed).
    QTableView* ListView() const { return m_view; }
    // Picks the list row ARow as the user does.
    bool PickRow(int ARow);
    // Forgets the size the user gave the list; the next opening computes it again.
    Q_INVOKABLE void ResetPopupSize() { m_popupSize = QSize(); }
    QSize PopupSize() const { return m_popupSize; }

    kvdata::DataSet* KitLookupDataSet() override;
    kvdata::Field* KitLookupKeyField(bool AListSide) override;
    void PasteFromClipboard() override;

protected:
    QWidget* OpenList() const override;
    void PickCurrent() override;
    void Search(const QString& AText) override;
    int ClearKey() const override;
    bool ImmediateDropDown() const override;
    void ListClosed() override;
    bool InnerKeyPress(QKeyEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void UpdateDisplay() override;

private:
    // The list in force: the properties' list source, else the bound lookup field's list.
    struct TkvListInfo {
        kvdata::DataSet* DataSet = nullptr;
        QString KeyField;
        QString ListField;
        QStringList ListFields;
    };
    TkvListInfo List() const;
    int KeyColumn() const;
    int ListColumn() const;

    QTableView* m_view = nullptr;
    kvdata::DataSetModel* m_model = nullptr;
    QSize m_popupSize; // the size the user dragged the list to
};

class TkvLookupComboBox : public TkvCustomLookupComboBox {
    Q_OBJECT
public:
    explicit TkvLookupComboBox(QWidget* AParent = nullptr) : TkvCustomLookupComboBox(AParent) {}
};

class TkvDBLookupComboBox : public TkvCustomLookupComboBox {
    Q_OBJECT
public:
    explicit TkvDBLookupComboBox(QWidget* AParent = nullptr) : TkvCustomLookupComboBox(AParent) {}
};

} // namespace kv
