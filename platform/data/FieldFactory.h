#pragma once
// Field definitions made from a result's column descriptions, and the registry
// of classes the dataset creates its default fields from. The system registers
// its own string and small-integer field classes here at start-up.
#include "platform/data/Field.h"
#include "platform/sqlclient/SqlClient.h"

#include <functional>
#include <memory>

namespace kvdata {

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // characters of string kinds, 0 otherwise
    int precision = 0;
    int scale = 0;
    bool required = false;
    sqlclient::ColumnInfo column; // where the value comes from (base table/column, key)
};

// Maps a SQL Server column description to a field definition: bit → Boolean,
// char/varchar(n) → String(n), nchar/nvarchar(n) → WideString(n), int →
// Integer, tinyint/smallint → SmallInt, bigint → LargeInt, float/real →
// Float, money/smallmoney → Currency, decimal/numeric → BCD when it fits 18
// digits with 4 decimals or fewer else Float, date/time/datetime kinds → their
// date kind, text/ntext/xml → Memo, image/binary/varbinary → Blob,
// uniqueidentifier → Guid. Unknown types become String.
FieldDef fieldDefFromColumn(const sqlclient::ColumnInfo& column);

class FieldFactory {
public:
    using Creator = std::function<std::unique_ptr<Field>()>;

    // Replaces the class created for a kind (a null creator restores the default).
    static void registerClass(FieldType type, Creator creator);
    static std::unique_ptr<Field> create(FieldType type);
    // A field of the definition's kind with its name, size and required flag.
    static std::unique_ptr<Field> create(const FieldDef& def);
};

} // namespace kvdata
