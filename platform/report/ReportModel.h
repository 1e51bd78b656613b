#pragma once
// A report's layout: bands stacked down the page, elements placed on the bands, groups that
// break on an expression, sub-reports on detail pipelines. Sizes and places are millimetres
// from the band's top-left corner; fonts are in points. Every band, group and element is a
// named QObject, so a caller finds elements by name (to translate a label, fill a memo) and a
// designer edits their properties through the meta-object.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPageSize>

namespace kvreport {

class Report;

class Element : public QObject {
    Q_OBJECT
    Q_PROPERTY(double Left MEMBER Left)
    Q_PROPERTY(double Top MEMBER Top)
    Q_PROPERTY(double Width MEMBER Width)
    Q_PROPERTY(double Height MEMBER Height)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(QString Text MEMBER Text)
    Q_PROPERTY(QString RichText MEMBER RichText)
    Q_PROPERTY(QString DataPipeline MEMBER DataPipeline)
    Q_PROPERTY(QString DataField MEMBER DataField)
    Q_PROPERTY(QString Expression MEMBER Expression)
    Q_PROPERTY(QString CalcType MEMBER CalcType)
    Q_PROPERTY(QString DisplayFormat MEMBER DisplayFormat)
    Q_PROPERTY(QString SystemValue MEMBER SystemValue)
    Q_PROPERTY(QString OnPrint MEMBER OnPrint)
    Q_PROPERTY(QFont Font MEMBER Font)
    Q_PROPERTY(QColor Color MEMBER Color)
    Q_PROPERTY(int Alignment MEMBER Alignment)
    Q_PROPERTY(bool WordWrap MEMBER WordWrap)
    Q_PROPERTY(bool Stretch MEMBER Stretch)
    Q_PROPERTY(bool Visible MEMBER Visible)
    Q_PROPERTY(double PenWidth MEMBER PenWidth)
    Q_PROPERTY(QString Shape MEMBER Shape)
    Q_PROPERTY(QImage Picture MEMBER Picture)

public:
    enum class Kind { Label, Memo, RichText, Field, Expression, Image, Line, Shape, System, SubReport };
    Q_ENUM(Kind)

    Element(Kind kind, const QString& name, QObject* parent = nullptr);
    ~Element() override;

    Kind kind() const { return m_kind; }
    // The kind's name in the layout file ("label", "subreport").
    static QString kindName(Kind kind);
    static std::optional<Kind> kindFromName(const QString& name);
    // Whether the element prints a text (label, memo, rich text, field, expression, system).
    bool isText() const;

    double Left = 0, Top = 0, Width = 30, Height = 5; // mm
    QString Caption;                                  // label
    QString Text;                                     // memo: plain lines
    QString RichText;                                 // rich text: Qt's rich text (HTML subset)
    QString DataPipeline;  // field, sub-report; empty for a field: the band's pipeline
    QString DataField;     // field
    QString Expression;    // expression: the value printed; image: the picture (optional)
    QString CalcType;      // expression: "", "sum", "count", "min", "max", "avg" over detail rows
    QString DisplayFormat; // numbers: "0.00", "#,##0.00"; dates: Qt's format ("dd.MM.yyyy")
    QString SystemValue;   // "Page", "PageCount", "PageNofN", "Date", "Time", "DateTime", "DocumentName"
    QString OnPrint;       // evaluated before the element prints, its value ignored
    QFont Font;
    QColor Color = Qt::black;
    int Alignment = Qt::AlignLeft | Qt::AlignTop;
    bool WordWrap = false;
    bool Stretch = false; // memo and rich text: the band grows to show the whole text
    bool Visible = true;
    double PenWidth = 0.3;                       // mm, lines and shapes
    QString Shape = QStringLiteral("rectangle"); // or "ellipse"
    QImage Picture;

    // A sub-report's own layout (owned); nullptr for other kinds.
    Report* subReport() const { return m_sub; }
    void setSubReport(Report* report);

private:
    Kind m_kind;
    Report* m_sub = nullptr;
};

class Band : public QObject {
    Q_OBJECT
    Q_PROPERTY(double Height MEMBER Height)
    Q_PROPERTY(bool Visible MEMBER Visible)

public:
    enum class Kind { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };
    Q_ENUM(Kind)

    Band(Kind kind, QObject* parent = nullptr);
    Kind kind() const { return m_kind; }
    static QString kindName(Kind kind);
    static std::optional<Kind> kindFromName(const QString& name);

    double Height = 10; // mm; stretching elements may make a printed band taller
    bool Visible = true;

    // The band's elements, in painting order (children of the band).
    QList<Element*> elements() const;
    Element* addElement(Element::Kind kind, const QString& name);

private:
    Kind m_kind;
};

class Group : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString BreakOn MEMBER BreakOn)
    Q_PROPERTY(bool NewPage MEMBER NewPage)

public:
    explicit Group(const QString& name, QObject* parent = nullptr);

    QString BreakOn;      // an expression; a new group begins when its value changes
    bool NewPage = false; // each group after the first begins on a new page

    Band* header() const { return m_header; }
    Band* footer() const { return m_footer; }

private:
    Band* m_header;
    Band* m_footer;
};

class Report : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString DataPipeline MEMBER DataPipeline)
    Q_PROPERTY(QString DocumentName MEMBER DocumentName)
    Q_PROPERTY(QString PaperSize READ paperSizeName WRITE setPaperSizeName)
    Q_PROPERTY(bool Landscape MEMBER Landscape)
    Q_PROPERTY(double MarginLeft MEMBER MarginLeft)
    Q_PROPERTY(double MarginTop MEMBER MarginTop)
    Q_PROPERTY(double MarginRight MEMBER MarginRight)
    Q_PROPERTY(double MarginBottom MEMBER MarginBottom)
    Q_PROPERTY(bool TextSearch MEMBER TextSearch)
    Q_PROPERTY(bool Outline MEMBER Outline)

public:
    explicit Report(QObject* parent = nullptr);

    QString DataPipeline; // the main pipeline: one detail band per row; empty prints once
    QString DocumentName = QStringLiteral("Report");
    QPageSize::PageSizeId PaperSize = QPageSize::A4;
    bool Landscape = false;
    double MarginLeft = 10, MarginTop = 10, MarginRight = 10, MarginBottom = 10; // mm
    bool TextSearch = true;
    bool Outline = true;

    QString paperSizeName() const;
    void setPaperSizeName(const QString& key);

    // The band of that kind (created on first use), never a group's band.
    Band* band(Band::Kind kind);
    Band* findBand(Band::Kind kind) const;
    // The bands in layout order, groups' bands included, outermost group first.
    QList<Band*> bands() const;
    // Groups, outermost first.
    QList<Group*> groups() const { return m_groups; }
    Group* addGroup(const QString& name);
    void removeGroup(Group* group);

    // Every element of the layout, sub-reports' included, depth first.
    QList<Element*> allElements() const;
    Element* findElement(const QString& name) const;

    // The printable size of the paper in mm (orientation applied).
    QSizeF paperSizeMM() const;

private:
    QList<Group*> m_groups;
};

} // namespace kvreport
