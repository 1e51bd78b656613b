// The tree list's footer: a strip under the nodes with a summary cell under each column that has
// one, kept in line with the header's sections as they are sized, moved and scrolled.
#include "platform/grid/RecordView.h"
#include "platform/grid/TreeListView.h"

#include <functional>
#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>

namespace kvgrid {

// Draws column summaries in a strip below the tree's viewport and computes them on demand.
// Painting asks footerText for each visible column with a summary, and that formats what
// footerValue returns. footerValue walks the nodes once per column and keeps the result until
// footerChanged marks the stored values stale. A change to a node value or a column's summary must
// therefore reach footerChanged, or old totals stay on show.
class TreeListView::Footer : public QWidget {
public:
    explicit Footer(TreeListView* tree) : QWidget(tree), m_tree(tree) {
        setObjectName(QStringLiteral("Footer"));
        // With this attribute Qt does not clear the background, so paintEvent has to fill the
        // whole rectangle itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        p.setPen(colors::silver);
        p.drawLine(rect().topLeft(), rect().topRight());
        const QHeaderView* header = m_tree->header();
        // Section positions count from the viewport's left edge; this offset turns them into
        // footer coordinates. With the viewport at x 21 and the footer at x 1, a section at 100 is
        // drawn at 120.
        const int left = m_tree->viewport()->x() - x();
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column) || m_tree->columnSummaryKind(column) == SummaryKind::None)
                continue;
            // A 100-pixel section gives a 96-pixel box with 90 pixels for text, which is the width
            // the text is elided to below.
            const QRect cell = QRect(left + header->sectionViewportPosition(column), 0,
                                     header->sectionSize(column), height())
                                   .adjusted(2, 3, -2, -3);
            p.setPen(colors::silver);
            p.drawRect(cell);
            p.setPen(palette().buttonText().color());
            p.drawText(
                cell.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                p.fontMetrics().elidedText(m_tree->footerText(column), Qt::ElideRight, cell.width() - 6));
        }
    }

private:
    TreeListView* m_tree;
};

void TreeListView::setShowFooter(bool show) {
    if (m_showFooter == show) return;
    m_showFooter = show;
    // Created on first show and then kept; hiding only makes it invisible, so the connections are
    // made once.
    if (show && !m_footer) {
        m_footer = new Footer(this);
        auto repaint = [this] {
            if (m_footer) m_footer->update();
        };
        connect(header(), &QHeaderView::sectionResized, m_footer, repaint);
        connect(header(), &QHeaderView::sectionMoved, m_footer, repaint);
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, repaint);
    }
    updateGeometries();
}

QRect TreeListView::footerRect() const {
    return m_showFooter && m_footer ? m_footer->geometry() : QRect();
}

void TreeListView::updateGeometries() {
    const int height = m_showFooter ? fontMetrics().height() + 10 : 0;
    setViewportMargins(0, viewportMargins().top(), 0, height);
    QTreeView::updateGeometries();
    if (!m_footer) return;
    // Read after the base class has laid out the view, which can move the viewport. QRect::bottom
    // is the last row inside, so the strip starts one below it.
    const QRect port = viewport()->geometry();
    m_footer->setGeometry(frameWidth(), port.bottom() + 1, width() - 2 * frameWidth(), height);
    m_footer->setVisible(m_showFooter);
    m_footer->update();
}

void TreeListView::setColumnSummary(int column, SummaryKind kind, const QString& format) {
    // The pattern stays with the column while it has no summary (layouts write it either way round).
    m_summaries.insert(column, {kind, format});
    footerChanged();
}

SummaryKind TreeListView::columnSummaryKind(int column) const {
    return m_summaries.value(column).kind;
}

QString TreeListView::columnSummaryFormat(int column) const {
    return m_summaries.value(column).format;
}

void TreeListView::footerChanged() {
    m_footerDirty = true;
    if (m_footer) m_footer->update();
}

QVariant TreeListView::footerValue(int column) const {
    if (m_footerDirty) {
        m_footerValues.clear();
        m_footerDirty = false;
    }
    const SummaryKind kind = columnSummaryKind(column);
    if (kind == SummaryKind::None) return {};
    // Invalid results are stored too, so a column without values is not walked again at every
    // paint.
    if (const auto it = m_footerValues.constFind(column); it != m_footerValues.constEnd()) return *it;
    double sum = 0;
    qint64 count = 0;
    QVariant best;
    std::function<void(const TreeNode*)> walk = [&](const TreeNode* parent) {
        for (int i = 0; i < parent->childCount(); ++i) {
            const TreeNode* node = parent->child(i);
            const QVariant v = node->value(column);
            // Nodes without a value are left out: 4, null and 8 give count 2, sum 12 and average
            // 6. Text that is not a number still counts and adds 0 to the sum.
            if (v.isValid() && !v.isNull()) {
                ++count;
                sum += v.toDouble();
                // A later value replaces the best only when strictly better, so of equal values
                // the first stays, in its own type.
                const bool better =
                    !best.isValid() || (kind == SummaryKind::Min ? QVariant::compare(v, best) < 0
                                                                 : QVariant::compare(v, best) > 0);
                if ((kind == SummaryKind::Min || kind == SummaryKind::Max) && better) best = v;
            }
            // Children are visited whether or not the node is expanded in the view.
            walk(node);
        }
    };
    walk(m_nodes->root());
    QVariant value;
    switch (kind) {
    case SummaryKind::Sum:
        // Without values the sum stays blank, while a count shows 0.
        value = count ? QVariant(sum) : QVariant();
        break;
    case SummaryKind::Count:
        value = count;
        break;
    case SummaryKind::Average:
        value = count ? QVariant(sum / double(count)) : QVariant();
        break;
    case SummaryKind::Min:
    case SummaryKind::Max:
        value = best;
        break;
    case SummaryKind::None:
        break;
    }
    m_footerValues.insert(column, value);
    return value;
}

QString TreeListView::footerText(int column) const {
    const QVariant value = footerValue(column);
    if (!value.isValid() || value.isNull()) return {};
    const SummaryKind kind = columnSummaryKind(column);
    // Counts are whole numbers and ignore the column's pattern.
    if (kind == SummaryKind::Count) return QLocale().toString(value.toLongLong());
    const int type = value.metaType().id();
    const bool number = type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int ||
                        type == QMetaType::LongLong || type == QMetaType::UInt ||
                        type == QMetaType::ULongLong;
    // A minimum or maximum may be text or a date, which is shown as it converts.
    if (!number) return value.toString();
    const QString format = columnSummaryFormat(column);
    // Without a pattern an integer minimum of 3 reads 3.00 in an English locale.
    return format.isEmpty() ? QLocale().toString(value.toDouble(), 'f', 2)
                            : formatSummaryNumber(value.toDouble(), format);
}

} // namespace kvgrid
