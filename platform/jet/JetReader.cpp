#include "platform/jet/JetReader.h"

#include "platform/jet/StagingDatabase.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <vector>
// glib before mdbtools (its header expects the glib types).
#include <glib.h>
#include <mdbtools.h>

namespace jet {

namespace {

ColumnType columnType(int mdbType) {
    switch (mdbType) {
    case MDB_BOOL:
        return ColumnType::Boolean;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return ColumnType::Integer;
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return ColumnType::Real;
    case MDB_DATETIME:
        return ColumnType::DateTime;
    case MDB_BINARY:
    case MDB_OLE:
        return ColumnType::Blob;
    default:
        return ColumnType::Text;
    }
}

struct MdbCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct TableFreer {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

// libmdb formats numbers with the process locale: accept a decimal comma too.
QVariant number(const QByteArray& text, ColumnType type) {
    QByteArray t = text.trimmed();
    t.replace(',', '.');
    bool ok = false;
    if (type == ColumnType::Integer || type == ColumnType::Boolean) {
        const qint64 v = t.toLongLong(&ok);
        if (ok) return v;
    }
    const double d = t.toDouble(&ok);
    return ok ? QVariant(d) : QVariant(QString::fromUtf8(text));
}

// libmdb's own date text fails outside 1900..9999: the stored double is read instead,
// days since 30 December 1899 with the time of day as the (unsigned) fraction.
QVariant dateValue(MdbHandle* mdb, const MdbColumn* col) {
    if (col->cur_value_len != 8 || col->cur_value_start < 0 ||
        col->cur_value_start + 8 > int(sizeof(mdb->pg_buf)))
        return QVariant::fromValue(nullptr);
    double d = 0;
    std::memcpy(&d, mdb->pg_buf + col->cur_value_start, 8); // little-endian, as the file
    const double days = std::trunc(d);
    const qint64 ms = std::llround(std::fabs(d - days) * 86400000.0);
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return epoch.addDays(qint64(days)).addMSecs(ms);
}

constexpr size_t kBindSize = 1 << 20; // the longest memo text read whole

// libmdb reads a page past the end of the file as no page and goes on: a table whose
// definition or rows sit on a missing page would simply be absent, the only sign a line on
// stderr. So every page a table owns must lie in the file, and the rows read must be the rows
// its definition counts. A package cut short at a page boundary passes the size check.
class CompletenessCheck {
public:
    CompletenessCheck(MdbHandle* mdb, const QString& path, qint64 pages)
        : m_mdb(mdb), m_path(path), m_pages(pages) {}

    // The pages of the table's usage map. A reference map names the pages holding its
    // bitmaps; libmdb stops the program when one of them cannot be read, so they come first.
    void ownedPages(MdbTableDef* table, const QString& name) const {
        const unsigned char* map = table->usage_map;
        const size_t size = table->map_sz;
        if (!map || size == 0) return;
        if (map[0] == 1) {
            for (size_t at = 1; at + 4 <= size; at += 4) {
                const quint32 page = quint32(map[at]) | quint32(map[at + 1]) << 8 |
                                     quint32(map[at + 2]) << 16 | quint32(map[at + 3]) << 24;
                if (page != 0 && qint64(page) >= m_pages) missing(name);
            }
        } else if (map[0] != 0) {
            return; // a map kind libmdb does not know either; the row count still tells
        }
        // mdb_map_find_next gives the next page after the one given, 0 when there is none.
        for (gint32 page = mdb_map_find_next(m_mdb, table->usage_map, unsigned(size), 0); page > 0;
             page = mdb_map_find_next(m_mdb, table->usage_map, unsigned(size), guint32(page)))
            if (qint64(page) >= m_pages) missing(name);
    }

    // The pages of the long values (memo, OLE, property blobs) of the row just fetched: a value
    // kept on pages of its own names them in a chain that starts in its 12-byte header.
    void longValues(MdbTableDef* table, const QString& name) const {
        for (unsigned c = 0; c < table->num_cols; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
            if (col->col_type != MDB_MEMO && col->col_type != MDB_OLE) continue;
            if (col->cur_value_len < MDB_MEMO_OVERHEAD || col->cur_value_start < 0 ||
                col->cur_value_start + MDB_MEMO_OVERHEAD > int(sizeof(m_mdb->pg_buf)))
                continue;
            const quint32 header = quint32(mdb_get_int32(m_mdb->pg_buf, col->cur_value_start));
            if (header & 0x80000000u) continue; // kept in the row itself
            const bool onePage = header & 0x40000000u;
            qint64 pageRow = quint32(mdb_get_int32(m_mdb->pg_buf, col->cur_value_start + 4));
            // A chain longer than the file has pages is a loop: damaged as well.
            for (qint64 links = 0; pageRow != 0; ++links) {
                if ((pageRow >> 8) >= m_pages || links > m_pages) missing(name);
                if (onePage) break;
                void* buffer = nullptr;
                int offset = 0;
                size_t length = 0;
                if (mdb_find_pg_row(m_mdb, int(pageRow), &buffer, &offset, &length) != 0 || length < 4)
                    missing(name);
                pageRow = quint32(mdb_get_int32(buffer, offset));
            }
        }
    }

    void rowCount(MdbTableDef* table, const QString& name, quint64 read) const {
        if (read != table->num_rows) missing(name);
    }

    // The catalogue is itself a table (on page 2): its pages and rows, before any entry is trusted.
    void catalogue() const {
        MdbCatalogEntry entry{};
        entry.mdb = m_mdb;
        entry.object_type = MDB_TABLE;
        entry.table_pg = 2;
        std::strcpy(entry.object_name, "MSysObjects");
        const QString name = QStringLiteral("MSysObjects");
        std::unique_ptr<MdbTableDef, TableFreer> table(mdb_read_table(&entry));
        if (!table || !mdb_read_columns(table.get())) missing(name);
        ownedPages(table.get(), name);
        mdb_rewind_table(table.get());
        quint64 rows = 0;
        while (mdb_fetch_row(table.get())) {
            ++rows;
            longValues(table.get(), name); // the catalogue's property blobs are read next
        }
        rowCount(table.get(), name, rows);
    }

    [[noreturn]] void missing(const QString& table) const {
        throw JetError(QStringLiteral("The Jet database %1 is truncated or damaged: table %2 cannot be read "
                                      "whole.")
                           .arg(m_path, table));
    }

private:
    MdbHandle* m_mdb;
    QString m_path;
    qint64 m_pages;
};

} // namespace

JetFileInfo inspectJetFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw JetError(QStringLiteral("Cannot open the package file %1: %2").arg(path, f.errorString()));
    const QByteArray head = f.read(0x20);
    const qint64 size = f.size();
    if (head.size() < 0x20 || (head.mid(4, 15) != "Standard Jet DB" && head.mid(4, 15) != "Standard ACE DB"))
        throw JetError(QStringLiteral("The file %1 is not a Jet database.").arg(path));
    JetFileInfo info;
    const int version = quint8(head[0x14]);
    info.jetVersion = version == 0 ? 3 : 3 + version;
    info.pageSize = version == 0 ? 2048 : 4096;
    if (size < 3 * info.pageSize || size % info.pageSize != 0)
        throw JetError(QStringLiteral("The Jet database %1 is truncated or damaged.").arg(path));
    return info;
}

void readJetFile(const QString& path, const QString& /*password*/, StagingDatabase& target) {
    const JetFileInfo info = inspectJetFile(path);
    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!mdb) throw JetError(QStringLiteral("The Jet database %1 cannot be read.").arg(path));
    if (mdb->f->jet_version == MDB_VER_JET3 && mdb->f->db_key != 0)
        throw JetError(QStringLiteral("The Jet database %1 is encrypted.").arg(path));
    mdb_set_bind_size(mdb.get(), kBindSize);
    mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(mdb.get());
    const CompletenessCheck check(mdb.get(), path, QFileInfo(path).size() / info.pageSize);
    check.catalogue();
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        throw JetError(
            QStringLiteral("The Jet database %1 is damaged: its catalogue cannot be read.").arg(path));

    target.execute(QStringLiteral("BEGIN"));
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry)) continue;
        const QString tableName = QString::fromUtf8(entry->object_name);
        std::unique_ptr<MdbTableDef, TableFreer> table(mdb_read_table(entry));
        if (!table || !mdb_read_columns(table.get()))
            throw JetError(QStringLiteral("The Jet database %1 is damaged: table %2 cannot be read.")
                               .arg(path, tableName));
        check.ownedPages(table.get(), tableName);
        const unsigned ncols = table->num_cols;
        QVector<StagingColumn> cols;
        QStringList names;
        std::vector<std::vector<char>> buffers(ncols, std::vector<char>(kBindSize + 1));
        std::vector<int> lens(ncols, 0);
        std::vector<int> types(ncols);
        for (unsigned c = 0; c < ncols; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
            types[c] = col->col_type;
            cols << StagingColumn{QString::fromUtf8(col->name), columnType(col->col_type)};
            names << cols.last().name;
            mdb_bind_column(table.get(), int(c + 1), buffers[c].data(), &lens[c]);
        }
        target.createTable(tableName, cols);
        mdb_rewind_table(table.get());
        QVector<QVariant> row(ncols);
        quint64 rowsRead = 0;
        while (mdb_fetch_row(table.get())) {
            ++rowsRead;
            check.longValues(table.get(), tableName);
            for (unsigned c = 0; c < ncols; ++c) {
                auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
                const ColumnType t = cols[c].type;
                if (types[c] == MDB_BOOL) {
                    row[c] = qint64(buffers[c][0] == '1' ? 1 : 0);
                    continue;
                }
                if (lens[c] == 0) {
                    row[c] = QVariant::fromValue(nullptr);
                    continue;
                }
                if (types[c] == MDB_OLE) {
                    size_t size = 0;
                    void* data = mdb_ole_read_full(mdb.get(), col, &size);
                    row[c] =
                        data ? QByteArray(static_cast<const char*>(data), qsizetype(size)) : QByteArray();
                    g_free(data);
                    continue;
                }
                const QByteArray raw(buffers[c].data(), qMin<qsizetype>(lens[c], qsizetype(kBindSize)));
                switch (t) {
                case ColumnType::Blob:
                    row[c] = raw;
                    break;
                case ColumnType::Integer:
                case ColumnType::Real:
                case ColumnType::Boolean:
                    row[c] = number(raw, t);
                    break;
                case ColumnType::DateTime:
                    row[c] = dateValue(mdb.get(), col);
                    break;
                case ColumnType::Text:
                    row[c] = QString::fromUtf8(raw);
                    break;
                }
            }
            target.insertRow(tableName, names, row);
        }
        check.rowCount(table.get(), tableName, rowsRead);
    }
    target.execute(QStringLiteral("COMMIT"));
}

} // namespace jet
