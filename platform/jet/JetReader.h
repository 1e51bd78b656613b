#pragma once
// Reads a Jet 3 or Jet 4 database file (Access .mdb) through mdbtools' libmdb into
// a staging database: every user table with its columns and rows. Text arrives as
// UTF-8 (libmdb converts the file's UCS-2 or code-page text), date-times as
// QDateTime, memo and OLE columns whole.
//
// A Jet 4 database password is not an encryption of the pages: libmdb reads such a
// file without it. The password is accepted for the caller's sake and not checked.
// Files with page encryption ("encrypted database") are refused.
#include <QString>

namespace jet {

class StagingDatabase;

struct JetFileInfo {
    int jetVersion = 0; // 3 or 4 (5 and more: later Access formats)
    int pageSize = 0;
};

// Checks the header and the size; raises JetError for a file that is not a Jet
// database or is truncated.
JetFileInfo inspectJetFile(const QString& path);

void readJetFile(const QString& path, const QString& password, StagingDatabase& target);

} // namespace jet
