#pragma once
// One page of a page source on screen: the page on a grey desk at a zoom factor (or fitted to
// the width or the whole page), paged with the keys (Page Up/Down, Home/End) and the wheel at
// the ends of a page. Only the shown page is painted.
#include <QAbstractScrollArea>

namespace kvprint {

class PageSource;

class PagePreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { Factor, PageWidth, WholePage };

    explicit PagePreview(QWidget* parent = nullptr);

    // Shows `source` from its first page (laid out again); nullptr shows nothing.
    void setSource(PageSource* source);
    PageSource* source() const { return m_source; }
    // Lays the source out again (after its settings changed) and keeps the page where it can.
    void relayout();

    int pageCount() const;
    int currentPage() const { return m_page; } // 0-based
    void setCurrentPage(int index);

    // 1.0 shows the paper at its real size on a 96 dpi screen.
    double zoom() const;
    void setZoom(double factor);
    ZoomMode zoomMode() const { return m_mode; }
    void setZoomMode(ZoomMode mode);

signals:
    void pageChanged(int index);
    void zoomChanged(double factor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QSizeF pageSizePoints() const;
    QSize pageSizePixels() const;
    void updateScrollBars();

    PageSource* m_source = nullptr;
    int m_page = 0;
    double m_factor = 1.0;
    ZoomMode m_mode = ZoomMode::PageWidth;
};

} // namespace kvprint
