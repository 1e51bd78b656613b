/*
 * Turns a report layout and its pipelines into pages of positioned draw items, measured in
 * millimetres. ReportEngine only gathers the inputs; each run builds a Pass, which first compiles
 * the layout, parsing expressions and resolving pipelines and fields, and then walks the rows.
 * Control goes from run() to runSection(), which detects group changes and hands bands to
 * printBand(), which starts pages as needed and calls runSection() again for sub-reports. These
 * methods share the vertical position, the fresh-page flag, the current section's pipeline and the
 * running totals, so the order of their steps matters. Compiling must come before running, because
 * printing looks up the compiled elements and sections without checking that they exist.
 */
#include "platform/report/ReportEngine.h"

#include "platform/expr/ExprContext.h"
#include "platform/expr/Expression.h"
#include "platform/expr/ExprValues.h"
#include "platform/report/Pipeline.h"
#include "platform/report/ReportModel.h"
#include "platform/report/TextMeasure.h"

#include <QDateTime>
#include <QLocale>
#include <QTextDocument>
#include <unordered_map>

namespace kvreport {

// The texts go into one arg() call, which fills the places in a single pass, so a "%1" inside a
// name or an error text is not replaced in turn.
QString ReportEngine::message(const QString& report, const QString& element, const QString& text) {
    if (element.isEmpty()) return QStringLiteral("Report \"%1\": %2").arg(report, text);
    return QStringLiteral("Report \"%1\", element \"%2\": %3").arg(report, element, text);
}

// Null and invalid values print as an empty text whatever the format. Only dates, times and
// numbers look at the format; booleans and other types ignore it.
QString formatValue(const QVariant& value, const QString& format) {
    if (!value.isValid() || value.isNull() || value.typeId() == QMetaType::Nullptr) return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return format.isEmpty() ? QLocale().toString(value.toDate(), QLocale::ShortFormat)
                                : value.toDate().toString(format);
    case QMetaType::QDateTime:
        return format.isEmpty() ? QLocale().toString(value.toDateTime(), QLocale::ShortFormat)
                                : value.toDateTime().toString(format);
    case QMetaType::QTime:
        return format.isEmpty() ? value.toTime().toString(QStringLiteral("HH:mm"))
                                : value.toTime().toString(format);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        if (format.isEmpty()) {
            if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
                return kvexpr::floatText(value.toDouble());
            return value.toString();
        }
        // The format is not parsed as a full pattern: the number of characters after the dot gives
        // the decimals, and a comma anywhere turns on thousands separators. So 1234.5 prints as
        // "1234.50" with "0.00", as "1,234.50" with "#,##0.00", and a format without a dot gives
        // no decimals.
        const qsizetype dot = format.indexOf(u'.');
        const int decimals = dot < 0 ? 0 : int(format.size() - dot - 1);
        // The C locale keeps the dot and the comma the same on any machine, unlike the dates
        // above, which follow the user's locale when no format is given.
        QLocale c = QLocale::c();
        if (!format.contains(u','))
            c.setNumberOptions(QLocale::OmitGroupSeparator);
        else
            c.setNumberOptions(QLocale::DefaultNumberOptions);
        return c.toString(value.toDouble(), 'f', decimals);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isNull(const QVariant& v) {
    return !v.isValid() || v.typeId() == QMetaType::Nullptr || v.isNull();
}

const QString kPage = QStringLiteral("Page");
const QString kPageCount = QStringLiteral("PageCount");
const QString kDocumentName = QStringLiteral("DocumentName");
const QString kPrintDateTime = QStringLiteral("PrintDateTime");

} // namespace

// One walk over the pipelines, making pages.
class ReportEngine::Pass : public kvexpr::ExprContext {
public:
    Pass(ReportEngine& engine, int knownPageCount) : m_engine(engine), m_knownPageCount(knownPageCount) {
        functions = engine.m_functions;
        // Taken once per pass, so the date and time elements on all its pages agree even when the
        // pass runs long.
        m_printed = QDateTime::currentDateTime();
        m_out.documentName = engine.m_report.DocumentName;
        m_out.paper = engine.m_report.paperSizeMM();
        for (Element* e : engine.m_report.allElements()) {
            // A picture a function may replace during the pass, without touching the layout.
            auto proxy = std::make_unique<QObject>();
            proxy->setObjectName(e->objectName());
            proxy->setProperty("Picture", e->Picture);
            m_proxies.emplace(e, std::move(proxy));
        }
    }

    bool readsPageCount() const { return m_readsPageCount; }

    // Checks every element of the layout, sub-reports included.
    void compile() { compileReport(m_engine.m_report, pipelineOf(m_engine.m_report, nullptr)); }

    // Needs compile() first and can be called once per Pass, since the result is moved out. The
    // page bands are found before newPage() because the header prints there and the footer's
    // height sets the page bottom.
    PreparedReport run() {
        const Report& r = m_engine.m_report;
        m_pageFooter = r.findBand(Band::Kind::PageFooter);
        m_pageHeader = r.findBand(Band::Kind::PageHeader);
        newPage();
        runSection(r, pipelineOf(r, nullptr), 0, true);
        finishPage();
        return std::move(m_out);
    }

    // ExprContext.
    bool knowsVariable(const QString& name) const override {
        // Names are tried in the same order here and in variable(): built-in names, set values,
        // elements, then pipeline fields. An earlier kind hides a later one, so an element named
        // Total hides a field Total of the section's pipeline. Keep both methods in step, or a
        // name accepted at parsing could mean something else when printing.
        if (sameName(name, kPage) || sameName(name, kPageCount) || sameName(name, kDocumentName) ||
            sameName(name, kPrintDateTime))
            return true;
        if (m_engine.m_values.contains(name.toLower())) return true;
        if (elementProxy(name)) return true;
        if (const auto [pipe, field] = split(name, m_compiling); pipe) return pipe->hasField(field);
        return false;
    }

    QVariant variable(const QString& name) const override {
        // The page being filled is already in the list, so the number of pages so far is also the
        // current page's number, counted from 1.
        if (sameName(name, kPage)) return QVariant(qint64(m_out.pageCount()));
        // Zero during the first pass; the second pass is built with the count the first one
        // reached.
        if (sameName(name, kPageCount)) return QVariant(qint64(m_knownPageCount));
        if (sameName(name, kDocumentName)) return m_engine.m_report.DocumentName;
        if (sameName(name, kPrintDateTime)) return m_printed;
        if (auto it = m_engine.m_values.find(name.toLower()); it != m_engine.m_values.end()) return *it;
        if (QObject* proxy = elementProxy(name)) return QVariant::fromValue(proxy);
        const auto [pipe, field] = split(name, m_section);
        if (!pipe) throw kvexpr::EvalFailure{QStringLiteral("Unknown name \"%1\"").arg(name)};
        return fieldValue(pipe, field);
    }

private:
    // What compile() works out for one element, plus the running total that changes while rows are
    // read. The total and count are cleared by resetCalc(), and for page footer elements by
    // finishPage().
    struct Compiled {
        kvexpr::Expression expr;    // expression elements, images
        kvexpr::Expression onPrint; // the element's OnPrint
        Pipeline* pipe = nullptr;   // field elements
        QString field;
        // Totals over detail rows.
        QVariant total;
        qint64 count = 0;
    };
    // The parsed side of one layout, main or sub-report, found by the layout's address. The
    // entries of breaks stand in the same order as the layout's groups, and runSection() pairs
    // them by index.
    struct Section {
        const Report* report = nullptr;
        Pipeline* pipe = nullptr;
        std::vector<kvexpr::Expression> breaks; // per group
        std::vector<const Element*> calcs;      // elements with a CalcType
    };

    QString reportName() const { return m_engine.m_name; }

    [[noreturn]] void fail(const Element* e, const QString& text) const {
        throw ReportError(ReportEngine::message(reportName(), e ? e->objectName() : QString(), text));
    }

    // Ignores case; if two pipelines share a name, the one added first is found.
    Pipeline* findPipeline(const QString& name) const {
        for (Pipeline* p : m_engine.m_pipelines) {
            if (sameName(p->name(), name)) return p;
        }
        return nullptr;
    }

    // An empty name is allowed and gives null, which makes the detail band print once. A name that
    // matches no pipeline is an error instead.
    Pipeline* pipelineOf(const Report& r, const Element* owner) const {
        if (r.DataPipeline.isEmpty()) return nullptr;
        Pipeline* p = findPipeline(r.DataPipeline);
        if (!p) fail(owner, QStringLiteral("There is no pipeline \"%1\"").arg(r.DataPipeline));
        return p;
    }

    // A sub-report walks the element's pipeline, else its own layout's.
    Pipeline* subPipeline(const Element* e) const {
        // The element is passed on as the owner so that a pipeline missing from the nested layout
        // is still reported under the sub-report element's name.
        if (e->DataPipeline.isEmpty()) return pipelineOf(*e->subReport(), e);
        Pipeline* p = findPipeline(e->DataPipeline);
        if (!p) fail(e, QStringLiteral("There is no pipeline \"%1\"").arg(e->DataPipeline));
        return p;
    }

    QObject* elementProxy(const QString& name) const {
        for (const auto& [e, proxy] : m_proxies) {
            if (sameName(e->objectName(), name)) return proxy.get();
        }
        return nullptr;
    }

    // "Pipe.Field" or a bare field of the section's pipeline.
    std::pair<Pipeline*, QString> split(const QString& name, Pipeline* section) const {
        // "Orders.Total" gives the pipeline Orders and the field Total, split at the first dot. An
        // unknown pipeline, or a bare name the section's pipeline lacks, comes back with a null
        // pipeline, which callers must test.
        const qsizetype dot = name.indexOf(u'.');
        if (dot > 0) {
            Pipeline* p = findPipeline(name.left(dot));
            return {p, name.mid(dot + 1)};
        }
        return {section && section->hasField(name) ? section : nullptr, name};
    }

    // A group's end is noticed only after the pipeline has moved to the next row. While footers
    // print, reads of that pipeline therefore come from the kept row; otherwise a footer for group
    // A would show the first row of group B.
    QVariant fieldValue(Pipeline* pipe, const QString& field) const {
        if (auto it = m_footerRows.find(pipe); it != m_footerRows.end())
            return it->second.value(field.toLower());
        return pipe->value(field);
    }

    kvexpr::Expression parse(const Element* e, const QString& clause) {
        kvexpr::Expression x = kvexpr::Expression::parse(clause, *this);
        if (!x.isValid()) fail(e, x.parseError()->text());
        // Found at parsing, so run() knows that a second pass is needed even if the expression is
        // never evaluated.
        if (x.variables().contains(kPageCount, Qt::CaseInsensitive)) m_readsPageCount = true;
        return x;
    }

    // Sub-reports come back here through compileElement(), so the outer pipeline is saved and put
    // back; the elements that follow a sub-report must resolve bare field names against their own
    // section.
    void compileReport(const Report& r, Pipeline* pipe) {
        Pipeline* outer = m_compiling;
        m_compiling = pipe;
        Section s;
        s.report = &r;
        s.pipe = pipe;
        for (const Group* g : r.groups()) {
            const kvexpr::Expression x = kvexpr::Expression::parse(g->BreakOn, *this);
            if (!x.isValid())
                throw ReportError(
                    ReportEngine::message(reportName(), g->objectName(), x.parseError()->text()));
            s.breaks.push_back(x);
        }
        for (Band* b : r.bands()) {
            for (Element* e : b->elements())
                compileElement(e, pipe, s);
        }
        m_sections.emplace(&r, std::move(s));
        m_compiling = outer;
    }

    void compileElement(const Element* e, Pipeline* pipe, Section& s) {
        Compiled c;
        if (!e->OnPrint.trimmed().isEmpty()) c.onPrint = parse(e, e->OnPrint);
        switch (e->kind()) {
        case Element::Kind::Field: {
            // The element's own pipeline wins over the section's, so a field may show the current
            // row of another pipeline.
            c.pipe = e->DataPipeline.isEmpty() ? pipe : findPipeline(e->DataPipeline);
            if (!c.pipe)
                fail(e, e->DataPipeline.isEmpty()
                            ? QStringLiteral("The field has no pipeline")
                            : QStringLiteral("There is no pipeline \"%1\"").arg(e->DataPipeline));
            if (!c.pipe->hasField(e->DataField))
                fail(e, QStringLiteral("The pipeline \"%1\" has no field \"%2\"")
                            .arg(c.pipe->name(), e->DataField));
            c.field = e->DataField;
            break;
        }
        case Element::Kind::Expression:
            c.expr = parse(e, e->Expression);
            if (!e->CalcType.isEmpty()) {
                static const QStringList calcs = {QStringLiteral("sum"), QStringLiteral("count"),
                                                  QStringLiteral("min"), QStringLiteral("max"),
                                                  QStringLiteral("avg")};
                if (!calcs.contains(e->CalcType.toLower()))
                    fail(e, QStringLiteral("Unknown calculation \"%1\"").arg(e->CalcType));
                // The element joins the section whose layout holds it, whichever band it is on,
                // and so counts that section's rows.
                s.calcs.push_back(e);
            }
            break;
        case Element::Kind::Image:
            if (!e->Expression.trimmed().isEmpty()) c.expr = parse(e, e->Expression);
            break;
        case Element::Kind::System: {
            static const QStringList known = {kPage,
                                              kPageCount,
                                              QStringLiteral("PageNofN"),
                                              QStringLiteral("Date"),
                                              QStringLiteral("Time"),
                                              QStringLiteral("DateTime"),
                                              kDocumentName};
            if (!known.contains(e->SystemValue, Qt::CaseInsensitive))
                fail(e, QStringLiteral("Unknown system value \"%1\"").arg(e->SystemValue));
            break;
        }
        case Element::Kind::SubReport:
            if (!e->subReport()) fail(e, QStringLiteral("The sub-report has no layout"));
            compileReport(*e->subReport(), subPipeline(e));
            break;
        default:
            break;
        }
        m_compiled.emplace(e, std::move(c));
    }

    // Turns a failed evaluation into a ReportError that names the element, which ends the pass.
    QVariant evaluate(const Element* e, const kvexpr::Expression& x) {
        const kvexpr::EvalResult r = x.evaluate(*this);
        if (!r.ok()) fail(e, r.error->text());
        return r.value;
    }

    // ---- pages ----

    double pageBottom() const {
        // The lowest point ordinary bands may reach. On paper 297 high with a bottom margin of 10
        // and a visible footer of 15 it is 272, which is also where finishPage() puts the footer.
        // A hidden footer reserves nothing.
        const Report& r = m_engine.m_report;
        return r.paperSizeMM().height() - r.MarginBottom -
               (m_pageFooter && m_pageFooter->Visible ? m_pageFooter->Height : 0);
    }

    void newPage() {
        // The footer of the old page must print before the new page is added: items go to the last
        // page in the list, and Page is the length of that list.
        if (!m_out.pages.empty()) finishPage();
        m_out.pages.emplace_back();
        const Report& r = m_engine.m_report;
        m_y = r.MarginTop;
        // Printed as a page band so that printBand() neither asks for another page, which would
        // lead back here, nor clears the fresh flag.
        if (m_pageHeader) printBand(*m_pageHeader, r.MarginLeft, true);
        m_fresh = true;
        // The page just begun is not counted, so the first call reports 0.
        if (m_engine.m_progress && !m_engine.m_progress(m_out.pageCount() - 1)) throw ReportCancelled();
    }

    void finishPage() {
        if (!m_pageFooter || !m_pageFooter->Visible) return;
        const Report& r = m_engine.m_report;
        m_y = pageBottom();
        printBand(*m_pageFooter, r.MarginLeft, true);
        // Page footer totals count one page.
        for (auto& [e, c] : m_compiled) {
            if (e->parent() == m_pageFooter) {
                c.total = QVariant();
                c.count = 0;
            }
        }
    }

    // ---- sections ----

    void runSection(const Report& r, Pipeline* pipe, double x, bool top) {
        // Runs one layout over its pipeline: title, rows with their groups, summary. Sub-reports
        // call it again from printBand(), so the outer section's pipeline is saved here and
        // restored at the end; without that, bare names in the outer bands would read the
        // sub-report's pipeline.
        const Section& s = m_sections.at(&r);
        Pipeline* outer = m_section;
        m_section = pipe;
        // Sub-reports pass a position that already includes the margin, so only the main section
        // adds it.
        const double left = x + (top ? r.MarginLeft : 0);
        if (const Band* title = r.findBand(Band::Kind::Title)) printBand(*title, left);
        const Band* detail = r.findBand(Band::Kind::Detail);
        const QList<Group*> groups = r.groups();
        // A sub-report runs once for each printing of its band, and its totals must not carry over
        // from the run before.
        for (const Element* e : s.calcs)
            resetCalc(e);
        if (!pipe) {
            if (detail) printBand(*detail, left);
        } else {
            std::vector<QVariant> previous;
            bool has = pipe->first();
            bool any = false;
            int rows = 0;
            while (has) {
                std::vector<QVariant> current;
                for (size_t g = 0; g < s.breaks.size(); ++g)
                    current.push_back(evaluate(nullptr, s.breaks[g], groups[int(g)]));
                // Index of the outermost group whose value changed; that group and those inside it
                // end and begin again. With groups Country and City, going from FR, Paris to FR,
                // Lyon gives 1, so only City restarts, while DE, Lyon gives 0 and restarts both.
                // An unchanged row gives 2, the number of groups, and prints no footers or
                // headers. The first row keeps 0, so all headers print.
                size_t from = 0;
                if (any) {
                    from = current.size();
                    for (size_t g = 0; g < current.size(); ++g) {
                        if (!sameValue(current[g], previous[g])) {
                            from = g;
                            break;
                        }
                    }
                    printFooters(s, from, left);
                }
                for (size_t g = from; g < current.size(); ++g) {
                    Group* group = groups[int(g)];
                    // The old group's footer has printed by now, so its totals can be cleared.
                    // This must happen before the row is accumulated below, or the new group would
                    // lose its first row.
                    for (const Element* e : s.calcs) {
                        if (e->parent() == group->footer()) resetCalc(e);
                    }
                    // No page break before the very first group, nor on a page that holds only its
                    // header, which would leave an empty page behind.
                    if (group->NewPage && any && !m_fresh) newPage();
                    if (top && m_engine.m_report.Outline)
                        m_out.outline.push_back(
                            {kvexpr::toText(current[g]).trimmed(), m_out.pageCount() - 1, m_y, int(g)});
                    printBand(*group->header(), left);
                }
                // Done before the detail band prints, so a running total placed on that band
                // includes the row it stands on.
                for (const Element* e : s.calcs)
                    accumulate(e);
                if (detail) printBand(*detail, left);
                previous = std::move(current);
                any = true;
                // Must come before next(), while the row can still be read. Without groups there
                // are no footers to use it, so the copying is spared.
                if (!s.breaks.empty()) keepRow(pipe);
                has = pipe->next();
                // Rows may go by without filling a page, so progress and cancelling are also
                // served every 500 rows.
                if (++rows % 500 == 0 && m_engine.m_progress && !m_engine.m_progress(m_out.pageCount()))
                    throw ReportCancelled();
            }
            // The last groups are closed here because no further row comes to show a change. A
            // pipeline without rows has opened no groups and prints no footers.
            if (any) printFooters(s, 0, left);
        }
        if (const Band* summary = r.findBand(Band::Kind::Summary)) printBand(*summary, left);
        m_section = outer;
    }

    // Used for group breaks; the message names the group in place of an element.
    QVariant evaluate(const Element*, const kvexpr::Expression& x, const Group* g) {
        const kvexpr::EvalResult r = x.evaluate(*this);
        if (!r.ok()) throw ReportError(ReportEngine::message(reportName(), g->objectName(), r.error->text()));
        return r.value;
    }

    // Two nulls belong to the same group, and a null never equals a value. Other values compare by
    // the expression language's rules, falling back to plain QVariant equality when those rules
    // reject the pair.
    static bool sameValue(const QVariant& a, const QVariant& b) {
        if (isNull(a) || isNull(b)) return isNull(a) == isNull(b);
        try {
            return kvexpr::binary(kvexpr::Op::Equal, a, b).toBool();
        } catch (const kvexpr::EvalFailure&) {
            return a == b;
        }
    }

    // The row a group footer reads: the last row of its group, kept before the pipeline moves.
    void keepRow(Pipeline* pipe) {
        QHash<QString, QVariant> row;
        for (const QString& f : pipe->fieldNames())
            row.insert(f.toLower(), pipe->value(f));
        m_keptRows[pipe] = std::move(row);
    }

    void printFooters(const Section& s, size_t from, double left) {
        const QList<Group*> groups = s.report->groups();
        if (s.pipe) m_footerRows[s.pipe] = m_keptRows[s.pipe];
        // Counts down so that inner groups close before outer ones. The test comes before the
        // decrement takes effect, so the unsigned index stops at the right place even when from is
        // 0.
        for (size_t g = groups.size(); g-- > from;)
            printBand(*groups[int(g)]->footer(), left);
        // From here on reads go to the live row again, which the headers and detail that follow
        // depend on.
        m_footerRows.erase(s.pipe);
    }

    void resetCalc(const Element* e) {
        Compiled& c = m_compiled.at(e);
        c.total = QVariant();
        c.count = 0;
    }

    // Null values are skipped for all calculations, count included. For the values 2, null and 4
    // the sum is 6, the count 2 and the average 3.
    void accumulate(const Element* e) {
        Compiled& c = m_compiled.at(e);
        const QVariant v = evaluate(e, c.expr);
        if (isNull(v)) return;
        const QString calc = e->CalcType.toLower();
        try {
            if (calc == u"count") {
                ++c.count;
            } else if (calc == u"min" || calc == u"max") {
                // The count only tells the first value from later ones here. With min over 5, 3, 7
                // the total goes 5, 3, 3; on equal values the earlier one stays.
                if (c.count++ == 0)
                    c.total = v;
                else if (kvexpr::binary(calc == u"min" ? kvexpr::Op::Less : kvexpr::Op::Greater, v, c.total)
                             .toBool())
                    c.total = v;
            } else {
                ++c.count;
                c.total = c.total.isValid() ? kvexpr::binary(kvexpr::Op::Add, c.total, kvexpr::toNumber(v))
                                            : kvexpr::toNumber(v);
            }
        } catch (const kvexpr::EvalFailure& f) {
            fail(e, f.message);
        }
    }

    // With no values counted, count and sum give 0, while avg, min and max give a null, which
    // formatValue() prints as an empty text. The average is divided only here; until then its
    // total is a plain sum.
    QVariant calcValue(const Element* e) const {
        const Compiled& c = m_compiled.at(e);
        const QString calc = e->CalcType.toLower();
        if (calc == u"count") return QVariant(c.count);
        if (calc == u"avg")
            return c.count ? QVariant(kvexpr::toDouble(c.total) / double(c.count)) : QVariant();
        if (calc == u"sum" && !c.total.isValid()) return QVariant(qint64(0));
        return c.total;
    }

    // ---- bands ----

    QString textOf(const Element* e, bool& withCount) {
        withCount = false;
        switch (e->kind()) {
        case Element::Kind::Label:
            return e->Caption;
        case Element::Kind::Memo:
            return e->Text;
        case Element::Kind::RichText:
            return e->RichText;
        case Element::Kind::Field: {
            const Compiled& c = m_compiled.at(e);
            return formatValue(fieldValue(c.pipe, c.field), e->DisplayFormat);
        }
        case Element::Kind::Expression:
            if (!e->CalcType.isEmpty()) return formatValue(calcValue(e), e->DisplayFormat);
            return formatValue(evaluate(e, m_compiled.at(e).expr), e->DisplayFormat);
        case Element::Kind::System: {
            const QString v = e->SystemValue.toLower();
            const QString page = QString::number(m_out.pageCount());
            if (v == u"page") return page;
            if (v == u"pagecount") {
                // The final count is not known while pages are being made, so a mark is put in the
                // text and the flag tells that the item still has to be completed.
                withCount = true;
                return QString(kPageCountMark);
            }
            if (v == u"pagenofn") {
                withCount = true;
                return QStringLiteral("Page %1 of %2").arg(page, QString(kPageCountMark));
            }
            if (v == u"date") return formatValue(m_printed.date(), e->DisplayFormat);
            if (v == u"time") return formatValue(m_printed.time(), e->DisplayFormat);
            if (v == u"datetime") return formatValue(m_printed, e->DisplayFormat);
            // compileElement() lets through only known names, so what is left here is the document
            // name.
            return m_engine.m_report.DocumentName;
        }
        default:
            return QString();
        }
    }

    // The height a stretching memo or rich text needs (their texts are the layout's own, so
    // the band's height is known before the page is chosen and page numbers are right).
    static double neededHeight(const Element* e) {
        // Never less than the designed height. printBand() uses it both for the band's height and
        // for the item's rectangle, so the two agree.
        if (!e->Stretch) return e->Height;
        if (e->kind() == Element::Kind::Memo)
            return qMax(e->Height, textHeightMM(e->Text, e->Font, e->Width, e->WordWrap));
        if (e->kind() == Element::Kind::RichText)
            return qMax(e->Height, richTextHeightMM(e->RichText, e->Font, e->Width));
        return e->Height;
    }

    // Measures the band, picks its page, prints its own elements and then runs its sub-reports,
    // leaving m_y below it all. The height must be settled first, because a band is moved to the
    // next page whole and not split.
    void printBand(const Band& band, double left, bool pageBand = false) {
        if (!band.Visible) return;
        const QList<Element*> elements = band.elements();
        double height = band.Height;
        for (const Element* e : elements) {
            if (e->Visible && e->Stretch) height = qMax(height, e->Top + neededHeight(e));
        }
        // A band too tall for any page still prints when the page is fresh, rather than leaving an
        // empty one. The small tolerance keeps a band that fits exactly from being pushed over by
        // rounding.
        if (!pageBand && !m_fresh && m_y + height > pageBottom() + 1e-6) newPage();
        if (!pageBand) m_fresh = false;
        // Read after the possible page change, which moves m_y back to the top of the new page.
        const double top = m_y;
        std::vector<const Element*> subs;
        for (const Element* e : elements) {
            if (!e->Visible) continue;
            Compiled& c = m_compiled.at(e);
            // Runs before the item is made, so that a picture it sets shows in this very printing.
            // Its result is dropped, and hidden elements do not run it.
            if (c.onPrint.isValid()) evaluate(e, c.onPrint);
            if (e->kind() == Element::Kind::SubReport) {
                // Put off until the band's own items are placed, because a sub-report moves m_y
                // and may start pages, which would send the remaining elements to the wrong page.
                subs.push_back(e);
                continue;
            }
            DrawItem item = makeItem(e);
            item.rect = QRectF(left + e->Left, top + e->Top, e->Width, neededHeight(e));
            m_out.pages.back().push_back(std::move(item));
        }
        m_y = top + height;
        for (const Element* e : subs) {
            const double bandBottom = m_y;
            // Sub-reports start at their own Top, so they can stand side by side, and the longest
            // decides where the next band goes. On one page, with the band at 50 and its bottom at
            // 60, one running from 55 to 90 and another from 55 to 70 leave m_y at 90.
            m_y = top + e->Top;
            runSection(*e->subReport(), subPipeline(e), left + e->Left, false);
            m_y = qMax(m_y, bandBottom);
        }
    }

    // Fills in everything but the rectangle, which printBand() sets since it knows the position.
    DrawItem makeItem(const Element* e) {
        DrawItem item;
        item.element = e->objectName();
        item.font = e->Font;
        item.color = e->Color;
        item.alignment = e->Alignment;
        item.wrap = e->WordWrap;
        item.penWidth = e->PenWidth;
        switch (e->kind()) {
        case Element::Kind::Line:
            item.type = DrawItem::Type::Line;
            break;
        case Element::Kind::Shape:
            item.type = e->Shape.compare(QStringLiteral("ellipse"), Qt::CaseInsensitive) == 0
                            ? DrawItem::Type::Ellipse
                            : DrawItem::Type::Rect;
            break;
        case Element::Kind::Image: {
            item.type = DrawItem::Type::Image;
            const Compiled& c = m_compiled.at(e);
            QVariant picture = m_proxies.at(e)->property("Picture");
            if (c.expr.isValid()) {
                const QVariant v = evaluate(e, c.expr);
                if (v.typeId() == QMetaType::QImage)
                    picture = v;
                else if (v.typeId() == QMetaType::QByteArray)
                    picture = QImage::fromData(v.toByteArray());
            }
            item.image = picture.value<QImage>();
            break;
        }
        case Element::Kind::RichText: {
            item.type = DrawItem::Type::RichText;
            bool unused = false;
            item.text = textOf(e, unused);
            QTextDocument doc;
            doc.setHtml(item.text);
            item.plain = doc.toPlainText();
            break;
        }
        // Labels, memos, fields, expressions and system values all end up as plain text items.
        // Sub-reports do not get here, as printBand() takes them out first.
        default:
            item.type = DrawItem::Type::Text;
            item.text = textOf(e, item.withPageCount);
            break;
        }
        return item;
    }

    ReportEngine& m_engine;
    const int m_knownPageCount;
    QDateTime m_printed;
    PreparedReport m_out;
    std::unordered_map<const Element*, Compiled> m_compiled;
    std::unordered_map<const Report*, Section> m_sections;
    std::unordered_map<const Element*, std::unique_ptr<QObject>> m_proxies;
    std::unordered_map<Pipeline*, QHash<QString, QVariant>> m_keptRows;
    // Holds an entry for a pipeline only while printFooters() runs for it; its presence is what
    // redirects fieldValue() to the kept row.
    std::unordered_map<Pipeline*, QHash<QString, QVariant>> m_footerRows;
    Pipeline* m_compiling = nullptr; // the section's pipeline while its elements are parsed
    Pipeline* m_section = nullptr;   // the section's pipeline while it prints
    const Band* m_pageHeader = nullptr;
    const Band* m_pageFooter = nullptr;
    // Top of the next band, in millimetres from the top edge of the page.
    double m_y = 0;
    bool m_fresh = true; // nothing but the page header on the page yet
    bool m_readsPageCount = false;
};

ReportEngine::ReportEngine(const Report& report, const QString& name) : m_report(report), m_name(name) {}

ReportEngine::~ReportEngine() = default;

// Keeps only the pointer; the caller goes on owning the pipeline.
void ReportEngine::addPipeline(Pipeline* pipeline) {
    m_pipelines << pipeline;
}

// Each pass copies this pointer when it is built, so functions must be set before run().
void ReportEngine::setFunctions(std::shared_ptr<const kvexpr::FunctionTable> functions) {
    m_functions = std::move(functions);
}

// Stored in lower case because the lookups lower the name they search for. Setting a name again
// replaces its value.
void ReportEngine::setValue(const QString& name, const QVariant& value) {
    m_values.insert(name.toLower(), value);
}

void ReportEngine::setProgress(std::function<bool(int)> progress) {
    m_progress = std::move(progress);
}

// The second pass starts from nothing, with fresh totals, pictures and print time, and reads the
// pipelines again from their first rows. Its PageCount is the number of pages the first pass made,
// and its pages replace the first ones. Progress therefore starts over from 0.
PreparedReport ReportEngine::run() {
    Pass first(*this, 0);
    first.compile();
    PreparedReport out = first.run();
    if (first.readsPageCount()) {
        Pass second(*this, out.pageCount());
        second.compile();
        out = second.run();
    }
    return out;
}

} // namespace kvreport
