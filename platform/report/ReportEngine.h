#pragma once
// Lays a report out in pages from its pipelines: the page header at the top of each page, the
// title once, for every row of the main pipeline the headers of the groups that begin, the
// detail band and the sub-reports on it (each walking its own pipeline), the footers of the
// groups that end, the summary, and the page footer at the foot of each page. Without a main
// pipeline the detail band prints once; a pipeline without rows gives the title, the summary
// and the page bands: a blank report, never an error.
//
// Elements are checked before the first row is read: a field that its pipeline lacks, an
// expression that does not parse or names an unknown function is a ReportError naming the
// report and the element, and so is an expression that fails on a row.
//
// Texts that show the page count wait for the end of the pass (PreparedReport); expressions
// that read PageCount make the engine lay the report out twice, the second time with the count.
#include "platform/report/PreparedReport.h"

#include "platform/expr/ExprFunctions.h"

#include <functional>
#include <memory>
#include <QHash>
#include <QVariant>
#include <stdexcept>

namespace kvreport {

class Pipeline;
class Report;

struct ReportError : std::runtime_error {
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

// Thrown when the progress callback asks to stop.
struct ReportCancelled : std::runtime_error {
    ReportCancelled() : std::runtime_error("The report was cancelled") {}
};

class ReportEngine {
public:
    // `name` names the report in messages. The report and the pipelines must outlive the engine.
    ReportEngine(const Report& report, const QString& name);
    ~ReportEngine();

    // A pipeline the layout names (by its name, ignoring case).
    void addPipeline(Pipeline* pipeline);
    // Functions the expressions may call besides the built-in ones.
    void setFunctions(std::shared_ptr<const kvexpr::FunctionTable> functions);
    // A named value the expressions read (a parameter).
    void setValue(const QString& name, const QVariant& value);
    // Called after each page and every few hundred rows with the pages made so far; answering
    // false stops the pass with ReportCancelled.
    void setProgress(std::function<bool(int pages)> progress);

    // One pass (two where needed) over the pipelines. Throws ReportError, ReportCancelled.
    PreparedReport run();

    // "Report "<name>", element "<element>": <message>".
    static QString message(const QString& report, const QString& element, const QString& text);

private:
    class Pass;
    const Report& m_report;
    QString m_name;
    QList<Pipeline*> m_pipelines;
    std::shared_ptr<const kvexpr::FunctionTable> m_functions;
    QHash<QString, QVariant> m_values; // lower-case name
    std::function<bool(int)> m_progress;
};

// A value as a field or expression element prints it: numbers by `format` ("0.00", "#,##0.00",
// empty for the plain number), dates and times by Qt's date format or the locale's short one.
QString formatValue(const QVariant& value, const QString& format);

} // namespace kvreport
