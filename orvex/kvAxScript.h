#pragma once
// The change script of an update package: SQL statements separated by lines
// "/*##*/", each with a header "/*# RunAt=<phase>;RunFor=<organisation> #*/".
// Phase 0 runs before the metadata merge, any other value after it (only 1 runs).
#include <QString>
#include <QVector>

namespace orvex {

struct TkvAxScriptItem {
    QString Text; // the statement
    quint8 RunAt = 0;
    QString RunFor;
    bool Enabled = false;
    // The statement for messages: blanks for tabs and line breaks, first 19 characters, "...".
    QString ShortText() const;
};

// The text before the first CR LF (all of it when there is none); `rest` keeps what follows.
QString SplitAtFirst(QString& rest);
// CR LF, then LF, then CR replaced by `c`.
QString ReplaceLineBreaks(const QString& text, QChar c);

class TkvAxScript {
public:
    // Reads the file (local 8-bit text); raises kvp::Exception when it cannot be read.
    void LoadFromFile(const QString& fileName, const QString& organisationId);
    void LoadFromText(const QString& text, const QString& organisationId);
    int Count() const { return int(m_items.size()); }
    const TkvAxScriptItem& Item(int index) const { return m_items[index]; }
    bool HasBeforeItems() const { return m_before > 0; }
    bool HasAfterItems() const { return m_after > 0; }

private:
    void SplitText(QString text, const QString& separator);
    void ParseHeaders(int first, const QString& organisationId);
    QVector<TkvAxScriptItem> m_items;
    int m_before = 0;
    int m_after = 0;
};

} // namespace orvex
