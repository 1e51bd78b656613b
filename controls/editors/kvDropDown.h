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
    // Shows the pop-up below AEditor (above when there is no room), ASize its size.
    void Popup(const QSize& ASize);
    QSize RememberedSize() const { return m_remembered; }

signals:
    void Closed();

protected:
    void hideEvent(QHideEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    QWidget* m_editor;
    QVBoxLayout* m_layout;
    QWidget* m_grip = nullptr;
    QSize m_remembered;
};

} // namespace kv
