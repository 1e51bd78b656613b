#pragma once
// A report laid out in pages: what the engine's pass produces and what painting, searching
// and exporting read. Places are millimetres from the paper's top-left corner. The total page
// count is known only when the pass has ended, so the texts that show it are kept with a mark
// and completed when a page is painted or searched.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace kvreport {

struct DrawItem {
    enum class Type { Text, RichText, Line, Rect, Ellipse, Image };
    Type type = Type::Text;
    QRectF rect;   // mm
    QString text;  // a text; rich text as Qt rich text
    QString plain; // rich text's plain text (searching, exports)
    QFont font;
    QColor color = Qt::black;
    int alignment = 0;
    bool wrap = false;
    bool withPageCount = false; // text holds kPageCountMark for the number of pages
    double penWidth = 0;        // mm
    QImage image;
    QString element; // the element's name
};

// Stands for the page count in a text until the count is known.
inline const QChar kPageCountMark = QChar(0xE000);

struct OutlineNode {
    QString text;
    int page = 0;   // 0-based
    double top = 0; // mm
    int level = 0;
};

struct SearchHit {
    int page = 0;
    QRectF rect; // mm
    QString element;
};

class PreparedReport {
public:
    QString documentName;
    QSizeF paper; // mm
    std::vector<std::vector<DrawItem>> pages;
    std::vector<OutlineNode> outline;

    int pageCount() const { return int(pages.size()); }
    // The item's text as printed (the page count filled in).
    QString textOf(const DrawItem& item) const;
    // Every item whose text contains `text`, page by page, top to bottom.
    std::vector<SearchHit> find(const QString& text, Qt::CaseSensitivity cs = Qt::CaseInsensitive) const;
    // Appends another report's pages (reports printed together); its outline follows.
    void append(const PreparedReport& other);
};

} // namespace kvreport
