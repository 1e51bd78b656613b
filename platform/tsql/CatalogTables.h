#pragma once
// The embedded engine's own catalogue: what SQL Server would know of every table
// that SQLite does not keep (declared SQL Server types, keys, indexes, references).
// The DDL executor writes these rows; the catalogue views and the semantic pass
// read them. Names are stored as declared; look-ups compare case-insensitively.
//
// Emulated SQL Server catalogue views (created over these tables by Catalog.cpp):
//   INFORMATION_SCHEMA.COLUMNS  -> kv_is_columns   (TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME,
//                                  COLUMN_NAME, ORDINAL_POSITION, COLUMN_DEFAULT, IS_NULLABLE,
//                                  DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION,
//                                  NUMERIC_SCALE)
//   INFORMATION_SCHEMA.TABLES   -> kv_is_tables    (TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE)
//   sysobjects                  -> kv_sysobjects   (id, name, xtype, type, parent_obj)
//   sysindexes                  -> kv_sysindexes   (id, indid, name, status, keycnt)
//   sysreferences               -> kv_sysreferences (constid, fkeyid, rkeyid, fkey1.., rkey1..)
//   syscolumns                  -> kv_syscolumns   (id, colid, name, xtype, length)
// The translator maps those names (with or without "dbo." / "sys.") onto the views.

namespace tsql::catalog {

inline constexpr const char* kSchemaDdl = R"SQL(
CREATE TABLE IF NOT EXISTS __kv_objects (
  id INTEGER PRIMARY KEY, name TEXT NOT NULL COLLATE KV_CI, xtype TEXT NOT NULL,
  parent_id INTEGER, definition TEXT, enabled INTEGER NOT NULL DEFAULT 1,
  UNIQUE(name, xtype));
CREATE TABLE IF NOT EXISTS __kv_columns (
  object_id INTEGER NOT NULL, ordinal INTEGER NOT NULL, name TEXT NOT NULL COLLATE KV_CI,
  type_name TEXT NOT NULL, size INTEGER NOT NULL DEFAULT 0, precision INTEGER NOT NULL DEFAULT 0,
  scale INTEGER NOT NULL DEFAULT 0, nullable INTEGER NOT NULL DEFAULT 1, is_identity INTEGER NOT NULL DEFAULT 0,
  default_text TEXT, PRIMARY KEY(object_id, ordinal));
CREATE TABLE IF NOT EXISTS __kv_indexes (
  object_id INTEGER NOT NULL, index_id INTEGER NOT NULL, name TEXT NOT NULL COLLATE KV_CI,
  is_primary INTEGER NOT NULL DEFAULT 0, is_unique INTEGER NOT NULL DEFAULT 0,
  columns TEXT NOT NULL, PRIMARY KEY(object_id, index_id));
CREATE TABLE IF NOT EXISTS __kv_references (
  constraint_id INTEGER NOT NULL, name TEXT NOT NULL COLLATE KV_CI, object_id INTEGER NOT NULL,
  ref_object_id INTEGER NOT NULL, columns TEXT NOT NULL, ref_columns TEXT NOT NULL,
  enabled INTEGER NOT NULL DEFAULT 1, PRIMARY KEY(constraint_id));
)SQL";
// xtype codes as in sysobjects: 'U' table, 'V' view, 'P' procedure, 'FN' scalar function,
// 'TF' table function, 'TR' trigger, 'PK' primary key, 'F' foreign key, 'UQ' unique.
// __kv_indexes.columns and __kv_references.columns are comma-separated column names.
// The definition of an 'F' object keeps its referential actions: "<ON DELETE>|<ON UPDATE>"
// ("CASCADE|"), NULL when none was declared.

} // namespace tsql::catalog
