/*
 * Issues consecutive document numbers per register and maintains the dataset of open registers.
 * LoadItem reads a register with its table definition and caches both, MaxNumberQuery finds the
 * highest counter in the target table, and FollowingNumber forms the next number from it.
 * TakeNumber ties these together in one transaction under a lock on the register row, where the
 * caller can also store the number. The filter methods change the statement of one shared dataset,
 * so a filter affects everyone who uses it until the next filter or reset.
 */
#include "data/db/kvImpl_DocNumReg.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "core/util/kvWaitCursor.h"
#include "data/db/kvImpl_DBRows.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace kv {

namespace {

// Returned in place of a number when the register cannot be loaded; callers have to tell it from a
// real number.
const QString kUnknown = QStringLiteral("UNK");

QString cacheKey(const QString& ARegisterID) {
    // Ids that differ in case or outer blanks share one cache entry.
    return ARegisterID.trimmed().toUpper();
}

int toInt(const QVariant& AValue) {
    return VarIsClear(AValue) ? 0 : AValue.toInt();
}

bool toBool(const QVariant& AValue) {
    return VarToBoolDef(AValue, false);
}

// The split value of an integer column: its number (a Boolean as 1 or 0);
// anything else as a quoted literal, so that it cannot change the statement.
QString intValueText(const QVariant& AValue) {
    // A Boolean is settled first, because its text need not be a number. Of the others, " 007 "
    // gives 7 and "7a" a quoted literal.
    if (AValue.typeId() == QMetaType::Bool)
        return AValue.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    bool ok = false;
    const qlonglong n = VarToStr(AValue).trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : VarToQuotedSQL(AValue);
}

// The id of the first register a filter left in the list; empty when none is left.
QString firstRegisterID(kvdata::DataSet* ARegisters) {
    // The row order decides which register this is: FilterStatement sorts the default ones to the
    // front, then by text. The call moves the dataset to its first row.
    if (!ARegisters || !ARegisters->isActive() || ARegisters->isEmpty()) return QString();
    ARegisters->first();
    return VarToStr(ARegisters->fieldByName(QStringLiteral("nrgID")).value()).trimmed();
}

} // namespace

// Forms the number after AMaximum, which must include the prefix. With prefix "AB", length 6 and
// minimum 0, "AB0041" leaves 41, and 42 is padded to "AB0042". With minimum 100 the same maximum
// gives "AB0100".
QString FollowingNumber(const QString& AMaximum, const QString& APrefix, int ALength, int AMinValue) {
    QString counter;
    if (!AMaximum.isEmpty()) {
        // The prefix is cut off by its length alone; its content is not compared, so the caller
        // must pass a maximum that belongs to this prefix.
        const QString rest = AMaximum.mid(APrefix.size());
        bool ok = false;
        const qlonglong n = rest.trimmed().toLongLong(&ok);
        if (!ok) throw Exception(Format(QStringLiteral("'%s' is not a valid integer value"), {rest}));
        counter = QString::number(n < AMinValue ? AMinValue : n + 1);
    } else {
        // In an unused register the count starts at the minimum, or at 1 if the minimum is 0.
        counter = AMinValue == 0 ? QStringLiteral("1") : QString::number(AMinValue);
    }
    // A counter that outgrows the length is not cut: with prefix "AB" and length 4, the number
    // after "AB99" is "AB100".
    const int zeros = std::max(0, ALength - int(APrefix.size()) - int(counter.size()));
    return APrefix + QString(zeros, QLatin1Char('0')) + counter;
}

TkvDocNumReg::TkvDocNumReg(IkvDBBase* ADB) : m_db(ADB) {}

TkvDocNumReg::~TkvDocNumReg() = default;

QString TkvDocNumReg::RegistersStatement() {
    // Built anew on each call, so a changed language takes effect with the next filter or reset.
    // The inner join leaves out registers that have no text in the current language.
    return Format(
        QStringLiteral("SELECT N.*, [_LangText].* FROM _NumReg N INNER JOIN _LangText ON N.nrgID = "
                       "[_LangText].lntObjectID WHERE [_LangText].lnt_obtID=23 AND [_LangText].lnt_lngID=%d "
                       "AND nrgClosed=0"),
        {App()->GetLangID()});
}

kvdata::DataSet* TkvDocNumReg::GetRegisters() {
    // Created on first use and owned by this object; callers must not free it. If creation yields
    // nothing, the next call tries again.
    if (!m_registers) {
        m_registers.reset(m_db->CreateDataSet(RegistersStatement(), false, true));
        if (m_registers) m_registers->setKeyFields(QStringLiteral("nrgID"));
    }
    return m_registers.get();
}

// The dataset stays the same object and gets a new statement, so pointers from GetRegisters remain
// valid while the rows behind them change.
void TkvDocNumReg::SetRegistersSQL(const QString& ASQL) {
    kvdata::DataSet* registers = GetRegisters();
    IkvDS* ds = AsDS(registers);
    ds->SetSQL(ASQL);
    ds->Requery(true, false);
}

// Returns the cached item or builds it from _NumReg and the definition of its table. Null means an
// empty id, an unknown register or an incomplete definition. Such failures are not cached, so a
// register completed later is found on the next call. The cache owns the item.
TkvDNRItem* TkvDocNumReg::LoadItem(const QString& RegisterID) {
    const QString key = cacheKey(RegisterID);
    if (key.isEmpty()) return nullptr;
    if (auto it = m_items.find(key); it != m_items.end()) return it->get();

    const QList<TkvRow> regs = ReadRows(
        m_db, Format(QStringLiteral("SELECT * FROM _NumReg WHERE nrgID=%s"), {IdLiteral(RegisterID)}));
    if (regs.isEmpty()) return nullptr;
    const TkvRow& reg = regs.first();
    const QString definitionID = reg.Text(QStringLiteral("nrg_nrdID"));
    // Asks the catalog whether the table has a column named by its prefix plus "Valid". Not all
    // tables need to have one, and naming a missing column would make the number query fail.
    const bool hasValid = m_db->QueryBoolean(Format(
        QStringLiteral("SELECT 1 FROM _NumRegDefinition INNER JOIN _Tables ON nrd_tblID=tblID INNER JOIN "
                       "INFORMATION_SCHEMA.COLUMNS ON TABLE_NAME=tblName WHERE nrdID=%s AND "
                       "UPPER(COLUMN_NAME)=UPPER(tblPrefix + 'Valid')"),
        {VarToQuotedSQL(definitionID)}));
    const QList<TkvRow> defs = ReadRows(
        m_db, Format(QStringLiteral(
                         "SELECT T.tblName,T.tblPrefix,NRD.nrdNRFieldName FROM _NumRegDefinition NRD INNER "
                         "JOIN _Tables T ON NRD.nrd_tblID=T.tblID WHERE NRD.nrdID=%s"),
                     {IdLiteral(definitionID)}));
    if (defs.isEmpty()) return nullptr;
    const TkvRow& def = defs.first();
    if (VarIsNull(def.Value(QStringLiteral("nrdNRFieldName"))) ||
        VarIsNull(def.Value(QStringLiteral("tblName"))) || VarIsNull(def.Value(QStringLiteral("tblPrefix"))))
        return nullptr;

    auto item = std::make_shared<TkvDNRItem>();
    const QString tablePrefix = def.Text(QStringLiteral("tblPrefix")).trimmed();
    item->RegisterID = reg.Text(QStringLiteral("nrgID")).trimmed();
    item->PrefixTemplate = reg.Text(QStringLiteral("nrgPrefix")).trimmed();
    // A provisional value: TakeNumber overwrites it with the expanded prefix, while PrefixTemplate
    // keeps the macros.
    item->Prefix = item->PrefixTemplate;
    item->NumberFieldName = def.Text(QStringLiteral("nrdNRFieldName")).trimmed();
    item->FKFieldName = tablePrefix + QStringLiteral("_nrgID");
    item->TableName = def.Text(QStringLiteral("tblName")).trimmed();
    item->Length = toInt(reg.Value(QStringLiteral("nrgLenght")));
    item->MinValue = toInt(reg.Value(QStringLiteral("nrgMinValue")));
    item->ReadOnly = toBool(reg.Value(QStringLiteral("nrgIsReadOnly")));
    // With table prefix "inv" this is " AND invValid<>0", so rows with a zero or Null flag do not
    // count towards the maximum. The leading AND lets it be appended to a WHERE clause directly.
    if (hasValid) item->ValidCondition = QStringLiteral(" AND ") + tablePrefix + QStringLiteral("Valid<>0");
    m_items.insert(key, item);
    return item.get();
}

// The pointer belongs to the cache and must not be used after ClearCache.
IkvDocNumRegItem* TkvDocNumReg::GetRegister(const QString& RegisterID) {
    return LoadItem(RegisterID);
}

bool TkvDocNumReg::IsRegisterReadOnly(const QString& RegisterID) {
    TkvDNRItem* item = LoadItem(RegisterID);
    // An unknown register counts as not read-only.
    return item && item->ReadOnly;
}

// The greatest counter as a number: once a counter outgrows its width the
// text order is no longer the number order ("AB99" > "AB100").
QString TkvDocNumReg::MaxNumberQuery(const TkvDNRItem& AItem, const QString& APrefix) {
    const QString number = m_db->QuoteName(AItem.NumberFieldName);
    const QString registerID = QuoteString(AItem.RegisterID, true, true, QStringLiteral("'"), true);
    // For prefix "AB" the query compares the first 2 characters with 'AB' and casts the text from
    // position 3 on, so numbers issued under an earlier prefix, such as last year's, stay out. A
    // remainder that is not a number makes the cast, and with it the query, fail. No match gives
    // Null.
    if (!APrefix.isEmpty())
        return Format(
            QStringLiteral("SELECT MAX(CAST(SUBSTRING(%0:s, %2:d, 50) AS bigint)) AS MaxNo FROM %1:s "
                           "WHERE LEFT(%0:s, %3:d)=%4:s AND %5:s=%6:s%7:s"),
            {number, m_db->QuoteName(AItem.TableName), int(APrefix.size()) + 1, int(APrefix.size()),
             QuoteString(APrefix, true, true, QStringLiteral("'"), true), AItem.FKFieldName, registerID,
             AItem.ValidCondition});
    return Format(
        QStringLiteral("SELECT MAX(CAST(%s AS bigint)) AS MaxNo FROM %s WHERE %s=%s%s"),
        {number, m_db->QuoteName(AItem.TableName), AItem.FKFieldName, registerID, AItem.ValidCondition});
}

QString TkvDocNumReg::NextNumber(const QString& RegisterID) {
    // Without a writer the number is computed but not stored or reserved by this call. Code that
    // must keep others from getting the same number passes AWrite to TakeNumber.
    return TakeNumber(RegisterID, {});
}

// AWrite runs inside the transaction. If it stores the number there, a second session waiting for
// the register row sees it in its own maximum: one stores 42, the next gets 43. For an unknown
// register AWrite is not called.
QString TkvDocNumReg::TakeNumber(const QString& RegisterID,
                                 const std::function<void(const QString& ANumber)>& AWrite) {
    TkvDNRItem* item = LoadItem(RegisterID);
    if (!item) return kUnknown;
    TkvWaitCursor hourglass;
    // Expanded on every call: a date macro moves on while the item stays cached.
    const QString prefix = Tools()->ExpandMacros(item->PrefixTemplate, nullptr, false);
    // The cached item is updated too, so holders of a GetRegister pointer see the prefix last
    // used.
    item->Prefix = prefix;

    QString number;
    m_db->RunInTransaction([&] {
        // The no-op update takes the register row's write lock before the
        // maximum is read; it is held until the transaction ends.
        m_db->ExecSQL(Format(QStringLiteral("UPDATE [_NumReg] SET nrgPrefix=nrgPrefix WHERE nrgID=%s"),
                             {IdLiteral(item->RegisterID)}),
                      true, true);
        // A failing query raises: starting the register over would repeat numbers.
        const QList<TkvRow> rows = ReadRows(m_db, MaxNumberQuery(*item, prefix));
        const QString maximum =
            rows.isEmpty() ? QString() : rows.first().Text(QStringLiteral("MaxNo")).trimmed();
        // The query returned the bare counter, so the prefix goes back in front for
        // FollowingNumber to strip. An empty maximum must stay empty, since that is what marks an
        // unused register.
        number = FollowingNumber(maximum.isEmpty() ? maximum : prefix + maximum, prefix, item->Length,
                                 item->MinValue);
        if (AWrite) AWrite(number);
        return true;
    });
    return number;
}

// Narrows the register statement to one table, its split value and ExtInfo. If DataSet is given,
// the split value is read from its record and DecompValue is ignored.
QString TkvDocNumReg::FilterStatement(const QString& TableName, kvdata::DataSet* DataSet,
                                      const QVariant& DecompValue, const QString& ExtInfo) {
    QString sql = RegistersStatement();
    const QList<TkvRow> defs = ReadRows(
        m_db, Format(QStringLiteral(
                         "SELECT * FROM [_NumRegDefinition] INNER JOIN [_Tables] ON tblID=nrd_tblID WHERE "
                         "tblName=%s"),
                     {IdLiteral(TableName)}));
    // A table without a definition gives an empty row; its values read as Null, so the split
    // condition is skipped and the definition id is compared with ''.
    const TkvRow def = defs.isEmpty() ? TkvRow() : defs.first();
    sql += QStringLiteral(" AND nrg_nrdID=") + IdLiteral(def.Text(QStringLiteral("nrdID")));

    const QVariant splitField = def.Value(QStringLiteral("nrdDVFieldName"));
    // The split applies to definitions of type 1 that name a field; for others the value passed in
    // has no effect.
    if (toInt(def.Value(QStringLiteral("nrdType"))) == 1 && !VarIsNull(splitField)) {
        const QString fieldName = VarToStr(splitField).trimmed();
        const QVariant value = DataSet ? DataSet->fieldByName(fieldName).value() : DecompValue;
        if (VarIsClear(value)) {
            // No split value means no register can fit. The condition is always false, so the
            // statement stays valid and returns no rows.
            sql += QStringLiteral(" AND 0<>0");
        } else if (m_db->QueryBoolean(
                       Format(QStringLiteral(
                                  "SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS WHERE COLUMN_NAME=%s AND "
                                  "TABLE_NAME=%s AND ((NUMERIC_PRECISION IS NOT NULL AND NUMERIC_SCALE=0) OR "
                                  "DATA_TYPE='bit')"),
                              {VarToQuotedSQL(fieldName), VarToQuotedSQL(TableName)}))) {
            // The column's type decides which register column is compared: whole-number and bit
            // columns use nrgDecompValInt, the rest nrgDecompValChar.
            sql += QStringLiteral(" AND nrgDecompValInt=") + intValueText(value);
        } else {
            sql += QStringLiteral(" AND nrgDecompValChar=") + VarToQuotedSQL(value);
        }
    }

    // The text "NULL" asks for registers without an ExtInfo, whereas an empty text sets no
    // condition at all.
    if (ExtInfo == u"NULL")
        sql += QStringLiteral(" AND nrgExtInfo IS NULL");
    else if (!ExtInfo.isEmpty())
        sql += QStringLiteral(" AND nrgExtInfo=") + VarToQuotedSQL(ExtInfo);

    // The ordering is formatted on its own: literals above may hold "%".
    sql += Format(QStringLiteral(" ORDER BY nrgDefault DESC,%slntShortText%s ASC"),
                  {App()->GetCollateWrapper(false, 0), App()->GetCollateWrapper(true, 0)});
    return sql;
}

void TkvDocNumReg::FilterRegisters(const QString& TableName, const QVariant& DecompValue,
                                   const QString& ExtInfo) {
    TkvWaitCursor hourglass;
    SetRegistersSQL(FilterStatement(TableName, nullptr, DecompValue, ExtInfo));
}

void TkvDocNumReg::FilterRegistersForRecord(const QString& TableName, kvdata::DataSet* DataSet,
                                            const QString& ExtInfo) {
    TkvWaitCursor hourglass;
    // Null is passed as the split value because the record supplies it.
    SetRegistersSQL(FilterStatement(TableName, DataSet, Null(), ExtInfo));
}

void TkvDocNumReg::ResetRegisters() {
    TkvWaitCursor hourglass;
    SetRegistersSQL(RegistersStatement());
}

QString TkvDocNumReg::GetDefaultRegister(const QString& TableName, const QVariant& DecompValue,
                                         const QString& ExtInfo) {
    // Borrows the shared dataset for the search and then resets it to the full list, so a filter
    // the caller had set earlier is lost and must be applied again.
    FilterRegisters(TableName, DecompValue, ExtInfo);
    const QString id = firstRegisterID(GetRegisters());
    ResetRegisters();
    return id;
}

QString TkvDocNumReg::GetDefaultRegisterForRecord(const QString& TableName, kvdata::DataSet* DataSet,
                                                  const QString& ExtInfo) {
    // Works like GetDefaultRegister, including the reset afterwards, with the split value taken
    // from the record.
    FilterRegistersForRecord(TableName, DataSet, ExtInfo);
    const QString id = firstRegisterID(GetRegisters());
    ResetRegisters();
    return id;
}

QString TkvDocNumReg::GetExtInfo(const QString& RegisterID) {
    QString info;
    m_db->QueryString(
        Format(QStringLiteral("SELECT nrgExtInfo FROM [_NumReg] WHERE nrgID=%s"), {IdLiteral(RegisterID)}),
        info);
    return info;
}

void TkvDocNumReg::ClearCache() {
    // Needed after registers or their definitions change, because cached items are not read again.
    // Items obtained earlier through GetRegister end here.
    m_items.clear();
}

} // namespace kv
