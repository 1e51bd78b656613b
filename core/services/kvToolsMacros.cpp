// Macros: a name between two "#" in stored SQL and texts, answered by the parameter providers or
// the built-in names.
#include "core/services/kvToolsImpl.h"

#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"

#include <QDate>
#include <QHash>

namespace kv {

namespace {

// ASCII letters and digits, "%" and "_" only. A colon is not among them, so "#:Date#" in a text is
// no macro; the names with a colon are reached when ExpandMacros puts it in front.
bool IsMacroChar(QChar c) {
    return c == u'%' || c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
           (c >= u'a' && c <= u'z');
}

struct MacroToken {
    qsizetype start; // the opening "#"
    qsizetype end;   // after the closing "#"
    QString name;
};

// Finds a "#", takes the run of name characters after it: a "#" right after the run closes a
// macro. The search goes on after the character that ended the run.
QList<MacroToken> ScanMacros(const QString& AText) {
    // In "#A B#C#" the run after the first "#" ends at the blank, the search goes on from index 3,
    // and the "#" at 4 opens the macro C, which gives the token {4, 7, "C"}. A closing "#" never
    // opens the next macro: "#A#B#" holds only A.
    QList<MacroToken> tokens;
    qsizetype i = AText.indexOf(u'#');
    while (i >= 0) {
        qsizetype j = i + 1;
        while (j < AText.size() && IsMacroChar(AText[j]))
            ++j;
        // The run reached the end of the text and cannot contain a "#", so no further macro is
        // possible.
        if (j >= AText.size()) break;
        if (AText[j] == u'#') tokens.append({i, j + 1, AText.mid(i + 1, j - i - 1)});
        i = AText.indexOf(u'#', j + 1);
    }
    return tokens;
}

bool Is(const QString& AName, const char* ABuiltIn) {
    return AName.compare(QLatin1String(ABuiltIn), Qt::CaseInsensitive) == 0;
}

QString SQLString(const QString& AText) {
    return QuoteString(AText, true, true);
}

} // namespace

void TkvToolsImpl::GetMacroNames(QStringList& AList, const QString& AText) {
    AList.clear();
    for (const MacroToken& t : ScanMacros(AText))
        if (!AList.contains(t.name, Qt::CaseInsensitive)) AList.append(t.name);
}

QVariant TkvToolsImpl::GetMacroValue(const QString& AName, IkvSqlParamProvider* AProvider) {
    QVariant value = Null();
    if (AProvider && AProvider->GetParamValue(AName, value)) return value;
    // A copy: a provider may register or unregister providers while it answers.
    const QList<IkvSqlParamProvider*> providers = ParamProviders;
    for (IkvSqlParamProvider* p : providers) {
        // Reset for each provider, so that a value left behind by one that then declined is not
        // passed on to the next.
        value = Null();
        if (p->GetParamValue(AName, value)) return value;
    }
    return BuiltInMacroValue(AName);
}

QVariant TkvToolsImpl::BuiltInMacroValue(const QString& AName) {
    const int year = QDate::currentDate().year();
    // Where a name exists in both forms, the colon decides the quoting: ":OrgID" gives a quoted
    // SQL string, "OrgID" the bare value for use inside other text.
    if (Is(AName, ":Date")) return DB()->DateToSQL(QDateTime(QDate::currentDate(), QTime(0, 0)));
    if (Is(AName, ":Now")) return DB()->DateTimeToSQL(QDateTime::currentDateTime());
    if (Is(AName, ":UserID")) return SQLString(App()->GetUserID());
    if (Is(AName, ":UserName")) return SQLString(App()->GetLoginName());
    if (Is(AName, ":UserFullName")) return SQLString(App()->GetUserName());
    if (Is(AName, ":Lang")) return QString::number(App()->GetLangID());
    if (Is(AName, ":OrgName")) return SQLString(App()->GetOrgName());
    if (Is(AName, ":OrgShortName")) return SQLString(App()->GetOrgShortName());
    if (Is(AName, ":OrgID")) return SQLString(App()->GetOrgID());
    if (Is(AName, "OrgID")) return App()->GetOrgID();
    if (Is(AName, "ActualDB")) return DB()->GetDatabaseName();
    if (Is(AName, ":ActualDB")) return SQLString(DB()->GetDatabaseName());
    if (Is(AName, "ActualDBHost")) return DB()->GetServerName();
    if (Is(AName, ":ActualDBHost")) return SQLString(DB()->GetServerName());
    // For the year 2007 the three forms are "7", "07" and "2007"; the padding keeps the zero in
    // the second.
    if (Is(AName, "Y")) return QString::number(year % 10);
    if (Is(AName, "YY")) return QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0'));
    if (Is(AName, "YYYY")) return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    if (Is(AName, ":CollatePrefix")) return App()->GetCollateWrapper(false, 0);
    if (Is(AName, ":CollatePostfix")) return App()->GetCollateWrapper(true, 0);
    // ExpandMacros with AColonNames asks for "#Foo#" as ":Foo"; dropping the colon gives "#Foo#"
    // again, so an unknown macro stays readable in the result.
    return QString(u'#' + TrimLeftSet(AName, QStringLiteral(":")) + u'#');
}

QString TkvToolsImpl::ExpandMacros(const QString& AText, IkvSqlParamProvider* AProvider, bool AColonNames) {
    const QList<MacroToken> tokens = ScanMacros(AText);
    // Each name is asked once, in order of first appearance.
    QHash<QString, QString> values;
    for (const MacroToken& t : tokens) {
        // Names that differ only in case share one value: for "#OrgID# #orgid#" the providers are
        // asked once, with the first spelling.
        const QString key = t.name.toLower();
        if (t.name.isEmpty() || values.contains(key)) continue;
        values.insert(key, VarToStr(GetMacroValue(AColonNames ? u':' + t.name : t.name, AProvider)));
    }
    QString result;
    qsizetype copied = 0;
    for (const MacroToken& t : tokens) {
        if (t.name.isEmpty()) continue; // "##" stays as it is
        // Copies the plain text between the previous macro and this one. In "a#Y#b" the token is
        // {1, 4}: "a" is copied, the value is added and copying resumes at 4. A skipped "##" does
        // not move that position, so it comes along with the next piece.
        result += QStringView(AText).mid(copied, t.start - copied);
        result += values.value(t.name.toLower());
        copied = t.end;
    }
    // The rest after the last macro, or the whole text when there was none.
    result += QStringView(AText).mid(copied);
    return result;
}

} // namespace kv
