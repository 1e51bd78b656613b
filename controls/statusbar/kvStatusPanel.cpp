/*
 * Holds the settings of one status bar panel and of its progress bar, and derives from them what
 * is shown: the text, the number of filled boxes and the percentage. Nothing is painted here:
 * setters store a value and ask for a repaint, either of the whole bar through Changed or of the
 * panel's own rectangle through Mark. The progress object knows no bar; it emits its own Changed
 * signal, which the panel connects to Mark. A style change and the panel's destruction are also
 * reported to the bar.
 */
#include "controls/statusbar/kvStatusPanel.h"

#include "controls/statusbar/kvLockKeys.h"
#include "controls/statusbar/kvStatusBar.h"

#include <cmath>
#include <QLocale>
#include <QPalette>

namespace kv {

// The colours are taken from the default palette once, at construction; a later palette change
// does not reach them.
TkvStatusProgressBar::TkvStatusProgressBar(QObject* AParent) : QObject(AParent) {
    const QPalette palette;
    m_progressColor = palette.color(QPalette::Highlight);
    m_textColor = palette.color(QPalette::HighlightedText);
    m_color = palette.color(QPalette::Button);
}

void TkvStatusProgressBar::SetMin(int AValue) {
    m_min = AValue;
    emit Changed();
}

void TkvStatusProgressBar::SetMax(int AValue) {
    m_max = AValue;
    // Clamped before the signal, so a slot never sees a position above the new maximum: with
    // Position 80, SetMax(50) leaves 50.
    if (m_position > m_max) m_position = m_max;
    emit Changed();
}

void TkvStatusProgressBar::SetPosition(int AValue) {
    if (AValue < m_min || AValue > m_max) return;
    m_position = AValue;
    emit Changed();
}

void TkvStatusProgressBar::SetProgressColor(const QColor& AValue) {
    m_progressColor = AValue;
    emit Changed();
}

void TkvStatusProgressBar::SetTextColor(const QColor& AValue) {
    m_textColor = AValue;
    emit Changed();
}

void TkvStatusProgressBar::SetColor(const QColor& AValue) {
    m_color = AValue;
    emit Changed();
}

void TkvStatusProgressBar::SetBoxCount(int AValue) {
    if (AValue >= 0 && AValue <= 50) m_boxCount = AValue;
    emit Changed();
}

void TkvStatusProgressBar::SetShowStatus(bool AValue) {
    m_showStatus = AValue;
    emit Changed();
}

void TkvStatusProgressBar::Assign(const TkvStatusProgressBar& ASource) {
    SetPosition(ASource.m_position);
    SetProgressColor(ASource.m_progressColor);
    SetBoxCount(ASource.m_boxCount);
    SetColor(ASource.m_color);
    SetMin(ASource.m_min);
    SetMax(ASource.m_max);
}

int TkvStatusProgressBar::FilledBoxes() const {
    if (m_max == m_min) return 0; // undefined range: nothing drawn
    const double fraction = double(m_position - m_min) / double(m_max - m_min);
    // nearbyint rounds halves to even in the default rounding mode: with 0..100 and 10 boxes,
    // position 25 gives 2 and 35 gives 4. Position 100 gives 10 + 1 = 11, so the result can exceed
    // BoxCount.
    return int(std::nearbyint(fraction * m_boxCount)) + (m_position == m_max ? 1 : 0);
}

int TkvStatusProgressBar::Percent() const {
    if (m_max == m_min) return 0;
    return int(std::nearbyint(double(m_position - m_min) / double(m_max - m_min) * 100.0));
}

// ---------------------------------------------------------------------------------------------

TkvStatusPanel::TkvStatusPanel(TkvStatusBar* ABar) : QObject(ABar), m_bar(ABar) {
    m_color = QPalette().color(QPalette::Button);
    connect(&m_progress, &TkvStatusProgressBar::Changed, this, &TkvStatusPanel::Mark);
}

TkvStatusPanel::~TkvStatusPanel() {
    if (m_bar) m_bar->PanelGone(this);
}

int TkvStatusPanel::Index() const {
    return m_bar ? int(m_bar->Panels().indexOf(const_cast<TkvStatusPanel*>(this))) : -1;
}

// Repaints the whole bar, because a new width also shifts the panels after this one.
void TkvStatusPanel::Changed() {
    if (m_bar) m_bar->update();
}

void TkvStatusPanel::Mark() {
    emit Marked();
    if (m_bar) m_bar->update(m_bar->PanelRect(Index()));
}

void TkvStatusPanel::SetAlignment(TkvPanelAlignment AValue) {
    m_alignment = AValue;
    Changed();
}

void TkvStatusPanel::SetBevel(TkvPanelBevel AValue) {
    m_bevel = AValue;
    Changed();
}

void TkvStatusPanel::SetStyle(TStatusPanelStyle AValue) {
    if (m_style == AValue) return;
    // The bar gets the old style as an argument because m_style already holds the new one when
    // StyleChanged runs.
    const TStatusPanelStyle old = m_style;
    m_style = AValue;
    // A text panel 10 wide becomes 20 wide as an LED, and keeps the 20 when it later changes to
    // another style.
    if (m_style == psLed && m_width < MinLedWidth) m_width = MinLedWidth;
    if (m_bar) m_bar->StyleChanged(this, old, AValue);
    Changed();
}

void TkvStatusPanel::SetText(const QString& AValue) {
    m_text = AValue;
    Changed();
}

void TkvStatusPanel::SetWidth(int AValue) {
    m_width = (m_style == psLed && AValue < MinLedWidth) ? MinLedWidth : AValue;
    Changed();
}

void TkvStatusPanel::SetEnabled(bool AValue) {
    m_enabled = AValue;
    Changed();
}

void TkvStatusPanel::SetColor(const QColor& AValue) {
    m_color = AValue;
    Changed();
}

void TkvStatusPanel::SetImageIndex(int AValue) {
    m_imageIndex = AValue;
    Changed();
}

// The format has no effect on the panel's width, so repainting its own rectangle is enough.
void TkvStatusPanel::SetDateFormat(const QString& AValue) {
    m_dateFormat = AValue;
    Mark();
}

void TkvStatusPanel::SetTimeFormat(const QString& AValue) {
    m_timeFormat = AValue;
    Mark();
}

void TkvStatusPanel::SetLedStatus(TkvLedState AValue) {
    m_led = AValue;
    Changed();
}

QString TkvStatusPanel::ShownText() const {
    const QLocale locale;
    // The clock is read once, so date and time in psDateTime belong to the same moment even around
    // midnight. It is read for every style, so a bar's Clock must hold a callable.
    const QDateTime now = m_bar ? m_bar->Clock() : QDateTime::currentDateTime();
    const QString date = m_dateFormat.isEmpty() ? locale.toString(now.date(), QLocale::LongFormat)
                                                : locale.toString(now.date(), m_dateFormat);
    const QString time = m_timeFormat.isEmpty() ? locale.toString(now.time(), QLocale::LongFormat)
                                                : locale.toString(now.time(), m_timeFormat);
    switch (m_style) {
    case psCapsLock:
        return QStringLiteral("CAPS");
    case psNumLock:
        return QStringLiteral("NUM");
    case psScrollLock:
        return QStringLiteral("SCROLL");
    case psDate:
        return date;
    case psTime:
        return time;
    case psDateTime:
        return date + u' ' + time;
    default:
        return m_text;
    }
}

void TkvStatusPanel::Assign(const TkvStatusPanel& ASource) {
    SetText(ASource.m_text);
    SetWidth(ASource.m_width);
    SetAlignment(ASource.m_alignment);
    SetBevel(ASource.m_bevel);
    SetStyle(ASource.m_style);
    SetColor(ASource.m_color);
    SetImageIndex(ASource.m_imageIndex);
    Hint = ASource.Hint;
    PopupMenu = ASource.PopupMenu;
    Font = ASource.Font;
    HintType = ASource.HintType;
    // These fields are written directly, without their setters; the closing Changed call requests
    // the repaint for them.
    m_timeFormat = ASource.m_timeFormat;
    m_dateFormat = ASource.m_dateFormat;
    m_enabled = ASource.m_enabled;
    m_led = ASource.m_led;
    Changed();
}

} // namespace kv
