#include "core/services/kvExeParams.h"
#include "core/util/kvDomainInfo.h"
#include <limits>
#include <QCoreApplication>

namespace kv {

namespace {

// Delphi's StrToIntDef (Val): leading blanks, an optional sign, decimal digits or hexadecimal
// after "$", "0x" or "0X"; nothing may follow; the value must fit 32 bits.
int StrToIntDefLocal(const QString& S, int ADefault) {
    qsizetype i = 0;
    const qsizetype n = S.size();
    while (i < n && S.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (S.at(i) == QLatin1Char('+') || S.at(i) == QLatin1Char('-'))) {
        negative = S.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && S.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && S.at(i) == QLatin1Char('0') &&
               (S.at(i + 1) == QLatin1Char('x') || S.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i >= n) return ADefault;
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = S.at(i).unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return ADefault;
        value = value * base + d;
        if (value > qint64(std::numeric_limits<quint32>::max())) return ADefault;
    }
    if (negative) value = -value;
    if (base == 16 && value > std::numeric_limits<int>::max() && !negative)
        return static_cast<int>(static_cast<quint32>(value)); // "$FFFFFFFF" is -1, as Val gives it
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return ADefault;
    return static_cast<int>(value);
}

// A text form of an argument list: arguments holding blanks, control characters or nothing are
// put between double quotes.
QString JoinArguments(const QStringList& AArguments) {
    QStringList parts;
    parts.reserve(AArguments.size());
    for (const QString& a : AArguments) {
        bool needsQuotes = a.isEmpty();
        for (QChar c : a)
            if (c.unicode() <= 32) needsQuotes = true;
        parts.append(needsQuotes ? QLatin1Char('"') + a + QLatin1Char('"') : a);
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

// ------------------------------------------------------------------ TkvExeParams

TkvExeParams::TkvExeParams() = default;
TkvExeParams::~TkvExeParams() = default;

std::unique_ptr<TkvExeParams> TkvExeParams::NewInstance() const {
    return std::make_unique<TkvExeParams>();
}

void TkvExeParams::Assign(const TkvExeParams* ASource) {
    if (!ASource || ASource == this) return;
    m_params.Assign(&ASource->m_params);
}

bool TkvExeParams::HasParams() const {
    return true;
}

bool TkvExeParams::HandleParam(const QString& AName, const QString& AValue) {
    return true;
}

QStringList TkvExeParams::SplitCommandLine(const QString& AText) {
    // The text ends at a NUL character, as the platform's zero-terminated text does.
    const qsizetype nul = AText.indexOf(QChar(0));
    const QString text = nul < 0 ? AText : AText.left(nul);
    const qsizetype n = text.size();
    auto at = [&](qsizetype i) -> char16_t { return i < n ? text.at(i).unicode() : u'\0'; };

    QStringList items;
    qsizetype p = 0;
    for (;;) {
        // 1. Blanks and control characters, and pairs of adjacent double quotes, between items.
        for (;;) {
            while (p < n && at(p) <= u' ')
                ++p;
            if (at(p) == u'"' && at(p + 1) == u'"')
                p += 2;
            else
                break;
        }
        // 2. The item runs to a character of code 32 or below; a quoted stretch keeps its blanks.
        QString item;
        while (p < n && at(p) > u' ') {
            if (at(p) == u'"') {
                ++p;
                while (p < n && at(p) != u'"')
                    item += text.at(p++);
                if (p < n) ++p; // the closing quote
            } else {
                item += text.at(p++);
            }
        }
        if (item.isEmpty()) break; // end of the text (or an empty quoted item): no more items
        items.append(item);
    }
    return items;
}

void TkvExeParams::SplitItem(const QString& AItem, QString& AName, QString& AValue) {
    const qsizetype colon = AItem.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        AName = AItem;
        AValue.clear();
        return;
    }
    AName = AItem.left(colon).trimmed();
    AValue = AItem.mid(colon + 1);
}

int TkvExeParams::ItemCount() const {
    return m_items.isEmpty() ? 0 : static_cast<int>(m_items.size()) - 1;
}

QString TkvExeParams::GetItem(int AIndex) const {
    if (AIndex <= 0 || AIndex >= m_items.size()) return QString();
    return m_items.at(AIndex);
}

bool TkvExeParams::ParseItems() {
    for (int i = 1; i <= ItemCount(); ++i) {
        QString name, value;
        SplitItem(GetItem(i), name, value);
        if (HandleParam(name, value)) m_params.SetValue(name, QVariant(value));
    }
    return HasParams();
}

bool TkvExeParams::ParseText(const QString& AText) {
    CommandLine = AText;
    m_items = SplitCommandLine(AText);
    return ParseItems();
}

bool TkvExeParams::ParseArguments(const QStringList& AArguments) {
    CommandLine = JoinArguments(AArguments);
    // The system already split the line; empty arguments are dropped as the platform's rule
    // drops an empty pair of quotes. The program path stays first even when empty.
    m_items.clear();
    for (int i = 0; i < AArguments.size(); ++i) {
        const QString& a = AArguments.at(i);
        const qsizetype nul = a.indexOf(QChar(0));
        const QString arg = nul < 0 ? a : a.left(nul);
        if (i == 0 || !arg.isEmpty()) m_items.append(arg);
    }
    return ParseItems();
}

bool TkvExeParams::ParseCommandLine() {
    QStringList args;
    if (QCoreApplication::instance()) args = QCoreApplication::arguments();
    return ParseArguments(args);
}

// ------------------------------------------------------------------ TkvCoreExeParams

std::unique_ptr<TkvExeParams> TkvCoreExeParams::NewInstance() const {
    return std::make_unique<TkvCoreExeParams>();
}

void TkvCoreExeParams::Assign(const TkvExeParams* ASource) {
    if (!ASource || ASource == this) return;
    if (const auto* src = dynamic_cast<const TkvCoreExeParams*>(ASource)) {
        DbId = src->DbId;
        Action = src->Action;
        User = src->User;
        DomainLogin = src->DomainLogin;
        Lang = src->Lang;
    }
    TkvExeParams::Assign(ASource);
}

bool TkvCoreExeParams::HasParams() const {
    return !User.isEmpty() || DomainLogin || !Action.isEmpty() || Lang > 0;
}

bool TkvCoreExeParams::IsDomainLogonAvailable() const {
    return TkvDomainInfo::IsSupported() && TkvDomainInfo::IsDomainLogon();
}

bool TkvCoreExeParams::HandleParam(const QString& AName, const QString& AValue) {
    auto is = [&](const char* n) { return AName.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (is("User")) {
        User = AValue;
    } else if (is("Action")) {
        Action = AValue;
    } else if (is("DbId")) {
        DbId = StrToIntDefLocal(AValue, -1);
    } else if (is("DomainLogin")) {
        DomainLogin = IsDomainLogonAvailable();
    } else if (is("Lang")) {
        Lang = StrToIntDefLocal(AValue, 0);
    } else {
        return true;
    }
    return false;
}

} // namespace kv
