// Variant routines: text, defaults, Boolean reading and comparison.
#include "core/util/kvVariants.h"

#include "core/util/kvFormat.h"
#include "core/util/kvTypes.h"

#include <QLocale>

namespace kv {

namespace {

using kvp::isFloatType;
using kvp::isIntegerType;

bool isStringType(int ATypeId) {
    return ATypeId == QMetaType::QString || ATypeId == QMetaType::QChar || ATypeId == QMetaType::QByteArray;
}

} // namespace

QString VarToStr(const QVariant& AValue) {
    return VarToText(AValue);
}

QVariant VarNz(const QVariant& AValue, const QVariant& ADefaultValue) {
    return VarIsNull(AValue) ? ADefaultValue : AValue;
}

bool VarToBoolDef(const QVariant& AValue, bool ADefaultValue) {
    // Null has to be answered first, since it alone takes the default; the Unassigned value tested
    // next is false even when the default is true.
    if (VarIsNull(AValue)) return ADefaultValue;
    if (!AValue.isValid()) return false;
    const int type = AValue.typeId();
    if (type == QMetaType::Bool) return AValue.toBool();
    if (isIntegerType(type) || isFloatType(type)) return AValue.toDouble() != 0;
    if (isStringType(type)) {
        const QString s = AValue.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
        bool ok = false;
        // Number texts use the C locale, so the result does not depend on the user's settings:
        // "0.0" is false and "2" is true. A text that is no number leaves ok false and ends in the
        // exception.
        const double d = QLocale::c().toDouble(s, &ok);
        if (ok) return d != 0;
    }
    throw kvp::Exception(QStringLiteral("Could not convert variant of type (%1) into type (Boolean)")
                             .arg(QString::fromLatin1(AValue.typeName())));
}

bool VarSameValue(const QVariant& AA, const QVariant& AB) {
    // Once one side is Unassigned the answer is final, so Unassigned against Null is false.
    if (VarIsEmpty(AA) || VarIsEmpty(AB)) return VarIsEmpty(AA) && VarIsEmpty(AB);
    if (VarIsNull(AA) || VarIsNull(AB)) return VarIsNull(AA) && VarIsNull(AB);
    const int ta = AA.typeId();
    const int tb = AB.typeId();
    const bool numA = isIntegerType(ta) || isFloatType(ta) || ta == QMetaType::Bool;
    const bool numB = isIntegerType(tb) || isFloatType(tb) || tb == QMetaType::Bool;
    // Exactly one side is numeric here and the other is text, so numA tells which one to parse. "
    // 2.0 " equals 2, and true equals "1" but not "true".
    if (numA != numB && (isStringType(ta) || isStringType(tb))) {
        // A text compared with AA number is read as AA number, as Variants do.
        bool ok = false;
        const double d = QLocale::c().toDouble((numA ? AB : AA).toString().trimmed(), &ok);
        return ok && d == (numA ? AA : AB).toDouble();
    }
    // Large 64-bit integers would lose their last digits as doubles, so two integers skip the
    // conversion made on the next line.
    if (isIntegerType(ta) && isIntegerType(tb)) return AA == AB;
    if (numA && numB) return AA.toDouble() == AB.toDouble();
    return AA == AB;
}

} // namespace kv
