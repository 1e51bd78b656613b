#pragma once
// TkvButton: the push button of the framework's own windows (message box, status
// window, dialogs). A flat button with a one-pixel grey frame, a PNG glyph that can
// follow the icon of its action, the access flags of the framework's controls and
// the modal result that closes its dialog.
#include "core/interfaces/kvControlAccess.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QPushButton>

class QAction;
class QPainter;

namespace kv {

// The glyph of a TkvButton: one PNG image and whether it came from the action.
class TkvButtonGlyph {
public:
    QImage Png;
    bool FromAction = false;

    QSize Size() const { return Png.isNull() ? QSize(0, 0) : Png.size(); }
    // Nothing for an empty image; otherwise the PNG at ATopLeft in its own size,
    // faded and grey when the button is disabled.
    void Draw(QPainter& APainter, const QPoint& ATopLeft, bool AEnabled) const;
    // The faded grey form of an image, as a disabled button draws it.
    static QImage DisabledImage(const QImage& AImage);
};

class TkvButton : public QPushButton, public IkvControlAccess {
    Q_OBJECT
    Q_PROPERTY(QImage PngImage READ PngImage WRITE SetPngImage)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(QColor DefaultColor READ DefaultColor WRITE SetDefaultColor)

public:
    // Frame colours of the flat look.
    static constexpr QRgb FrameColor = 0x808080;
    static constexpr QRgb DisabledFrameColor = 0xC0C0C0;

    explicit TkvButton(QWidget* AParent = nullptr);

    // IkvControlAccess: a cleared visible bit hides the button; styles do not apply.
    void SetAccess(TkvAccessFlags AFlags) override;
    TkvAccessFlags GetAccess() override { return m_access; }
    void SetStyle(QObject* AStyle) override {}

    // Setting by hand: the glyph no longer follows the action. A null image clears it.
    QImage PngImage() const { return m_glyph.Png; }
    void SetPngImage(const QImage& AValue);
    // Stored with the form only when set by hand.
    bool IsPngImageStored() const { return !m_glyph.FromAction && !m_glyph.Png.isNull(); }
    const TkvButtonGlyph& Glyph() const { return m_glyph; }

    // A click with a result other than 0 closes the button's dialog with that result.
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int AValue) { m_modalResult = AValue; }

    // Background of the button in its normal state (white by default).
    QColor DefaultColor() const { return m_defaultColor; }
    void SetDefaultColor(const QColor& AValue);

    // Links the button to an action: caption, enabled, visible, hint and the icon as
    // glyph (unless a glyph was set by hand) follow it, a click triggers it.
    void SetAction(QAction* AAction);
    QAction* Action() const { return m_action; }

    // Showing the button while its visible flag is clear leaves it hidden.
    void setVisible(bool AVisible) override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    void ActionChanged();
    void Clicked();

    TkvAccessFlags m_access = kvDefaultAccessFlags;
    TkvButtonGlyph m_glyph;
    int m_modalResult = 0;
    QColor m_defaultColor = QColor(0xFF, 0xFF, 0xFF);
    QPointer<QAction> m_action;
};

} // namespace kv
