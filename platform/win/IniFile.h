#pragma once
// A settings file in the Windows profile dialect, held in memory: read once on construction,
// changed in memory, written back as a whole by UpdateFile.
//
// What readers rely on:
//  - sections and keys compare ignoring case; the first of repeated sections or keys wins;
//  - sections and keys keep their order, new ones go to the end; comments (";" lines) and
//    lines that are no "key=value" survive a rewrite;
//  - key names and values are trimmed of blanks and tabs, and a value enclosed in a pair of
//    double or single quotes loses the quotes;
//  - a missing file reads as empty; keys before the first section are ignored;
//  - a file that exists but cannot be read (permissions, a read error) reads as empty too, and
//    is never written over: its settings would be lost (see UpdateFile);
//  - the file is read as UTF-8 (or UTF-16 with a byte-order mark); a file that is not valid
//    UTF-8 is read in the legacy code page given on construction. It is always written as UTF-8.
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace kvwin {

class IniFile {
public:
    // ALegacyCodePage: the Windows code page of files written by older programs (1250, 1252 ...).
    explicit IniFile(const QString& AFileName, int ALegacyCodePage = 1250);

    const QString& FileName() const { return m_fileName; }

    QString ReadString(const QString& ASection, const QString& AKey, const QString& ADefault) const;
    // Decimal with an optional sign, or hexadecimal after "0x" or "$"; ADefault otherwise.
    int ReadInteger(const QString& ASection, const QString& AKey, int ADefault) const;
    // An integer other than 0 is True; a value that is no integer gives ADefault.
    bool ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const;

    // Line breaks (LF, CR LF) inside keys and values are written as blanks: they would otherwise
    // start new lines (and new keys or sections) in the file. Any other character, a carriage
    // return at the end included, reads back as written.
    void WriteString(const QString& ASection, const QString& AKey, const QString& AValue);
    void WriteInteger(const QString& ASection, const QString& AKey, int AValue);
    // "1" or "0".
    void WriteBool(const QString& ASection, const QString& AKey, bool AValue);

    bool SectionExists(const QString& ASection) const;
    bool ValueExists(const QString& ASection, const QString& AKey) const;
    // Key names of a section, in file order.
    QStringList ReadSection(const QString& ASection) const;
    QStringList ReadSections() const;
    // "key=value" lines of a section (values as ReadString gives them).
    QStringList ReadSectionValues(const QString& ASection) const;
    void EraseSection(const QString& ASection);
    // Removes every line of the key.
    void DeleteKey(const QString& ASection, const QString& AKey);
    void Clear();

    // Writes the whole file atomically (a temporary file renamed over the old one). Raises
    // kvp::Exception "Cannot create file \"%s\". <reason>" when it cannot be written.
    // A file that existed but could not be read is left as it is: the first such write of the
    // process raises kvp::Exception saying so, later ones to the same file write nothing.
    void UpdateFile();
    // True when the file exists but could not be read.
    bool Unreadable() const { return !m_readError.isEmpty(); }

private:
    struct Line {
        QString key; // empty for a comment or another line that holds no key
        QString value;
        QString raw; // the line as read; empty once the key has been written
    };
    struct Section {
        QString name;
        std::vector<Line> lines;
        QHash<QString, size_t> keys; // case-folded key -> its first line, once the section is long
        bool indexed = false;        // keys is in use
        const Line* Find(QStringView AKey) const;
        void KeyAdded(size_t ALine); // the line at ALine, which holds a key, was added
        void IndexKeys();
    };

    void Load(int ALegacyCodePage);
    Section* FindSection(QStringView ASection);
    const Section* FindSection(QStringView ASection) const;
    Section& AddSection(const QString& AName);
    void IndexSections();
    static const Line* FindKey(const Section& ASection, const QString& AKey);

    QString m_fileName;
    QStringList m_preamble; // lines before the first section
    std::vector<Section> m_sections;
    QHash<QString, size_t> m_sectionIndex; // case-folded name -> position in m_sections
    QString m_lineBreak = QStringLiteral("\n");
    QString m_readError; // why an existing file could not be read
};

} // namespace kvwin
