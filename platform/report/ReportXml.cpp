/*
 * Saves a layout as XML and reads it back. Both directions go through the Qt properties of the
 * model classes, so a new property needs no code here as long as propertyText and propertyValue
 * can convert its type. Writing leaves out values equal to those of a new object, and reading
 * starts from new objects, which makes the model's defaults part of the format. Reader descends
 * from report to band to element, and again into sub-reports, and throws a LayoutError at the
 * first thing it does not accept.
 */
#include "platform/report/ReportXml.h"

#include "platform/report/ReportModel.h"

#include <QBuffer>
#include <QMetaProperty>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace kvreport {
namespace {

// The counterpart of propertyValue: each form written here has to be one that function reads.
QString propertyText(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QFont:
        return v.value<QFont>().toString();
    case QMetaType::QColor:
        // HexArgb keeps the transparency; opaque black becomes "#ff000000".
        return v.value<QColor>().name(QColor::HexArgb);
    case QMetaType::QImage: {
        // A picture travels inside the attribute as PNG data in base64, so the layout needs no
        // files beside it.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        v.value<QImage>().save(&buffer, "PNG");
        return QString::fromLatin1(png.toBase64());
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return v.toString();
    }
}

// An invalid QVariant means the text does not fit the property's type, and readProperties turns it
// into an error. Empty text for a string property is still a valid value.
QVariant propertyValue(const QMetaProperty& p, const QString& text) {
    switch (p.typeId()) {
    case QMetaType::QFont: {
        QFont f;
        if (!f.fromString(text)) return {};
        return f;
    }
    case QMetaType::QColor: {
        const QColor c = QColor::fromString(text);
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case QMetaType::QImage:
        return QImage::fromData(QByteArray::fromBase64(text.toLatin1()), "PNG");
    case QMetaType::Bool:
        // Exactly the two words propertyText writes; "True" or "1" is refused.
        if (text == u"true") return true;
        if (text == u"false") return false;
        return {};
    case QMetaType::Double: {
        bool ok = false;
        // The whole text must be a number with a decimal point: "2.5" passes, "2.5 mm" does not.
        const double d = text.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case QMetaType::Int: {
        bool ok = false;
        const int i = text.toInt(&ok);
        return ok ? QVariant(i) : QVariant();
    }
    default:
        return text;
    }
}

// The properties of `object` that differ from those of `fresh`, a new object of its kind.
void writeProperties(QXmlStreamWriter& w, const QObject& object, const QObject& fresh) {
    const QMetaObject* meta = object.metaObject();
    // Starts after QObject's own properties, so objectName is not written here; the callers write
    // it as "name" where it is needed.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        const QVariant v = p.read(&object);
        if (v == p.read(&fresh)) continue;
        w.writeAttribute(QString::fromLatin1(p.name()), propertyText(v));
    }
}

// Declared ahead because bands and reports call each other: a sub-report element holds a whole
// report.
void writeReport(QXmlStreamWriter& w, const Report& report, bool root);

void writeBand(QXmlStreamWriter& w, const Band& band) {
    w.writeStartElement(QStringLiteral("band"));
    w.writeAttribute(QStringLiteral("type"), Band::kindName(band.kind()));
    // The kind matters because defaults depend on it. A detail band 6 mm high writes no Height,
    // while a title band of 6 mm does, its default being 10.
    const Band fresh(band.kind());
    writeProperties(w, band, fresh);
    // File order is painting order, and reading adds the elements in the same sequence.
    for (const Element* e : band.elements()) {
        w.writeStartElement(QStringLiteral("element"));
        w.writeAttribute(QStringLiteral("type"), Element::kindName(e->kind()));
        w.writeAttribute(QStringLiteral("name"), e->objectName());
        const Element freshElement(e->kind(), QString());
        writeProperties(w, *e, freshElement);
        if (e->subReport()) writeReport(w, *e->subReport(), false);
        w.writeEndElement();
    }
    w.writeEndElement();
}

void writeReport(QXmlStreamWriter& w, const Report& report, bool root) {
    w.writeStartElement(QStringLiteral("report"));
    // The version stands on the outermost report alone; sub-reports are covered by it.
    if (root) w.writeAttribute(QStringLiteral("format"), QString::number(kLayoutFormat));
    const Report fresh;
    writeProperties(w, report, fresh);
    auto plain = [&](Band::Kind k) {
        if (const Band* b = report.findBand(k)) writeBand(w, *b);
    };
    plain(Band::Kind::PageHeader);
    plain(Band::Kind::Title);
    // Outermost first. addGroup appends while reading, so the nesting survives the round trip.
    for (const Group* g : report.groups()) {
        w.writeStartElement(QStringLiteral("group"));
        w.writeAttribute(QStringLiteral("name"), g->objectName());
        // The braces keep this an object; with QString() the line would declare a function.
        const Group freshGroup(QString{});
        writeProperties(w, *g, freshGroup);
        writeBand(w, *g->header());
        writeBand(w, *g->footer());
        w.writeEndElement();
    }
    plain(Band::Kind::Detail);
    plain(Band::Kind::Summary);
    plain(Band::Kind::PageFooter);
    w.writeEndElement();
}

// Reads one layout in a single forward pass. readReport and readBand are entered with the parser
// on their start tag and return once the matching end tag is consumed; the loops rely on that to
// stay at the right depth.
class Reader {
public:
    explicit Reader(const QString& xml) : m_xml(xml) {}

    std::unique_ptr<Report> run() {
        if (!m_xml.readNextStartElement()) {
            fail(QStringLiteral("The layout is not in this program's format"));
        }
        if (m_xml.name() != u"report") fail(QStringLiteral("The layout is not in this program's format"));
        bool ok = false;
        const int format = m_xml.attributes().value(QLatin1String("format")).toInt(&ok);
        if (!ok) fail(QStringLiteral("The layout has no format version"));
        // Equal and lower versions are read, higher ones refused, since they may hold things
        // unknown here.
        if (format > kLayoutFormat)
            fail(QStringLiteral("The layout was saved by a newer program (format %1; this program reads %2)")
                     .arg(format)
                     .arg(kLayoutFormat));
        // Owned from the start, so an exception further down frees the half-built report with its
        // bands and elements.
        auto report = std::make_unique<Report>();
        readReport(*report);
        return report;
    }

private:
    // An error from the parser takes precedence over the message given: broken XML is reported as
    // damaged with its line, not as a wrong format.
    [[noreturn]] void fail(const QString& message) {
        if (m_xml.hasError() && m_xml.error() != QXmlStreamReader::CustomError)
            throw LayoutError(QStringLiteral("The layout is damaged: %1 (line %2)")
                                  .arg(m_xml.errorString())
                                  .arg(m_xml.lineNumber()));
        throw LayoutError(message);
    }
    [[noreturn]] void failAt(const QString& message) {
        throw LayoutError(QStringLiteral("%1 (line %2)").arg(message).arg(m_xml.lineNumber()));
    }

    // Sets each attribute of the current tag as a property of the object. The names in skip are
    // those the caller handles itself.
    void readProperties(QObject& object, std::initializer_list<const char*> skip) {
        const QMetaObject* meta = object.metaObject();
        for (const QXmlStreamAttribute& a : m_xml.attributes()) {
            const QByteArray name = a.name().toLatin1();
            if (std::find_if(skip.begin(), skip.end(), [&](const char* s) { return name == s; }) !=
                skip.end())
                continue;
            const int index = meta->indexOfProperty(name.constData());
            // Catches two cases: -1 for a name that is no property, and QObject's own objectName,
            // which must not be set this way.
            if (index < QObject::staticMetaObject.propertyCount())
                failAt(QStringLiteral("Unknown attribute \"%1\"").arg(a.name()));
            const QMetaProperty p = meta->property(index);
            const QVariant v = propertyValue(p, a.value().toString());
            if (!v.isValid() || !p.write(&object, v))
                failAt(QStringLiteral("Invalid value of \"%1\"").arg(a.name()));
        }
    }

    void readReport(Report& report) {
        // Has to come before the loop, because the attributes belong to the current tag and are
        // lost when the parser moves on.
        readProperties(report, {"format"});
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"band") {
                const auto kind =
                    Band::kindFromName(m_xml.attributes().value(QLatin1String("type")).toString());
                if (!kind || *kind == Band::Kind::GroupHeader || *kind == Band::Kind::GroupFooter)
                    failAt(QStringLiteral("Unknown band \"%1\"")
                               .arg(m_xml.attributes().value(QLatin1String("type"))));
                // Tested before band() is called, which would return the existing band and mix the
                // two.
                if (report.findBand(*kind))
                    failAt(QStringLiteral("A second %1 band").arg(Band::kindName(*kind)));
                readBand(*report.band(*kind));
            } else if (m_xml.name() == u"group") {
                Group* g = report.addGroup(m_xml.attributes().value(QLatin1String("name")).toString());
                readProperties(*g, {"name"});
                int bands = 0;
                while (m_xml.readNextStartElement()) {
                    const auto kind =
                        Band::kindFromName(m_xml.attributes().value(QLatin1String("type")).toString());
                    if (m_xml.name() != u"band" || !kind ||
                        (*kind != Band::Kind::GroupHeader && *kind != Band::Kind::GroupFooter))
                        failAt(QStringLiteral("A group holds its header and footer bands only"));
                    readBand(*kind == Band::Kind::GroupHeader ? *g->header() : *g->footer());
                    ++bands;
                }
                checkEnd();
            } else {
                failAt(QStringLiteral("Unknown element <%1>").arg(m_xml.name()));
            }
        }
        checkEnd();
    }

    void readBand(Band& band) {
        readProperties(band, {"type"});
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"element") failAt(QStringLiteral("Unknown element <%1>").arg(m_xml.name()));
            const QString type = m_xml.attributes().value(QLatin1String("type")).toString();
            const auto kind = Element::kindFromName(type);
            if (!kind) failAt(QStringLiteral("Unknown element type \"%1\"").arg(type));
            const QString name = m_xml.attributes().value(QLatin1String("name")).toString();
            if (name.isEmpty()) failAt(QStringLiteral("An element without a name"));
            // The band owns the element at once, so a later exception does not leak it.
            Element* e = band.addElement(*kind, name);
            readProperties(*e, {"type", "name"});
            if (*kind == Element::Kind::SubReport) {
                if (!m_xml.readNextStartElement() || m_xml.name() != u"report")
                    failAt(QStringLiteral("The sub-report \"%1\" has no layout").arg(name));
                readReport(*e->subReport());
                // Steps over the closing tag of the element. Left out, the loop's next call would
                // meet that tag, return false and end the band, losing the elements after it.
                m_xml.readNextStartElement(); // the element's end
            } else if (m_xml.readNextStartElement()) {
                // For other kinds a false result has already consumed the closing tag, and a true
                // one means a child that does not belong there.
                failAt(QStringLiteral("Unknown element <%1>").arg(m_xml.name()));
            }
            checkEnd();
        }
        checkEnd();
    }

    // readNextStartElement returns false both at a closing tag and on broken XML, so the end of a
    // loop alone does not prove success. The empty message is not shown, as fail uses the parser's
    // text.
    void checkEnd() {
        if (m_xml.hasError()) fail(QString());
    }

    QXmlStreamReader m_xml;
};

} // namespace

QString writeLayout(const Report& report) {
    QString out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    writeReport(w, report, true);
    w.writeEndDocument();
    return out;
}

std::unique_ptr<Report> readLayout(const QString& xml) {
    // An XML declaration must stand at the very beginning, so leading white space would make the
    // parser fail.
    const QString text = xml.trimmed();
    // Empty text counts as a layout not designed yet and gives a new report with default settings.
    if (text.isEmpty()) return std::make_unique<Report>();
    // XML starts with "<", so this test cannot catch a layout that Reader could read. It replaces
    // a parser error with a message the user can act on.
    if (text.startsWith(QLatin1String("object"), Qt::CaseInsensitive))
        throw LayoutError(QStringLiteral("The layout is in an older program's form, which cannot be read; "
                                         "a new design saved replaces it"));
    return Reader(text).run();
}

} // namespace kvreport
