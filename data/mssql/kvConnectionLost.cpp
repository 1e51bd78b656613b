/*
 * Queues the lost-link notice for the main form before throwing the abort, since nothing after the
 * throw would run; Qt owns the posted event and deletes it.
 */
#include "data/mssql/kvConnectionLost.h"

#include "core/interfaces/kvFormInterfaces.h"

#include <QCoreApplication>

namespace kv {

QEvent::Type TkvConnectionLostEvent::EventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void NotifyConnectionLost(const QString& AHost, const QString& ADatabase) {
    QObject* mainForm = GetMainForm();
    if (!mainForm) return;
    QCoreApplication::postEvent(mainForm, new TkvConnectionLostEvent(AHost, ADatabase));
    throw kvp::Abort();
}

} // namespace kv
