/*
 * Declares drop-down list and multi-line text editors on top of the common editor base. A
 * properties object holds the settings; when it reports a change, the base calls
 * PropertiesChangedEvent, and the overrides carry text, read-only state and keys between the base
 * and a Qt widget. They are needed because the base handles a QLineEdit by itself but does little
 * for another inner widget. The DB classes add no members to their custom base.
 */
#pragma once
// Combo box (a list of texts, free text or fixed list, 15 rows) and memo editors.
#include "controls/editors/kvEdit.h"

class QComboBox;
class QPlainTextEdit;

namespace kv {

class TkvComboBoxProperties : public TkvCustomEditProperties {
    Q_OBJECT
    Q_PROPERTY(QStringList Items MEMBER Items NOTIFY PropertiesChanged)
    Q_PROPERTY(int DropDownRows MEMBER DropDownRows NOTIFY PropertiesChanged)
    Q_PROPERTY(TkvDropDownListStyle DropDownListStyle MEMBER DropDownListStyle NOTIFY PropertiesChanged)

public:
    enum TkvDropDownListStyle { lsEditList, lsEditFixedList, lsFixedList };
    Q_ENUM(TkvDropDownListStyle)

    Q_INVOKABLE explicit TkvComboBoxProperties(QObject* AParent = nullptr)
        : TkvCustomEditProperties(AParent) {}
    // Setting this through the Qt property emits PropertiesChanged and so refreshes the editors;
    // assigning the member directly emits nothing.
    QStringList Items;
    int DropDownRows = 15;
    TkvDropDownListStyle DropDownListStyle = lsEditList;
};

class TkvCustomComboBox : public TkvCustomEdit {
    Q_OBJECT
public:
    explicit TkvCustomComboBox(QWidget* AParent = nullptr);
    QComboBox* ComboBox() const;

protected:
    void PropertiesChangedEvent() override;
    // For an inner widget other than a QLineEdit the base returns the display text of the stored
    // value, so without this override typed text would not reach ValidateEdit.
    QString InnerText() const override;
    void SetInnerText(const QString& AText) override;
    void SetInnerReadOnly(bool AReadOnly) override;
    bool InnerKeyPress(QKeyEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    bool m_readOnly = false;
};

class TkvComboBox : public TkvCustomComboBox {
    Q_OBJECT
public:
    explicit TkvComboBox(QWidget* AParent = nullptr) : TkvCustomComboBox(AParent) {}
};

class TkvDBComboBox : public TkvCustomComboBox {
    Q_OBJECT
public:
    explicit TkvDBComboBox(QWidget* AParent = nullptr) : TkvCustomComboBox(AParent) {}
};

class TkvMemoProperties : public TkvCustomEditProperties {
    Q_OBJECT
    Q_PROPERTY(bool WordWrap MEMBER WordWrap NOTIFY PropertiesChanged)
    Q_PROPERTY(TkvScrollBars ScrollBars MEMBER ScrollBars NOTIFY PropertiesChanged)
    Q_PROPERTY(int MaxLength MEMBER MaxLength NOTIFY PropertiesChanged)

public:
    enum TkvScrollBars { ssNone, ssHorizontal, ssVertical, ssBoth };
    Q_ENUM(TkvScrollBars)
    Q_INVOKABLE explicit TkvMemoProperties(QObject* AParent = nullptr) : TkvCustomEditProperties(AParent) {}
    bool WordWrap = true;
    TkvScrollBars ScrollBars = ssVertical;
    int MaxLength = 0;
    // Cells show the first line.
    QString DisplayText(const QVariant& AValue, bool AFocused) const override;
};

class TkvCustomMemo : public TkvCustomEdit {
    Q_OBJECT
public:
    explicit TkvCustomMemo(QWidget* AParent = nullptr);
    QPlainTextEdit* Memo() const;

protected:
    void PropertiesChangedEvent() override;
    // The base sets m_updating while it changes the text. QPlainTextEdit emits textChanged for
    // text set by code too, so that guard is what tells loading a value from typing.
    void UpdateDisplay() override;
    QString InnerText() const override;
    void SetInnerText(const QString& AText) override;
    void SetInnerReadOnly(bool AReadOnly) override;
    // On Enter in a cell the base ends editing and swallows the key, which would keep a line break
    // out of the text.
    bool InnerKeyPress(QKeyEvent* AEvent) override;
    void CutToClipboard() override;
    void CopyToClipboard() override;
    void PasteFromClipboard() override;
};

class TkvMemo : public TkvCustomMemo {
    Q_OBJECT
public:
    explicit TkvMemo(QWidget* AParent = nullptr) : TkvCustomMemo(AParent) {}
};

class TkvDBMemo : public TkvCustomMemo {
    Q_OBJECT
public:
    explicit TkvDBMemo(QWidget* AParent = nullptr) : TkvCustomMemo(AParent) {}
};

} // namespace kv
