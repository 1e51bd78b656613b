#pragma once
// The database list of an installation (DB.ini): its entries, the entry chosen at start, the
// connection text of an entry and the write-back of the chosen entry as the default.
#include <QList>
#include <QString>

namespace kv {

struct TDbInfo {
    QString Host;
    QString Database; // "Didizivuraz" or "Didizivuraz_<DbPostfix>"
    int Id = 0;       // 1..Count, or 0 for the single entry of section DB
    QString Login;    // as stored (scrambled hexadecimal)
    QString Password; // as stored (scrambled hexadecimal)
    QString Alias;    // the text shown in the list
};

class TkvDbList {
public:
    // Reads AFileName; a missing file gives the single entry of an empty section DB.
    explicit TkvDbList(const QString& AFileName);

    const QString& FileName() const { return m_fileName; }
    const QList<TDbInfo>& Entries() const { return m_entries; }
    // The position chosen for a wanted entry number (the command line's DbId when >= 0, else
    // Default): below 0 counts as 0, an existing id gives its position, and the result is kept
    // within the list. -1 for an empty list.
    int ChooseIndex(int ADbId) const;
    // The four "Key=value" lines (CR LF ended) with the login and password unscrambled.
    // Raises kv::Exception when the stored credentials cannot be unscrambled.
    QString ConnectionText(int AIndex) const;
    // With LastAsDefault exactly "1": writes the entry's id to Default. False when nothing
    // was written.
    bool WriteDefault(int AIndex) const;

    // What is wrong with the file's entry count (damaged, or more than the entries it holds);
    // empty when nothing is.
    const QString& Problem() const { return m_problem; }

    // The DB.ini in use: the per-user data folder's when it exists, else the program folder's.
    static QString Locate(const QString& AAppDir);

private:
    QString m_fileName;
    QList<TDbInfo> m_entries;
    int m_default = 0;
    QString m_problem;
};

} // namespace kv
