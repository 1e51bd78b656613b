/*
 * Saves the rows of an open dataset to a file and opens a dataset on the rows of such a file.
 * Saving first copies the dataset into a plain result set, then writes that as XML or as a binary
 * stream. Loading recognises the format from the first bytes, rebuilds the result set and hands it
 * to TkvDS::OpenRecordset, so the server is not asked for rows. Both formats store column
 * descriptions followed by rows, and both pass each value through encode and decode, so a new kind
 * of value must be added to that pair together.
 */
#include "data/ado/kvADO_Recordset.h"

#include "core/util/kvTypes.h"
#include "data/ado/kvADO_DSImpl.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace kv::ado {

namespace {

// The length is given because the literal contains a zero byte, at which a plain C string would
// end. ReadRecordset compares these bytes and fromBinary skips them.
const QByteArray kBinaryMagic("KVRSET\x01\x00", 8);

// A value as a kind and a text, the same in both formats.
struct ValueText {
    QString kind; // "null", "int", "int64", "double", "bool", "datetime", "date", "time", "bytes", "string"
    QString text;
};

// Reduces a value to a kind that decode knows and a text. Some types come back wider than they
// went in: a short as an int, a float as a double. Types without a case of their own are saved as
// their string form.
ValueText encode(const QVariant& v) {
    if (VarIsClear(v)) return {QStringLiteral("null"), QString()};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        return {QStringLiteral("int"), QString::number(v.toInt())};
    case QMetaType::LongLong:
    // An unsigned int goes with the 64-bit kinds because values such as 4000000000 do not fit into
    // an int.
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return {QStringLiteral("int64"), QString::number(v.toLongLong())};
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits are enough to read back exactly the same double; 0.1 is written as
        // 0.10000000000000001.
        return {QStringLiteral("double"), QString::number(v.toDouble(), 'g', 17)};
    case QMetaType::Bool:
        return {QStringLiteral("bool"), v.toBool() ? QStringLiteral("1") : QStringLiteral("0")};
    case QMetaType::QDateTime:
        return {QStringLiteral("datetime"), v.toDateTime().toString(Qt::ISODateWithMs)};
    case QMetaType::QDate:
        return {QStringLiteral("date"), v.toDate().toString(Qt::ISODate)};
    case QMetaType::QTime:
        return {QStringLiteral("time"), v.toTime().toString(Qt::ISODateWithMs)};
    case QMetaType::QByteArray:
        // Base64 keeps arbitrary bytes, zeros included, intact inside a text, which XML could not
        // otherwise hold.
        return {QStringLiteral("bytes"), QString::fromLatin1(v.toByteArray().toBase64())};
    default:
        return {QStringLiteral("string"), v.toString()};
    }
}

// The reverse of encode. A kind it does not know is not an error: the text is returned as a
// string.
QVariant decode(const QString& kind, const QString& text) {
    if (kind == QLatin1String("null")) return Null();
    if (kind == QLatin1String("int")) return text.toInt();
    if (kind == QLatin1String("int64")) return text.toLongLong();
    if (kind == QLatin1String("double")) return text.toDouble();
    if (kind == QLatin1String("bool")) return text == QLatin1String("1");
    if (kind == QLatin1String("datetime")) return QDateTime::fromString(text, Qt::ISODateWithMs);
    if (kind == QLatin1String("date")) return QDate::fromString(text, Qt::ISODate);
    if (kind == QLatin1String("time")) return QTime::fromString(text, Qt::ISODateWithMs);
    if (kind == QLatin1String("bytes")) return QByteArray::fromBase64(text.toLatin1());
    return text;
}

sqlclient::ResultSet snapshot(kvdata::DataSet& ds) {
    if (!ds.isActive()) throw Exception(QStringLiteral("The dataset is not open."));
    // Brings in rows not yet fetched, so that recordCount below covers the whole result.
    ds.fetchAll();
    sqlclient::ResultSet rs;
    rs.columns = ds.columns();
    for (int r = 0; r < ds.recordCount(); ++r) {
        QVector<QVariant> row = ds.recordValues(r);
        // Makes each row exactly as long as the column list. The binary format stores no length
        // per row, so a longer or shorter row would shift the values of the rows after it.
        row.resize(rs.columns.size());
        rs.rows.append(row);
    }
    return rs;
}

QByteArray toXml(const sqlclient::ResultSet& rs) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    // The added line breaks and indentation fall between elements; fromXml reads text only inside
    // "v" elements, so they do not get into the values.
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("recordset"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    w.writeStartElement(QStringLiteral("columns"));
    for (const auto& c : rs.columns) {
        w.writeStartElement(QStringLiteral("column"));
        w.writeAttribute(QStringLiteral("name"), c.name);
        // These attribute names are the ones fromXml looks up, so a change here needs the same
        // change there.
        w.writeAttribute(QStringLiteral("type"), c.typeName);
        w.writeAttribute(QStringLiteral("size"), QString::number(c.size));
        w.writeAttribute(QStringLiteral("precision"), QString::number(c.precision));
        w.writeAttribute(QStringLiteral("scale"), QString::number(c.scale));
        w.writeAttribute(QStringLiteral("nullable"), c.nullable ? QStringLiteral("1") : QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("baseTable"), c.baseTable);
        w.writeAttribute(QStringLiteral("baseColumn"), c.baseColumn);
        w.writeAttribute(QStringLiteral("key"), c.isKey ? QStringLiteral("1") : QStringLiteral("0"));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("rows"));
    for (const auto& row : rs.rows) {
        w.writeStartElement(QStringLiteral("row"));
        for (const QVariant& v : row) {
            const ValueText t = encode(v);
            w.writeStartElement(QStringLiteral("v"));
            w.writeAttribute(QStringLiteral("t"), t.kind);
            w.writeCharacters(t.text);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QByteArray toBinary(const sqlclient::ResultSet& rs) {
    QByteArray out = kBinaryMagic;
    // Append makes the stream write after the magic bytes already in the array instead of over
    // them.
    QDataStream s(&out, QIODevice::Append);
    // Fixes the encoding whatever Qt version the program runs with. fromBinary must set the same
    // version.
    s.setVersion(QDataStream::Qt_6_0);
    s << qint32(rs.columns.size());
    // The order and the widths of these fields are the format itself, as nothing in the stream
    // names them; fromBinary reads them in the same order.
    for (const auto& c : rs.columns)
        s << c.name << c.typeName << qint32(c.size) << qint32(c.precision) << qint32(c.scale) << c.nullable
          << c.baseTable << c.baseColumn << c.isKey;
    // Only the row count is written. With 3 columns and 2 rows, 6 pairs of kind and text follow,
    // and the reader splits them by the column count.
    s << qint32(rs.rows.size());
    for (const auto& row : rs.rows)
        for (const QVariant& v : row) {
            const ValueText t = encode(v);
            s << t.kind << t.text;
        }
    return out;
}

// Marked noreturn, so ReadRecordset can end with this call and needs no return value after it.
[[noreturn]] void badFile(const QString& name) {
    throw Exception(QStringLiteral("The file %1 is no saved recordset.").arg(name));
}

sqlclient::ResultSet fromBinary(const QByteArray& data, const QString& name) {
    QDataStream s(data.mid(kBinaryMagic.size()));
    s.setVersion(QDataStream::Qt_6_0);
    sqlclient::ResultSet rs;
    qint32 columns = 0;
    s >> columns;
    // The status test ends the loop when the data runs out, whatever count the file claims.
    for (qint32 i = 0; i < columns && s.status() == QDataStream::Ok; ++i) {
        sqlclient::ColumnInfo c;
        // The sizes are read into qint32 variables, matching the casts in toBinary, and then
        // assigned to the fields of the column.
        qint32 size = 0, precision = 0, scale = 0;
        s >> c.name >> c.typeName >> size >> precision >> scale >> c.nullable >> c.baseTable >>
            c.baseColumn >> c.isKey;
        c.size = size, c.precision = precision, c.scale = scale;
        rs.columns.append(c);
    }
    qint32 rows = 0;
    s >> rows;
    for (qint32 r = 0; r < rows && s.status() == QDataStream::Ok; ++r) {
        QVector<QVariant> row;
        for (qint32 i = 0; i < columns; ++i) {
            QString kind, text;
            s >> kind >> text;
            row.append(decode(kind, text));
        }
        rs.rows.append(row);
    }
    // One test after the loops is enough, because QDataStream keeps its error status once a read
    // has failed. Rows filled after that point are discarded with the exception.
    if (s.status() != QDataStream::Ok) badFile(name);
    return rs;
}

sqlclient::ResultSet fromXml(const QByteArray& data, const QString& name) {
    QXmlStreamReader r(data);
    sqlclient::ResultSet rs;
    // The row being filled. It is null until the first "row" element, and a "v" before that is
    // skipped.
    QVector<QVariant>* row = nullptr;
    while (!r.atEnd()) {
        // Only start tags matter; end tags, comments and the whitespace of the formatting are
        // passed over.
        if (r.readNext() != QXmlStreamReader::StartElement) continue;
        const auto a = r.attributes();
        if (r.name() == QLatin1String("column")) {
            sqlclient::ColumnInfo c;
            c.name = a.value(QLatin1String("name")).toString();
            c.typeName = a.value(QLatin1String("type")).toString();
            c.size = a.value(QLatin1String("size")).toInt();
            c.precision = a.value(QLatin1String("precision")).toInt();
            c.scale = a.value(QLatin1String("scale")).toInt();
            // A missing attribute counts as nullable, while a missing "key" below counts as no
            // key. Missing numbers become 0.
            c.nullable = a.value(QLatin1String("nullable")) != QLatin1String("0");
            c.baseTable = a.value(QLatin1String("baseTable")).toString();
            c.baseColumn = a.value(QLatin1String("baseColumn")).toString();
            c.isKey = a.value(QLatin1String("key")) == QLatin1String("1");
            rs.columns.append(c);
        } else if (r.name() == QLatin1String("row")) {
            rs.rows.append(QVector<QVariant>());
            // The pointer is good only until the next row is appended, as the list may then move
            // its contents; that is why it is set again for each row.
            row = &rs.rows.last();
        } else if (r.name() == QLatin1String("v") && row) {
            const QString kind = a.value(QLatin1String("t")).toString();
            // readElementText also moves the reader to the closing tag, so the attributes had to
            // be taken before it.
            row->append(decode(kind, r.readElementText()));
        }
    }
    // Covers malformed XML and a file that ends too early, since the loop ends on an error as well
    // as at the end.
    if (r.hasError()) badFile(name);
    return rs;
}

} // namespace

void SaveRecordset(kvdata::DataSet& ADataSet, const QString& AFileName, TkvRecordsetFormat AFormat) {
    // Taken before the file is opened: a closed dataset or a failing fetch raises its error while
    // an existing file still has its old contents.
    const sqlclient::ResultSet rs = snapshot(ADataSet);
    QFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, f.errorString()));
    f.write(AFormat == TkvRecordsetFormat::Xml ? toXml(rs) : toBinary(rs));
}

sqlclient::ResultSet ReadRecordset(const QString& AFileName) {
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, f.errorString()));
    const QByteArray data = f.readAll();
    // The binary test comes first and needs an exact match at the start. XML may have whitespace
    // before its declaration; anything else, an empty file included, is refused.
    if (data.startsWith(kBinaryMagic)) return fromBinary(data, AFileName);
    if (data.trimmed().startsWith("<?xml")) return fromXml(data, AFileName);
    badFile(AFileName);
}

void LoadRecordset(TkvDS& ADataSet, const QString& AFileName) {
    // The file is read and decoded completely before OpenRecordset closes the dataset, so an
    // unreadable file leaves the dataset open on its present rows.
    ADataSet.OpenRecordset(ReadRecordset(AFileName));
}

} // namespace kv::ado
