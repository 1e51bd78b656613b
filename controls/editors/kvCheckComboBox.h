#pragma once
// The check combo box: a drop-down list of items, each with a check mark. The value holds one
// state character per item ("1" ticked, "0" not), so it survives items being renamed; the text
// is the ticked items' short descriptions (their descriptions when they have none) joined by
// Delimiter without blanks, EmptySelectionText when none is ticked. A click or Space in the list
// toggles an item; Enter or Escape closes the list.
#include "controls/editors/kvEdit.h"

#include <QList>

class QLineEdit;
class QListWidget;

namespace kv {

class TkvDropDown;

struct TkvCheckComboBoxItem {
    Q_GADGET
    Q_PROPERTY(QString Description MEMBER Description)
    Q_PROPERTY(QString ShortDescription MEMBER ShortDescription)
    Q_PROPERTY(bool Enabled MEMBER Enabled)

public:
    QString Description;
    QString ShortDescription;
    bool Enabled = true;
    // The text the item contributes to the editor's text.
    QString Shown() const { return ShortDescription.isEmpty() ? Description : ShortDescription; }
    bool operator==(const TkvCheckComboBoxItem&) const = default;
};

class TkvCheckComboBoxProperties : public TkvCustomEditProperties {
    Q_OBJECT
    Q_PROPERTY(QList<kv::TkvCheckComboBoxItem> Items MEMBER Items NOTIFY PropertiesChanged)
    Q_PROPERTY(QString Delimiter MEMBER Delimiter NOTIFY PropertiesChanged)
    Q_PROPERTY(QString EmptySelectionText MEMBER EmptySelectionText NOTIFY PropertiesChanged)
    Q_PROPERTY(int DropDownRows MEMBER DropDownRows NOTIFY PropertiesChanged)

public:
    Q_INVOKABLE explicit TkvCheckComboBoxProperties(QObject* AParent = nullptr);
    QList<TkvCheckComboBoxItem> Items;
    QString Delimiter = QStringLiteral(";");
    QString EmptySelectionText;
    int DropDownRows = 15;

    // Appends an item (code fills the list this way).
    void AddItem(const QString& ADescription, const QString& AShortDescription = QString());
    bool IsChecked(const QVariant& AValue, int AIndex) const;
    // The value with item AIndex set to AChecked: one state character per item.
    QVariant WithState(const QVariant& AValue, int AIndex, bool AChecked) const;
    QString DisplayText(const QVariant& AValue, bool AFocused) const override;
    // The items named in AText (separated by Delimiter, short description or description, any
    // case); a name of no item fails.
    bool ValueFromText(const QString& AText, QVariant& AValue, QString& AError) const override;
};

class TkvCustomCheckComboBox : public TkvCustomEdit {
    Q_OBJECT
public:
    explicit TkvCustomCheckComboBox(QWidget* AParent = nullptr);
    TkvCheckComboBoxProperties* CheckComboProperties() const;
    QLineEdit* LineEdit() const;
    // The list while dropped down (nullptr otherwise).
    QListWidget* List() const;
    bool IsDroppedDown() const { return List() != nullptr; }
    void DropDown();
    void CloseUp();

protected:
    void ButtonClicked(int AIndex) override;
    bool InnerKeyPress(QKeyEvent* AEvent) override;
    bool ReadDisplay(QVariant& AValue, QString& AError) override;
    void SetInnerReadOnly(bool AReadOnly) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void ToggleItem(int AIndex);
    void FillChecks();
    TkvDropDown* m_popup = nullptr;
    QListWidget* m_list = nullptr;
    bool m_closing = false;
};

class TkvCheckComboBox : public TkvCustomCheckComboBox {
    Q_OBJECT
public:
    explicit TkvCheckComboBox(QWidget* AParent = nullptr) : TkvCustomCheckComboBox(AParent) {}
};

} // namespace kv
