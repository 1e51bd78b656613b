#pragma once
// SQL of the emulated SQL Server catalogue views (TEMP views over the __kv_* tables).
// Type facts (lengths, precisions, sysobjects type codes) follow SQL Server 2008+.

namespace tsql::catalog {

// Every statement creates one TEMP view; run them all on each new connection.
extern const char* const kViewDdl[];
extern const int kViewCount;

} // namespace tsql::catalog
