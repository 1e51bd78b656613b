// Variant routines: text, defaults, Boolean reading and comparison.
#include "core/util/kvVariants.h"

#include "core/util/kvFormat.h"
#include "core/util/kvTypes.h"

#include <QLocale>

namespace kv {

namespace {

using kvp::isFloatType;
using kvp::isIntegerType;

bool isStringType(int typeId) {
    return typeId == QMetaType::QString || typeId == QMetaType::QChar || typeId == QMetaType::QByteArray;
}

} // namespace

QString VarToStr(const QVariant& value) {
    return VarToText(value);
}

QVariant VarNz(const QVariant& value, const QVariant& defaultValue) {
    return VarIsNull(value) ? defaultValue : value;
}

bool VarToBoolDef(const QVariant& value, bool defaultValue) {
    if (VarIsNull(value)) return defaultValue;
    if (!value.isValid()) return false;
    const int type = value.typeId();
    if (type == QMetaType::Bool) return value.toBool();
    if (isIntegerType(type) || isFloatType(type)) return value.toDouble() != 0;
    if (isStringType(type)) {
        const QString s = value.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
        bool ok = false;
        const double d = QLocale::c().toDouble(s, &ok);
        if (ok) return d != 0;
    }
    throw kvp::Exception(QStringLiteral("Could not convert variant of type (%1) into type (Boolean)")
                             .arg(QString::fromLatin1(value.typeName())));
}

bool VarSameValue(const QVariant& a, const QVariant& b) {
    if (VarIsEmpty(a) || VarIsEmpty(b)) return VarIsEmpty(a) && VarIsEmpty(b);
    if (VarIsNull(a) || VarIsNull(b)) return VarIsNull(a) && VarIsNull(b);
    const int ta = a.typeId();
    const int tb = b.typeId();
    const bool numA = isIntegerType(ta) || isFloatType(ta) || ta == QMetaType::Bool;
    const bool numB = isIntegerType(tb) || isFloatType(tb) || tb == QMetaType::Bool;
    if (numA != numB && (isStringType(ta) || isStringType(tb))) {
        // A text compared with a number is read as a number, as Variants do.
        bool ok = false;
        const double d = QLocale::c().toDouble((numA ? b : a).toString().trimmed(), &ok);
        return ok && d == (numA ? a : b).toDouble();
    }
    if (isIntegerType(ta) && isIntegerType(tb)) return a == b;
    if (numA && numB) return a.toDouble() == b.toDouble();
    return a == b;
}

} // namespace kv
