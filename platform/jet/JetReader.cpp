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
    inspectJetFile(path);
    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!mdb) throw JetError(QStringLiteral("The Jet database %1 cannot be read.").arg(path));
    if (mdb->f->jet_version == MDB_VER_JET3 && mdb->f->db_key != 0)
        throw JetError(QStringLiteral("The Jet database %1 is encrypted.").arg(path));
    mdb_set_bind_size(mdb.get(), kBindSize);
    mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(mdb.get());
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
        while (mdb_fetch_row(table.get())) {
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
    }
    target.execute(QStringLiteral("COMMIT"));
}

} // namespace jet
