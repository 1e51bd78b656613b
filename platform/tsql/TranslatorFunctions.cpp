// The string, math, calendar and logical built-ins beyond the core set, mapped
// onto the runtime's functions (FunctionsString, FunctionsMath, FunctionsCalendar)
// or rewritten as CASE.
#include "platform/tsql/EngineErrors.h"
#include "platform/tsql/TranslatorInternal.h"
#include <QSet>

namespace tsql {

namespace {

using Sql = Translator::Sql;

SqlType named(const char* name, int size = 0) {
    return makeType(QString::fromLatin1(name), size);
}

// "The %s function requires %d argument(s)." (174)
void requireArgs(const QString& upper, size_t have, size_t least, size_t most, int number = 174) {
    // Both bounds are inclusive. When they are equal the message shows one number, otherwise a
    // range, so STR called with four arguments reports "The str function requires 1 to 3
    // argument(s)."
    if (have >= least && have <= most) return;
    throw makeError(number, QStringLiteral("The %1 function requires %2 argument(s).")
                                .arg(upper.toLower())
                                .arg(least == most ? QString::number(least)
                                                   : QStringLiteral("%1 to %2").arg(least).arg(most)));
}

// A value as CONCAT reads it: text as it is, dates in the default style, numbers as digits.
QString asText(const Sql& a) {
    if (a.type.isText()) return a.text;
    if (a.type.isDate()) return QStringLiteral("tsql_convert('varchar(max)', %1, 0)").arg(a.text);
    // The scale travels with the value because the SQL text alone does not tell the runtime how
    // many decimals to print.
    if (a.type.isExact()) return QStringLiteral("tsql_dec_text(%1, %2)").arg(a.text).arg(a.type.scale);
    // A value of unknown type, which may be anything at run time, is also left to the runtime's
    // conversion; the plain CAST below serves only the known types that remain.
    if (a.type.kind == TypeKind::Float || !a.type.known())
        return QStringLiteral("tsql_convert('varchar(max)', %1)").arg(a.text);
    return QStringLiteral("CAST(%1 AS TEXT)").arg(a.text);
}

// Picks one result type for the branches of IIF and CHOOSE. Branches of unknown type are skipped,
// and if none is known the result stays unknown. Among numbers the higher TypeKind wins, so this
// depends on the order of that enum. Among texts the longer wins, and a negative size counts as
// unlimited: varchar(10) with varchar(20) gives varchar(20), and once the size is -1 no later text
// replaces it.
SqlType commonType(const std::vector<Sql>& results) {
    SqlType t;
    for (const Sql& r : results) {
        if (!r.type.known()) continue;
        if (!t.known() || (t.isNumeric() && r.type.isNumeric() && r.type.kind > t.kind) ||
            (t.isText() && r.type.isText() && t.size >= 0 && (r.type.size < 0 || r.type.size > t.size)))
            t = r.type;
    }
    return t;
}

} // namespace

// Expects the name in upper case, since the comparisons are case-sensitive, and arguments whose
// text is ready to be placed in SQL. On a match it sets both text and type in out and returns
// true; a wrong argument count throws instead.
bool translateMoreBuiltins(const QString& upper, const std::vector<Sql>& args, Sql& out) {
    auto list = [&] {
        QStringList l;
        for (const Sql& a : args)
            l << a.text;
        return l.join(QStringLiteral(", "));
    };
    // For built-ins that map straight onto one runtime function. The count is checked before out
    // is written, and the constant true lets each line below return the call directly.
    auto call = [&](const char* fn, SqlType t, size_t least, size_t most) {
        requireArgs(upper, args.size(), least, most);
        out.text = QLatin1String(fn) + u'(' + list() + u')';
        out.type = std::move(t);
        return true;
    };
    // This runs before any argument count is checked, so an empty list needs a default type here;
    // PI() reaches this line with no arguments.
    const SqlType first = args.empty() ? SqlType{} : args[0].type;
    const bool national = first.name.startsWith(u'n');
    const SqlType text = named(national ? "nvarchar" : "varchar", -1);
    if (upper == u"STUFF") return call("tsql_stuff", text, 4, 4);
    if (upper == u"REPLICATE") return call("tsql_replicate", text, 2, 2);
    // Reversing does not change the length, so a text argument keeps its own type.
    if (upper == u"REVERSE") return call("tsql_reverse", first.isText() ? first : text, 1, 1);
    if (upper == u"QUOTENAME") return call("tsql_quotename", named("nvarchar", 258), 1, 2);
    if (upper == u"PATINDEX") return call("tsql_patindex", named("int"), 2, 2);
    if (upper == u"CHAR") return call("tsql_char", named("char", 1), 1, 1);
    if (upper == u"NCHAR") return call("tsql_nchar", named("nchar", 1), 1, 1);
    if (upper == u"ASCII") return call("tsql_ascii", named("int"), 1, 1);
    if (upper == u"UNICODE") return call("tsql_unicode", named("int"), 1, 1);
    if (upper == u"STR") return call("tsql_str", named("varchar", 8000), 1, 3);
    if (upper == u"SPACE") {
        requireArgs(upper, args.size(), 1, 1);
        out.text = QStringLiteral("tsql_replicate(' ', %1)").arg(args[0].text);
        out.type = named("varchar", -1);
        return true;
    }
    if (upper == u"CONCAT") {
        // CONCAT reports a wrong count under error 189 rather than the default 174.
        requireArgs(upper, args.size(), 2, 254, 189);
        QStringList parts;
        bool anyNational = false;
        for (const Sql& a : args) {
            // In SQL, || yields NULL if either side is NULL, so each part falls back to an empty
            // string and CONCAT('a', NULL) gives 'a'.
            parts << QStringLiteral("coalesce(%1, '')").arg(asText(a));
            anyNational = anyNational || a.type.name.startsWith(u'n');
        }
        // The parentheses keep the chain a single operand inside a larger expression.
        out.text = u'(' + parts.join(QStringLiteral(" || ")) + u')';
        out.type = named(anyNational ? "nvarchar" : "varchar", -1);
        return true;
    }
    if (upper == u"ISDATE") return call("tsql_isdate", named("int"), 1, 1);
    if (upper == u"ISNUMERIC") return call("tsql_isnumeric", named("int"), 1, 1);
    if (upper == u"DATENAME") return call("tsql_datename", named("nvarchar", 30), 2, 2);
    if (upper == u"EOMONTH") return call("tsql_eomonth", named("date"), 1, 2);
    if (upper == u"DATEFROMPARTS") return call("tsql_datefromparts", named("date"), 3, 3);
    if (upper == u"IIF") {
        requireArgs(upper, args.size(), 3, 3);
        // The multi-argument arg() fills all placeholders in one pass, so a "%2" inside the
        // condition's own text is not taken for a placeholder.
        out.text =
            QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(args[0].text, args[1].text, args[2].text);
        out.type = commonType({args[1], args[2]});
        return true;
    }
    if (upper == u"CHOOSE") {
        requireArgs(upper, args.size(), 2, 254);
        // CHOOSE counts from 1, which matches the positions in args because the index itself sits
        // at 0. CHOOSE(2, 'a', 'b') becomes CASE CAST(2 AS INTEGER) WHEN 1 THEN 'a' WHEN 2 THEN
        // 'b' END. With no ELSE, an index that is NULL or out of range yields NULL.
        out.text = QStringLiteral("CASE CAST(%1 AS INTEGER)").arg(args[0].text);
        for (size_t i = 1; i < args.size(); ++i)
            out.text += QStringLiteral(" WHEN %1 THEN %2").arg(i).arg(args[i].text);
        out.text += QStringLiteral(" END");
        // The index is left out so that its type cannot affect the result type.
        out.type = commonType(std::vector<Sql>(args.begin() + 1, args.end()));
        return true;
    }
    if (upper == u"SIGN") return call("tsql_sign", first.kind == TypeKind::Bit ? named("int") : first, 1, 1);
    // The first argument's type alone selects the form: exact types are brought back to their
    // scale, integers pass through an integer result check, and the rest, unknown types included,
    // give float.
    if (upper == u"POWER") {
        requireArgs(upper, args.size(), 2, 2);
        if (first.isExact()) { // the first argument's scale
            out.text = QStringLiteral("tsql_dec(tsql_power(%1, %2), %3)")
                           .arg(args[0].text, args[1].text)
                           .arg(first.scale);
            // Money keeps its type; other exact types widen to precision 38 with the scale
            // unchanged, so decimal(5,2) gives decimal(38,2).
            out.type = first.isMoney() ? first : makeType(first.name, 0, 38, first.scale);
        } else if (first.kind == TypeKind::Int || first.kind == TypeKind::BigInt ||
                   first.kind == TypeKind::Bit) {
            // Set before the text, which embeds this type's name for tsql_int_result. A bit
            // argument reports int.
            out.type = first.kind == TypeKind::BigInt ? first : named("int");
            out.text = QStringLiteral("tsql_int_result(tsql_power(%1, %2, 1), '%3')")
                           .arg(args[0].text, args[1].text, out.type.name);
        } else {
            out.text = QStringLiteral("tsql_power(%1, %2)").arg(args[0].text, args[1].text);
            out.type = named("float");
        }
        return true;
    }
    if (upper == u"SQRT") return call("tsql_sqrt", named("float"), 1, 1);
    if (upper == u"LOG") return call("tsql_log", named("float"), 1, 2);
    if (upper == u"LOG10") return call("tsql_log10", named("float"), 1, 1);
    if (upper == u"EXP") return call("tsql_exp", named("float"), 1, 1);
    if (upper == u"PI") return call("tsql_pi", named("float"), 0, 0);
    // No name matched and out is untouched, so the caller can still treat the function another
    // way.
    return false;
}

// Also needs an upper-case name. The set is built once, on the first call, and shared afterwards.
bool isSqliteOnlyFunction(const QString& upper) {
    static const QSet<QString> names = {
        "CHANGES",
        "GLOB",
        "HEX",
        "IFNULL",
        "INSTR",
        "LAST_INSERT_ROWID",
        "LENGTH",
        "LIKELIHOOD",
        "LIKELY",
        "UNLIKELY",
        "LOAD_EXTENSION",
        "PRINTF",
        "FORMAT",
        "QUOTE",
        "RANDOM",
        "RANDOMBLOB",
        "SUBSTR",
        "TOTAL_CHANGES",
        "TRIM",
        "TYPEOF",
        "UNHEX",
        "ZEROBLOB",
        "DATE",
        "TIME",
        "DATETIME",
        "JULIANDAY",
        "UNIXEPOCH",
        "STRFTIME",
        "TIMEDIFF",
        "GROUP_CONCAT",
        "TOTAL",
        "CEIL",
        "LN",
        "LOG2",
        "MOD",
        "POW",
        "TRUNC",
        "MATCH",
        "HIGHLIGHT",
        "SNIPPET",
        "BM25",
        "RTREEDEPTH",
        "CUME_DIST",
        "PERCENT_RANK",
        "FIRST_VALUE",
        "LAST_VALUE",
        "NTH_VALUE",
        "LAG",
        "LEAD",
    };
    // The prefix tests cover whole families, so JSON_EXTRACT and SQLITE_VERSION match without
    // entries in the set.
    return names.contains(upper) || upper.startsWith(u"JSON") || upper.startsWith(u"SQLITE_");
}

} // namespace tsql
