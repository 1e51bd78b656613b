#pragma once
// Statement templates that do not run on the embedded schema yet, with the reason.
// Take an entry off when its template runs; add none without a reason.
#include <QHash>
#include <QString>

inline const QHash<int, QString>& templateRunKnownFailures() {
    static const QHash<int, QString> m = {};
    return m;
}
