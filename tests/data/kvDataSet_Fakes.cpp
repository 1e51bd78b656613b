/*
 * Supplies rows to the fake datasets and turns what they do into log lines. Opening a dataset
 * reaches FakeProvider, which copies the scripted table for the current SQL, while posts and
 * deletes reach FakeResolver, which just logs them. ExecSQL logs its text after filling in the
 * parameters, so all of these land in the factory's one list in the order they ran.
 */
#include "tests/data/kvDataSet_Fakes.h"

#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "platform/data/DataError.h"

namespace kvtest::dsfake {

namespace {

// Rows of the factory's table named by the dataset's current SQL; none for an empty result.
class FakeProvider : public kvdata::RowProvider {
public:
    explicit FakeProvider(FakeDS& ADataSet)
        : m_ds(ADataSet), m_rows(std::make_shared<kvdata::VectorRowProvider>()) {}
    std::unique_ptr<kvdata::RowReader> open() override {
        // Any SQL that starts with FAIL simulates a server error. It throws before the log is
        // written, so a failed open leaves no line.
        if (m_ds.sql.text.startsWith(QStringLiteral("FAIL")))
            throw kvdata::DataSetError(QStringLiteral("Invalid object name 'Missing'."));
        const FakeTable table = m_ds.factory.tables.value(m_ds.sql.text);
        m_rows->columns = table.columns;
        m_rows->rows = m_ds.sql.emptyResult ? QVector<kvdata::Row>() : table.rows;
        QString line =
            (m_ds.sql.emptyResult ? QStringLiteral("open-empty ") : QStringLiteral("open ")) + m_ds.sql.text;
        // params is a hash, so the order of two or more parameters in the line is not fixed.
        for (auto it = m_ds.params.cbegin(); it != m_ds.params.cend(); ++it)
            line += QStringLiteral(" #%1#=%2").arg(it.key(), it.value());
        if (m_ds.statements.Count() > 0)
            line += QStringLiteral(" after ") + m_ds.statements.GetText().trimmed();
        m_ds.factory.log << line;
        return m_rows->open();
    }

private:
    FakeDS& m_ds;
    std::shared_ptr<kvdata::VectorRowProvider> m_rows;
};

class FakeResolver : public kvdata::Resolver {
public:
    explicit FakeResolver(FakeFactory& AFactory) : m_factory(AFactory) {}
    // The change is not written back to the factory's tables, so reopening a dataset brings the
    // scripted rows back.
    void apply(const kvdata::RowChange& change) override {
        // Indexed by the numeric value of change.kind, so the order here must match that
        // enumeration.
        static const char* kinds[] = {"insert", "update", "delete"};
        m_factory.log << QStringLiteral("write ") + QLatin1String(kinds[int(change.kind)]);
    }

private:
    FakeFactory& m_factory;
};

} // namespace

FakeDS::FakeDS(FakeFactory& AFactory, const QString& ASQL, bool AEditable) : factory(AFactory) {
    sql.text = ASQL;
    setProvider(std::make_shared<FakeProvider>(*this));
    setResolver(std::make_shared<FakeResolver>(AFactory));
    setReadOnly(!AEditable);
}

QStringList FakeDS::ParamNames() const {
    QStringList names;
    static const QRegularExpression re(QStringLiteral("#(\\w+)#"));
    for (auto it = re.globalMatch(sql.text); it.hasNext();) {
        const QString name = it.next().captured(1);
        // A name used twice, even in different letter case, is listed once.
        if (!names.contains(name, Qt::CaseInsensitive)) names << name;
    }
    return names;
}

void FakeDS::CopyParams(kvdata::DataSet* Source) {
    if (auto* source = dynamic_cast<FakeDS*>(Source)) params = source->params;
}

void FakeDS::ExecSQL() {
    QString text = sql.text;
    // With id set to 5, "WHERE a=#ID#" is logged as "WHERE a=5". A parameter without a value
    // becomes "?".
    for (const QString& name : ParamNames())
        text.replace(QLatin1Char('#') + name + QLatin1Char('#'),
                     params.value(name.toLower(), QStringLiteral("?")), Qt::CaseInsensitive);
    factory.log << text;
}

void FakeDS::Requery(bool, bool) {
    ++requeries;
    // Both flags are ignored; an open dataset is refreshed and a closed one opened.
    if (isActive())
        refresh();
    else
        open();
}

IkvDSFactory* FakeDS::GetFactory() {
    return &factory;
}

QString FakeFactory::VarToSQL(const QVariant& Value) {
    // Blank values become NULL before the type is looked at, numbers stay unquoted, and the rest
    // is quoted.
    if (VarIsBlank(Value)) return QStringLiteral("NULL");
    switch (Value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return Value.toString();
    default:
        return VarToQuotedSQL(Value);
    }
}

FakeServices::FakeServices() : app(std::make_shared<FakeApp>()), db(std::make_shared<FakeDB>()) {
    SetApp(app);
    SetDB(db);
}

FakeServices::~FakeServices() {
    SetApp(nullptr);
    SetDB(nullptr);
}

} // namespace kvtest::dsfake
