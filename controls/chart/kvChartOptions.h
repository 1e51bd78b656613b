#pragma once
// The option objects of a chart, addressed by property path ("DiagramBar.AxisValue.GridLines",
// "Legend.Position") by the configuration dialog and the layout store. Every write emits
// Changed on the object and on its owner, so the chart is drawn again once.
//
// Enumerated options are integers whose values follow the order of the configuration dialog's
// lists: alignment 0 Center, 1 Default, 2 End, 3 Start; border 0 Default, 1 None, 2 Single;
// orientation 0 Default, 1 Horizontal, 2 Vertical; position 0 Bottom, 1 Default, 2 Left,
// 3 None, 4 Right, 5 Top; tick mark kind 0 Cross, 1 Inside, 2 None, 3 Outside; value caption
// position 0 Center, 1 InsideBase, 2 InsideEnd, 3 None, 4 OutsideEnd; sort order 0 none,
// 1 ascending, 2 descending.
#include <QObject>
#include <QString>

namespace kv {

enum TkvChartAlignment : int { cpaCenter, cpaDefault, cpaEnd, cpaStart };
enum TkvChartBorder : int { lbDefault, lbNone, lbSingle };
enum TkvChartOrientation : int { cpoDefault, cpoHorizontal, cpoVertical };
enum TkvChartPosition : int { cppBottom, cppDefault, cppLeft, cppNone, cppRight, cppTop };
enum TkvChartTickMarkKind : int { tmkCross, tmkInside, tmkNone, tmkOutside };
enum TkvChartCaptionPosition : int {
    cdvcpCenter,
    cdvcpInsideBase,
    cdvcpInsideEnd,
    cdvcpNone,
    cdvcpOutsideEnd
};
enum TkvChartSortOrder : int { csoNone, csoAscending, csoDescending };

class TkvChartOptionObject : public QObject {
    Q_OBJECT
public:
    explicit TkvChartOptionObject(QObject* AParent) : QObject(AParent) {}
signals:
    void Changed();

protected:
    // A child option object whose changes are this object's changes.
    template <class T> T* Child() {
        auto* child = new T(this);
        connect(child, &TkvChartOptionObject::Changed, this, &TkvChartOptionObject::Changed);
        return child;
    }
};

class TkvChartTitle : public TkvChartOptionObject {
    Q_OBJECT
    Q_PROPERTY(int Alignment MEMBER Alignment NOTIFY Changed)
    Q_PROPERTY(int Position MEMBER Position NOTIFY Changed)
    Q_PROPERTY(QString Text MEMBER Text NOTIFY Changed)
public:
    using TkvChartOptionObject::TkvChartOptionObject;
    int Alignment = cpaDefault;
    int Position = cppDefault;
    QString Text;
};

class TkvChartLegend : public TkvChartOptionObject {
    Q_OBJECT
    Q_PROPERTY(int Alignment MEMBER Alignment NOTIFY Changed)
    Q_PROPERTY(int Border MEMBER Border NOTIFY Changed)
    Q_PROPERTY(int KeyBorder MEMBER KeyBorder NOTIFY Changed)
    Q_PROPERTY(int Orientation MEMBER Orientation NOTIFY Changed)
    Q_PROPERTY(int Position MEMBER Position NOTIFY Changed)
public:
    using TkvChartOptionObject::TkvChartOptionObject;
    int Alignment = cpaDefault;
    int Border = lbDefault;
    int KeyBorder = lbDefault;
    int Orientation = cpoDefault;
    int Position = cppDefault;
};

class TkvChartAxis : public TkvChartOptionObject {
    Q_OBJECT
    Q_PROPERTY(bool GridLines MEMBER GridLines NOTIFY Changed)
    Q_PROPERTY(int TickMarkKind MEMBER TickMarkKind NOTIFY Changed)
    Q_PROPERTY(bool TickMarkLabels MEMBER TickMarkLabels NOTIFY Changed)
    Q_PROPERTY(QString TickMarkLabelFormat MEMBER TickMarkLabelFormat NOTIFY Changed)
    Q_PROPERTY(bool CategoriesInReverseOrder MEMBER CategoriesInReverseOrder NOTIFY Changed)
    Q_PROPERTY(bool ValueAxisAtMaxCategory MEMBER ValueAxisAtMaxCategory NOTIFY Changed)
    Q_PROPERTY(bool ValueAxisBetweenCategories MEMBER ValueAxisBetweenCategories NOTIFY Changed)
    Q_PROPERTY(bool Visible MEMBER Visible NOTIFY Changed)
    Q_PROPERTY(QObject* Title READ GetTitle CONSTANT)
public:
    explicit TkvChartAxis(QObject* AParent) : TkvChartOptionObject(AParent), Title(Child<TkvChartTitle>()) {}
    QObject* GetTitle() const { return Title; }
    bool GridLines = true;
    int TickMarkKind = tmkOutside;
    bool TickMarkLabels = true;
    QString TickMarkLabelFormat;
    bool CategoriesInReverseOrder = false;
    bool ValueAxisAtMaxCategory = false;
    bool ValueAxisBetweenCategories = true;
    bool Visible = true;
    TkvChartTitle* Title;
};

class TkvChartDiagramValues : public TkvChartOptionObject {
    Q_OBJECT
    Q_PROPERTY(int BorderWidth MEMBER BorderWidth NOTIFY Changed)
    Q_PROPERTY(int CaptionPosition MEMBER CaptionPosition NOTIFY Changed)
    Q_PROPERTY(bool VaryColorsByCategory MEMBER VaryColorsByCategory NOTIFY Changed)
public:
    using TkvChartOptionObject::TkvChartOptionObject;
    int BorderWidth = 1;
    int CaptionPosition = cdvcpNone;
    bool VaryColorsByCategory = false;
};

// A bar diagram (horizontal bars) or a column diagram (vertical bars); the active one is drawn.
class TkvChartDiagram : public TkvChartOptionObject {
    Q_OBJECT
    Q_PROPERTY(bool Active MEMBER Active NOTIFY Changed)
    Q_PROPERTY(QObject* AxisCategory READ GetAxisCategory CONSTANT)
    Q_PROPERTY(QObject* AxisValue READ GetAxisValue CONSTANT)
    Q_PROPERTY(QObject* Legend READ GetLegend CONSTANT)
    Q_PROPERTY(QObject* Values READ GetValues CONSTANT)
public:
    explicit TkvChartDiagram(QObject* AParent)
        : TkvChartOptionObject(AParent), AxisCategory(Child<TkvChartAxis>()),
          AxisValue(Child<TkvChartAxis>()), Legend(Child<TkvChartLegend>()),
          Values(Child<TkvChartDiagramValues>()) {}
    QObject* GetAxisCategory() const { return AxisCategory; }
    QObject* GetAxisValue() const { return AxisValue; }
    QObject* GetLegend() const { return Legend; }
    QObject* GetValues() const { return Values; }
    bool Active = false;
    TkvChartAxis* AxisCategory;
    TkvChartAxis* AxisValue;
    TkvChartLegend* Legend;
    TkvChartDiagramValues* Values;
};

class TkvChartCategories : public TkvChartOptionObject {
    Q_OBJECT
    Q_PROPERTY(int SortOrder MEMBER SortOrder NOTIFY Changed)
    Q_PROPERTY(QString FieldName MEMBER FieldName NOTIFY Changed)
public:
    using TkvChartOptionObject::TkvChartOptionObject;
    int SortOrder = csoNone;
    QString FieldName;
};

// The leaf property paths below AObject ("AxisValue.Title.Alignment"), in declaration order,
// prefixed by APrefix and a dot when APrefix is not empty.
QStringList ChartOptionPaths(const QObject* AObject, const QString& APrefix = QString());

} // namespace kv
