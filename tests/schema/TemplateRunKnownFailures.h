#pragma once
// Statement templates that do not run on the embedded schema yet, with the reason.
// Take an entry off when its template runs; add none without a reason.
#include <QHash>
#include <QString>

inline const QHash<int, QString>& templateRunKnownFailures() {
    static const QHash<int, QString> m = {
        {335, QStringLiteral("routine not written: CloseOrdersToClose")},
        {336, QStringLiteral("routine not written: GenerOrders")},
        {451, QStringLiteral("routine not written: GetCirVariance")},
        {461, QStringLiteral("routine not written: GetCirVariance")},
        {648, QStringLiteral("routine not written: GenerAutoOrder")},
        {649, QStringLiteral("routine not written: GenerTranMeasure")},
        {650, QStringLiteral("routine not written: DMSGenerFromTemplates")},
        {732, QStringLiteral("routine not written: GenerOrderFromReq")},
        {733, QStringLiteral("routine not written: GenerUndefToTree")},
        {735, QStringLiteral("routine not written: GenerOrderCoaction")},
        {736, QStringLiteral("routine not written: GenerRepCoaction")},
        {737, QStringLiteral("routine not written: UpdTranResRate")},
        {1124, QStringLiteral("routine not written: DMSGenerFromTemplate")},
    };
    return m;
}
