/*
 * Keeps the named parameters in a list searched by name without regard to case, and puts their
 * values into statement text. Reset and RefreshFilterNames decide which names exist; the setters
 * only fill existing ones, so they must come after. Substitute reads the list and changes nothing.
 */
#include "data/sql/kvSQLParams.h"

#include "core/util/kvVariants.h"

#include <algorithm>

namespace kv {

bool IsMacroNameChar(QChar c) {
    const char16_t u = c.unicode();
    return u == u'%' || u == u'_' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') ||
           (u >= u'a' && u <= u'z');
}

int TkvSQLParams::IndexOf(const QString& AName) const {
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].Name.compare(AName, Qt::CaseInsensitive) == 0) return int(i);
    }
    return -1;
}

void TkvSQLParams::Reset(const QStringList& ANames) {
    m_items.clear();
    for (const QString& name : ANames) {
        // Of names that differ only in case, the first spelling stays.
        if (IndexOf(name) < 0) m_items.push_back({name, QVariant(), false, false});
    }
}

void TkvSQLParams::RefreshFilterNames(const QStringList& ANames) {
    // Filter parameters lose their values here even if named again, so they must be set anew. A
    // name the statement also uses keeps its entry and value.
    std::erase_if(m_items, [](const TkvSQLParam& p) { return p.FromFilter; });
    for (const QString& name : ANames) {
        if (IndexOf(name) < 0) m_items.push_back({name, QVariant(), true, false});
    }
}

bool TkvSQLParams::SetLiteral(const QString& AName, const QString& ALiteral) {
    const int i = IndexOf(AName);
    if (i < 0) return false;
    m_items[size_t(i)].Value = ALiteral;
    m_items[size_t(i)].IsLiteral = true;
    return true;
}

bool TkvSQLParams::SetValue(const QString& AName, const QVariant& AValue) {
    const int i = IndexOf(AName);
    if (i < 0) return false;
    m_items[size_t(i)].Value = AValue;
    m_items[size_t(i)].IsLiteral = false;
    return true;
}

QString TkvSQLParams::GetText(const QString& AName) const {
    const int i = IndexOf(AName);
    return i < 0 ? QString() : VarToStr(m_items[size_t(i)].Value);
}

QString TkvSQLParams::Substitute(const QString& AText, IkvSQLFormatter* AFormatter) const {
    if (m_items.empty() || !AText.contains(u'#')) return AText;
    QString out;
    out.reserve(AText.size() + 64);
    const qsizetype n = AText.size();
    qsizetype copied = 0;
    qsizetype i = AText.indexOf(u'#');
    // The same walk as the macro-name collection: a run of name characters closed by "#" is a
    // name; the search goes on after the character that ended the run.
    while (i >= 0) {
        qsizetype j = i + 1;
        while (j < n && IsMacroNameChar(AText[j]))
            ++j;
        if (j >= n) break;
        if (AText[j] == u'#' && j > i + 1) {
            const int k = IndexOf(AText.mid(i + 1, j - i - 1));
            // A parameter without a value leaves its "#name#" in the text. The formatter is needed
            // only for a plain value.
            if (k >= 0 && m_items[size_t(k)].Value.isValid()) {
                const TkvSQLParam& p = m_items[size_t(k)];
                out += QStringView(AText).mid(copied, i - copied);
                out += p.IsLiteral ? p.Value.toString() : AFormatter->VarToSQL(p.Value);
                copied = j + 1;
            }
        }
        // In "#A#B#" the second "#" closes A and cannot open B, so B is no name.
        i = AText.indexOf(u'#', j + 1);
    }
    out += QStringView(AText).mid(copied);
    return out;
}

} // namespace kv
