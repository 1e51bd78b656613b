#include "platform/tsql/TranslationCache.h"
#include "platform/tsql/Decimal.h"
#include "platform/tsql/Lexer.h"
#include <climits>

namespace tsql {

LiftedLiterals liftLiterals(QStringView text) {
    LiftedLiterals out;
    const std::vector<Token> tokens = tokenize(text);
    out.key.reserve(text.size());
    int from = 0;
    for (const Token& t : tokens) {
        QVariant v;
        char16_t marker; // the literal's place and kind: the translation depends on the kind
        switch (t.type) {
        case TokenType::String:
            v = stringValue(text, t);
            marker = 0x1;
            break;
        case TokenType::NString:
            v = stringValue(text, t);
            marker = 0x2;
            break;
        case TokenType::Integer: {
            bool ok = false;
            const qint64 n = tokenText(text, t).toLongLong(&ok);
            v = ok ? QVariant(n) : QVariant(tokenText(text, t).toDouble());
            marker = ok && n >= INT_MIN && n <= INT_MAX ? 0x3 : 0x4;
            break;
        }
        case TokenType::Decimal: { // typed by its digits: numeric(p,s) is part of the key
            v = tokenText(text, t).toDouble();
            int precision = 0, scale = 0;
            dec::literalType(tokenText(text, t), precision, scale);
            marker = char16_t(0xE000 + precision * 64 + scale);
            break;
        }
        case TokenType::Float:
            v = tokenText(text, t).toDouble();
            marker = 0x5;
            break;
        default:
            continue;
        }
        out.key.append(text.mid(from, t.offset - from));
        out.key.append(QChar(marker));
        from = t.offset + t.length;
        out.values.append(std::move(v));
        out.offsets.append(t.offset);
    }
    out.key.append(text.mid(from));
    return out;
}

CompiledBatchPtr TranslationCache::find(const LiftedLiterals& lifted) const {
    auto it = m_entries.constFind(lifted.key);
    if (it == m_entries.constEnd()) return nullptr;
    for (const CompiledBatchPtr& b : *it) {
        bool same = b->inlineLiterals.size() == b->inlineValues.size();
        for (int i = 0; same && i < b->inlineLiterals.size(); ++i) {
            const int idx = b->inlineLiterals[i];
            same = idx < lifted.values.size() && lifted.values[idx] == b->inlineValues[i];
        }
        if (same) return b;
    }
    return nullptr;
}

CompiledBatchPtr TranslationCache::findExact(int level, const QString& text, LiftedLiterals& lifted) const {
    auto it = m_exact.constFind(qMakePair(level, text));
    if (it == m_exact.constEnd()) return nullptr;
    lifted = it->lifted;
    return it->batch;
}

void TranslationCache::remember(int level, const QString& text, const LiftedLiterals& lifted,
                                const CompiledBatchPtr& batch) {
    // Entries share the batches of the lifted level; bounded the same way, and by
    // the texts and literals they hold (the program sends IN lists of thousands of
    // keys). The lifted key is not needed again.
    const qsizetype cost = text.size() + kCostOfALiteral * lifted.values.size();
    if (cost > kMaxExactCost / 16) return;
    // A text sent once (a posted row's values) is not kept: only its hash, so that a text sent
    // again is kept from then on and the one-off texts never push out those the program repeats.
    const size_t hash = qHash(qMakePair(level, text));
    if (!m_seenOnce.contains(hash)) {
        if (m_seenOnce.size() >= kMaxSeenOnce) m_seenOnce.clear();
        m_seenOnce.insert(hash);
        return;
    }
    if (m_exact.size() >= kMaxEntries || m_exactCost + cost > kMaxExactCost) {
        m_exact.clear();
        m_exactCost = 0;
    }
    m_exactCost += cost;
    ExactEntry& e = m_exact[qMakePair(level, text)];
    e.lifted.values = lifted.values;
    e.lifted.offsets = lifted.offsets;
    e.batch = batch;
}

void TranslationCache::insert(const LiftedLiterals& lifted, CompiledBatchPtr batch) {
    if (m_size >= kMaxEntries) {
        m_entries.clear();
        m_size = 0;
    }
    auto& list = m_entries[lifted.key];
    if (list.size() >= 8) // one template with many inline variants: keep the newest few
        list.removeFirst(), --m_size;
    list.append(std::move(batch));
    ++m_size;
}

} // namespace tsql
