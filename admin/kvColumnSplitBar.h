#pragma once
// A thin bar at the right edge of one column of a tree: dragging it widens or narrows the
// column. It stays on the column's edge when the column is resized, the tree scrolls sideways
// or the tree's height changes.
#include <QPointer>
#include <QWidget>

class QTreeView;

namespace kv {

class TkvColumnSplitBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 4;
    static constexpr int kMinColumnWidth = 20;

    TkvColumnSplitBar(QTreeView* ATree, int AColumn);
    // Moves the bar onto the column's edge, as high as the tree's viewport.
    void Follow();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    QPointer<QTreeView> m_tree;
    int m_column;
    bool m_dragging = false;
    int m_pressX = 0;     // global x of the press
    int m_pressWidth = 0; // the column's width at the press
};

} // namespace kv
