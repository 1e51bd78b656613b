#pragma once
// The layout file: a report as XML, one root element <report format="1">, bands, groups and
// elements as child elements whose attributes are the objects' properties (only those that
// differ from a new object's). README.md in this folder describes it.
//
// Reading refuses what it cannot take whole: text that is no XML (an older program's layout),
// a damaged file, a format newer than this program's. The caller reports that once and never
// prints such a layout blank.
#include <memory>
#include <QString>
#include <stdexcept>

namespace kvreport {

class Report;

constexpr int kLayoutFormat = 1;

struct LayoutError : std::runtime_error {
    explicit LayoutError(const QString& message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

// The layout as XML text.
QString writeLayout(const Report& report);
// The report of a layout. An empty text is a blank report. Throws LayoutError.
std::unique_ptr<Report> readLayout(const QString& xml);

} // namespace kvreport
