/*
 * Defines the SQL text that presents the __kv_* rows as SQL Server catalogue views, working out at
 * query time what the tables do not store. Type names become lengths, precisions and numeric type
 * codes through CASE lists; a type missing from a list yields NULL in kv_is_columns but 0 in
 * kv_syscolumns. Nothing is copied, so a changed catalogue row shows in the next query. Key
 * columns are comma-separated text: a count is the commas plus one, so "a,b" gives 2, and
 * tsql_list_item picks out single names. KV_CI and the tsql_ functions must be registered before
 * the views are queried.
 */
#include "platform/tsql/CatalogViews.h"

namespace tsql::catalog {

// tsql_db_name() and tsql_list_item(list, n) are runtime helpers (Runtime.cpp).
// Text columns carry KV_CI so that filters such as DATA_TYPE='INT' or
// TABLE_NAME='_forms' compare as on a case-insensitive server.
const char* const kViewDdl[] = {
    R"SQL(CREATE TEMP VIEW IF NOT EXISTS kv_is_columns AS SELECT
  tsql_db_name() COLLATE KV_CI AS TABLE_CATALOG,
  'dbo' COLLATE KV_CI AS TABLE_SCHEMA,
  o.name AS TABLE_NAME,
  c.name AS COLUMN_NAME,
  c.ordinal AS ORDINAL_POSITION,
  (CASE WHEN c.default_text IS NULL OR c.default_text = '' THEN NULL
        WHEN c.default_text GLOB '[0-9]*' OR c.default_text GLOB '-[0-9]*' THEN '((' || c.default_text || '))'
        ELSE '(' || c.default_text || ')' END) COLLATE KV_CI AS COLUMN_DEFAULT,
  (CASE WHEN c.nullable <> 0 THEN 'YES' ELSE 'NO' END) COLLATE KV_CI AS IS_NULLABLE,
  c.type_name COLLATE KV_CI AS DATA_TYPE,
  CASE WHEN c.type_name IN ('char','varchar','nchar','nvarchar','binary','varbinary') THEN c.size
       WHEN c.type_name IN ('text','image') THEN 2147483647
       WHEN c.type_name = 'ntext' THEN 1073741823
       WHEN c.type_name = 'xml' THEN -1 END AS CHARACTER_MAXIMUM_LENGTH,
  CASE WHEN c.type_name IN ('char','varchar','binary','varbinary') THEN c.size
       WHEN c.type_name IN ('nchar','nvarchar') THEN (CASE WHEN c.size < 0 THEN -1 ELSE 2 * c.size END)
       WHEN c.type_name IN ('text','image','ntext') THEN 2147483647
       WHEN c.type_name = 'xml' THEN -1 END AS CHARACTER_OCTET_LENGTH,
  CASE c.type_name WHEN 'tinyint' THEN 3 WHEN 'smallint' THEN 5 WHEN 'int' THEN 10 WHEN 'bigint' THEN 19
       WHEN 'decimal' THEN (CASE WHEN c.precision > 0 THEN c.precision ELSE 18 END)
       WHEN 'numeric' THEN (CASE WHEN c.precision > 0 THEN c.precision ELSE 18 END)
       WHEN 'float' THEN 53 WHEN 'real' THEN 24 WHEN 'money' THEN 19 WHEN 'smallmoney' THEN 10 END AS NUMERIC_PRECISION,
  CASE WHEN c.type_name IN ('tinyint','smallint','int','bigint','decimal','numeric','money','smallmoney') THEN 10
       WHEN c.type_name IN ('float','real') THEN 2 END AS NUMERIC_PRECISION_RADIX,
  CASE WHEN c.type_name IN ('tinyint','smallint','int','bigint') THEN 0
       WHEN c.type_name IN ('decimal','numeric') THEN c.scale
       WHEN c.type_name IN ('money','smallmoney') THEN 4 END AS NUMERIC_SCALE,
  CASE c.type_name WHEN 'datetime' THEN 3 WHEN 'smalldatetime' THEN 0 WHEN 'date' THEN 0
       WHEN 'time' THEN 7 WHEN 'datetime2' THEN 7 END AS DATETIME_PRECISION,
  c.is_identity AS kv_is_identity
FROM __kv_objects o JOIN __kv_columns c ON c.object_id = o.id
WHERE o.xtype IN ('U','V'))SQL",

    R"SQL(CREATE TEMP VIEW IF NOT EXISTS kv_is_tables AS SELECT
  tsql_db_name() COLLATE KV_CI AS TABLE_CATALOG,
  'dbo' COLLATE KV_CI AS TABLE_SCHEMA,
  o.name AS TABLE_NAME,
  (CASE o.xtype WHEN 'U' THEN 'BASE TABLE' ELSE 'VIEW' END) COLLATE KV_CI AS TABLE_TYPE
FROM __kv_objects o WHERE o.xtype IN ('U','V'))SQL",

    R"SQL(CREATE TEMP VIEW IF NOT EXISTS kv_sysobjects AS SELECT
  o.id AS id, o.name AS name, o.xtype COLLATE KV_CI AS xtype, o.xtype COLLATE KV_CI AS type,
  1 AS uid, coalesce(o.parent_id, 0) AS parent_obj, 0 AS status
FROM __kv_objects o)SQL",

    // indid 0 stands for a table without a clustered index (a heap), as on the server;
    // the primary key is the clustered index 1. status: 2 unique, 16 clustered, 2048 primary key.
    R"SQL(CREATE TEMP VIEW IF NOT EXISTS kv_sysindexes AS
SELECT i.object_id AS id, i.index_id AS indid, i.name AS name,
  (CASE WHEN i.is_primary <> 0 THEN 2 + 16 + 2048 WHEN i.is_unique <> 0 THEN 2 ELSE 0 END) AS status,
  length(i.columns) - length(replace(i.columns, ',', '')) + 1 AS keycnt, 1 AS groupid
FROM __kv_indexes i
UNION ALL
SELECT o.id, 0, o.name, 0, 0, 1 FROM __kv_objects o
WHERE o.xtype = 'U' AND NOT EXISTS (SELECT 1 FROM __kv_indexes x WHERE x.object_id = o.id AND x.index_id = 1))SQL",

    R"SQL(CREATE TEMP VIEW IF NOT EXISTS kv_syscolumns AS SELECT
  c.object_id AS id, c.ordinal AS colid, c.ordinal AS colorder, c.name AS name,
  CASE c.type_name WHEN 'image' THEN 34 WHEN 'text' THEN 35 WHEN 'uniqueidentifier' THEN 36 WHEN 'date' THEN 40
       WHEN 'time' THEN 41 WHEN 'datetime2' THEN 42 WHEN 'tinyint' THEN 48 WHEN 'smallint' THEN 52 WHEN 'int' THEN 56
       WHEN 'smalldatetime' THEN 58 WHEN 'real' THEN 59 WHEN 'money' THEN 60 WHEN 'datetime' THEN 61
       WHEN 'float' THEN 62 WHEN 'ntext' THEN 99 WHEN 'bit' THEN 104 WHEN 'decimal' THEN 106 WHEN 'numeric' THEN 108
       WHEN 'smallmoney' THEN 122 WHEN 'bigint' THEN 127 WHEN 'varbinary' THEN 165 WHEN 'varchar' THEN 167
       WHEN 'binary' THEN 173 WHEN 'char' THEN 175 WHEN 'nvarchar' THEN 231 WHEN 'nchar' THEN 239 WHEN 'xml' THEN 241
       ELSE 0 END AS xtype,
  CASE WHEN c.type_name IN ('char','varchar','binary','varbinary') THEN c.size
       WHEN c.type_name IN ('nchar','nvarchar') THEN (CASE WHEN c.size < 0 THEN -1 ELSE 2 * c.size END)
       WHEN c.type_name IN ('tinyint','bit') THEN 1 WHEN c.type_name = 'smallint' THEN 2
       WHEN c.type_name IN ('int','real','smalldatetime','smallmoney') THEN 4
       WHEN c.type_name IN ('bigint','float','datetime','money','datetime2') THEN 8
       WHEN c.type_name IN ('uniqueidentifier','text','ntext','image') THEN 16
       WHEN c.type_name = 'date' THEN 3 WHEN c.type_name = 'time' THEN 5
       WHEN c.type_name IN ('decimal','numeric') THEN
         (CASE WHEN c.precision = 0 OR c.precision > 28 THEN 17 WHEN c.precision > 19 THEN 13
               WHEN c.precision > 9 THEN 9 ELSE 5 END)
       ELSE 0 END AS length,
  c.precision AS prec, c.scale AS scale, c.nullable AS isnullable
FROM __kv_columns c)SQL",

    // fkeyN/rkeyN: column ids of the Nth key column as the server keeps them; the
    // first four of the server's sixteen (the schema's keys have at most two columns).
    R"SQL(CREATE TEMP VIEW IF NOT EXISTS kv_sysreferences AS SELECT
  r.constraint_id AS constid, r.object_id AS fkeyid, r.ref_object_id AS rkeyid,
  length(r.columns) - length(replace(r.columns, ',', '')) + 1 AS keycnt,
  (SELECT x.index_id FROM __kv_indexes x WHERE x.object_id = r.ref_object_id AND x.columns = r.ref_columns
     ORDER BY x.index_id LIMIT 1) AS rkeyindid,
  (SELECT ordinal FROM __kv_columns WHERE object_id = r.object_id AND name = tsql_list_item(r.columns, 1)) AS fkey1,
  (SELECT ordinal FROM __kv_columns WHERE object_id = r.object_id AND name = tsql_list_item(r.columns, 2)) AS fkey2,
  (SELECT ordinal FROM __kv_columns WHERE object_id = r.object_id AND name = tsql_list_item(r.columns, 3)) AS fkey3,
  (SELECT ordinal FROM __kv_columns WHERE object_id = r.object_id AND name = tsql_list_item(r.columns, 4)) AS fkey4,
  (SELECT ordinal FROM __kv_columns WHERE object_id = r.ref_object_id AND name = tsql_list_item(r.ref_columns, 1)) AS rkey1,
  (SELECT ordinal FROM __kv_columns WHERE object_id = r.ref_object_id AND name = tsql_list_item(r.ref_columns, 2)) AS rkey2,
  (SELECT ordinal FROM __kv_columns WHERE object_id = r.ref_object_id AND name = tsql_list_item(r.ref_columns, 3)) AS rkey3,
  (SELECT ordinal FROM __kv_columns WHERE object_id = r.ref_object_id AND name = tsql_list_item(r.ref_columns, 4)) AS rkey4
FROM __kv_references r)SQL",
};

// The count has to be taken here, where the array's initializer is visible: the header declares
// kViewDdl without a bound, so sizeof on it would not compile in another source file. Total bytes
// divided by the size of one pointer gives the number of statements; with 8-byte pointers the six
// views make 48 / 8 = 6. A view added to the array is therefore counted without further change.
// The array has no null entry at its end, so a loop over it must stop at kViewCount. The extern
// declarations in the header give both constants external linkage, which a namespace-scope const
// lacks by default.
const int kViewCount = int(sizeof(kViewDdl) / sizeof(kViewDdl[0]));

} // namespace tsql::catalog
