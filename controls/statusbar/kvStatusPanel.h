#pragma once
// One panel of the status bar: text-like styles (text, lock keys, date, time, ellipsis), an
// LED, a segmented progress bar or an owner-drawn panel; and its progress settings.
#include <functional>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QVariant>

class QMenu;
class QMouseEvent;

namespace kv {

class TkvStatusBar;

class TkvStatusProgressBar : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Min READ Min WRITE SetMin)
    Q_PROPERTY(int Max READ Max WRITE SetMax)
    Q_PROPERTY(int Position READ Position WRITE SetPosition)
    Q_PROPERTY(QColor ProgressColor READ ProgressColor WRITE SetProgressColor)
    Q_PROPERTY(QColor TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(int BoxCount READ BoxCount WRITE SetBoxCount)
    Q_PROPERTY(bool ShowStatus READ ShowStatus WRITE SetShowStatus)

public:
    explicit TkvStatusProgressBar(QObject* AParent = nullptr);
    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int Position() const { return m_position; }
    QColor ProgressColor() const { return m_progressColor; }
    QColor TextColor() const { return m_textColor; }
    QColor Color() const { return m_color; }
    int BoxCount() const { return m_boxCount; }
    bool ShowStatus() const { return m_showStatus; }
    void SetMin(int AValue);
    // Lowering Max below Position moves Position to Max.
    void SetMax(int AValue);
    // Ignored outside Min..Max.
    void SetPosition(int AValue);
    void SetProgressColor(const QColor& AValue);
    void SetTextColor(const QColor& AValue);
    void SetColor(const QColor& AValue);
    // Values above 50 are ignored (the panel repaints all the same).
    void SetBoxCount(int AValue);
    void SetShowStatus(bool AValue);
    // Copies Position, ProgressColor, BoxCount, Color, Min and Max in this order, through the
    // setters (a position outside the old range is dropped).
    void Assign(const TkvStatusProgressBar& ASource);

    // Boxes filled for the current position (one more at Max); the percentage shown.
    int FilledBoxes() const;
    int Percent() const;

signals:
    void Changed();

private:
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    QColor m_progressColor;
    QColor m_textColor;
    QColor m_color;
    int m_boxCount = 10;
    bool m_showStatus = true;
};

class TkvStatusPanel : public QObject {
    Q_OBJECT
    Q_PROPERTY(TkvPanelAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(TkvPanelBevel Bevel READ Bevel WRITE SetBevel)
    Q_PROPERTY(TStatusPanelStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QString Hint MEMBER Hint)
    Q_PROPERTY(TkvHintType HintType MEMBER HintType)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(QString DateFormat READ DateFormat WRITE SetDateFormat)
    Q_PROPERTY(QString TimeFormat READ TimeFormat WRITE SetTimeFormat)
    Q_PROPERTY(TkvLedState LedStatus READ LedStatus WRITE SetLedStatus)
    Q_PROPERTY(QObject* ProgressBar READ ProgressBarObject)
    Q_PROPERTY(int Tag MEMBER Tag)

public:
    enum TkvPanelAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TkvPanelAlignment)
    enum TkvPanelBevel { pbNone, pbLowered, pbRaised };
    Q_ENUM(TkvPanelBevel)
    // Order fixed: stored by name.
    enum TStatusPanelStyle {
        psText,
        psCapsLock,
        psNumLock,
        psScrollLock,
        psDate,
        psDateTime,
        psTime,
        psEndEllipsis,
        psPathEllipsis,
        psLed,
        psProgress,
        psOwnerDraw
    };
    Q_ENUM(TStatusPanelStyle)
    enum TkvHintType { htParentHint, htSelfHint, htTextHint };
    Q_ENUM(TkvHintType)
    enum TkvLedState { lsGreen, lsYellow, lsRed };
    Q_ENUM(TkvLedState)

    static constexpr int MinLedWidth = 20;

    explicit TkvStatusPanel(TkvStatusBar* ABar);
    ~TkvStatusPanel() override;
    TkvStatusBar* Bar() const { return m_bar; }
    int Index() const;

    TkvPanelAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TkvPanelAlignment AValue);
    TkvPanelBevel Bevel() const { return m_bevel; }
    void SetBevel(TkvPanelBevel AValue);
    TStatusPanelStyle Style() const { return m_style; }
    // Leaves the timer or key registrations of the old style and enters those of the new one.
    void SetStyle(TStatusPanelStyle AValue);
    QString Text() const { return m_text; }
    void SetText(const QString& AValue);
    int Width() const { return m_width; }
    // An LED panel is at least 20 wide.
    void SetWidth(int AValue);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool AValue);
    QColor Color() const { return m_color; }
    void SetColor(const QColor& AValue);
    QString Hint;
    TkvHintType HintType = htSelfHint;
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int AValue);
    // Qt date/time patterns; empty: the locale's long formats.
    QString DateFormat() const { return m_dateFormat; }
    void SetDateFormat(const QString& AValue);
    QString TimeFormat() const { return m_timeFormat; }
    void SetTimeFormat(const QString& AValue);
    TkvLedState LedStatus() const { return m_led; }
    void SetLedStatus(TkvLedState AValue);
    TkvStatusProgressBar& ProgressBar() { return m_progress; }
    QObject* ProgressBarObject() { return &m_progress; }
    int Tag = 0;
    QFont Font;
    QPointer<QMenu> PopupMenu;

    // Events; the sender is the panel, coordinates are relative to it.
    std::function<void(TkvStatusPanel*)> OnClick;
    std::function<void(TkvStatusPanel*)> OnDblClick;
    std::function<void(TkvStatusPanel*, Qt::MouseButton, QPoint)> OnMouseDown;
    std::function<void(TkvStatusPanel*, Qt::MouseButton, QPoint)> OnMouseUp;
    std::function<void(TkvStatusPanel*, QPoint)> OnMouseMove;

    // The text a text-like panel shows now (lock keys "CAPS", "NUM", "SCROLL"; dates and
    // times from the bar's clock).
    QString ShownText() const;
    // Copies Text, Width, Alignment, Bevel, Style, Color, ImageIndex, Hint, PopupMenu, the
    // font, HintType, TimeFormat, DateFormat, Enabled and LedStatus.
    void Assign(const TkvStatusPanel& ASource);
    // Asks for a repaint of the panel (and counts it: Marked()).
    void Mark();

signals:
    void Marked();

private:
    void Changed();
    TkvStatusBar* m_bar;
    TkvPanelAlignment m_alignment = taLeftJustify;
    TkvPanelBevel m_bevel = pbNone;
    TStatusPanelStyle m_style = psText;
    QString m_text;
    int m_width = 50;
    bool m_enabled = true;
    QColor m_color;
    int m_imageIndex = -1;
    QString m_dateFormat;
    QString m_timeFormat;
    TkvLedState m_led = lsGreen;
    TkvStatusProgressBar m_progress;
};

} // namespace kv
