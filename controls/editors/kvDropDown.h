#pragma once
// The pop-up window of drop-down editors: a frame below the editor that closes when the user
// clicks elsewhere, with an optional size grip (sizeable lists remember their size).
#include <QFrame>

class QVBoxLayout;

namespace kv {

class TkvDropDown : public QFrame {
    Q_OBJECT
public:
    explicit TkvDropDown(QWidget* AEditor);
    void SetContent(QWidget* AContent);
    void SetSizeable(bool ASizeable);
    // The height of the pop-up around content AContentHeight tall: its frame, margins and size
    // grip added (set the content and the grip first).
    int HeightFor(int AContentHeight) const;
    // The most height the pop-up can have on the editor's screen: the larger room of the two,
    // below or above the editor.
    int RoomHeight() const;
    // Shows the pop-up below the editor (above when there is more room there), ASize its size;
    // a pop-up taller than the room is cut to it (its list scrolls).
    void Popup(const QSize& ASize);
    QSize RememberedSize() const { return m_remembered; }

signals:
    void Closed();

protected:
    void hideEvent(QHideEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    // The screen room below and above the editor.
    int RoomBelow() const;
    int RoomAbove() const;

    QWidget* m_editor;
    QVBoxLayout* m_layout;
    QWidget* m_grip = nullptr;
    QSize m_remembered;
};

} // namespace kv
