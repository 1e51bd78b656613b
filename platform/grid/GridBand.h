#pragma once
// A band of a banded record view: a captioned strip above the column headers that holds
// columns (or further bands, nesting under its parent). Fixed bands stay put at the left or
// right edge while the rest scrolls sideways.
#include <QObject>
#include <QString>

namespace kvgrid {

enum class BandFixedKind : int { None = 0, Left = 1, Right = 2 };

class GridBand : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(bool Visible READ isVisible WRITE setVisible)
    Q_PROPERTY(int FixedKind READ fixedKindValue WRITE setFixedKindValue)
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(int BandIndex READ parentBand WRITE setParentBand)
    Q_PROPERTY(int ColIndex READ colIndex WRITE setColIndex)
public:
    explicit GridBand(QObject* parent = nullptr) : QObject(parent) {}

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption) { set(m_caption, caption); }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { set(m_visible, visible); }
    BandFixedKind fixedKind() const { return m_fixed; }
    void setFixedKind(BandFixedKind kind) { set(m_fixed, kind); }
    int fixedKindValue() const { return int(m_fixed); }
    void setFixedKindValue(int kind) { setFixedKind(BandFixedKind(qBound(0, kind, 2))); }
    // The width of a band without columns; a band with columns is as wide as its widest row.
    int width() const { return m_width; }
    void setWidth(int width) { set(m_width, qMax(10, width)); }
    // The band it nests in, -1 for a band at the top.
    int parentBand() const { return m_parent; }
    void setParentBand(int index) { set(m_parent, qMax(-1, index)); }
    // Its place among the bands of the same parent.
    int colIndex() const { return m_colIndex; }
    void setColIndex(int index) { set(m_colIndex, qMax(0, index)); }

signals:
    void changed();

private:
    template <typename T> void set(T& member, const T& value) {
        if (member == value) return;
        member = value;
        emit changed();
    }
    QString m_caption;
    bool m_visible = true;
    BandFixedKind m_fixed = BandFixedKind::None;
    int m_width = 100;
    int m_parent = -1;
    int m_colIndex = 0;
};

// Where a column sits in a banded record: its band, its place in the band's row, the row and
// how many lines it spans.
struct BandPosition {
    int bandIndex = 0;
    int colIndex = 0;
    int rowIndex = 0;
    int lineCount = 1;
    bool operator==(const BandPosition&) const = default;
};

} // namespace kvgrid
