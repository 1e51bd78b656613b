/*
 * Writes workbooks with libxlsxwriter and reads one worksheet back with libzip and pugixml.
 * Writing builds the whole workbook in memory and puts it on disk when it is closed. Reading
 * follows the links inside the archive: the sheet's name gives a relation id, the id gives the
 * path of the sheet's XML, and cells of shared text are looked up in a separate table of strings.
 */
#include "platform/office/Workbook.h"

#include <pugixml.hpp>
#include <QFile>
#include <xlsxwriter.h>
#include <zip.h>

#include <cmath>
#include <memory>

namespace kvoffice {

namespace {

// Only finite values count as numbers: a cell cannot hold NaN or infinity as a number, so these
// are written as text.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble());
    default:
        return false;
    }
}

bool isEmpty(const QVariant& value) {
    return !value.isValid() || value.isNull() ||
           (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

} // namespace

// Outer blanks go before the cut, so they don't use up the 31 characters: " Costs: 2nd/3rd "
// becomes "Costs  2nd 3rd". A text with nothing left becomes "Sheet1".
QString worksheetName(const QString& text) {
    QString name = text;
    for (QChar& c : name)
        if (QStringLiteral("[]:*?/\\").contains(c)) c = QLatin1Char(' ');
    name = name.trimmed().left(31);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

bool writeWorkbook(const QString& path, const QList<Worksheet>& sheets, QString* error) {
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* book = workbook_new(file.constData());
    if (!book) {
        if (error) *error = QStringLiteral("The file %1 cannot be written.").arg(path);
        return false;
    }
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    // Row and column numbers are the list positions, both from 0. Cells without a format of their
    // own get nullptr, the library's default.
    for (const Worksheet& sheet : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(book, worksheetName(sheet.name).toUtf8().constData());
        for (int r = 0; r < sheet.rows.size(); ++r) {
            lxw_format* format = r < sheet.boldRows ? bold : nullptr;
            const QVariantList& row = sheet.rows[r];
            for (int c = 0; c < row.size(); ++c) {
                const QVariant& value = row[c];
                if (isEmpty(value)) continue;
                if (value.typeId() == QMetaType::Bool)
                    worksheet_write_boolean(ws, lxw_row_t(r), lxw_col_t(c), value.toBool(), format);
                else if (isNumber(value))
                    worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), value.toDouble(), format);
                else
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c),
                                           value.toString().toUtf8().constData(), format);
            }
        }
    }
    // The file is written here, so a full disk or a refused path shows up only now. The call also
    // frees the workbook with its sheets and formats, on failure too; book must not be used after
    // it.
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("The file %1 cannot be written: %2")
                         .arg(path, QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    return true;
}

namespace {

// Lets unique_ptr close the archive on every way out of readWorksheet.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_close(archive); }
};

// The bytes of one member of the archive; empty when it is missing.
QByteArray readMember(zip_t* archive, const QString& name, bool* found = nullptr) {
    // `found` tells a member that is there but empty from one that is missing or fails to read, as
    // both give empty bytes.
    zip_stat_t st;
    const QByteArray member = name.toUtf8();
    if (found) *found = false;
    if (zip_stat(archive, member.constData(), 0, &st) != 0) return {};
    zip_file_t* file = zip_fopen(archive, member.constData(), 0);
    if (!file) return {};
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file, data.data(), st.size);
    zip_fclose(file);
    if (read < 0) return {};
    // Keeps only the bytes really read, as the buffer was made uninitialized.
    data.resize(qsizetype(read));
    if (found) *found = true;
    return data;
}

// "BC12" -> column 54 (0-based), row 11 (0-based).
bool cellPosition(const char* ref, int& row, int& column) {
    // Letters count in base 26 with A as 1: "BC" is 2 * 26 + 3 = 55, so column 54 from 0. No
    // letters, no digits, row 0 or anything after the digits is refused; so is the empty text of a
    // missing attribute.
    int c = 0, r = 0, i = 0;
    for (; ref[i] >= 'A' && ref[i] <= 'Z'; ++i)
        c = c * 26 + (ref[i] - 'A' + 1);
    for (; ref[i] >= '0' && ref[i] <= '9'; ++i)
        r = r * 10 + (ref[i] - '0');
    if (c == 0 || r == 0 || ref[i] != 0) return false;
    row = r - 1;
    column = c - 1;
    return true;
}

QString inlineText(const pugi::xml_node& node) {
    // A rich text has runs (<r><t>..</t></r>); a plain one a single <t>.
    QString text;
    for (const pugi::xpath_node& t : node.select_nodes(".//t"))
        text += QString::fromUtf8(t.node().text().get());
    return text;
}

} // namespace

// `cells` is cleared only after the worksheet has been loaded, so a failed call leaves the
// caller's list as it was.
bool readWorksheet(const QString& path, const QString& sheetName, QList<QStringList>& cells, QString* error) {
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    int zipError = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &zipError));
    if (!archive) return fail(QStringLiteral("The file %1 is not a workbook that can be read.").arg(path));

    pugi::xml_document workbook, rels;
    const QByteArray workbookXml = readMember(archive.get(), QStringLiteral("xl/workbook.xml"));
    const QByteArray relsXml = readMember(archive.get(), QStringLiteral("xl/_rels/workbook.xml.rels"));
    // A missing member comes back as empty bytes, which do not parse as a document, so this test
    // covers both cases.
    if (!workbook.load_buffer(workbookXml.constData(), size_t(workbookXml.size())) ||
        !rels.load_buffer(relsXml.constData(), size_t(relsXml.size())))
        return fail(QStringLiteral("The file %1 is not a workbook that can be read.").arg(path));
    QString relation;
    for (pugi::xml_node sheet : workbook.child("workbook").child("sheets").children("sheet"))
        if (sheetName.isEmpty() || QString::fromUtf8(sheet.attribute("name").value()) == sheetName) {
            relation = QString::fromUtf8(sheet.attribute("r:id").value());
            break;
        }
    if (relation.isEmpty())
        return fail(QStringLiteral("The workbook has no worksheet \"%1\".").arg(sheetName));
    QString target;
    for (pugi::xml_node rel : rels.child("Relationships").children("Relationship"))
        if (QString::fromUtf8(rel.attribute("Id").value()) == relation)
            target = QString::fromUtf8(rel.attribute("Target").value());
    // A target starting with "/" counts from the root of the archive, any other from the
    // workbook's folder: "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" both end as
    // "xl/worksheets/sheet1.xml", the form of the member names.
    if (target.startsWith(QLatin1Char('/')))
        target = target.mid(1);
    else
        target = QStringLiteral("xl/") + target;

    // The table of shared texts is optional, as a workbook of numbers alone needs none. Its order
    // matters: cells refer to a text by its position.
    QStringList shared;
    pugi::xml_document sharedDoc;
    const QByteArray sharedXml = readMember(archive.get(), QStringLiteral("xl/sharedStrings.xml"));
    if (!sharedXml.isEmpty() && sharedDoc.load_buffer(sharedXml.constData(), size_t(sharedXml.size())))
        for (pugi::xml_node si : sharedDoc.child("sst").children("si"))
            shared << inlineText(si);

    bool found = false;
    const QByteArray sheetXml = readMember(archive.get(), target, &found);
    pugi::xml_document sheetDoc;
    if (!found || !sheetDoc.load_buffer(sheetXml.constData(), size_t(sheetXml.size())))
        return fail(QStringLiteral("The worksheet \"%1\" cannot be read.").arg(sheetName));

    cells.clear();
    for (pugi::xml_node row : sheetDoc.child("worksheet").child("sheetData").children("row")) {
        for (pugi::xml_node cell : row.children("c")) {
            int r = 0, c = 0;
            // Positions beyond the format's own limits are not read (a hostile file could ask
            // for billions of empty cells in between).
            if (!cellPosition(cell.attribute("r").value(), r, c) || r >= 1048576 || c >= 16384) continue;
            // Type "s" holds an index into the shared texts; a missing or unknown index gives an
            // empty text. Other types give the stored value as it stands, so a date kept as a
            // number comes back as that number.
            const QString type = QString::fromUtf8(cell.attribute("t").value());
            QString text;
            if (type == QLatin1String("s"))
                text = shared.value(cell.child("v").text().as_int(-1));
            else if (type == QLatin1String("inlineStr"))
                text = inlineText(cell.child("is"));
            else
                text = QString::fromUtf8(cell.child("v").text().get());
            // Cells left out of the XML are filled in by position: "C2" as the first cell adds two
            // rows and gives the second three texts. Rows are not evened out, so their lengths may
            // differ.
            while (cells.size() <= r)
                cells << QStringList();
            while (cells[r].size() <= c)
                cells[r] << QString();
            cells[r][c] = text;
        }
    }
    return true;
}

} // namespace kvoffice
