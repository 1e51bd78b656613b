#pragma once
// The pop-up editor: a text editor whose drop-down button shows a control of the form (the
// properties' PopupControl) in a pop-up below it. The control is lent to the pop-up while it is
// open and given back to its parent when it closes; the form's control sets the value itself
// (the editor's close-up event is the usual place). Typing opens the pop-up (ImmediateDropDown);
// an editor in a cell opens it as soon as it is activated (ImmediatePopup).
#include "controls/editors/kvEdit.h"

#include <QPointer>

class QLineEdit;

namespace kv {

class TkvDropDown;

class TkvPopupEditProperties : public TkvCustomEditProperties {
    Q_OBJECT
    Q_PROPERTY(QWidget* PopupControl READ PopupControl WRITE SetPopupControl NOTIFY PropertiesChanged)
    Q_PROPERTY(bool ImmediateDropDown MEMBER ImmediateDropDown NOTIFY PropertiesChanged)
    Q_PROPERTY(bool ImmediatePopup MEMBER ImmediatePopup NOTIFY PropertiesChanged)
    Q_PROPERTY(bool PopupAutoSize MEMBER PopupAutoSize NOTIFY PropertiesChanged)
    Q_PROPERTY(int PopupWidth MEMBER PopupWidth NOTIFY PropertiesChanged)
    Q_PROPERTY(int PopupHeight MEMBER PopupHeight NOTIFY PropertiesChanged)
    Q_PROPERTY(bool PopupSizeable MEMBER PopupSizeable NOTIFY PropertiesChanged)

public:
    Q_INVOKABLE explicit TkvPopupEditProperties(QObject* AParent = nullptr);
    QWidget* PopupControl() const { return m_popupControl; }
    void SetPopupControl(QWidget* AValue);
    bool ImmediateDropDown = true;
    bool ImmediatePopup = true;
    // The pop-up takes the control's size; otherwise PopupWidth by PopupHeight.
    bool PopupAutoSize = true;
    int PopupWidth = 250;
    int PopupHeight = 200;
    bool PopupSizeable = true;

private:
    QPointer<QWidget> m_popupControl;
};

class TkvCustomPopupEdit : public TkvCustomEdit {
    Q_OBJECT
public:
    explicit TkvCustomPopupEdit(QWidget* AParent = nullptr);
    ~TkvCustomPopupEdit() override;
    TkvPopupEditProperties* PopupProperties() const;
    QLineEdit* LineEdit() const;
    bool IsDroppedDown() const;
    // Shows the popup control below the editor (nothing without one).
    void DropDown();
    // Closes the pop-up and gives the control back.
    void CloseUp();

protected:
    void ButtonClicked(int AIndex) override;
    bool InnerKeyPress(QKeyEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void GiveBack();
    TkvDropDown* m_popup = nullptr;
    QPointer<QWidget> m_lent;
    QPointer<QWidget> m_lentParent;
    QRect m_lentGeometry;
    bool m_lentVisible = false;
    bool m_closing = false;
    bool m_activated = false;
};

class TkvPopupEdit : public TkvCustomPopupEdit {
    Q_OBJECT
public:
    explicit TkvPopupEdit(QWidget* AParent = nullptr) : TkvCustomPopupEdit(AParent) {}
};

} // namespace kv
