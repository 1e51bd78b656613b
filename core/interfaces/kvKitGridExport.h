#pragma once
// Export of a kit grid's active view to a file, asked by the tools service without knowing
// the grid's class. Formats: 0 spreadsheet, 1 HTML, 2 XML, 3 text (the tool bar's order).
#include <QString>
#include <QtGlobal>

namespace kv {

class IkvKitGridExport {
public:
    virtual ~IkvKitGridExport() = default;
    // Whether the grid can write AFormat now (callers disable the others' entries).
    virtual bool KitCanExport(quint8 AFormat) = 0;
    // Writes every record of the active view; raises on failure.
    virtual void KitExport(quint8 AFormat, const QString& AFileName) = 0;
};

} // namespace kv
