#pragma once
// What the two lookup combo boxes (the plain one over a dataset, the extended one over a grid
// view) share: a read-only line whose value changes only by a pick from the opened list, the keys
// of kvLookupKeys.h over the closed box and in the open list, the drop-down button, the wheel that
// changes nothing, and the pop-up events around each opening. A box supplies the list: how it
// opens, which widget takes the keys while it is open, how a text is searched and which row Enter
// picks.
#include "controls/editors/kvEdit.h"

class QLineEdit;

namespace kv {

class TkvDropDown;

class TkvCustomLookupComboBase : public TkvCustomEdit {
    Q_OBJECT
public:
    ~TkvCustomLookupComboBase() override;
    QLineEdit* LineEdit() const;

    // Tries to open the list (OnInitPopup, and OnClosePopup/OnCloseUp at once when it cannot
    // open); true when open.
    virtual bool DropDown() = 0;
    void CloseUp();
    bool IsDroppedDown() const { return m_open; }
    QString SearchText() const { return m_search; }
    // Bound to a lookup field: the own key field behind it takes the value.
    kvdata::Field* ValueField() const override;

protected:
    TkvCustomLookupComboBase(TkvCustomEditProperties* AProperties, QWidget* AParent);

    // The widget of the open list, whose keys the box handles (nullptr while closed).
    virtual QWidget* OpenList() const = 0;
    // Enter in the open list.
    virtual void PickCurrent() = 0;
    // Searches AText in the list column (and keeps it as the search text).
    virtual void Search(const QString& AText) = 0;
    // The properties' clear key and whether a typed character opens the list.
    virtual int ClearKey() const = 0;
    virtual bool ImmediateDropDown() const = 0;
    // The list has closed: the box forgets it before the pop-up goes.
    virtual void ListClosed() = 0;

    void FirePopupEvent(std::function<void(QObject*)> TkvCustomEditProperties::*AEvent);
    // The list cannot open: the close events follow the init event at once.
    void FireCannotOpen();
    // The closing of the pop-up (m_popup) comes back to the box.
    void WatchPopup();
    // AKey picked as the user does: the list closes, then the value changes (Null for an empty
    // key); an in-place editor then finishes editing.
    bool PickValue(const QVariant& AKey);

    void ButtonClicked(int AIndex) override;
    bool InnerKeyPress(QKeyEvent* AEvent) override;
    bool ReadDisplay(QVariant& AValue, QString& AError) override;
    void SetInnerReadOnly(bool) override {}
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;

    TkvDropDown* m_popup = nullptr;
    QString m_search;
    bool m_open = false;

private:
    void Closed();
    bool ListKeyPress(QKeyEvent* AEvent);
};

} // namespace kv
