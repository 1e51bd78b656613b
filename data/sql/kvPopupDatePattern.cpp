/*
 * Turns a partly filled date or time into an SQL condition and a readable caption. The text is
 * first read into Parts, one optional number per unit from year to second, and ReadDate and
 * ReadTime fill their own halves of it. MakeDatePatternFilter then checks the numbers as a real
 * date and time and picks a range or a LIKE by which parts are known. Texts it cannot use end in
 * an exception, so a returned filter is complete.
 */
#include "data/sql/kvPopupDatePattern.h"

#include "core/util/kvFormat.h"
#include "core/util/kvLocaleFormats.h"

#include <algorithm>
#include <array>
#include <optional>
#include <QDate>
#include <QDateTime>
#include <QTime>

namespace kv {

namespace {

// The order from the largest unit to the smallest matters: the search for the unbroken run and the
// building of the LIKE text both walk these values as indexes.
enum Part { Year, Month, Day, Hour, Minute, Second, PartCount };
using Parts = std::array<std::optional<int>, PartCount>;

// Blanks, "%" and "*" trimmed at both ends, then an integer; anything else is unknown.
std::optional<int> ReadPart(QStringView S) {
    // "*" strips down to nothing, which is no integer, and so counts as unknown. Wildcards beside
    // digits are dropped: "*5" reads as 5.
    auto strip = [](QChar c) { return c == u' ' || c == u'%' || c == u'*'; };
    while (!S.isEmpty() && strip(S.front()))
        S = S.mid(1);
    while (!S.isEmpty() && strip(S.back()))
        S.chop(1);
    bool ok = false;
    const int n = S.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

bool IsAnyPattern(const QString& S) {
    return S == QLatin1String("*") || S == QLatin1String("%");
}

QChar FirstSeparator(const QString& AFormat, QChar ADefault) {
    for (const QChar c : AFormat) {
        if (!c.isLetter() && c != u'\'') return c;
    }
    return ADefault;
}

bool ReadDate(const QString& S, Parts& P) {
    // Succeeds with the parts left unknown, so "* 10:30" means that time on whatever date.
    if (IsAnyPattern(S)) return true;
    TkvLocaleFormats* lf = LocaleFormats();
    const QChar sep = lf->DateSeparator.isNull() ? QLatin1Char('.') : lf->DateSeparator;
    const qsizetype a = S.indexOf(sep);
    const qsizetype b = a < 0 ? -1 : S.indexOf(sep, a + 1);
    // Two separators are required. Nothing has been stored yet at this point, so the caller can go
    // on to ReadTime with untouched parts.
    if (b < 0) return false;
    const std::optional<int> first = ReadPart(QStringView(S).left(a));
    const std::optional<int> second = ReadPart(QStringView(S).mid(a + 1, b - a - 1));
    const std::optional<int> third = ReadPart(QStringView(S).mid(b + 1));
    const QString fmt = lf->ShortDateFormat.trimmed();
    // Only the first letter of the short date format decides the order. The blank stands in for an
    // empty format, which has no first character to read, and leads to the default, where no part
    // is stored.
    switch (fmt.isEmpty() ? u' ' : fmt[0].toUpper().unicode()) {
    case u'D':
        P[Day] = first, P[Month] = second, P[Year] = third;
        break;
    case u'M':
        P[Month] = first, P[Day] = second, P[Year] = third;
        break;
    case u'Y':
        P[Year] = first, P[Month] = second, P[Day] = third;
        break;
    default:
        break;
    }
    return true;
}

bool ReadTime(const QString& S, Parts& P) {
    if (IsAnyPattern(S)) return true;
    const QChar sep = FirstSeparator(LocaleFormats()->ShortTimeFormat, QLatin1Char(':'));
    const qsizetype a = S.indexOf(sep);
    if (a < 0) return false;
    // Seconds are optional: "10:30" sets hour and minute and leaves the second unknown.
    const qsizetype b = S.indexOf(sep, a + 1);
    P[Hour] = ReadPart(QStringView(S).left(a));
    P[Minute] = ReadPart(b < 0 ? QStringView(S).mid(a + 1) : QStringView(S).mid(a + 1, b - a - 1));
    if (b >= 0) P[Second] = ReadPart(QStringView(S).mid(b + 1));
    return true;
}

[[noreturn]] void Fail(const char* AMessage) {
    throw Exception(QString::fromLatin1(AMessage));
}

} // namespace

TkvDatePatternFilter MakeDatePatternFilter(const QString& AText, const QString& AColumn,
                                           const QString& ACaption, bool ANegated,
                                           IkvSQLFormatter* AFormatter) {
    Parts P;
    bool read;
    const qsizetype blank = AText.indexOf(u' ');
    if (blank >= 0) {
        // A date, then a time; a time that does not read leaves the date alone.
        read = ReadDate(AText.left(blank), P);
        if (read) ReadTime(AText.mid(blank + 1), P);
    } else {
        // The date is tried first; a text without two date separators is then read as a time.
        read = ReadDate(AText, P) || ReadTime(AText, P);
    }
    if (!read) Fail("Wrong datetime filter format.");

    const bool anyKnown = std::any_of(P.begin(), P.end(), [](const auto& p) { return p.has_value(); });
    // Unknown parts take the lowest value, which serves both the validity check and the start of a
    // range. 31.*.2006 is checked as 31 January and passes, while 31.4.2006 is refused.
    const int year = P[Year].value_or(1);
    const QDate date(year, P[Month].value_or(1), P[Day].value_or(1));
    const QTime time(P[Hour].value_or(0), P[Minute].value_or(0), P[Second].value_or(0));
    if (!anyKnown || !date.isValid() || year < 1 || year > 9999 || !time.isValid())
        Fail("Wrong datetime filter values.");

    // The known parts as an unbroken run from the year: the index of the last one, else -1.
    int last = -1;
    // *.3.2006 knows year and month, so last is Month and a range follows. 15.*.2006 stops at Year
    // with the day still known after it, and 10:30 has no year at all; both go to the LIKE.
    for (int i = 0; i < PartCount && P[i]; ++i)
        last = i;
    const bool range =
        last >= 0 && std::all_of(P.begin() + last + 1, P.end(), [](const auto& p) { return !p; });

    TkvDatePatternFilter r;
    // A literal inside the pattern, its "%" doubled for the last filling.
    auto Literal = [AFormatter](const QDateTime& d) {
        return AFormatter->DateTimeToSQL(d).replace(QLatin1Char('%'), QStringLiteral("%%"));
    };
    if (range) {
        // The end is the first moment after the last known unit, and it is excluded: *.3.2006 runs
        // from 1 March up to but not including 1 April. Times late on the last day are thus
        // covered whatever their fraction.
        const QDateTime start(date, time);
        QDateTime end;
        switch (last) {
        case Year:
            end = start.addYears(1);
            break;
        case Month:
            end = start.addMonths(1);
            break;
        case Day:
            end = start.addDays(1);
            break;
        case Hour:
            end = start.addSecs(3600);
            break;
        case Minute:
            end = start.addSecs(60);
            break;
        default:
            end = start.addSecs(1);
            break;
        }
        // Filled in two steps: the inner calls put in the operators and literals, and the %0:s
        // left outside them waits for the column or the caption. Negated, the test becomes before
        // the start or from the end on.
        const QString pattern =
            QStringLiteral("%0:s ") +
            Format(QStringLiteral("%0:s %1:s %2:s"),
                   {ANegated ? QStringLiteral("<") : QStringLiteral(">="), Literal(start),
                    ANegated ? QStringLiteral("OR") : QStringLiteral("AND")}) +
            QStringLiteral(" %0:s ") +
            Format(QStringLiteral("%0:s %1:s"),
                   {ANegated ? QStringLiteral(">= ") : QStringLiteral("<"), Literal(end)});
        r.Condition = Format(pattern, {AColumn});
        r.Caption = Format(pattern, {ACaption});
    } else {
        // From the end of yyyy-mm-dd hh:mi:ss.mmm backwards; a run of unknown parts is one "%".
        static const char16_t separators[PartCount] = {u'-', u'-', u' ', u':', u':', u'.'};
        // The first "%" covers the milliseconds, and neighbouring unknown parts add no second one.
        // 15.*.2006 grows from "15 %" over "%-15 %" to "2006-%-15 %", and 10:30 ends as "%
        // 10:30:%".
        QString like = QStringLiteral("%");
        for (int i = Second; i >= Year; --i) {
            if (P[i])
                like.prepend(QString::number(*P[i]).rightJustified(2, u'0') + QChar(separators[i]));
            else if (!like.startsWith(u'%'))
                like.prepend(QLatin1Char('%') + QChar(separators[i]));
        }
        // The doubled percent sign leaves a %s behind, which takes the pattern in the condition
        // and the entered text in the caption.
        const QString likeText =
            Format(QStringLiteral(" %sLIKE '%%s'"), {ANegated ? QStringLiteral("NOT ") : QString()});
        QString shown = AText;
        shown.replace(u'*', u'%').replace(u'?', u'_');
        r.Condition =
            Format(QStringLiteral("CONVERT(varchar(23),%s,121)"), {AColumn}) + Format(likeText, {like});
        r.Caption = ACaption + Format(likeText, {shown});
    }
    if (ANegated) {
        // A comparison with NULL is not true in SQL, so rows without a date would drop out of a
        // negated filter.
        r.Condition = Format(QStringLiteral("%s IS NULL OR (%s)"), {AColumn, r.Condition});
        r.Caption = Format(QStringLiteral("%s IS NULL OR (%s)"), {ACaption, r.Caption});
    }
    // Keeps the OR inside from mixing with conditions joined to this one.
    r.Condition = QLatin1Char('(') + r.Condition + QLatin1Char(')');
    return r;
}

} // namespace kv
