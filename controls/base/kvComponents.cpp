/*
 * Finds objects by name in a QObject tree, builds names not yet used there, and marks and finds
 * the object that owns a component. Name lookups ignore case, and the name builders rely on the
 * same search, so names differing only in case collide.
 */
#include "controls/base/kvComponents.h"

#include <QObject>
#include <QVariant>

namespace kv {

namespace {
// Depth first: a child's whole subtree is searched before its next sibling, and AParent itself is
// not compared.
QObject* FindIn(const QObject* AParent, const QString& AName) {
    for (QObject* child : AParent->children()) {
        if (child->objectName().compare(AName, Qt::CaseInsensitive) == 0) return child;
        if (QObject* found = FindIn(child, AName)) return found;
    }
    return nullptr;
}

const char* const kComponentOwner = "kvComponentOwner";

bool IsIdentChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}
} // namespace

QObject* findComponent(const QObject* AOwner, const QString& AName) {
    if (!AOwner || AName.isEmpty()) return nullptr;
    return FindIn(AOwner, AName);
}

bool IsComponentNameTaken(const QObject* AOwner, const QString& AName) {
    return findComponent(AOwner, AName) != nullptr;
}

QString UniqueComponentName(const QObject* AOwner, const QString& ABase) {
    if (!IsComponentNameTaken(AOwner, ABase)) return ABase;
    // If "Edit" and "edit1" exist, the base "Edit" yields "Edit2".
    for (int n = 1;; ++n) {
        const QString name = ABase + QString::number(n);
        if (!IsComponentNameTaken(AOwner, name)) return name;
    }
}

QString ItemNameForField(const QObject* AOwner, const QString& AViewName, const QString& AFieldName,
                         const QString& AClassName) {
    QString part;
    for (QChar c : AFieldName)
        if (IsIdentChar(c)) part += c;
    // "Order No" becomes "OrderNo", but "2020" with class "TMyColumn" becomes "MyColumn2020".
    if (part.isEmpty() || part.front().isDigit()) {
        QString cls = AClassName;
        if (cls.startsWith(u'T')) cls.remove(0, 1);
        part = cls + part;
    }
    return UniqueComponentName(AOwner, AViewName + part);
}

void SetComponentOwner(QObject* AForm) {
    if (AForm) AForm->setProperty(kComponentOwner, true);
}

QObject* ComponentOwnerOf(const QObject* AObject) {
    if (!AObject) return nullptr;
    const QObject* o = AObject;
    // Stops at the nearest marked object, AObject included; with no mark on the way, the topmost
    // parent is returned.
    while (!o->property(kComponentOwner).toBool() && o->parent())
        o = o->parent();
    return const_cast<QObject*>(o);
}

} // namespace kv
