/*
 * Keeps a companion row in the EntityItem table in step with a record, using SQL statements built
 * from the record's key field. Nothing is written until SetEntity has supplied the entity and the
 * key field name. The key is read from the dataset's current row at the moment of each call, so
 * the dataset must still stand on the record concerned. The statements run on a second dataset,
 * which is created once and then reused.
 */
#include "data/dataset/kvAutoSetEntityItem.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "data/dataset/kvDataSet.h"
#include "platform/data/DataSet.h"

namespace kv {

namespace {
// Every value goes in as a literal: quotes inside are doubled, an empty text is ''.
QString Quoted(const QString& AText) {
    return QuoteString(AText, true, true, QStringLiteral("'"), true);
}
} // namespace

TkvAutoSetEntityItem::TkvAutoSetEntityItem(kvdata::DataSet* ADataSet) : m_dataSet(ADataSet) {}

// Defined here because the header only forward-declares the dataset type that the unique_ptr has
// to delete.
TkvAutoSetEntityItem::~TkvAutoSetEntityItem() = default;

void TkvAutoSetEntityItem::SetEntity(const QString& AEntityID, const QString& AKeyFieldName) {
    m_entityID = AEntityID;
    m_keyFieldName = AKeyFieldName;
    m_active = true;
}

QString TkvAutoSetEntityItem::GetKey() const {
    return m_dataSet->fieldByName(m_keyFieldName).asString();
}

// A separate dataset keeps these statements from replacing the SQL of the record's own dataset.
kvdata::DataSet& TkvAutoSetEntityItem::StatementDataSet() {
    if (!m_statement)
        m_statement.reset(AsDEO(m_dataSet)->GetFactory()->CreateDataSet(QString(), false, true));
    return *m_statement;
}

void TkvAutoSetEntityItem::Run(const QString& ASQL) {
    IkvDS* ds = AsDS(&StatementDataSet());
    ds->SetSQL(ASQL);
    ds->ExecSQL();
}

void TkvAutoSetEntityItem::WriteAfterPost() {
    if (!m_active) return;
    TkvDataSet* owner = FindOwningDataSet(m_dataSet);
    // The owning component's answer comes first; the back-end extension is asked only when no
    // owner is found. True selects INSERT, false selects UPDATE.
    const bool endingInsert = owner ? owner->IsEndingInsert() : AsDEO(m_dataSet)->IsEndingInsert();
    const QString key = Quoted(GetKey());
    const QString user = Quoted(App()->GetUserName());
    if (endingInsert)
        Run(Format(QStringLiteral("INSERT INTO EntityItem(eitID,eit_entID,eitWhoInserted,eitWhenInserted) "
                                  "VALUES (%s,%s,%s,GETDATE())"),
                   {key, VarToQuotedSQL(m_entityID), user}));
    else
        Run(Format(
            QStringLiteral("UPDATE EntityItem SET eitWhoUpdated=%s,eitWhenUpdated=GETDATE() WHERE eitID=%s"),
            {user, key}));
}

void TkvAutoSetEntityItem::DeleteBeforeDelete() {
    if (!m_active) return;
    const QString key = GetKey();
    // A record without a key has no row to remove, so no statement is sent.
    if (key.isEmpty()) return;
    Run(Format(QStringLiteral("DELETE EntityItem WHERE eitID=%s"), {Quoted(key)}));
}

} // namespace kv
