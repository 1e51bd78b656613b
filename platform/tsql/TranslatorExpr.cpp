// Expressions: typing from the catalogue and the T-SQL built-ins mapped onto
// SQLite's and the runtime's functions.
#include "platform/tsql/Decimal.h"
#include "platform/tsql/EngineErrors.h"
#include "platform/tsql/Like.h"
#include "platform/tsql/Runtime.h"
#include "platform/tsql/SchemaCache.h"
#include "platform/tsql/TranslatorInternal.h"
#include <algorithm>
#include <QScopeGuard>

namespace tsql {

using namespace ast;

namespace {

SqlType typeNamed(const char* name, int size = 0) {
    return makeType(QString::fromLatin1(name), size);
}

// The common type of two operands or CASE branches. An unknown type gives way to the known one, so
// a NULL branch does not decide the result. Types outside the ranking count 0 and lose to a ranked
// number, and on a tie the left type stays.
SqlType wider(const SqlType& a, const SqlType& b) {
    auto rank = [](TypeKind k) {
        switch (k) {
        case TypeKind::Bit:
            return 1;
        case TypeKind::Int:
            return 2;
        case TypeKind::BigInt:
            return 3;
        case TypeKind::Float:
            return 4;
        default:
            return 0;
        }
    };
    if (!a.known()) return b;
    if (!b.known()) return a;
    if (rank(a.kind) == 1 && rank(b.kind) == 1) return typeNamed("int");
    // Exact types share the Float kind with real floats, so the ranking alone cannot tell them
    // apart. exactUnion() fails when the partner is a real float; the second test then returns
    // that float, so decimal with float is float.
    if (a.isExact() || b.isExact()) {
        if (const SqlType exact = exactUnion(a, b); exact.known()) return exact;
        if (a.kind == TypeKind::Float && b.kind == TypeKind::Float) return a.isExact() ? b : a; // float wins
    }
    return rank(a.kind) >= rank(b.kind) ? a : b;
}

bool isAggregateName(const QString& upper) {
    return upper == u"COUNT" || upper == u"SUM" || upper == u"MIN" || upper == u"MAX" || upper == u"AVG" ||
           upper == u"COUNT_BIG";
}

// The rank of an integer type by its range (bit < tinyint < smallint < int < bigint).
int integerRank(const SqlType& t) {
    // The names are tested before the kind, because a tinyint or smallint judged by an Int kind
    // alone would rank as a full int and skip range checks that it needs.
    if (t.kind == TypeKind::Bit) return 1;
    if (t.name == u"tinyint") return 2;
    if (t.name == u"smallint") return 3;
    if (t.kind == TypeKind::Int) return 4;
    if (t.kind == TypeKind::BigInt) return 5;
    return 0;
}

// Integer digits an exact or integer type holds (0: not such a type).
int integerDigits(const SqlType& t) {
    // The largest money value has 15 digits before the point and the largest smallmoney value has
    // 6, whatever precision the type carries.
    if (t.isMoney()) return t.name == u"money" ? 15 : 6;
    if (t.isExact()) return (t.precision > 0 ? t.precision : 18) - t.scale;
    // Indexed by integerRank(), so the order must follow its ranks: none, bit, tinyint, smallint,
    // int, bigint. An int can take 10 digits, as in 2147483647.
    static const int digits[] = {0, 1, 3, 5, 10, 19};
    return digits[integerRank(t)];
}

// Whether every value of `s` goes into a column of type `column` unchanged or
// as SQLite's affinity converts it, so that no check is needed.
bool valueFits(const Translator::Sql& s, const SqlType& column) {
    if (!s.type.known()) return false; // a lifted literal is typed by its kind, texts by no length
    const SqlType& v = s.type;
    switch (column.kind) {
    case TypeKind::Text:
        // A uniqueidentifier is of the Text kind but has a format of its own, so an ordinary text
        // goes through the check even if its length would fit.
        if (column.name == u"uniqueidentifier") return v.name == u"uniqueidentifier";
        if (column.size <= 0) return true; // MAX, text, ntext
        // The source must have a known length: varchar(10) fits varchar(20), but a MAX text has
        // size -1 and may be too long, so it is checked at run time.
        return v.isText() && v.name != u"xml" && v.size > 0 && v.size <= column.size;
    case TypeKind::Bit:
        return v.kind == TypeKind::Bit;
    case TypeKind::Int:
    case TypeKind::BigInt:
        // smallint into int needs no check, int into smallint does. A text or float has rank 0 and
        // does not pass.
        return integerRank(v) > 0 && integerRank(v) <= integerRank(column);
    case TypeKind::Float:
        if (!column.isExact()) return v.isNumeric();
        // Compares the digits before the point alone, since storeAs() rounds the decimals itself.
        // An int has 10 digits, so it fits decimal(12,2) with its 10 but not decimal(10,2) with
        // its 8.
        return (integerRank(v) > 0 || v.isExact()) && integerDigits(v) <= integerDigits(column);
    default:
        return true;
    }
}

// A column type as tsql_store reads it: "varchar(20)", "decimal(10,2)", "int".
QString storedTypeName(const SqlType& t) {
    // money is left out because its name already fixes precision and scale; it is passed on as a
    // bare name.
    if (t.isExact() && !t.isMoney())
        return QStringLiteral("%1(%2,%3)").arg(t.name).arg(t.precision > 0 ? t.precision : 18).arg(t.scale);
    if (t.isText() && t.size > 0) return QStringLiteral("%1(%2)").arg(t.name).arg(t.size);
    return t.name;
}

// A divisor that raises 8134 when it is zero (SQLite's division by zero gives NULL);
// a literal other than zero as it is.
QString divisor(const Translator::Sql& r) {
    // The SQL text itself is parsed, so "4" is recognised as a literal, while "?3", a column or an
    // expression fails to parse and is wrapped. A literal 0 is wrapped too, so that it raises.
    bool ok = false;
    const double d = r.text.toDouble(&ok);
    if (ok && d != 0) return r.text;
    return QStringLiteral("tsql_divisor(%1)").arg(r.text);
}

// TRY_CAST and TRY_CONVERT: the runtime's conversion answering NULL where it would raise.
Translator::Sql tryConvert(const DataType& dt, Translator::Sql v, const Translator::Sql* style) {
    // Unlike convert(), this leaves the conversion to the runtime whatever the operand's type,
    // because a plain SQLite CAST would turn a bad text into 0 where NULL is wanted.
    SqlType target = typeFromAst(dt);
    // A text type written without a length is cut at 30 characters, the server's default for CAST
    // and CONVERT.
    if (target.isText() && dt.params.isEmpty() && !dt.max && target.name != u"uniqueidentifier" &&
        target.name != u"text" && target.name != u"ntext" && target.name != u"xml")
        target.size = 30;
    if (!target.known())
        throw makeError(err::kNotSupported,
                        QStringLiteral("TRY_CONVERT to the type %1 is not supported.").arg(dt.name));
    Translator::Sql out;
    out.type = target;
    out.aggregate = v.aggregate;
    // storedTypeName() writes a MAX type as its bare name, so the "(max)" has to be added here to
    // tell the runtime that there is no length limit.
    const QString typeText =
        target.isText() && target.size < 0 ? target.name + QStringLiteral("(max)") : storedTypeName(target);
    QString styleText = style ? QStringLiteral(", ") + style->text : QString();
    // A date turned into text without a style gets style 0, the same default that convert()
    // applies.
    if (v.type.isDate() && target.isText() && !style) styleText = QStringLiteral(", 0");
    out.text = QStringLiteral("tsql_try_convert('%1', %2%3)").arg(typeText, v.text, styleText);
    return out;
}

// Doubling the quotes keeps the text one SQL literal: O'Neil becomes 'O''Neil'.
QString sqlString(const QString& s) {
    QString out = s;
    out.replace(u'\'', QStringLiteral("''"));
    return u'\'' + out + u'\'';
}

} // namespace

// The name is resolved first because the parameters differ in meaning: precision and scale for
// decimal, a length for the others. A bare decimal becomes (18,0) and decimal(9) becomes (9,0).
// varchar(MAX) has size -1 and a bare varchar size 0; the callers supply the default of 30.
SqlType typeFromAst(const DataType& dt) {
    const SqlType probe = makeType(dt.name);
    if (probe.name == u"decimal" || probe.name == u"numeric")
        return makeType(dt.name, 0, dt.params.value(0, 18), dt.params.value(1, 0));
    return makeType(dt.name, dt.max ? -1 : dt.params.value(0, 0));
}

QString Translator::quote(const QString& id) {
    QString out = id;
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

// Registers a value to bind and returns its placeholder. The number is the 1-based position in
// m_params, while Sql::param holds the 0-based index. Since placeholders are numbered, an
// operand's text can appear several times in the SQL and still bind one value, which the remainder
// and XOR forms in binary() depend on.
QString Translator::param(ParamSource p) {
    if (p.kind == ParamSource::Kind::Literal) m_boundLiterals.insert(p.literal);
    m_params.append(std::move(p));
    return u'?' + QString::number(m_params.size());
}

// Flags the parameter so that its text is bound as a date. A literal written inline has param -1
// and is left alone, as is a value that is no string literal.
void Translator::markDate(const Sql& s) {
    if (s.param >= 0 && s.stringLiteral) m_params[s.param].asDate = true;
}

// A lifted string literal is converted when it is bound, so its SQL does not change. Other values
// of a known non-date type are converted in the SQL. Dates, NULL and values of unknown type pass
// as they are.
void Translator::storeAsDate(Sql& s) {
    if (s.stringLiteral && s.param >= 0) {
        markDate(s);
    } else if (s.type.known() && !s.type.isDate() && s.text != u"NULL") {
        // Text or a day count going into a datetime column: the stored date form.
        s.text = QStringLiteral("tsql_datetime(%1)").arg(s.text);
        s.type = typeNamed("datetime");
    }
}

// Prepares a value for a column. The date cases come first, then values whose type proves that
// they fit, and the runtime check takes the rest. NULL and columns of unknown type are left alone.
void Translator::storeAs(Sql& s, const SqlType& column) {
    if (column.isDate() && s.stringLiteral && column.name != u"datetime") { // the type's own range and errors
        s.text = QStringLiteral("tsql_store('%1', %2)").arg(column.name, s.text);
        return;
    }
    if (column.isDate()) return storeAsDate(s);
    if (s.text == u"NULL" || !column.known()) return;
    if (valueFits(s, column)) {
        // Fitting covers the integer digits only. A decimal(10,4) going into decimal(10,2) has 6
        // against 8 and fits, but still has to be rounded to 2 decimals.
        if (column.isExact() && s.type.isNumeric()) s.text = exactValue(s.text, s.type, column);
        return;
    }
    // Checked as the server assigns: text too long, a number out of the type's
    // range or a text that is no number raise instead of being stored.
    s.text = QStringLiteral("tsql_store('%1', %2)").arg(storedTypeName(column), s.text);
}

// Tried both ways round, since the date may stand on either side: '20240101' < d as well as d >
// '20240101'.
void Translator::markDateIfAgainst(const Sql& a, const Sql& b) {
    if (a.type.isDate()) markDate(b);
    if (b.type.isDate()) markDate(a);
}

// NULL and binary literals return early and are written inline. The other kinds are typed first
// and then become a parameter or inline text, depending on whether the batch lifted the literal at
// this offset.
Translator::Sql Translator::literal(const LiteralExpr& l) {
    Sql s;
    switch (l.type) {
    case LiteralExpr::Type::Null:
        // NULL keeps an unknown type, so the other operand or branch decides the type of the
        // result.
        s.text = QStringLiteral("NULL");
        return s;
    case LiteralExpr::Type::Binary:
        // The 0x prefix is dropped and two hex digits make one byte: 0x4142 becomes X'4142' with
        // size (6 - 2) / 2 = 2.
        s.text = QStringLiteral("X'") + l.text.mid(2) + u'\'';
        s.type = typeNamed("varbinary", int(l.text.size() - 2) / 2);
        return s;
    case LiteralExpr::Type::String:
        // An empty string still gets length 1, because a size of 0 would read as a type without a
        // length.
        s.type = typeNamed(l.national ? "nvarchar" : "varchar", int(qMax<qsizetype>(1, l.text.size())));
        s.stringLiteral = true;
        break;
    case LiteralExpr::Type::Integer: {
        bool ok = false;
        const qint64 v = l.text.toLongLong(&ok);
        // 2147483647 is an int; 2147483648 is one past its range and becomes a bigint.
        s.type = typeNamed(ok && v >= INT_MIN && v <= INT_MAX ? "int" : "bigint");
        break;
    }
    case LiteralExpr::Type::Decimal: { // 1.50 is numeric(3,2)
        int precision = 0, scale = 0;
        dec::literalType(l.text, precision, scale);
        s.type = makeType(QStringLiteral("numeric"), 0, precision, scale);
        break;
    }
    case LiteralExpr::Type::Float:
        s.type = typeNamed("float");
        break;
    }
    const int slot = m_env.literalAt(l.offset);
    if (slot >= 0) {
        // Texts sharing this translation carry other literals: no fixed length.
        if (l.type == LiteralExpr::Type::String) s.type.size = -1;
        ParamSource p;
        p.kind = ParamSource::Kind::Literal;
        p.literal = slot;
        s.text = param(p);
        // Remembering the index lets a later step, such as a comparison with a date column, change
        // how this literal is bound.
        s.param = int(m_params.size()) - 1;
    } else {
        s.text = l.type == LiteralExpr::Type::String ? sqlString(l.text) : l.text;
    }
    s.nullable = false;
    return s;
}

// Resolves a name from the innermost scope outwards, so a column of the inner query hides one of
// the same name outside. The first source that has it wins. A resolved column brings its type, key
// and base table with it, on which the later rewriting decisions rest.
Translator::Sql Translator::column(const ColumnExpr& c, Scope* scope) {
    const QStringList& parts = c.name.parts;
    const QString col = parts.last();
    const QString qual = parts.size() >= 2 ? parts[parts.size() - 2] : QString();
    for (Scope* s = scope; s; s = s->parent) {
        bool unknownHere = false;
        for (Source& src : s->sources) {
            if (!qual.isEmpty() && !src.qualifiedBy(qual)) continue;
            const SourceColumn* sc = src.find(col);
            if (!sc) {
                if (!src.known) {
                    if (!qual.isEmpty()) { // T.col on a source of unknown columns
                        // Records the outermost scope depth that a name has reached, since a lower
                        // depth means that the expression reads from an enclosing query.
                        m_minDepthSeen = std::min(m_minDepthSeen, s->depth);
                        Sql out;
                        out.text = quote(src.emitAs) + u'.' + quote(col);
                        return out;
                    }
                    // A source of unknown columns might own this unqualified name, but another
                    // source of the same scope may have it for certain, so the search goes on
                    // before giving up.
                    unknownHere = true;
                }
                continue;
            }
            m_minDepthSeen = std::min(m_minDepthSeen, s->depth);
            Sql out;
            out.type = sc->info.type;
            out.baseTable = sc->info.baseTable;
            out.baseColumn = sc->info.baseColumn;
            out.isKey = sc->info.isKey;
            out.nullable = sc->info.nullable;
            // A substitute is an expression standing in for the column. Its parentheses keep its
            // operators from regrouping with those around it.
            out.text = sc->substitute.isEmpty() ? quote(src.emitAs) + u'.' + quote(sc->info.name)
                                                : u'(' + sc->substitute + u')';
            return out;
        }
        // The search stops here instead of trying outer scopes: the name may belong to the unknown
        // source, and binding it to an outer column could silently change the meaning. The bare
        // name leaves the choice to SQLite.
        if (unknownHere) {
            Sql out;
            out.text = quote(col);
            return out;
        }
    }
    Sql out; // an alias of the select list (ORDER BY) or an error SQLite reports
    out.text = qual.isEmpty() ? quote(col) : quote(qual) + u'.' + quote(col);
    return out;
}

// Translates both operands and then picks the form of the operator from their types. The order of
// the steps matters: texts meeting numbers are converted first, then exact decimals are handled,
// then pure integers, and what remains goes by operator.
Translator::Sql Translator::binary(const BinaryExpr& b, Scope* scope) {
    Sql l = expr(*b.left, scope);
    Sql r = expr(*b.right, scope);
    // A text meeting a number in arithmetic or a comparison converts to the number's
    // type, as the server ranks them; a text that is no number raises (245, 8114).
    const bool numericOp = b.op <= BinaryOp::Mod || (b.op >= BinaryOp::Eq && b.op <= BinaryOp::Ge);
    // The test above it compares enum values, so the arithmetic operators must come first in
    // BinaryOp, ending with Mod, and Eq to Ge must stay adjacent.
    if (numericOp) {
        auto toNumber = [&](Sql& text, const Sql& number) {
            if (!number.type.isNumeric() || !text.type.isText() || text.type.name == u"uniqueidentifier")
                return;
            const bool comparison = b.op >= BinaryOp::Eq;
            if (comparison && !text.stringLiteral) return; // a text column: SQLite's affinity compares it
            // A bit partner converts the text to int, because converting to bit would fold '2' to
            // 1 and make it equal to a true bit.
            const SqlType target = number.type.kind == TypeKind::Bit ? typeNamed("int") : number.type;
            text.text = QStringLiteral("tsql_convert('%1', %2)").arg(storedTypeName(target), text.text);
            text.type = target;
            // The SQL is now a converted number, no longer the bare literal. Clearing both marks
            // stops markDate() from having its parameter bound as a date.
            text.param = -1;
            text.stringLiteral = false;
        };
        // At most one of the two calls changes anything: once the left text has become a number,
        // the right side, being a number, is no text to convert.
        toNumber(l, r);
        toNumber(r, l);
    }
    Sql out;
    out.aggregate = l.aggregate || r.aggregate;
    auto plain = [&](const char* op) { out.text = u'(' + l.text + QLatin1String(op) + r.text + u')'; };
    // money and decimals: exact at the result's scale (a quotient is cut there).
    if (const SqlType exact = exactArithmetic(b.op, l.type, r.type); exact.known()) {
        out.type = exact;
        switch (b.op) {
        case BinaryOp::Div: // an integral value in a decimal column is stored as an integer
            // Without the cast, SQLite would divide 7 by 2 as integers and give 3. The last
            // argument asks for a cut instead of rounding. For two decimal(10,2) operands the
            // scale is max(6, 2 + 10 + 1) = 13.
            out.text = QStringLiteral("tsql_dec((CAST(%1 AS REAL) / %2), %3, 1)")
                           .arg(l.text, divisor(r))
                           .arg(exact.scale);
            return out;
        case BinaryOp::Mod: // SQLite's % works on integers: the remainder after the truncated quotient
            // For 7.5 % 2 the quotient 3.75 is cut to 3, leaving 7.5 - 2 * 3 = 1.5. The cut goes
            // towards zero, so the remainder takes the sign of the left operand: -7.5 % 2 gives
            // -1.5.
            out.text = QStringLiteral("tsql_dec((%1 - %2 * CAST(CAST(%1 AS REAL) / %2 AS INTEGER)), %3)")
                           .arg(l.text, divisor(r))
                           .arg(exact.scale);
            return out;
        default:
            plain(b.op == BinaryOp::Add ? " + " : b.op == BinaryOp::Sub ? " - " : " * ");
            // The rounding removes the binary noise of REAL arithmetic: 0.1 + 0.2 comes back as
            // 0.3 at scale 1.
            out.text = QStringLiteral("tsql_dec(%1, %2)").arg(out.text).arg(exact.scale);
            return out;
        }
    }
    if (integerRank(l.type) > 0 && integerRank(r.type) > 0 &&
        (b.op == BinaryOp::Add || b.op == BinaryOp::Sub || b.op == BinaryOp::Mul || b.op == BinaryOp::Div ||
         b.op == BinaryOp::Mod)) {
        // Integers keep the wider operand's type (bit with bit is int) and raise 8115
        // where the result leaves it; a zero divisor raises 8134.
        const SqlType t = integerRank(l.type) >= integerRank(r.type) ? l.type : r.type;
        // Two smallint columns stay smallint, so 30000 + 30000 raises instead of giving 60000,
        // although SQLite's own 64-bit integers would hold it.
        out.type = t.kind == TypeKind::Bit ? typeNamed("int") : t;
        static const char* ops[] = {" + ", " - ", " * ", " / ", " % "};
        const QString right = b.op == BinaryOp::Div || b.op == BinaryOp::Mod ? divisor(r) : r.text;
        // The operator text is looked up by distance from Add, so the table must keep the enum's
        // order of Add, Sub, Mul, Div, Mod.
        out.text = u'(' + l.text + QLatin1String(ops[int(b.op) - int(BinaryOp::Add)]) + right + u')';
        if (b.op != BinaryOp::Div && b.op != BinaryOp::Mod)
            out.text = QStringLiteral("tsql_int_result(%1, '%2')").arg(out.text, out.type.name);
        return out;
    }
    switch (b.op) {
    case BinaryOp::Add:
        if (l.type.isText() && r.type.isText()) {
            plain(" || ");
            // varchar(10) + varchar(5) is varchar(15). If either side has no fixed length, as a
            // lifted literal has not, the result is MAX.
            out.type =
                typeNamed("varchar", (l.type.size < 0 || r.type.size < 0) ? -1 : l.type.size + r.type.size);
        } else if (l.type.isDate() || r.type.isDate()) {
            // Dates are kept as text, on which SQLite's + would work with the leading number, so a
            // runtime function does the date arithmetic.
            out.text = QStringLiteral("tsql_add(%1, %2)").arg(l.text, r.text);
            out.type = typeNamed("datetime");
        } else if ((l.type.isNumeric() || r.type.isNumeric()) && (l.type.known() && r.type.known())) {
            plain(" + ");
            out.type = wider(l.type, r.type);
        } else {
            // At least one type is unknown here, so whether + means adding or joining cannot be
            // settled during translation and is left to the runtime function.
            out.text = QStringLiteral("tsql_add(%1, %2)").arg(l.text, r.text);
            out.type = l.type.isText() || r.type.isText() ? typeNamed("varchar", -1) : SqlType{};
            // A NULL operand says nothing about the type, so the result takes the type of the
            // other side.
            if (l.text == u"NULL" || r.text == u"NULL") out.type = l.type.known() ? l.type : r.type;
        }
        return out;
    case BinaryOp::Sub:
        if (l.type.isDate() && !r.type.isDate()) {
            // Subtracting days is adding their negative. The parentheses make the minus apply to
            // the whole operand, so d - (1 + 2) does not become d - 1 + 2.
            out.text = QStringLiteral("tsql_add(%1, -(%2))").arg(l.text, r.text);
            out.type = typeNamed("datetime");
        } else if (l.type.isDate() && r.type.isDate()) { // the difference as a date after 1900-01-01
            out.text = QStringLiteral("tsql_datetime(tsql_date_to_float(%1) - tsql_date_to_float(%2))")
                           .arg(l.text, r.text);
            out.type = typeNamed("datetime");
        } else {
            plain(" - ");
            out.type = wider(l.type, r.type);
        }
        return out;
    case BinaryOp::Mul:
        plain(" * ");
        out.type = wider(l.type, r.type);
        return out;
    case BinaryOp::Div:
        // The integer and decimal cases have returned already, so this serves floats and unknown
        // types, which need the zero check just as much.
        r.text = divisor(r);
        plain(" / ");
        out.type = wider(l.type, r.type);
        return out;
    case BinaryOp::Mod:
        r.text = divisor(r);
        plain(" % ");
        out.type = wider(l.type, r.type);
        return out;
    case BinaryOp::BitAnd:
        plain(" & ");
        out.type = wider(l.type, r.type);
        return out;
    case BinaryOp::BitOr:
        plain(" | ");
        out.type = wider(l.type, r.type);
        return out;
    case BinaryOp::BitXor:
        // SQLite has no XOR operator. The bits set in either operand less those set in both give
        // it: for 6 and 3, 7 - 2 = 5.
        out.text = QStringLiteral("((%1 | %2) - (%1 & %2))").arg(l.text, r.text);
        out.type = wider(l.type, r.type);
        return out;
    case BinaryOp::And:
        plain(" AND ");
        out.type = typeNamed("bit");
        return out;
    case BinaryOp::Or:
        plain(" OR ");
        out.type = typeNamed("bit");
        return out;
    case BinaryOp::Eq:
    case BinaryOp::Ne:
    case BinaryOp::Lt:
    case BinaryOp::Le:
    case BinaryOp::Gt:
    case BinaryOp::Ge: {
        // Literals are flagged first, to be converted when bound. asDate() then wraps the other
        // texts and skips literals, so no value is converted twice.
        markDateIfAgainst(l, r);
        // A text that is no literal (a variable, a column) meets a date: it converts, or raises
        // 241/242 as the server does, instead of comparing as text.
        auto asDate = [](Sql& text, const Sql& date) {
            if (!date.type.isDate() || !text.type.isText() || text.stringLiteral || text.text == u"NULL")
                return;
            text.text = QStringLiteral("tsql_datetime(%1)").arg(text.text);
            text.type = date.type;
        };
        asDate(l, r);
        asDate(r, l);
        static const char* ops[] = {" = ", " <> ", " < ", " <= ", " > ", " >= "};
        // Looked up by distance from Eq, so the table must follow the enum's order from Eq to Ge.
        const char* op = ops[int(b.op) - int(BinaryOp::Eq)];
        // Text compares case-insensitively, trailing blanks ignored, as the server's collation does.
        const bool text = l.type.isText() || r.type.isText();
        // An explicit COLLATE on one operand governs the whole comparison in SQLite. A text
        // already converted to a number or date has lost its text type by now, so it does not ask
        // for the collation itself.
        out.text = u'(' + l.text + QLatin1String(op) + r.text +
                   (text ? QStringLiteral(" COLLATE KV_CI)") : QStringLiteral(")"));
        out.type = typeNamed("bit");
        return out;
    }
    }
    return out;
}

// A subquery used as a value takes the type of its first column. It is translated with the current
// scope as parent, so it can refer to columns of the query around it.
Translator::Sql Translator::subqueryExpr(const Query& q, Scope* scope) {
    // KV_<collation>.dbo.ChangeCollation(CAST(x AS varbinary(MAX))) orders like x under KV_CI.
    if (const auto* spec = cast<QuerySpec>(q.body.get()); spec && spec->from.size() == 1) {
        if (const auto* f = cast<FunctionTableRef>(spec->from[0].get());
            f && f->name.last().compare(u"ChangeCollation", Qt::CaseInsensitive) == 0 &&
            f->args.size() == 1) {
            const Expr* arg = f->args[0].get();
            // The cast to varbinary is peeled off and the inner expression translated directly,
            // since comparing the bytes would lose the collation's order.
            if (const auto* c = cast<CastExpr>(arg)) arg = c->operand.get();
            return expr(*arg, scope);
        }
    }
    QueryOut sub = queryOut(q, scope);
    Sql out;
    out.text = u'(' + sub.sql + u')';
    if (!sub.columns.isEmpty()) out.type = sub.columns.first().type;
    return out;
}

// Chooses the cheapest form that is still right for the pair of types: the value as it is, a
// SQLite CAST or the runtime's checked conversion. The source type decides as much as the target
// type does, so a change in how operands are typed changes the SQL written here.
Translator::Sql Translator::convert(const DataType& dt, const Expr& operand, const Expr* style,
                                    Scope* scope) {
    Sql v = expr(operand, scope);
    SqlType target = typeFromAst(dt);
    if ((target.name == u"varchar" || target.name == u"nvarchar" || target.name == u"char" ||
         target.name == u"nchar") &&
        dt.params.isEmpty() && !dt.max)
        target.size = 30; // CONVERT(varchar, x) without a length
    Sql out;
    out.type = target;
    out.aggregate = v.aggregate;
    // The NULL stays bare but the result keeps the target type, so CONVERT(int, NULL) still yields
    // an int column.
    if (v.text == u"NULL") {
        out.text = v.text;
        return out;
    }
    QString styleText;
    // For money to text the style is read from the syntax tree further down. Translating it here
    // would bind a parameter that the SQL never mentions, and the literal would count as bound
    // although its value shapes the SQL.
    if (style && !(target.isText() && v.type.isMoney())) {
        const Sql st = expr(*style, scope);
        styleText = st.text;
    }
    switch (target.kind) {
    case TypeKind::Bit:
        // Any number other than zero becomes 1 and NULL stays NULL. Texts and values of unknown
        // type go to the runtime instead, because a text compared with 0 in SQLite would not be
        // read as a number.
        out.text = QStringLiteral("((%1) <> 0)").arg(v.text);
        if (v.type.isText() || !v.type.known())
            out.text = QStringLiteral("tsql_convert('bit', %1)").arg(v.text);
        return out;
    case TypeKind::Int:
    case TypeKind::BigInt: // checked unless every value of the operand fits
        // A smallint going to int takes the plain CAST. A bigint going to int, a decimal or a text
        // takes the runtime conversion, which can raise, where SQLite's CAST would silently accept
        // any value.
        out.text = integerRank(v.type) > 0 && integerRank(v.type) <= integerRank(target)
                       ? QStringLiteral("CAST(%1 AS INTEGER)").arg(v.text)
                       : QStringLiteral("tsql_convert('%1', %2)").arg(target.name, v.text);
        return out;
    case TypeKind::Float:
        // The later tests overwrite this first choice, so their order counts: a text or unknown
        // operand replaces it, and an exact target replaces both.
        out.text = v.type.isDate() ? QStringLiteral("tsql_date_to_float(%1)").arg(v.text)
                                   : QStringLiteral("CAST(%1 AS REAL)").arg(v.text);
        if (!v.type.known() || v.type.isText())
            out.text = QStringLiteral("tsql_convert('float', %1)").arg(v.text);
        // An int going to decimal(18,2) has 10 digits against 16 and passes unchanged. Going to
        // decimal(5,2) it has 10 against 3 and is checked. A real float counts 0 digits, meaning
        // unknown, so it is checked as well.
        if (target.isExact()) // rounded to its scale as a decimal, checked against its precision
            out.text = v.type.isNumeric() && integerDigits(v.type) > 0 &&
                               integerDigits(v.type) <= integerDigits(target)
                           ? exactValue(v.text, v.type, target)
                           : QStringLiteral("tsql_convert('%1', %2)").arg(storedTypeName(target), v.text);
        return out;
    case TypeKind::DateTime:
        if (v.type.isDate()) {
            out.text = v.text;
        } else if (!styleText.isEmpty() && !v.type.isNumeric()) { // read in the style given
            out.text = QStringLiteral("tsql_convert('%1', %2, %3)").arg(target.name, v.text, styleText);
        } else if (v.stringLiteral && target.name == u"datetime") {
            // The literal's own parameter is converted when it is bound, so its placeholder can
            // stand in the SQL as it is.
            markDate(v);
            out.text = v.text;
        } else if (v.stringLiteral) { // the type's own range and errors
            out.text = QStringLiteral("tsql_convert('%1', %2)").arg(target.name, v.text);
        } else {
            out.text = QStringLiteral("tsql_datetime(%1)").arg(v.text);
        }
        // Applied on top of whichever form was chosen above: 2024-03-05 14:30:00.000 keeps its
        // first 10 characters and gets midnight as its time.
        if (target.name == u"date") // the day alone
            out.text = QStringLiteral("(substr(tsql_datetime(%1), 1, 10) || ' 00:00:00.000')").arg(out.text);
        return out;
    case TypeKind::Text:
        // A value that is already a uniqueidentifier skips this and goes on to the text rules
        // below.
        if (target.name == u"uniqueidentifier" && v.type.name != target.name) {
            out.text = QStringLiteral("tsql_convert('uniqueidentifier', %1)").arg(v.text);
            return out;
        }
        if (target.name == u"xml") { // the XML text itself; routines parse it
            out.text = v.text;
            out.type = v.type;
            return out;
        }
        if (v.type.isExact()) { // all of a decimal's scale; money with 2 decimals (style 2: 4)
            // A decimal(10,3) is written with 3 decimals, trailing zeros included, which a plain
            // CAST to TEXT would drop.
            int digits = v.type.scale;
            bool groups = false;
            if (v.type.isMoney()) {
                const auto* lit = style ? cast<LiteralExpr>(style) : nullptr;
                // Without a style, or with one that is no literal, this is 0: two decimals and no
                // grouping. Style 1 also gives two decimals but groups the digits, and style 2
                // gives four without grouping.
                const int moneyStyle = lit ? lit->text.toInt() : 0; // read as written: not a parameter
                digits = moneyStyle == 2 ? 4 : 2;
                groups = moneyStyle == 1;
            }
            const QString fn =
                QStringLiteral("tsql_dec_text(%1, %2%3)").arg(v.text).arg(digits).arg(groups ? ", 1" : "");
            out.text = target.size > 0 ? QStringLiteral("substr(%1, 1, %2)").arg(fn).arg(target.size) : fn;
            return out;
        }
        if (v.type.isDate() && styleText.isEmpty())
            styleText = QStringLiteral("0"); // CAST's and CONVERT's default
        // The cut is written only where the source could be longer: varchar(50) to varchar(10)
        // becomes substr(x, 1, 10), while varchar(5) passes unchanged. Leaving a column bare also
        // lets SQLite keep using its index.
        if (v.type.isText() && styleText.isEmpty()) {
            out.text = target.size > 0 && (v.type.size < 0 || v.type.size > target.size)
                           ? QStringLiteral("substr(%1, 1, %2)").arg(v.text).arg(target.size)
                           : v.text;
        } else if ((v.type.kind == TypeKind::Int || v.type.kind == TypeKind::BigInt ||
                    v.type.kind == TypeKind::Bit) &&
                   styleText.isEmpty()) {
            out.text = QStringLiteral("CAST(%1 AS TEXT)").arg(v.text);
        } else {
            // Floats, dates, unknown types and any conversion with a style need the runtime's
            // formatting; the result is then cut to the declared length.
            const QString fn = QStringLiteral("tsql_convert('%1', %2%3)")
                                   .arg(target.name, v.text,
                                        styleText.isEmpty() ? QString() : QStringLiteral(", ") + styleText);
            out.text = target.size > 0 ? QStringLiteral("substr(%1, 1, %2)").arg(fn).arg(target.size) : fn;
        }
        return out;
    case TypeKind::Binary:
        out.text = dt.max ? v.text : QStringLiteral("CAST(%1 AS BLOB)").arg(v.text);
        return out;
    case TypeKind::Unknown:
        break;
    }
    // A type that the catalogue of kinds does not know is handed to the runtime by its lower-case
    // name, quoted as a string since it comes from the batch.
    out.text = QStringLiteral("tsql_convert(%1, %2)").arg(sqlString(dt.name.toLower()), v.text);
    return out;
}

// Matches a call in a fixed order: OVER, session functions, registered routines, aggregates,
// built-ins, and at last the bare name. An earlier match hides a later one, so a registered
// routine wins over a built-in of the same name. The arguments are translated once, before any
// matching.
Translator::Sql Translator::function(const FunctionCallExpr& f, Scope* scope) {
    const QString bare = f.name.last();
    const QString upper = bare.toUpper();
    Sql out;
    std::vector<Sql> args;
    args.reserve(f.args.size());
    for (const ExprPtr& a : f.args) {
        // Translating an argument may append parameters, so doing it again in a later branch would
        // bind extra values. The branches reuse these results.
        args.push_back(expr(*a, scope));
        out.aggregate = out.aggregate || args.back().aggregate;
    }
    auto arg = [&](size_t i) { return i < args.size() ? args[i].text : QStringLiteral("NULL"); };
    auto list = [&](size_t from = 0) {
        QStringList l;
        for (size_t i = from; i < args.size(); ++i)
            l << args[i].text;
        return l.join(QStringLiteral(", "));
    };
    // Fills the enclosing result as well as returning a copy of it, which lets the ISNULL branch
    // call it and then refine the type.
    auto call = [&](const char* fn, SqlType t) {
        out.text = QLatin1String(fn) + u'(' + list() + u')';
        out.type = t;
        return out;
    };
    // Comes before the aggregate test, because SUM(x) OVER (...) keeps its rows and must not mark
    // the expression as an aggregate.
    if (f.over) return window(f, std::move(args), scope);
    // A name with a schema prefix cannot be a session function, so dbo.X goes on to the registered
    // routines.
    if (f.name.parts.size() == 1 && sessionFunction(upper, args, out)) return out;
    // Routines of the schema come first: they are registered under their bare names.
    if (const ScalarRoutineDef* def = RoutineRegistry::instance().scalar(bare)) {
        out.text = bare + u'(' + list() + u')';
        out.type = makeType(def->resultType, def->resultSize);
        return out;
    }
    if (isWindowOnlyName(upper))
        throw makeError(10753, QStringLiteral("The function '%1' must have an OVER clause.").arg(bare),
                        f.offset);
    if (isAggregateName(upper)) {
        if (!f.star && args.size() != 1) // MAX(a, b) is SQLite's scalar max, not T-SQL
            throw makeError(174,
                            QStringLiteral("The %1 function requires 1 argument(s).").arg(upper.toLower()),
                            f.offset);
        // The mark travels up through the expressions built on this call, so that the enclosing
        // query can tell that it aggregates.
        out.aggregate = true;
        const QString inner =
            f.star ? QStringLiteral("*") : (f.distinct ? QStringLiteral("DISTINCT ") + list() : list());
        out.text = (upper == u"COUNT_BIG" ? QStringLiteral("count") : upper.toLower()) + u'(' + inner + u')';
        // The result type follows the server, not SQLite. AVG of an int is cut to an integer, so 1
        // and 2 average to 1 rather than 1.5, and a sum, minimum or maximum over bit counts as
        // int.
        if (upper == u"COUNT")
            out.type = typeNamed("int");
        else if (upper == u"COUNT_BIG")
            out.type = typeNamed("bigint");
        else if ((upper == u"SUM" || upper == u"AVG") && !args.empty() && args[0].type.isExact()) {
            const SqlType& t = args[0].type;
            const bool sum = upper == u"SUM";
            // For decimal(10,2) a SUM is decimal(38,2) and calls tsql_sum_dec(x, 2). An AVG is
            // decimal(38,6) and calls tsql_avg_dec(x, 2, 6).
            out.type = sum ? exactSum(t) : exactAverage(t);
            if (f.distinct) // SQLite's DISTINCT aggregates take one argument
                out.text = QStringLiteral("tsql_dec(%1, %2)").arg(out.text).arg(out.type.scale);
            else if (sum)
                out.text = QStringLiteral("tsql_sum_dec(%1, %2)").arg(inner).arg(t.scale);
            else
                out.text =
                    QStringLiteral("tsql_avg_dec(%1, %2, %3)").arg(inner).arg(t.scale).arg(out.type.scale);
        } else if (upper == u"AVG" && !args.empty() && args[0].type.kind == TypeKind::Int)
            out.text = QStringLiteral("CAST(avg(%1) AS INTEGER)").arg(inner), out.type = args[0].type;
        else if (!args.empty())
            out.type = args[0].type.kind == TypeKind::Bit ? typeNamed("int") : args[0].type;
        return out;
    }
    if (upper == u"GETDATE" || upper == u"CURRENT_TIMESTAMP" || upper == u"SYSDATETIME")
        return call("tsql_getdate", typeNamed("datetime"));
    if (upper == u"NEWID") return call("tsql_newid", typeNamed("uniqueidentifier"));
    if (upper == u"ISNULL" || upper == u"COALESCE") {
        // Starts at 1 because the first argument decides: if it is a date, the string literals
        // replacing it must take the stored date form too.
        for (size_t i = 1; i < args.size(); ++i)
            if (args[0].type.isDate()) markDate(args[i]);
        call("coalesce", args.empty() ? SqlType{} : args[0].type);
        // If the first argument has no known type, the first later one that has decides:
        // ISNULL(NULL, 5) is an int.
        for (const Sql& a : args)
            if (!out.type.known()) out.type = a.type;
        return out;
    }
    if (upper == u"NULLIF") return call("nullif", args.empty() ? SqlType{} : args[0].type);
    // String functions give varchar/nvarchar of the argument's length.
    const SqlType argText = args.empty() ? typeNamed("varchar", -1) : args[0].type;
    // Stays varchar(MAX) for arguments that are no text, such as a number passed to LEFT, and for
    // xml. A uniqueidentifier becomes varchar(36), the length of its written form, and the type
    // names starting with n give nvarchar.
    SqlType textResult = typeNamed("varchar", -1);
    if (argText.isText() && argText.name != u"uniqueidentifier" && argText.name != u"xml")
        textResult = typeNamed(argText.name.startsWith(u'n') ? "nvarchar" : "varchar",
                               argText.name == u"text" || argText.name == u"ntext" ? -1 : argText.size);
    else if (argText.name == u"uniqueidentifier")
        textResult = typeNamed("varchar", 36);
    if (upper == u"LEFT") return call("tsql_left", textResult);
    if (upper == u"RIGHT") return call("tsql_right", textResult);
    if (upper == u"SUBSTRING") return call("tsql_substring", textResult);
    if (upper == u"LEN") return call("tsql_len", typeNamed("int"));
    if (upper == u"DATALENGTH") {
        out.text = QStringLiteral("length(CAST(%1 AS BLOB))").arg(arg(0));
        out.type = typeNamed("int");
        return out;
    }
    if (upper == u"UPPER") return call("tsql_upper", textResult);
    if (upper == u"LOWER") return call("tsql_lower", textResult);
    if (upper == u"LTRIM") return call("tsql_ltrim", textResult);
    if (upper == u"RTRIM") return call("tsql_rtrim", textResult);
    if (upper == u"CHARINDEX") return call("tsql_charindex", typeNamed("int"));
    if (upper == u"REPLACE") return call("tsql_replace", textResult);
    // Must come before the general ROUND, FLOOR and CEILING below, which would otherwise take
    // exact values first. FLOOR of a decimal(10,2) is typed decimal(10,0), while money stays
    // money.
    if (!args.empty() && args[0].type.isExact()) { // typed as SQL Server types them, rounded as decimals
        // The arguments pass through unchanged, so ROUND(x, 2, 1) becomes tsql_dec(x, 2, 1), whose
        // third argument cuts instead of rounding, as in a decimal division.
        if (upper == u"ROUND") return call("tsql_dec", args[0].type);
        if (upper == u"FLOOR" || upper == u"CEILING")
            return call(upper == u"FLOOR" ? "tsql_floor" : "tsql_ceiling",
                        args[0].type.isMoney() ? args[0].type
                                               : makeType(args[0].type.name, 0, args[0].type.precision, 0));
    }
    // Exact values have returned above, so this is for floats, integers and arguments of unknown
    // type.
    if (upper == u"ROUND") return call("tsql_round", args.empty() ? SqlType{} : args[0].type);
    if (upper == u"FLOOR")
        return call("tsql_floor",
                    args.empty() || !args[0].type.isNumeric() ? typeNamed("float") : args[0].type);
    if (upper == u"CEILING")
        return call("tsql_ceiling",
                    args.empty() || !args[0].type.isNumeric() ? typeNamed("float") : args[0].type);
    if (upper == u"ABS") return call("abs", args.empty() ? SqlType{} : args[0].type);
    if (upper == u"YEAR") return call("tsql_year", typeNamed("int"));
    if (upper == u"MONTH") return call("tsql_month", typeNamed("int"));
    if (upper == u"DAY") return call("tsql_day", typeNamed("int"));
    if (upper == u"DATEADD") {
        // The date is the third argument; the first is the unit, already written as a string by
        // the DateUnit case of exprNode().
        if (args.size() == 3) markDate(args[2]);
        return call("tsql_dateadd", typeNamed("datetime"));
    }
    if (upper == u"DATEDIFF") {
        // Skips the unit at index 0. Both ends may be string literals, and each is flagged on its
        // own.
        for (size_t i = 1; i < args.size(); ++i)
            markDate(args[i]);
        return call("tsql_datediff", typeNamed("int"));
    }
    if (upper == u"DATEPART") {
        if (args.size() == 2) markDate(args[1]);
        return call("tsql_datepart", typeNamed("int"));
    }
    if (upper == u"OBJECT_ID") return call("tsql_object_id", typeNamed("int"));
    if (upper == u"INDEX_COL") return call("tsql_index_col", typeNamed("nvarchar", 128));
    if (upper == u"HOST_NAME" || upper == u"APP_NAME" || upper == u"SUSER_SNAME" || upper == u"USER_NAME") {
        out.text = QStringLiteral("''");
        out.type = typeNamed("nvarchar", 128);
        return out;
    }
    // Comes after the names handled above, so a name matched there never reaches it. False means
    // that the name is still unknown.
    if (translateMoreBuiltins(upper, args, out)) return out;
    // Not a T-SQL name, though SQLite would answer it: refused as the server refuses it.
    if (f.name.parts.size() == 1 && isSqliteOnlyFunction(upper))
        throw makeError(err::kUnknownFunction,
                        QStringLiteral("'%1' is not a recognized built-in function name.").arg(bare),
                        f.offset);
    // Anything else by its bare name: a function registered later, or SQLite's error.
    out.text = bare + u'(' + list() + u')';
    return out;
}

// In the select list of an accumulating SELECT, a part that reads no variable the
// statement assigns is computed by the row query and read back as a row value;
// the rest is evaluated per row.
Translator::Sql Translator::expr(const Expr& e, Scope* scope) {
    // Outside an accumulating SELECT this is a plain pass-through. The same holds within a part
    // that is already being translated whole, where hoisting a piece again would nest row values.
    if (!m_rowwise || !m_rowwise->active || m_rowwise->inside) return exprNode(e, scope);
    // These gain nothing from a detour through the row query: they are constants or parameters
    // already, and an assigned variable must be read afresh for each row.
    if (e.kind == ExprKind::Literal || e.kind == ExprKind::Variable || e.kind == ExprKind::GlobalVariable)
        return exprNode(e, scope);
    bool hoisted = false;
    Sql s = hoistRowPart(e, scope, &hoisted);
    if (hoisted) return s;
    // A subquery reading an assigned variable runs whole per row.
    const bool whole =
        e.kind == ExprKind::Subquery || e.kind == ExprKind::Exists || e.kind == ExprKind::InSubquery;
    // While this is set, the nested calls of expr() go straight to exprNode(), so a subquery that
    // is evaluated per row is not split up.
    m_rowwise->inside = whole;
    auto restore = qScopeGuard([this] { m_rowwise->inside = false; });
    return exprNode(e, scope);
}

// Translates the expression on trial and then looks at the parameters it bound. In @s + Name the
// whole sum reads @s and is given up; on the second pass @s stays a variable and Name alone
// becomes row part 0.
Translator::Sql Translator::hoistRowPart(const Expr& e, Scope* scope, bool* hoisted) {
    const qsizetype mark = m_params.size();
    m_rowwise->inside = true;
    Sql s;
    {
        auto restore = qScopeGuard([this] { m_rowwise->inside = false; });
        s = exprNode(e, scope);
    }
    // Looks at the parameters added by this trial alone; earlier ones belong to expressions
    // already finished.
    for (qsizetype i = mark; i < m_params.size(); ++i) {
        const ParamSource& p = m_params[i];
        if (p.kind == ParamSource::Kind::Variable && m_rowwise->assigned.contains(p.variable)) {
            // Takes the trial's parameters back. The text that used them is thrown away, and the
            // second translation must number its placeholders from the same point.
            m_params.resize(mark);
            m_rowwise->depends = true;
            *hoisted = false;
            return {};
        }
    }
    // Parameters bound by the part stay in m_params, because the SQL kept here still refers to
    // them by number.
    m_rowwise->rowParts << s.text;
    ParamSource p;
    p.kind = ParamSource::Kind::RowValue;
    // For a row value this field holds the position in rowParts, not a literal of the batch, so
    // the order of rowParts must not change afterwards.
    p.literal = int(m_rowwise->rowParts.size()) - 1;
    s.text = param(p);
    // The placeholder now stands for a value read from the row. With the literal marks left on,
    // markDate() could flag an unrelated parameter index.
    s.param = -1;
    s.stringLiteral = false;
    *hoisted = true;
    return s;
}

// Translates one node by its kind and reaches its children through expr(), which gives the
// accumulating SELECT its chance to hoist them. An unhandled kind ends in an empty result without
// text or type.
Translator::Sql Translator::exprNode(const Expr& e, Scope* scope) {
    switch (e.kind) {
    case ExprKind::Literal:
        return literal(as<LiteralExpr>(e));
    case ExprKind::Variable: {
        // Variable names ignore case in T-SQL, and the environment expects them in lower case; the
        // error message keeps the spelling of the batch.
        const QString name = as<VariableExpr>(e).name.toLower();
        const SqlType* t = m_env.variableType(name);
        if (!t)
            throw makeError(
                err::kMustDeclare,
                QStringLiteral("Must declare the scalar variable \"%1\".").arg(as<VariableExpr>(e).name),
                e.offset);
        Sql s;
        s.type = *t;
        s.text = m_env.variableSql(name);
        if (!s.text.isEmpty()) return s;
        // A reference adds its own parameter even when the same variable was bound before, so one
        // variable can fill several positions.
        ParamSource p;
        p.kind = ParamSource::Kind::Variable;
        p.variable = name;
        s.text = param(p);
        return s;
    }
    case ExprKind::GlobalVariable: {
        const QString n = as<GlobalVariableExpr>(e).name.toUpper();
        // Most of these values are bound when the statement runs, not written into the SQL, so a
        // stored translation reads the current row count or error instead of an old one.
        ParamSource p;
        Sql s;
        s.type = typeNamed("int");
        if (n == u"@@ROWCOUNT")
            p.kind = ParamSource::Kind::RowCount;
        else if (n == u"@@FETCH_STATUS")
            p.kind = ParamSource::Kind::FetchStatus;
        else if (n == u"@@TRANCOUNT")
            p.kind = ParamSource::Kind::TranCount;
        else if (n == u"@@SPID")
            p.kind = ParamSource::Kind::Spid, s.type = typeNamed("smallint");
        else if (n == u"@@ERROR")
            p.kind = ParamSource::Kind::Error;
        else if (n == u"@@DATEFIRST") {
            s.text = QStringLiteral("tsql_datefirst()");
            s.type = typeNamed("tinyint");
            return s;
        } else if (n == u"@@IDENTITY") {
            sessionFunction(QStringLiteral("@@IDENTITY"), {}, s);
            return s;
        } else if (n == u"@@VERSION") {
            s.text = QStringLiteral("'Didizivuraz embedded engine on SQLite ' || sqlite_version()");
            s.type = typeNamed("nvarchar", 300);
            return s;
        } else
            throw makeError(err::kMustDeclare,
                            QStringLiteral("Must declare the scalar variable \"%1\".").arg(n), e.offset);
        s.text = param(p);
        return s;
    }
    case ExprKind::Column:
        return column(as<ColumnExpr>(e), scope);
    case ExprKind::Star: {
        Sql s;
        s.text = QStringLiteral("*");
        return s;
    }
    case ExprKind::Unary: {
        const auto& u = as<UnaryExpr>(e);
        Sql v = expr(*u.operand, scope);
        switch (u.op) {
        case UnaryOp::Minus:
            // The parentheses also keep two minuses apart: -(-5) becomes (-(-5)), whereas "--"
            // would begin a comment in SQL.
            v.text = QStringLiteral("(-%1)").arg(v.text);
            break;
        case UnaryOp::Plus:
            break;
        case UnaryOp::Not:
            v.text = QStringLiteral("(NOT %1)").arg(v.text);
            v.type = typeNamed("bit");
            break;
        case UnaryOp::BitNot:
            v.text = QStringLiteral("(~%1)").arg(v.text);
            break;
        }
        // The result is no longer the bare literal or column, so it must not be bound as a date or
        // reported as a value of the base column.
        v.param = -1;
        v.baseTable.clear();
        v.baseColumn.clear();
        return v;
    }
    case ExprKind::Binary:
        return binary(as<BinaryExpr>(e), scope);
    case ExprKind::Between: {
        const auto& b = as<BetweenExpr>(e);
        Sql v = expr(*b.operand, scope), lo = expr(*b.low, scope), hi = expr(*b.high, scope);
        // Both bounds are tested against the operand, so in d BETWEEN '20240101' AND '20240131'
        // either literal is bound as a date.
        markDateIfAgainst(v, lo);
        markDateIfAgainst(v, hi);
        const bool text = v.type.isText() || lo.type.isText();
        Sql out;
        // The collation is put on the operand because SQLite treats BETWEEN as two comparisons
        // sharing it, so one COLLATE covers both bounds.
        out.text = QStringLiteral("(%1%2 %3BETWEEN %4 AND %5)")
                       .arg(v.text, text ? QStringLiteral(" COLLATE KV_CI") : QString(),
                            b.negated ? QStringLiteral("NOT ") : QString(), lo.text, hi.text);
        out.type = typeNamed("bit");
        out.aggregate = v.aggregate || lo.aggregate || hi.aggregate;
        return out;
    }
    case ExprKind::Like: {
        const auto& l = as<LikeExpr>(e);
        Sql v = expr(*l.operand, scope);
        // A text column against a pattern with a fixed start ('ORD%'): the range of that start
        // in the columns' KV_CI order beside the exact test, so that SQLite can seek an index
        // rather than test every row. The pattern is then written into the SQL text, and the
        // translation serves only texts with the same pattern.
        const auto* fixed = l.pattern->kind == ExprKind::Literal ? &as<LiteralExpr>(*l.pattern) : nullptr;
        // A negated pattern matches the rows outside the range and ESCAPE changes what the
        // wildcards mean, so both go the general way, as does an operand that is no plain column.
        if (!l.negated && !l.escape && fixed && fixed->type == LiteralExpr::Type::String &&
            l.operand->kind == ExprKind::Column && v.type.isText()) {
            const LikePrefixRange range = likePrefixRange(fixed->text);
            if (range.valid()) {
                Sql out;
                // The range includes its low end and excludes its high end. tsql_like() then
                // rejects rows that share the start but not the rest of the pattern; it is left
                // out when the range alone decides. The pattern does not pass through expr(), so
                // it is not counted among the bound literals.
                out.text = QStringLiteral("(%1 COLLATE KV_CI >= %2 AND %1 COLLATE KV_CI < %3%4)")
                               .arg(v.text, sqlString(range.low), sqlString(range.high),
                                    range.exact ? QString()
                                                : QStringLiteral(" AND tsql_like(%1, %2)")
                                                      .arg(v.text, sqlString(fixed->text)));
                out.type = typeNamed("bit");
                return out;
            }
        }
        Sql p = expr(*l.pattern, scope);
        Sql out;
        out.text = QStringLiteral("tsql_like(%1, %2").arg(v.text, p.text);
        if (l.escape) out.text += QStringLiteral(", ") + expr(*l.escape, scope).text;
        out.text += u')';
        if (l.negated) out.text = QStringLiteral("(NOT %1)").arg(out.text);
        out.type = typeNamed("bit");
        return out;
    }
    case ExprKind::InList: {
        const auto& in = as<InListExpr>(e);
        Sql v = expr(*in.operand, scope);
        QStringList items;
        bool text = v.type.isText();
        for (const ExprPtr& i : in.items) {
            Sql s = expr(*i, scope);
            markDateIfAgainst(v, s);
            // When the operand's type is unknown, a text in the list is the best sign that the
            // comparison is one of texts.
            text = text || (s.type.isText() && !v.type.known());
            items << s.text;
        }
        Sql out;
        // For an IN list SQLite takes the collation from the left operand, so a COLLATE on the
        // items would have no effect.
        out.text =
            QStringLiteral("(%1%2 %3IN (%4))")
                .arg(v.text, text ? QStringLiteral(" COLLATE KV_CI") : QString(),
                     in.negated ? QStringLiteral("NOT ") : QString(), items.join(QStringLiteral(", ")));
        out.type = typeNamed("bit");
        return out;
    }
    case ExprKind::InSubquery: {
        const auto& in = as<InSubqueryExpr>(e);
        Sql v = expr(*in.operand, scope);
        QueryOut sub = queryOut(*in.query, scope);
        // Either side being text is enough, because the operand may be a parameter or an
        // expression of unknown type while the subquery's column is known.
        const bool text = v.type.isText() || (!sub.columns.isEmpty() && sub.columns[0].type.isText());
        Sql out;
        out.text = QStringLiteral("(%1%2 %3IN (%4))")
                       .arg(v.text, text ? QStringLiteral(" COLLATE KV_CI") : QString(),
                            in.negated ? QStringLiteral("NOT ") : QString(), sub.sql);
        out.type = typeNamed("bit");
        return out;
    }
    case ExprKind::IsNull: {
        const auto& n = as<IsNullExpr>(e);
        Sql v = expr(*n.operand, scope);
        Sql out;
        out.text =
            QStringLiteral("(%1 IS %2NULL)").arg(v.text, n.negated ? QStringLiteral("NOT ") : QString());
        out.type = typeNamed("bit");
        // Passing the mark on makes SUM(x) IS NULL count as an aggregate expression.
        out.aggregate = v.aggregate;
        return out;
    }
    case ExprKind::Exists: {
        QueryOut sub = queryOut(*as<ExistsExpr>(e).query, scope);
        Sql out;
        out.text = QStringLiteral("EXISTS (%1)").arg(sub.sql);
        out.type = typeNamed("bit");
        return out;
    }
    case ExprKind::Subquery:
        return subqueryExpr(*as<SubqueryExpr>(e).query, scope);
    case ExprKind::Case: {
        const auto& c = as<CaseExpr>(e);
        Sql out;
        Sql operand;
        out.text = QStringLiteral("CASE");
        if (c.operand) {
            operand = expr(*c.operand, scope);
            // In a CASE with an operand SQLite compares that operand with the WHEN values in turn,
            // so one COLLATE here serves all branches.
            out.text += u' ' + operand.text;
            if (operand.type.isText()) out.text += QStringLiteral(" COLLATE KV_CI");
        }
        std::vector<Sql> results;
        for (const CaseWhen& w : c.whens) {
            Sql when = expr(*w.when, scope);
            // With an operand the WHEN is a value to compare, which may be a date literal. Without
            // one it is a condition and needs no flag.
            if (c.operand) markDateIfAgainst(operand, when);
            Sql then = expr(*w.then, scope);
            out.aggregate = out.aggregate || when.aggregate || then.aggregate;
            out.text += QStringLiteral(" WHEN %1 THEN %2").arg(when.text, then.text);
            results.push_back(then);
        }
        if (c.elseExpr) {
            Sql el = expr(*c.elseExpr, scope);
            out.text += QStringLiteral(" ELSE ") + el.text;
            results.push_back(el);
        }
        out.text += QStringLiteral(" END");
        // Merges the branch types, passing over NULL branches. varchar(3) with varchar(10) gives
        // varchar(10). int with decimal(10,2) needs 10 integer digits and 2 decimals, so
        // decimal(12,2). For a mix such as text with a number, the first known type stays.
        for (const Sql& r : results) {
            if (!r.type.known()) continue;
            if (!out.type.known())
                out.type = r.type;
            else if (out.type.isNumeric() && r.type.isNumeric())
                out.type = wider(out.type, r.type);
            else if (out.type.isText() && r.type.isText() && out.type.size >= 0 &&
                     (r.type.size < 0 || r.type.size > out.type.size))
                out.type.size = r.type.size;
        }
        // SQL Server types CASE 1/0 as int; only CONVERT/CAST to bit makes a bit.
        if (out.type.kind == TypeKind::Bit) out.type = typeNamed("int");
        return out;
    }
    case ExprKind::FunctionCall:
        return function(as<FunctionCallExpr>(e), scope);
    case ExprKind::Cast: {
        const auto& c = as<CastExpr>(e);
        if (c.tryOnly) return tryConvert(c.type, expr(*c.operand, scope), nullptr);
        return convert(c.type, *c.operand, nullptr, scope);
    }
    case ExprKind::Convert: {
        const auto& c = as<ConvertExpr>(e);
        if (c.tryOnly) {
            Sql v = expr(*c.operand, scope);
            const Sql style = c.style ? expr(*c.style, scope) : Sql{};
            return tryConvert(c.type, std::move(v), c.style ? &style : nullptr);
        }
        return convert(c.type, *c.operand, c.style.get(), scope);
    }
    case ExprKind::DateUnit: {
        Sql s;
        // A unit such as DAY is a keyword in T-SQL, but the runtime functions receive it as an
        // ordinary text argument, here 'day'.
        s.text = sqlString(as<DateUnitExpr>(e).unit.toLower());
        return s;
    }
    }
    return {};
}

QString Translator::condition(const Expr* e, Scope* scope) {
    // A missing condition gives an empty text rather than a true one, so the caller can leave out
    // the whole clause.
    if (!e) return QString();
    return expr(*e, scope).text;
}

} // namespace tsql
