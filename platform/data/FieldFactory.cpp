/*
 * Turns a result column's description into a FieldDef and a FieldDef into a Field object.
 * fieldDefFromColumn picks the kind from the SQL type name; create then looks in the registry for
 * a creator of that kind and falls back to a built-in class. The registry is one shared map, so a
 * registration affects only fields created after it.
 */
#include "platform/data/FieldFactory.h"

#include "platform/data/FieldTypes.h"

#include <QHash>

namespace kvdata {

FieldDef fieldDefFromColumn(const sqlclient::ColumnInfo& column) {
    FieldDef def;
    def.name = column.name;
    def.required = !column.nullable;
    def.precision = column.precision;
    def.scale = column.scale;
    def.column = column;
    const QString t = column.typeName.trimmed().toLower();
    // Compares whole names, so the type name must come without a length: 'varchar(20)' would match
    // nothing and end in the last String branch.
    auto is = [&t](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (t == QLatin1String(n)) return true;
        return false;
    };
    if (is({"bit"})) {
        def.type = FieldType::Boolean;
    } else if (is({"char", "varchar"})) {
        def.type = FieldType::String;
        def.size = column.size;
    } else if (is({"nchar", "nvarchar", "sysname"})) {
        def.type = FieldType::WideString;
        // sysname gets a fixed 128, whatever size the column reports.
        def.size = t == QLatin1String("sysname") ? 128 : column.size;
    } else if (is({"int"})) {
        def.type = FieldType::Integer;
    } else if (is({"smallint", "tinyint"})) {
        def.type = FieldType::SmallInt;
    } else if (is({"bigint"})) {
        def.type = FieldType::LargeInt;
    } else if (is({"float", "real"})) {
        def.type = FieldType::Float;
    } else if (is({"money", "smallmoney"})) {
        def.type = FieldType::Currency;
    } else if (is({"decimal", "numeric"})) {
        // Both limits must hold: decimal(18,4) becomes Bcd, while decimal(19,2) and decimal(10,6)
        // become Float.
        def.type = (column.precision <= 18 && column.scale <= 4) ? FieldType::Bcd : FieldType::Float;
    } else if (is({"datetime", "smalldatetime", "datetime2", "datetimeoffset"})) {
        def.type = FieldType::DateTime;
    } else if (is({"date"})) {
        def.type = FieldType::Date;
    } else if (is({"time"})) {
        def.type = FieldType::Time;
    } else if (is({"text", "ntext", "xml"})) {
        def.type = FieldType::Memo;
    } else if (is({"image", "varbinary", "binary", "timestamp", "rowversion"})) {
        def.type = FieldType::Blob;
    } else if (is({"uniqueidentifier"})) {
        def.type = FieldType::Guid;
        def.size = 38;
    } else {
        def.type = FieldType::String;
        def.size = column.size;
    }
    return def;
}

namespace {

QHash<int, FieldFactory::Creator>& registry() {
    // Built on the first call, so a registration made during another file's static initialisation
    // already finds the map.
    static QHash<int, FieldFactory::Creator> r;
    return r;
}

std::unique_ptr<Field> createDefault(FieldType type) {
    // Without a default label the compiler can warn when a new FieldType lacks a case; a value no
    // case handles gets a StringField.
    switch (type) {
    case FieldType::String:
        return std::make_unique<StringField>();
    case FieldType::WideString:
        return std::make_unique<WideStringField>();
    case FieldType::Guid:
        return std::make_unique<GuidField>();
    case FieldType::Integer:
        return std::make_unique<IntegerField>();
    case FieldType::SmallInt:
        return std::make_unique<SmallIntField>();
    case FieldType::LargeInt:
        return std::make_unique<LargeIntField>();
    case FieldType::Boolean:
        return std::make_unique<BooleanField>();
    case FieldType::Float:
        return std::make_unique<FloatField>();
    case FieldType::Currency:
        return std::make_unique<CurrencyField>();
    case FieldType::Bcd:
        return std::make_unique<BcdField>();
    case FieldType::Date:
        return std::make_unique<DateField>();
    case FieldType::Time:
        return std::make_unique<TimeField>();
    case FieldType::DateTime:
        return std::make_unique<DateTimeField>();
    case FieldType::Memo:
        return std::make_unique<MemoField>();
    case FieldType::Blob:
        return std::make_unique<BlobField>();
    case FieldType::Graphic:
        return std::make_unique<GraphicField>();
    }
    return std::make_unique<StringField>();
}

} // namespace

void FieldFactory::registerClass(FieldType type, Creator creator) {
    // insert replaces an earlier creator for the same kind, so the last registration wins.
    if (creator)
        registry().insert(int(type), std::move(creator));
    else
        registry().remove(int(type));
}

std::unique_ptr<Field> FieldFactory::create(FieldType type) {
    auto it = registry().constFind(int(type));
    // A creator must return an object, since the overload below uses the result at once.
    return it != registry().constEnd() ? (*it)() : createDefault(type);
}

std::unique_ptr<Field> FieldFactory::create(const FieldDef& def) {
    std::unique_ptr<Field> f = create(def.type);
    f->setFieldName(def.name);
    // A text kind takes its size even when it is 0; for other kinds 0 leaves the size the class
    // set itself.
    if (def.size > 0 || isTextType(def.type)) f->setSize(def.size);
    f->setRequired(def.required);
    // The cast gives null when a registered Bcd creator returns a class not derived from BcdField;
    // the scale is then not set.
    if (def.type == FieldType::Bcd)
        if (auto* bcd = dynamic_cast<BcdField*>(f.get())) bcd->scale = def.scale;
    return f;
}

} // namespace kvdata
