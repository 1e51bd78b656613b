/*
 * Flattens an option object and its nested objects into dotted leaf paths by walking Qt's property
 * metadata recursively.
 */
#include "controls/chart/kvChartOptions.h"

#include <QMetaProperty>

namespace kv {

QStringList ChartOptionPaths(const QObject* AObject, const QString& APrefix) {
    QStringList paths;
    if (!AObject) return paths;
    const QMetaObject* meta = AObject->metaObject();
    // Starting past QObject's own properties keeps objectName out of the paths.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QString name = APrefix.isEmpty() ? QString::fromLatin1(property.name())
                                               : APrefix + u'.' + QString::fromLatin1(property.name());
        // A null nested object adds no paths at all.
        if (property.metaType() == QMetaType::fromType<QObject*>())
            paths << ChartOptionPaths(property.read(AObject).value<QObject*>(), name);
        else
            paths << name;
    }
    return paths;
}

} // namespace kv
