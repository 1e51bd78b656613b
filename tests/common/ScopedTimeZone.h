#pragma once
// Sets the process's local time zone (the TZ variable, a POSIX rule or a zone
// name) for the life of the object and gives back the previous one after.
#include <cstdlib>
#include <ctime>
#include <QByteArray>
#include <QtGlobal>

namespace kvtest {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ")) {
        qputenv("TZ", tz);
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

    // Central European time with its daylight-saving rule, without the zone files:
    // 2024-03-31 02:00-03:00 does not exist, 2024-10-27 02:00-03:00 comes twice.
    static constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace kvtest
