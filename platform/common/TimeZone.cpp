/*
 * Points TZ at /etc/localtime at most once per process, leaving it alone when TZ is already set or
 * that file is missing.
 */
#include "platform/common/TimeZone.h"
#include <ctime>
#include <mutex>
#include <QFile>
#include <QtGlobal>

namespace kvp {

void cacheLocalTimeZone() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (qEnvironmentVariableIsSet("TZ") || !QFile::exists(QStringLiteral("/etc/localtime"))) return;
        qputenv("TZ", ":/etc/localtime");
        tzset();
    });
}

} // namespace kvp
