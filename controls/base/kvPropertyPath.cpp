/*
 * Resolves a dotted path by recursion over Qt's meta-objects and reads or writes the property at
 * its end. The public functions split the path at its dots and start ObjectPath, which moves from
 * object to object through ObjectStep and hands over to GadgetPath at the first step that holds a
 * gadget. Gadgets are read as copies, so a write changes the innermost copy and stores each copy
 * back into its holder as the recursion returns. Values to write go through ConvertFor, and text
 * reads through ValueToText.
 */
#include "controls/base/kvPropertyPath.h"

#include "controls/base/kvComponents.h"

#include <QMetaProperty>
#include <QObject>

namespace kv {

namespace {

int FindProperty(const QMetaObject* AMeta, const QString& AName) {
    // The exact name first: a class's "LayoutDirection" is not Qt's "layoutDirection".
    if (const int exact = AMeta->indexOfProperty(AName.toLatin1().constData()); exact >= 0) return exact;
    // Property indexes begin with the base-most class, so of two names that differ from AName only
    // in case, the inherited one is found first.
    for (int i = 0; i < AMeta->propertyCount(); ++i)
        if (QString::fromLatin1(AMeta->property(i).name()).compare(AName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool IsObjectType(QMetaType AType) {
    return AType.flags().testFlag(QMetaType::PointerToQObject);
}

// Matches gadgets held by value; a pointer to a gadget carries a different flag.
bool IsGadgetType(QMetaType AType) {
    return AType.flags().testFlag(QMetaType::IsGadget);
}

// An item of a collection object: count() and at(i) as invokables.
QObject* CollectionItem(QObject* AObject, int AIndex) {
    // An object without an invokable count() makes invokeMethod return false, which is how a
    // non-collection is told apart.
    int count = -1;
    if (!QMetaObject::invokeMethod(AObject, "count", Qt::DirectConnection, Q_RETURN_ARG(int, count)))
        return nullptr;
    if (AIndex < 0 || AIndex >= count) return nullptr;
    QObject* item = nullptr;
    // The call's result is not checked: when no matching at(int) exists, item simply stays
    // nullptr.
    QMetaObject::invokeMethod(AObject, "at", Qt::DirectConnection, Q_RETURN_ARG(QObject*, item),
                              Q_ARG(int, AIndex));
    return item;
}

// The object a middle step leads to, or nullptr (gadget steps are handled by the callers).
QObject* ObjectStep(QObject* AObject, const QString& AStep) {
    bool isIndex = false;
    const int index = AStep.toInt(&isIndex);
    // Numbers are tried before names, so the "2" of "Bands.2.Width" never reaches a child object
    // named "2".
    if (isIndex) return CollectionItem(AObject, index);
    const int prop = FindProperty(AObject->metaObject(), AStep);
    if (prop >= 0) {
        const QMetaProperty mp = AObject->metaObject()->property(prop);
        if (IsObjectType(mp.metaType())) return mp.read(AObject).value<QObject*>();
        // A property of that name ends the search even though it holds no object; children are not
        // tried after it.
        return nullptr;
    }
    // Direct children only, unlike findComponent, which searches the whole subtree.
    for (QObject* child : AObject->children())
        if (child->objectName().compare(AStep, Qt::CaseInsensitive) == 0) return child;
    return nullptr;
}

// Member names are matched case-sensitively here. For flags the brackets are optional and the
// members are combined: with a = 1 and b = 4, "[a, b]" gives 5. "[]" and empty text give 0 and
// succeed, while one unknown name fails the whole set.
QVariant EnumFromText(const QMetaEnum& AEnum, const QString& AText, bool& AOk) {
    QString text = AText.trimmed();
    if (AEnum.isFlag()) {
        if (text.startsWith(u'[') && text.endsWith(u']')) text = text.mid(1, text.size() - 2);
        int value = 0;
        for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
            bool ok = false;
            const int v = AEnum.keyToValue(part.trimmed().toLatin1().constData(), &ok);
            if (!ok) {
                AOk = false;
                return QVariant();
            }
            value |= v;
        }
        AOk = true;
        return value;
    }
    const int v = AEnum.keyToValue(text.toLatin1().constData(), &AOk);
    return AOk ? QVariant(v) : QVariant();
}

QString EnumToText(const QMetaEnum& AEnum, int AValue) {
    if (!AEnum.isFlag()) return QString::fromLatin1(AEnum.valueToKey(AValue));
    QStringList names;
    for (int i = 0; i < AEnum.keyCount(); ++i) {
        const int v = AEnum.value(i);
        // A member of value 0 would match every value, so it is left out. Members made of several
        // bits appear beside their parts: with a = 1, b = 2 and ab = 3, the value 3 becomes
        // "[a,b,ab]", which EnumFromText turns back into 3. Bits that no member covers are
        // dropped.
        if (v != 0 && (AValue & v) == v) names << QString::fromLatin1(AEnum.key(i));
    }
    return u'[' + names.join(u',') + u']';
}

// AValue converted for AProperty; invalid when it does not convert.
QVariant ConvertFor(const QMetaProperty& AProperty, const QVariant& AValue, const QObject* AOwner) {
    if (AProperty.isEnumType()) {
        if (AValue.typeId() == QMetaType::QString) {
            bool ok = false;
            QVariant v = EnumFromText(AProperty.enumerator(), AValue.toString(), ok);
            return ok ? v : QVariant();
        }
        // A number is taken as it is, without checking that some member has that value.
        bool ok = false;
        const int v = AValue.toInt(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    const QMetaType type = AProperty.metaType();
    if (IsObjectType(type)) {
        if (AValue.typeId() == QMetaType::QString) {
            QObject* found = findComponent(AOwner, AValue.toString());
            // Empty text clears the reference, whereas a name that finds nothing makes the write
            // fail.
            if (!found && !AValue.toString().isEmpty()) return QVariant();
            QVariant v(type);
            *static_cast<QObject**>(v.data()) = found;
            return v;
        }
        return AValue;
    }
    // Decided here because QVariant's own conversion would take nearly any text, even "no", as
    // true.
    if (type.id() == QMetaType::Bool && AValue.typeId() == QMetaType::QString) {
        const QString t = AValue.toString().trimmed();
        if (t.compare(u"True", Qt::CaseInsensitive) == 0 || t == u"1") return true;
        if (t.compare(u"False", Qt::CaseInsensitive) == 0 || t == u"0") return false;
        return QVariant();
    }
    // The whole trimmed text must be a number: " 12 " gives 12, but "12.5" fails for an integer
    // property.
    if (AValue.typeId() == QMetaType::QString &&
        (type.id() == QMetaType::Int || type.id() == QMetaType::Double || type.id() == QMetaType::LongLong)) {
        bool ok = false;
        const QString t = AValue.toString().trimmed();
        if (type.id() == QMetaType::Double) {
            const double d = t.toDouble(&ok);
            return ok ? QVariant(d) : QVariant();
        }
        const qlonglong l = t.toLongLong(&ok);
        if (!ok) return QVariant();
        return type.id() == QMetaType::Int ? QVariant(int(l)) : QVariant(l);
    }
    QVariant v = AValue;
    // A failed convert() still leaves v as a null value of the new type, so v must not be passed
    // on.
    if (v.metaType() != type && !v.convert(type)) return QVariant();
    return v;
}

QString ValueToText(const QMetaProperty& AProperty, const QVariant& AValue) {
    if (AProperty.isEnumType()) return EnumToText(AProperty.enumerator(), AValue.toInt());
    if (IsObjectType(AProperty.metaType())) {
        QObject* o = AValue.value<QObject*>();
        // A null reference becomes empty text, which ConvertFor reads back as null.
        return o ? o->objectName() : QString();
    }
    switch (AValue.typeId()) {
    case QMetaType::Bool:
        return AValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        // 17 significant digits bring any finite double back unchanged when the text is read
        // again; 0.1 is written as 0.10000000000000001.
        return QString::number(AValue.toDouble(), 'g', 17);
    default:
        return AValue.toString();
    }
}

// Walks a gadget value: reads (AWrite null) or writes the property at the end of ASteps[AI..].
bool GadgetPath(QVariant& AGadget, const QStringList& ASteps, int AI, const QVariant* AWrite, QVariant* ARead,
                QMetaProperty* AFinal, const QObject* AOwner) {
    const QMetaObject* meta = AGadget.metaType().metaObject();
    if (!meta) return false;
    const int prop = FindProperty(meta, ASteps[AI]);
    if (prop < 0) return false;
    const QMetaProperty mp = meta->property(prop);
    if (AI == ASteps.size() - 1) {
        if (AFinal) *AFinal = mp;
        if (ARead) *ARead = mp.readOnGadget(AGadget.constData());
        if (AWrite) {
            const QVariant v = ConvertFor(mp, *AWrite, AOwner);
            return v.isValid() && mp.writeOnGadget(AGadget.data(), v);
        }
        return true;
    }
    if (!IsGadgetType(mp.metaType())) return false;
    QVariant inner = mp.readOnGadget(AGadget.constData());
    if (!GadgetPath(inner, ASteps, AI + 1, AWrite, ARead, AFinal, AOwner)) return false;
    // inner is a copy, so without this the change would be lost. For "A.B.C" with gadgets A and B,
    // C is set in the copy of B, that copy is stored in the copy of A, and ObjectPath writes A
    // into the object.
    return !AWrite || mp.writeOnGadget(AGadget.data(), inner);
}

bool ObjectPath(QObject* AObject, const QStringList& ASteps, int AI, const QVariant* AWrite, QVariant* ARead,
                QMetaProperty* AFinal, const QObject* AOwner) {
    // A null AObject is how a failed ObjectStep of the previous level arrives here, so this check
    // ends the walk.
    if (!AObject || ASteps.isEmpty()) return false;
    const QString& step = ASteps[AI];
    const bool last = AI == ASteps.size() - 1;
    const int prop = FindProperty(AObject->metaObject(), step);
    if (last) {
        // The last step must be a property; child names and indexes count only as middle steps.
        if (prop < 0) return false;
        const QMetaProperty mp = AObject->metaObject()->property(prop);
        if (AFinal) *AFinal = mp;
        if (ARead) *ARead = mp.read(AObject);
        if (AWrite) {
            const QVariant v = ConvertFor(mp, *AWrite, AOwner);
            return v.isValid() && mp.write(AObject, v);
        }
        return true;
    }
    if (prop >= 0) {
        const QMetaProperty mp = AObject->metaObject()->property(prop);
        if (IsGadgetType(mp.metaType())) {
            QVariant gadget = mp.read(AObject);
            if (!GadgetPath(gadget, ASteps, AI + 1, AWrite, ARead, AFinal, AOwner)) return false;
            return !AWrite || mp.write(AObject, gadget);
        }
    }
    // The last step has returned above, so AI + 1 stays within ASteps.
    return ObjectPath(ObjectStep(AObject, step), ASteps, AI + 1, AWrite, ARead, AFinal, AOwner);
}

} // namespace

QVariant ReadPropertyPath(QObject* ARoot, const QString& APath) {
    QVariant value;
    if (!ObjectPath(ARoot, APath.split(u'.'), 0, nullptr, &value, nullptr, nullptr)) return QVariant();
    return value;
}

bool WritePropertyPath(QObject* ARoot, const QString& APath, const QVariant& AValue,
                       const QObject* AComponentOwner) {
    return ObjectPath(ARoot, APath.split(u'.'), 0, &AValue, nullptr, nullptr, AComponentOwner);
}

// The property is fetched along with the value because an enum's number alone does not give its
// member names. A null reference also reads as empty text, so only AOk tells it from a path that
// fails.
QString ReadPropertyPathText(QObject* ARoot, const QString& APath, bool* AOk) {
    QVariant value;
    QMetaProperty prop;
    const bool ok = ObjectPath(ARoot, APath.split(u'.'), 0, nullptr, &value, &prop, nullptr);
    if (AOk) *AOk = ok;
    return ok ? ValueToText(prop, value) : QString();
}

bool WritePropertyPathText(QObject* ARoot, const QString& APath, const QString& AText,
                           const QObject* AComponentOwner) {
    return WritePropertyPath(ARoot, APath, QVariant(AText), AComponentOwner);
}

} // namespace kv
