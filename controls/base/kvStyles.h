#pragma once
// Styles of the kit. TkvStyle is a colour, a text colour and boldness, each in force only once
// assigned: the overlay of styled controls and the element style of style sheets.
// TkvEditStyle turns an editor's access state into colours: explicit colours of the style win,
// then the read-only look, then the styled overlay. TkvStyleSheet maps view elements to styles.
#include <QColor>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QPointer>

namespace kv {

// Colours as the program writes them ($BBGGRR) into Qt colours.
inline QColor ColorFromBGR(quint32 ABGR) {
    return QColor(int(ABGR & 0xFF), int((ABGR >> 8) & 0xFF), int((ABGR >> 16) & 0xFF));
}

class TkvStyle : public QObject {
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QColor TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(bool Bold READ Bold WRITE SetBold)

public:
    enum TkvStyleValue { svColor = 1, svTextColor = 2, svBold = 4 };

    explicit TkvStyle(QObject* AParent = nullptr);

    QColor Color() const { return m_color; }
    QColor TextColor() const { return m_textColor; }
    bool Bold() const { return m_bold; }
    // Writing stores the value and marks it assigned; nothing unmarks it.
    void SetColor(const QColor& AValue);
    void SetTextColor(const QColor& AValue);
    void SetBold(bool AValue);
    int AssignedValues() const { return m_assigned; }
    bool IsAssigned(TkvStyleValue AValue) const { return (m_assigned & AValue) != 0; }

    // Copies only what ASource has assigned; a source of another kind changes nothing.
    void Assign(const QObject* ASource);
    // Writes only this style's assigned values into ATarget.
    void AssignTo(TkvStyle& ATarget) const;

signals:
    void Changed();

private:
    QColor m_color;
    QColor m_textColor;
    bool m_bold = false;
    int m_assigned = 0;
};

// The look of one editor: its own style values, the overlay and the two look switches.
class TkvEditStyle : public QObject {
    Q_OBJECT

public:
    static constexpr quint32 ReadOnlyColor = 0xF0F0F0;     // $F0F0F0
    static constexpr quint32 ReadOnlyTextColor = 0x808080; // $808080

    explicit TkvEditStyle(QObject* AParent = nullptr);

    // Values set on the editor's own style (colours set by hand win over both looks).
    TkvStyle& Own() { return m_own; }
    const TkvStyle& Own() const { return m_own; }
    TkvStyle& Overlay() { return m_overlay; }
    const TkvStyle& Overlay() const { return m_overlay; }

    bool Styled() const { return m_styled; }
    bool ReadOnlyLook() const { return m_readOnlyLook; }
    // Report Changed when the value differs.
    void SetStyled(bool AValue);
    void SetReadOnlyLook(bool AValue);

    // What the editor paints with; AInherited* are the colours and boldness it would have
    // without this style.
    QColor EffectiveColor(const QColor& AInherited) const;
    QColor EffectiveTextColor(const QColor& AInherited) const;
    bool EffectiveBold(bool AInherited) const;

signals:
    void Changed();

private:
    TkvStyle m_own;
    TkvStyle m_overlay;
    bool m_styled = false;
    bool m_readOnlyLook = false;
};

// A view's style sheet: element -> style (styles owned elsewhere, usually by the repository).
class TkvStyleSheet : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER Caption)

public:
    enum TkvStyleElement {
        seBackground,
        seContent,
        seContentEven,
        seContentOdd,
        seInactive,
        seIncSearch,
        seSelection,
        seFooter,
        seGroup,
        seGroupByBox,
        seHeader,
        seBandHeader,
        seBandBackground,
        seBandContent,
        seColumnHeader,
        seColumnFooter,
        seIndicator,
        sePreview,
        seFilterBox,
        seCaption,
        seCardBorder,
        seRowCaption,
        seColumnHeaderBackground,
        seRowHeader,
        seRowHeaderBackground
    };
    Q_ENUM(TkvStyleElement)

    explicit TkvStyleSheet(QObject* AParent = nullptr) : QObject(AParent) {}
    QString Caption;

    TkvStyle* Style(TkvStyleElement AElement) const { return m_styles.value(AElement); }
    void SetStyle(TkvStyleElement AElement, TkvStyle* AStyle) { m_styles.insert(AElement, AStyle); }

private:
    QHash<int, QPointer<TkvStyle>> m_styles;
};

// The style repository of the main window: its seven sheets in the order other code asks
// for them (0 table, 1 banded, 2 tree list, 3 grid print, 4 tree print, 5 card, 6 pivot),
// each captioned "Veltrano Default", fonts "Calibri" of 13 pixels. The styles are children
// of ARepository named after sheet and element (GridContentEven, BGridBandHeader ...).
class TkvStyleRepository : public QObject {
    Q_OBJECT
public:
    explicit TkvStyleRepository(QObject* AParent = nullptr);
    int SheetCount() const { return m_sheets.size(); }
    TkvStyleSheet* Sheet(int AIndex) const { return m_sheets.value(AIndex); }
    // A style by component name (case-insensitive), e.g. "GridContentEven".
    TkvStyle* StyleByName(const QString& AName) const;
    QFont Font() const { return m_font; }

private:
    QList<TkvStyleSheet*> m_sheets;
    QFont m_font;
};

} // namespace kv
