#pragma once
// The dataset of the SQL Server factory: a platform dataset whose rows come
// from the composed statement (read on demand through a client cursor, after
// the dataset's statement list ran on the same connection), whose posts run
// inside the factory's transaction and whose events are wrapped by the Early
// and Late handlers of its extension.
#include "core/interfaces/kvDataInterfaces.h"
#include "platform/data/DataSet.h"

#include <memory>

namespace sqlclient {
class Connection;
}

namespace kv {

class TkvDEO;
class TkvDSFactory;

class TkvDS : public kvdata::DataSet, public IkvDataSetLink {
public:
    TkvDS(TkvDSFactory* AFactory, bool AEditable, bool AClientSide);
    ~TkvDS() override;

    // --- IkvDataSetLink
    IkvDS* GetDS() override;

    TkvDEO& Extension() { return *m_extension; }
    TkvStatementList& StatementList() { return *m_statementList; }
    // Raises when the factory that made the dataset is gone.
    TkvDSFactory& Factory();
    bool IsClientSide() const { return m_clientSide; }
    const QString& ExecutedSQL() const { return m_executedSQL; }
    void SetExecutedSQL(const QString& ASQL) { m_executedSQL = ASQL; }

    // Runs the statement list on the connection ("#ForFields#" becomes 1 for an
    // empty-result open, else 0); the first failing statement raises the server's message.
    void RunStatementList(sqlclient::Connection& AConnection);
    // Executes the statement (no rows expected).
    void ExecuteStatement();
    // Finds a record like Locate and, in an incrementally loaded list, loads more
    // rows until it is found or the list is complete.
    bool Locate(const QString& AKeyFields, const QVariantList& AValues, kvdata::LocateOptions AOptions = {});
    // Reads the current record again through the composed statement restricted
    // to its value of the key field; false when the row is gone.
    bool ReadRowByKey(const QString& AKeyField, kvdata::Row& ARow);
    // After-scroll handling now, unless locked, running or posting.
    void RunAfterScroll();
    // Quick open of the last open: the columns came as the client described them,
    // without the catalogue queries. Off for a field-definition open (empty result)
    // and once DisableQuickOpen was called; such an open also reads each base
    // table's primary key, so the columns are complete for updates.
    bool QuickOpen() const { return m_quickOpen; }
    // The factory is gone: the dataset closes and refuses to reopen.
    void DetachFactory();

protected:
    void doBeforeOpen() override;
    void doAfterOpen() override;
    void doBeforeClose() override;
    void doAfterClose() override;
    void doBeforeInsert() override;
    void doAfterInsert() override;
    void doBeforePost() override;
    void doAfterPost() override;
    void doBeforeDelete() override;
    void doAfterDelete() override;
    void doAfterCancel() override;
    void doAfterScroll() override;
    void doFieldChange(kvdata::Field& AField) override;

private:
    class RowSource;
    class Writer;
    // Runs the statement list and opens a cursor on ASQL.
    std::unique_ptr<sqlclient::Cursor> OpenCursor(const QString& ASQL);
    void CompleteColumns(QVector<sqlclient::ColumnInfo>& AColumns);
    // An error of a read or close that has no caller to report to.
    void HandleInternalException(const std::exception& E);

    TkvDSFactory* m_factory;
    bool m_clientSide;
    std::unique_ptr<TkvStatementList> m_statementList;
    std::unique_ptr<TkvDEO> m_extension;
    QString m_executedSQL;
    bool m_inScroll = false;
    bool m_quickOpen = true;
    std::shared_ptr<Writer> m_writer;
};

} // namespace kv
