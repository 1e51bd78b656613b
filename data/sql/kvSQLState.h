#pragma once
// What the SQL composer reads and changes of the dataset extension that owns it. The extension
// implements this next to IkvDS and IkvDEO; GetFactory, FindLookupInfo and GetStatementList
// have the signatures of those interfaces, so one implementation serves both.
#include "core/interfaces/kvDataInterfaces.h"
#include "core/interfaces/kvValueRecords.h"

#include <QString>

namespace kv {

class TkvSQLState {
public:
    virtual ~TkvSQLState() = default;

    // The factory that created the dataset: SQL literals, name quoting and the structure probe.
    virtual IkvDSFactory* GetFactory() = 0;
    // The lookup definition of a field of the dataset, or nullptr.
    virtual TkvLookupInfo* FindLookupInfo(const QString& FieldName) = 0;
    // The statements run before each statement of the dataset.
    virtual TkvStatementList* GetStatementList() = 0;
    // The dataset the composed text runs on (closed by a new statement; its fields tell the
    // string columns once it has been opened). May be nullptr.
    virtual kvdata::DataSet* GetDataSet() = 0;
    // Rows are read in full to the client (no server cursor, hence no OPTION(FAST n)).
    virtual bool IsClientSide() = 0;

    // Incremental-load row limit; -1 = no limit.
    virtual int GetLoadLimit() = 0;
    virtual void SetLoadLimit(int Value) = 0;
    // Row number from which the incremental list asks before loading more.
    virtual void SetAskPoint(int Value) = 0;

    // The executed statement text of the client dataset.
    virtual void SetExecutedSQL(const QString& SQL) = 0;
};

} // namespace kv
