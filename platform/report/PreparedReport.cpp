/*
 * Completes the page-count texts of a laid out report, searches its items and joins reports.
 * Searching and joining both get their texts from textOf, so a search finds the number that is
 * printed and not the mark.
 */
#include "platform/report/PreparedReport.h"

namespace kvreport {

QString PreparedReport::textOf(const DrawItem& item) const {
    if (item.type == DrawItem::Type::RichText) return item.plain;
    if (!item.withPageCount) return item.text;
    QString s = item.text;
    return s.replace(kPageCountMark, QString::number(pageCount()));
}

std::vector<SearchHit> PreparedReport::find(const QString& text, Qt::CaseSensitivity cs) const {
    std::vector<SearchHit> hits;
    if (text.isEmpty()) return hits;
    for (int p = 0; p < pageCount(); ++p) {
        std::vector<SearchHit> onPage;
        for (const DrawItem& item : pages[size_t(p)]) {
            if (item.type != DrawItem::Type::Text && item.type != DrawItem::Type::RichText) continue;
            if (textOf(item).contains(text, cs)) onPage.push_back({p, item.rect, item.element});
        }
        // Items whose tops differ by at most 0.01 mm count as one line and go left to right: tops
        // of 10.000 and 10.005 are ordered by their left edges.
        std::stable_sort(onPage.begin(), onPage.end(), [](const SearchHit& a, const SearchHit& b) {
            return a.rect.top() < b.rect.top() - 0.01 ||
                   (qAbs(a.rect.top() - b.rect.top()) <= 0.01 && a.rect.left() < b.rect.left());
        });
        hits.insert(hits.end(), onPage.begin(), onPage.end());
    }
    return hits;
}

namespace {

// Each report keeps its own "n of N" when reports are printed together.
void fixPageCount(std::vector<std::vector<DrawItem>>& pages, const PreparedReport& owner) {
    for (auto& page : pages) {
        for (DrawItem& item : page) {
            if (!item.withPageCount) continue;
            item.text = owner.textOf(item);
            item.withPageCount = false;
        }
    }
}

} // namespace

void PreparedReport::append(const PreparedReport& other) {
    const int offset = pageCount();
    // Has to run before the pages are joined, while pageCount() is still this report's own: 3
    // pages joined with 2 keep "of 3" and "of 2", not "of 5".
    fixPageCount(pages, *this);
    auto added = other.pages;
    fixPageCount(added, other);
    pages.insert(pages.end(), added.begin(), added.end());
    for (OutlineNode n : other.outline) {
        // Pages are 0-based, so after 3 pages the other report's page 0 becomes 3.
        n.page += offset;
        outline.push_back(n);
    }
}

} // namespace kvreport
