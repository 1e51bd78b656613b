/*
 * Turns the text of a change script into items that can be run one by one. The text is first
 * brought to CRLF line ends, then cut at separator lines, and finally each item's header is read
 * and removed. The header sets the phase and the organization an item is meant for, and an item
 * without a complete header is not enabled.
 */
#include "orvex/kvAxScript.h"

#include "platform/common/Exception.h"

#include <QFile>

namespace orvex {

QString TkvAxScriptItem::ShortText() const {
    QString s = ReplaceLineBreaks(Text, u' ');
    s.replace(u'\t', u' ');
    return s.trimmed().left(19) + QStringLiteral("...");
}

// Returns the first line and leaves the remainder in rest: "a\r\nb" gives "a" and leaves "b".
// Without a line break the whole text is returned and rest becomes empty, which ends the loop in
// SplitText.
QString SplitAtFirst(QString& rest) {
    const qsizetype at = rest.indexOf(QStringLiteral("\r\n"));
    QString head;
    if (at < 0) {
        head = rest;
        rest.clear();
    } else {
        head = rest.left(at);
        rest.remove(0, at + 2);
    }
    return head;
}

QString ReplaceLineBreaks(const QString& text, QChar c) {
    QString s = text;
    // The pair goes first, otherwise one CRLF would become two characters.
    s.replace(QStringLiteral("\r\n"), QString(c));
    s.replace(u'\n', c);
    s.replace(u'\r', c);
    return s;
}

void TkvAxScript::LoadFromFile(const QString& fileName, const QString& organisationId) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw kvp::Exception(QStringLiteral("Soubor %1 nelze číst: %2").arg(fileName, f.errorString()));
    LoadFromText(QString::fromLocal8Bit(f.readAll()), organisationId);
}

void TkvAxScript::LoadFromText(const QString& text, const QString& organisationId) {
    m_items.clear();
    m_before = m_after = 0;
    // Files written on Linux end their lines with LF alone.
    QString crlf = text;
    // CRLF is reduced to LF first, because replacing LF directly would turn an existing CRLF into
    // CR CR LF.
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    SplitText(crlf, QStringLiteral("/*##*/"));
    ParseHeaders(0, organisationId);
}

namespace {
TkvAxScriptItem NewItem(const QString& text) {
    TkvAxScriptItem item;
    item.Text = text;
    return item;
}
} // namespace

// An item is added only when a separator line closes it. Blank lines are dropped and the others
// are joined by CRLF.
void TkvAxScript::SplitText(QString text, const QString& separator) {
    QString acc;
    QString line = SplitAtFirst(text);
    auto isSeparator = [&](const QString& l) {
        return l.trimmed().compare(separator, Qt::CaseInsensitive) == 0;
    };
    while (!text.isEmpty()) {
        if (isSeparator(line)) {
            m_items.append(NewItem(acc));
            acc.clear();
        } else if (!line.trimmed().isEmpty()) {
            if (!acc.isEmpty()) acc += QStringLiteral("\r\n");
            acc += line;
        }
        line = SplitAtFirst(text);
    }
    // The last line is taken off when the text runs empty, so the loop never sees it; a closing
    // separator there is handled here.
    if (!acc.isEmpty() && isSeparator(line)) m_items.append(NewItem(acc));
}

void TkvAxScript::ParseHeaders(int first, const QString& organisationId) {
    for (int i = first; i < m_items.size(); ++i) {
        TkvAxScriptItem& item = m_items[i];
        const qsizetype open = item.Text.indexOf(QStringLiteral("/*#"));
        if (open < 0) continue;
        // The search starts after the opening mark so that its own # cannot be taken for the
        // closing one.
        const qsizetype close = item.Text.indexOf(QStringLiteral("#*/"), open + 3);
        if (close < 0) continue; // a header that never closes: the item stays disabled
        const QString header = item.Text.mid(open + 3, close - open - 3).trimmed();
        item.Text = item.Text.mid(close + 3).trimmed();
        // Pairs are trimmed: "RunAt=1; RunFor=X" must not lose its RunFor.
        for (const QString& pair : header.split(u';')) {
            const qsizetype eq = pair.indexOf(u'=');
            if (eq < 0) continue;
            const QString name = pair.left(eq).trimmed();
            const QString value = pair.mid(eq + 1).trimmed();
            if (name.compare(QStringLiteral("RunAt"), Qt::CaseInsensitive) == 0) {
                bool ok = false;
                const int v = value.toInt(&ok);
                item.RunAt = quint8(ok ? v : 0);
            } else if (name.compare(QStringLiteral("RunFor"), Qt::CaseInsensitive) == 0) {
                item.RunFor = value;
            }
        }
        // The match with RunFor is case-sensitive.
        item.Enabled = organisationId.isEmpty() || item.RunFor.isEmpty() || item.RunFor == organisationId;
        if (item.Enabled) ++(item.RunAt == 0 ? m_before : m_after);
    }
}

} // namespace orvex
