#include "forms/langtexts/kvTranslationSheet.h"

#include <pugixml.hpp>
#include <QFile>
#include <QFileInfo>
#include <xlsxwriter.h>
#include <zip.h>

#include <memory>

namespace kv::langtexts {

QString TranslationSheetName(int ATargetLanguage) {
    return QStringLiteral("Translation to %1").arg(ATargetLanguage);
}

bool ExportTranslationSheet(const QString& APath, int ATargetLanguage, const QList<QStringList>& ACells,
                            QString* AError) {
    const QByteArray path = QFile::encodeName(APath);
    lxw_workbook* book = workbook_new(path.constData());
    if (!book) {
        if (AError) *AError = QStringLiteral("The file %1 cannot be written.").arg(APath);
        return false;
    }
    lxw_worksheet* sheet =
        workbook_add_worksheet(book, TranslationSheetName(ATargetLanguage).toUtf8().constData());
    for (int r = 0; r < ACells.size(); ++r)
        for (int c = 0; c < ACells[r].size(); ++c)
            if (!ACells[r][c].isEmpty())
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), ACells[r][c].toUtf8().constData(),
                                       nullptr);
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        if (AError)
            *AError = QStringLiteral("The file %1 cannot be written: %2")
                          .arg(APath, QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    return true;
}

namespace {

struct ZipCloser {
    void operator()(zip_t* AZip) const { zip_close(AZip); }
};

// The text of one member of the archive; empty when it is missing.
QByteArray ReadMember(zip_t* AZip, const QString& AName, bool* AFound = nullptr) {
    zip_stat_t st;
    const QByteArray name = AName.toUtf8();
    if (AFound) *AFound = false;
    if (zip_stat(AZip, name.constData(), 0, &st) != 0) return {};
    zip_file_t* file = zip_fopen(AZip, name.constData(), 0);
    if (!file) return {};
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file, data.data(), st.size);
    zip_fclose(file);
    if (read < 0) return {};
    data.resize(qsizetype(read));
    if (AFound) *AFound = true;
    return data;
}

// "BC12" -> column 54 (0-based), row 11 (0-based).
bool CellPosition(const char* ARef, int& ARow, int& AColumn) {
    int column = 0, row = 0, i = 0;
    for (; ARef[i] >= 'A' && ARef[i] <= 'Z'; ++i)
        column = column * 26 + (ARef[i] - 'A' + 1);
    for (; ARef[i] >= '0' && ARef[i] <= '9'; ++i)
        row = row * 10 + (ARef[i] - '0');
    if (column == 0 || row == 0 || ARef[i] != 0) return false;
    ARow = row - 1;
    AColumn = column - 1;
    return true;
}

QString InlineText(const pugi::xml_node& ANode) {
    // A rich text has runs (<r><t>..</t></r>); a plain one a single <t>.
    QString text;
    for (const pugi::xpath_node& t : ANode.select_nodes(".//t"))
        text += QString::fromUtf8(t.node().text().get());
    return text;
}

} // namespace

bool ImportTranslationSheet(const QString& APath, int ATargetLanguage, QList<QStringList>& ACells,
                            QString* AError) {
    auto fail = [&](const QString& AText) {
        if (AError) *AError = AText;
        return false;
    };
    int zipError = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(APath).constData(), ZIP_RDONLY, &zipError));
    if (!archive) return fail(QStringLiteral("The file %1 is not a workbook that can be read.").arg(APath));

    pugi::xml_document workbook, rels;
    const QByteArray workbookXml = ReadMember(archive.get(), QStringLiteral("xl/workbook.xml"));
    const QByteArray relsXml = ReadMember(archive.get(), QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!workbook.load_buffer(workbookXml.constData(), size_t(workbookXml.size())) ||
        !rels.load_buffer(relsXml.constData(), size_t(relsXml.size())))
        return fail(QStringLiteral("The file %1 is not a workbook that can be read.").arg(APath));
    const QString wanted = TranslationSheetName(ATargetLanguage);
    QString relation;
    for (pugi::xml_node sheet : workbook.child("workbook").child("sheets").children("sheet"))
        if (QString::fromUtf8(sheet.attribute("name").value()) == wanted)
            relation = QString::fromUtf8(sheet.attribute("r:id").value());
    if (relation.isEmpty()) return fail(QStringLiteral("The workbook has no worksheet \"%1\".").arg(wanted));
    QString target;
    for (pugi::xml_node rel : rels.child("Relationships").children("Relationship"))
        if (QString::fromUtf8(rel.attribute("Id").value()) == relation)
            target = QString::fromUtf8(rel.attribute("Target").value());
    if (target.startsWith(QLatin1Char('/')))
        target = target.mid(1);
    else
        target = QStringLiteral("xl/") + target;

    QStringList shared;
    pugi::xml_document sharedDoc;
    const QByteArray sharedXml = ReadMember(archive.get(), QStringLiteral("xl/sharedStrings.xml"));
    if (!sharedXml.isEmpty() && sharedDoc.load_buffer(sharedXml.constData(), size_t(sharedXml.size())))
        for (pugi::xml_node si : sharedDoc.child("sst").children("si"))
            shared << InlineText(si);

    bool found = false;
    const QByteArray sheetXml = ReadMember(archive.get(), target, &found);
    pugi::xml_document sheetDoc;
    if (!found || !sheetDoc.load_buffer(sheetXml.constData(), size_t(sheetXml.size())))
        return fail(QStringLiteral("The worksheet \"%1\" cannot be read.").arg(wanted));

    ACells.clear();
    for (pugi::xml_node row : sheetDoc.child("worksheet").child("sheetData").children("row")) {
        for (pugi::xml_node cell : row.children("c")) {
            int r = 0, c = 0;
            if (!CellPosition(cell.attribute("r").value(), r, c) || r > 1000000 || c > 16384) continue;
            const QString type = QString::fromUtf8(cell.attribute("t").value());
            QString text;
            if (type == QLatin1String("s"))
                text = shared.value(cell.child("v").text().as_int(-1));
            else if (type == QLatin1String("inlineStr"))
                text = InlineText(cell.child("is"));
            else
                text = QString::fromUtf8(cell.child("v").text().get());
            while (ACells.size() <= r)
                ACells << QStringList();
            while (ACells[r].size() <= c)
                ACells[r] << QString();
            ACells[r][c] = text;
        }
    }
    return true;
}

} // namespace kv::langtexts
