#pragma once
// The versions a database of this program carries in `_Versions`. The start-up
// compares "CORE" with the framework's expected core version and "KTPA" with the
// text made from the program's file version (major and minor, two digits each:
// 1.0 gives "0100"); a database made here gets exactly these values.

namespace schema {

inline constexpr const char* kCoreVersionId = "CORE";
inline constexpr const char* kCoreVersion = "0238";
inline constexpr const char* kAppVersionId = "KTPA";
// Keep in step with the program version of the top-level CMakeLists.txt.
inline constexpr const char* kAppVersion = "0100";
// The revision of the embedded schema within those versions: a database file of an earlier
// revision is brought up to this one in place when it is opened (upgrade/NNNN_*.sql, one script
// per revision); a file without the row is of revision 1.
inline constexpr const char* kSchemaRevisionId = "SCHM";
inline constexpr int kSchemaRevision = 7;

} // namespace schema
