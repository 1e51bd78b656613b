/*
 * Makes one filter from a control's field: an SQL condition for the statement and a caption for
 * the user. The constructor finds the field, takes the value to filter by and refuses unsupported
 * types, then Build chooses the test by field type, value and Kind. A refused filter has Valid set
 * to false and no finished Condition or Caption, so check Valid first. AcceptPopupFilterRecord
 * applies the local kinds to a record on the client, with the same wildcards that
 * TextToLikePattern gives the server.
 */
#include "data/sql/kvPopupFilterItem.h"

#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "data/sql/kvPopupDatePattern.h"
#include "data/sql/kvSQL.h"
#include "platform/data/DataSet.h"

namespace kv {

// Held in a replaceable function, so the messages can be sent elsewhere than to a prompt.
std::function<void(const QString&)> TkvPopupFilterItem::ShowMessage = [](const QString& AMessage) {
    Prompt(AMessage, mtInformation, {mbOK});
};

namespace {

bool IsFilterableType(kvdata::FieldType t) {
    using kvdata::FieldType;
    switch (t) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::LargeInt:
    case FieldType::Boolean:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
    case FieldType::Memo:
        return true;
    default:
        return false;
    }
}

bool IsStringFieldType(kvdata::FieldType t) {
    return t == kvdata::FieldType::String || t == kvdata::FieldType::WideString;
}

// For text that becomes part of a Format pattern: 50% goes in as 50%% and comes out as 50% again.
QString DoublePercents(QString S) {
    return S.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

} // namespace

// The user's wildcards are "*", "%" and "?"; "[" and "_" mean themselves and are put in brackets,
// since LIKE would read them as special. "a_b*" becomes "a[_]b%".
QString TextToLikePattern(const QString& AText) {
    QString out;
    out.reserve(AText.size() + 8);
    for (const QChar c : AText) {
        switch (c.unicode()) {
        case u'[':
            out += QStringLiteral("[[]");
            break;
        case u'_':
            out += QStringLiteral("[_]");
            break;
        case u'*':
        case u'%':
            out += QLatin1Char('%');
            break;
        case u'?':
            out += QLatin1Char('_');
            break;
        default:
            out += c;
        }
    }
    return out;
}

TkvPopupFilterItem::TkvPopupFilterItem(TkvSQL* AComposer, const QVariant& AValue, QObject* AControl,
                                       quint8 AKind, IkvSQLFormatter* AFactory)
    : Kind(AKind) {
    kvdata::Field* field = nullptr;
    // Only the server-side kinds ask for a lookup key field. Local kinds stay with the control's
    // own field, which AcceptPopupFilterRecord later reads from the record by name.
    if (!IsLocal()) field = Tools()->GetLookupKeyField(AControl, false);
    if (!field) field = Tools()->GetComponentField(AControl);
    if (!field) {
        Valid = false; // a control bound to no field filters nothing
        return;
    }
    // Relies on the order of the kinds: those from pfLikeLocal on filter by the value passed in,
    // the earlier ones by the field's current value.
    Value = Kind >= pfLikeLocal ? AValue : field->value();
    FieldName = field->fieldName();
    if (!IsFilterableType(field->dataType())) {
        ShowMessage(QStringLiteral("This field type cannot be used for filtering yet."));
        Valid = false;
        return;
    }
    Build(AComposer, field, AControl, AFactory);
}

void TkvPopupFilterItem::Build(TkvSQL* AComposer, kvdata::Field* AField, QObject* AControl,
                               IkvSQLFormatter* AFactory) {
    const kvdata::FieldType type = AField->dataType();
    const QString column = AComposer->ColumnExpression(FieldName);
    const QString caption = QLatin1Char('[') + Tools()->GetComponentCaption(AControl) + QLatin1Char(']');
    // An empty text becomes Null, so filtering by it asks for empty fields and not for a match
    // with an empty string.
    if (VarToStr(Value).isEmpty()) Value = Null();
    const QString text = VarToStr(Value);
    const bool negative = Kind == pfNotEqual || Kind == pfNotLikeLocal || Kind == pfNotLike;

    QString pattern;
    QString test; // the positive test after the column, for a text
    // Comes before the Null test because an unset Boolean counts as false. Not equal to false
    // gives "= 1"; not equal to true gives 0 or NULL.
    if (type == kvdata::FieldType::Boolean) {
        const bool b = VarIsNull(Value) ? false : Value.toBool();
        if ((Kind == pfEqual && b) || (Kind == pfNotEqual && !b))
            pattern = QStringLiteral("%s = 1");
        else
            pattern = QStringLiteral("%0:s = 0 OR %0:s IS NULL");
    } else if (VarIsNull(Value)) {
        pattern = negative ? QStringLiteral("%s IS NOT NULL") : QStringLiteral("%s IS NULL");
    } else if (kvdata::isDateTimeType(type) && (Kind == pfLike || Kind == pfNotLike)) {
        // The returned condition has its own parentheses and its NULL test, so this branch leaves
        // without the common ending below. A pattern that cannot be read is reported and makes the
        // filter invalid.
        try {
            const TkvDatePatternFilter f =
                MakeDatePatternFilter(text.trimmed(), column, caption, Kind == pfNotLike, AFactory);
            Condition = f.Condition;
            Caption = f.Caption;
        } catch (const kvp::Exception& e) {
            ShowMessage(e.message());
            Valid = false;
        }
        return;
    } else if (Kind >= pfLikeLocal &&
               (text.contains(u'%') || text.contains(u'_') || text.contains(u'*') || text.contains(u'?'))) {
        // The wildcards of TextToLikePattern, the same as the client-side kinds'.
        const QString literal = QuoteString(TextToLikePattern(text));
        // The test keeps its single percent signs, because it is handed on without passing through
        // Format; only the copy in the pattern is doubled.
        test = Format(QStringLiteral("%sLIKE %s"), {negative ? QStringLiteral("NOT ") : QString(), literal});
        pattern = QStringLiteral("%0:s ") + DoublePercents(test);
        if (negative) pattern += QStringLiteral(" OR %0:s IS NULL");
    } else {
        const QString literal = AFactory->FieldValueToSQL(Value, type);
        test = QStringLiteral("= ") + literal;
        // The negative form adds the NULL rows, which "<>" alone would leave out.
        pattern = negative ? QStringLiteral("%0:s <> ") + DoublePercents(literal) +
                                 QStringLiteral(" OR %0:s IS NULL")
                           : QStringLiteral("%s ") + DoublePercents(test);
    }
    Condition = QLatin1Char('(') + Format(pattern, {column}) + QLatin1Char(')');
    // A text a row passes only with a value of its own: a joined table's rows can be found first.
    if (!negative && !IsLocal() && !test.isEmpty() && IsStringFieldType(type))
        Condition = AComposer->KeysFirstCondition(FieldName, Condition, test);
    // Filled from the pattern and not from Condition, so the caption shows the plain test even
    // where the condition was rewritten.
    Caption = Format(pattern, {caption});
}

} // namespace kv

namespace kv {

namespace {

// "*" any run of characters, "?" one character; the whole text must match.
bool WildcardMatch(QStringView S, QStringView P) {
    // Only the latest "*" is remembered. On a mismatch it takes in one more character and matching
    // resumes behind it: for "abcbd" and "a*bd" the first b fails at c, the star grows to "bc",
    // and "bd" then fits.
    qsizetype s = 0, p = 0, starP = -1, starS = 0;
    while (s < S.size()) {
        // A "*" in the pattern is kept from matching a "*" in the text as an ordinary character,
        // which would rob it of its meaning.
        if (p < P.size() && (P[p] == u'?' || (P[p] != u'*' && P[p] == S[s]))) {
            ++s, ++p;
        } else if (p < P.size() && P[p] == u'*') {
            starP = p++;
            starS = s;
        } else if (starP >= 0) {
            p = starP + 1;
            s = ++starS;
        } else {
            return false;
        }
    }
    // Stars left at the end stand for an empty run; whatever else is left means no match.
    while (p < P.size() && P[p] == u'*')
        ++p;
    return p == P.size();
}

} // namespace

// A record has to pass each local filter; the first failure decides, and without local filters it
// is accepted.
bool AcceptPopupFilterRecord(TkvSQL& AComposer, kvdata::DataSet& ADataSet) {
    for (const auto& item : AComposer.PopupFilters()) {
        if (!item->IsLocal()) continue;
        const kvdata::Field& field = ADataSet.fieldByName(item->FieldName);
        bool accept;
        if (VarIsNull(item->Value)) {
            accept = field.isNull();
        } else {
            // The wildcards of TextToLikePattern, the same as the server-side kinds'.
            QString pattern = VarToStr(item->Value).toLower();
            pattern.replace(u'%', u'*');
            accept = WildcardMatch(field.asString().toLower(), pattern);
        }
        // Turned round after both branches, so a negated filter with a Null value accepts the
        // fields that are not null.
        if (item->Kind == TkvPopupFilterItem::pfNotLikeLocal) accept = !accept;
        if (!accept) return false;
    }
    return true;
}

} // namespace kv
