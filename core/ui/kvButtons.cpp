// The framework's flat push button with a PNG glyph.
#include "core/ui/kvButtons.h"

#include <QAction>
#include <QDialog>
#include <QPainter>
#include <QStyleOptionButton>

namespace kv {

namespace {
// Pixels between glyph and caption, used by both sizeHint and paintEvent, which have to agree.
constexpr int GlyphSpacing = 4;
} // namespace

QImage TkvButtonGlyph::DisabledImage(const QImage& AImage) {
    // This format holds each pixel as one QRgb with unmultiplied alpha, which the cast of the scan
    // line below relies on. The caller's image stays unchanged.
    QImage grey = AImage.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int g = qGray(line[x]);
            // Faded: halfway to white and half as opaque.
            const int faded = (g + 255) / 2;
            // An opaque black pixel has g = 0 and becomes grey 127 with alpha 127; a white one
            // stays white and only loses opacity.
            line[x] = qRgba(faded, faded, faded, qAlpha(line[x]) / 2);
        }
    }
    return grey;
}

void TkvButtonGlyph::Draw(QPainter& APainter, const QPoint& ATopLeft, bool AEnabled) const {
    if (Png.isNull()) return;
    APainter.drawImage(ATopLeft, AEnabled ? Png : DisabledImage(Png));
}

TkvButton::TkvButton(QWidget* AParent) : QPushButton(AParent) {
    // Makes Qt repaint when the mouse enters or leaves; the hover shade in paintEvent depends on
    // it.
    setAttribute(Qt::WA_Hover);
    connect(this, &QPushButton::clicked, this, &TkvButton::Clicked);
}

void TkvButton::SetAccess(TkvAccessFlags AFlags) {
    m_access = AFlags;
    // Works in one direction only: giving the visible bit back does not show the button, that
    // takes a later setVisible(true).
    if (!(m_access & afVisible)) setVisible(false);
}

void TkvButton::setVisible(bool AVisible) {
    QPushButton::setVisible(AVisible && (m_access & afVisible));
}

void TkvButton::SetPngImage(const QImage& AValue) {
    m_glyph.FromAction = false;
    // After a null image the glyph is empty, so the next change of the action fills it from the
    // icon again.
    m_glyph.Png = AValue.isNull() ? QImage() : AValue.copy();
    updateGeometry();
    update();
}

void TkvButton::SetDefaultColor(const QColor& AValue) {
    m_defaultColor = AValue;
    update();
}

void TkvButton::SetAction(QAction* AAction) {
    // Without this the previous action's changes would keep calling ActionChanged. Passing null
    // only unlinks: caption, state and glyph stay as they were.
    if (m_action) disconnect(m_action, nullptr, this, nullptr);
    m_action = AAction;
    if (!m_action) return;
    connect(m_action, &QAction::changed, this, &TkvButton::ActionChanged);
    // The signal reports later changes only, so the current state is taken over here.
    ActionChanged();
}

void TkvButton::ActionChanged() {
    if (!m_action) return;
    setText(m_action->text());
    setToolTip(m_action->toolTip());
    setEnabled(m_action->isEnabled());
    setVisible(m_action->isVisible());
    // The glyph follows the action's icon only while no glyph was set by hand.
    const QIcon icon = m_action->icon();
    // An action that loses its icon leaves the last glyph in place.
    if ((m_glyph.Png.isNull() || m_glyph.FromAction) && !icon.isNull()) {
        const QList<QSize> sizes = icon.availableSizes();
        // An icon that lists no sizes is rendered at 16 by 16.
        const QSize size = sizes.isEmpty() ? QSize(16, 16) : sizes.first();
        m_glyph.Png = icon.pixmap(size).toImage();
        m_glyph.FromAction = true;
        updateGeometry();
        update();
    }
}

void TkvButton::Clicked() {
    // The action runs before the dialog is closed, so its handlers still find the dialog open.
    if (m_action) m_action->trigger();
    if (m_modalResult == 0) return;
    if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->done(m_modalResult);
}

QSize TkvButton::sizeHint() const {
    QSize size = QPushButton::sizeHint();
    if (!m_glyph.Png.isNull()) {
        // A glyph of 16 by 16 adds 20 to the width and asks for a height of at least 22.
        size.rwidth() += m_glyph.Png.width() + GlyphSpacing;
        size.rheight() = qMax(size.height(), m_glyph.Png.height() + 6);
    }
    return size;
}

void TkvButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    const bool enabled = isEnabled();

    QColor background = m_defaultColor;
    // Pressed or checked wins over hover. The default white turns to about 216 when pressed and
    // 236 under the mouse.
    if (enabled && (isDown() || isChecked()))
        background = background.darker(118);
    else if (enabled && underMouse())
        background = background.darker(108);
    painter.fillRect(r, background);

    painter.setPen(QColor(enabled ? FrameColor : DisabledFrameColor));
    // A one-pixel pen draws the right and bottom edges one pixel outside the given rectangle,
    // hence the -1.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    // The default button of a dialog gets a second frame line.
    if (enabled && isDefault()) painter.drawRect(r.adjusted(1, 1, -2, -2));

    const QSize glyph = m_glyph.Size();
    const QString caption = text();
    const int flags = Qt::TextShowMnemonic | Qt::AlignVCenter | Qt::AlignLeft;
    const QFontMetrics fm = fontMetrics();
    // The mnemonic mark is not drawn as a character, so "&Open" is measured as "Open".
    const int textWidth =
        caption.isEmpty() ? 0 : fm.horizontalAdvance(QString(caption).remove(QLatin1Char('&')));
    const int contentWidth = glyph.width() + (glyph.width() && textWidth ? GlyphSpacing : 0) + textWidth;
    // Glyph and caption are centred as one block: in a width of 100, a glyph of 16 and a text of
    // 40 make 60, so the glyph starts at 20 and the text at 40. A pressed button shifts both by
    // one pixel right and down.
    int x = r.left() + (r.width() - contentWidth) / 2;
    if (isDown()) x += 1;
    const int dy = isDown() ? 1 : 0;
    if (glyph.width()) {
        m_glyph.Draw(painter, QPoint(x, r.top() + (r.height() - glyph.height()) / 2 + dy), enabled);
        x += glyph.width() + (textWidth ? GlyphSpacing : 0);
    }
    if (textWidth) {
        painter.setPen(enabled ? palette().color(QPalette::ButtonText)
                               : QColor(DisabledFrameColor).darker(130));
        painter.drawText(QRect(x, r.top() + dy, textWidth + 2, r.height()), flags, caption);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = r.adjusted(3, 3, -3, -3);
        option.backgroundColor = background;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

} // namespace kv
