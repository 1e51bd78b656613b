#pragma once
// The program's free routines: SQL literals, record identifiers, tokens and
// trimming, Variant routines, typed value text, compact dates, small file, dialog
// and window routines, the cursor stack and the domain queries of the login.
// Positions in texts are 1-based where a routine takes one.
#include "core/util/kvNumberWords.h"
#include "core/util/kvTypes.h"

#include <algorithm>
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariant>

class QIcon;

namespace kv {

// --- SQL literals: the only way values become SQL text ---

// "NULL" for Null, Unassigned and the empty text; else the text in single quotes
// with every single quote inside doubled.
QString VarToQuotedSQL(const QVariant& value);
// The value's text with "," turned into "." (a number written with a decimal
// comma becomes a SQL number); "NULL" for Null and empty values.
QString VarToSQLNumber(const QVariant& value);
// Doubles a one-character Quote inside Text when DoubleInner, then encloses the
// text in Quote when AddQuotes and (QuoteEmpty or the text is not empty).
QString QuoteString(const QString& text, bool doubleInner = true, bool quoteEmpty = true,
                    const QString& quote = QStringLiteral("'"), bool addQuotes = true);
// Default when the value is Null or its text is empty, else Format(Fmt, [text]).
QString FormatVarDef(const QVariant& value, const QString& defaultText,
                     const QString& fmt = QStringLiteral("%s"));

// --- Identifiers ---

// A new GUID as 32 upper-case hexadecimal digits: the form of every record key.
QString GuidWithoutDashes();
// Only "0"-"9", "A"-"Z", "a"-"z" and "_" kept; "_" for an empty result and in front
// of a leading digit.
QString StrToIdentifier(const QString& text);
QString WideToIdentifier(const QString& text);

// --- Strings and tokens ---

// Token Index (0-based) between separators; empty when there is none.
QString GetToken(const QString& text, int index, QChar separator);
// 0 for an empty text, else the number of separators + 1.
int TokenCount(const QString& text, QChar separator);
// The run of characters in Chars from Pos (1-based); Pos moves behind the run.
QString TakeCharsInSet(const QString& text, int& pos, const QString& chars);
QString TrimLeftSet(const QString& text, const QString& chars);
QString TrimRightSet(const QString& text, const QString& chars);
QString TrimSet(const QString& text, const QString& chars);
// Text cut from the right until Other starts with it (case-insensitive).
QString CommonTextPrefix(const QString& text, const QString& other);
QString FillString(QChar ch, int count);
// Text cut to Length, then filled with PadChar (a blank for QChar()) up to Length.
QString PadString(const QString& text, int length, QChar padChar, bool padLeft);
inline QString IfThenStr(bool condition, const QString& trueText, const QString& falseText = QString()) {
    return condition ? trueText : falseText;
}
inline QVariant IfThenVar(bool condition, const QVariant& trueValue,
                          const QVariant& falseValue = QVariant()) {
    return condition ? trueValue : falseValue;
}
// False for a missing text (nullptr, a null QString) and for a first character
// "0", "F", "N", "f" or "n"; True otherwise, the empty text included.
bool TextToBool(const char* text);
bool TextToBool(const QString& text);
// Text with Ch appended unless it already ends with Ch; an empty text gives Ch.
QString IncludeTrailingChar(const QString& text, QChar ch);
// The trimmed text with each of  " / : < > \ |  replaced by "_".
QString ToFileName(const QString& text);
// Text in a Windows code page (1250, 1251, 1252, 65001 ...); characters the code
// page lacks become "?", combining marks are composed first.
QByteArray WideToAnsiCP(const QString& text, int codePage);
// Bytes in a code page as text; bytes that do not convert are read as Latin-1.
QString AnsiToWideCP(const QByteArray& text, int codePage);

// --- Variants ---

// Delphi's VarToStr: the value's text, empty for Null and Unassigned, numbers with ".".
QString VarToStr(const QVariant& value);
// Value, or Default when Value is Null (Unassigned stays).
QVariant VarNz(const QVariant& value, const QVariant& defaultValue);
// Default when Null, else the value as Boolean (a text must read as a Boolean or a
// number, else the conversion error is raised).
bool VarToBoolDef(const QVariant& value, bool defaultValue);
// Unassigned equals only Unassigned, Null only Null; otherwise value equality.
bool VarSameValue(const QVariant& a, const QVariant& b);

// --- Typed value text: single values passed between running instances ---

// "(n)" Null/Unassigned, "(i)"+integer, "(f)"+number with a decimal comma,
// "(d)"+compact date, "(b)"+"1"/"0", texts as they are.
QString VarToTypedText(const QVariant& value);
// The reverse; a text without one of the five prefixes is a text value. "(i)" gives
// an int, or a qint64 beyond 32 bits. Raises the conversion error for a bad number
// or date.
QVariant TypedTextToVar(const QString& text);

// --- Dates (a date-time is a wall-clock QDateTime, like the database's) ---

// "yyyymmddhhnnss".
QString FormatDateTimeCompact(const QDateTime& value);
// The reverse; a text shorter than 14 characters has a two-digit year (20yy).
QDateTime ParseDateTimeCompact(const QString& text);
// "yyyymmdd" or "yyyy-mm-dd"; False when it is no valid date.
bool TryParseDateYMD(const QString& text, QDate& date);
// 0 when A and B differ by less than one unit of the precision (0 millisecond,
// 1 second, 2 minute, 3 hour), else 1 when A >= B and -1 when A < B.
int CompareDateTimePrec(int precision, const QDateTime& a, const QDateTime& b);

// --- Files and icons (the dialogs and windows are in core/ui/kvUtilsWindows.h) ---

// Deletes the files in Dir matching Mask (folders stay). True when every deletion
// succeeded or nothing matched; False when Dir cannot be searched.
bool DeleteFiles(const QString& dir, const QString& mask);
// The temporary folder with a trailing "/".
QString GetTempDirectory();
// The theme icons of the file type named by Key (an extension such as ".pdf");
// both icons are cleared first and set only when the type has an icon.
void GetFileTypeIcons(const QString& key, QIcon* smallIcon, QIcon* largeIcon);

// The cursor stack over the application's override cursor. Callers pair them.
void PushCursor(Qt::CursorShape cursor = Qt::WaitCursor);
void PopCursor();
// Push on construction, pop on destruction.
class CursorScope {
public:
    explicit CursorScope(Qt::CursorShape cursor = Qt::WaitCursor) { PushCursor(cursor); }
    ~CursorScope() { PopCursor(); }
    CursorScope(const CursorScope&) = delete;
    CursorScope& operator=(const CursorScope&) = delete;
};

inline int EnsureInRange(int value, int low, int high) {
    return std::max(std::min(value, high), low);
}
// Edges included; the right and bottom edges are left + width and top + height.
bool PointInRect(const QPoint& point, const QRect& rect);
// A tag above 0xFFFF holds an object reference rather than a small number.
inline bool IsPointerValue(qint64 value) {
    return value > 0xFFFF;
}

// --- Domain information of the login ---
//
// Linux stand-in for the Windows domain queries. The DNS domain is the host's
// resolver domain; the account is the logged-in user, written "DOMAIN\user".
// A logon counts as a domain logon only when the host is joined to a domain (a
// non-empty DNS domain and an SSSD, winbind or Kerberos host configuration
// present) and the account's domain is not the computer itself: an account
// named "DOMAIN\user" (winbind) or "user@realm" (SSSD), or one that the system
// knows but /etc/passwd does not list (a directory account shown without its
// domain), whose domain is the first label of the DNS domain in upper case.
class TkvDomainInfo {
public:
    TkvDomainInfo() = delete;
    static bool IsSupported() { return true; }
    static QString GetDnsDomainName();
    static QString GetDomainUserName();
    static bool IsDomainLogon();

    // The facts the answers are made of, and the decision itself (testable).
    struct Facts {
        QString computerName;      // short host name, upper case
        QString accountName;       // as the system gives it
        bool listedLocally = true; // found in /etc/passwd
        QString dnsDomain;
        bool joined = false; // SSSD, winbind or Kerberos host configuration present
    };
    static Facts CurrentFacts();
    static QString AccountDomain(const Facts& facts);
    static QString DomainUserName(const Facts& facts);
    static bool IsDomainLogon(const Facts& facts);
};

} // namespace kv
