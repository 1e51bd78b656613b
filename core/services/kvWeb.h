#pragma once
// TkvDownLoadURL: downloads one URL into one local file and reports the progress
// through an event whose handler may cancel. Failures reach the handler as error
// reports (status dsError, progress 100 of 100); no exception leaves Execute.
#include "core/interfaces/kvInterfaceBase.h"

#include <QObject>
#include <QString>

namespace kv {

// The download steps, numbered after the URL moniker's binding status codes 1 to 47;
// dsError marks the component's own error reports.
enum class TkvURLDownloadStatus : int {
    dsFindingResource,
    dsConnecting,
    dsRedirecting,
    dsBeginDownloadData,
    dsDownloadingData,
    dsEndDownloadData,
    dsBeginDownloadComponents,
    dsInstallingComponents,
    dsEndDownloadComponents,
    dsUsingCachedCopy,
    dsSendingRequest,
    dsClassIDAvailable,
    dsMIMETypeAvailable,
    dsCacheFileNameAvailable,
    dsBeginSyncOperation,
    dsEndSyncOperation,
    dsBeginUploadData,
    dsUploadingData,
    dsEndUploadData,
    dsProtocolClassID,
    dsEncoding,
    dsVerifiedMIMETypeAvailable,
    dsClassInstallLocation,
    dsDecoding,
    dsLoadingMIMEHandler,
    dsContentDispositionAttach,
    dsFilterReportMIMEType,
    dsCLSIDCanInstantiate,
    dsIUnKnownAvailable,
    dsDirectBind,
    dsRawMIMEType,
    dsProxyDetecting,
    dsAcceptRanges,
    dsCookieSent,
    dsCompactPolicyReceived,
    dsCookieSuppressed,
    dsCookieStateUnknown,
    dsCookieStateAccept,
    dsCookeStateReject,
    dsCookieStatePrompt,
    dsCookieStateLeash,
    dsCookieStateDowngrade,
    dsPolicyHREF,
    dsP3PHeader,
    dsSessionCookieReceived,
    dsPersistentCookieReceived,
    dsSessionCookiesAllowed,
    dsError,
};

class TkvDownLoadURL : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString URL MEMBER URL)
    Q_PROPERTY(QString Filename MEMBER Filename)

public:
    explicit TkvDownLoadURL(QObject* AOwner = nullptr) : QObject(AOwner) {}

    QString URL;
    QString Filename;
    TkvDownloadProgressEvent OnDownloadProgress;

    // Downloads URL into Filename; False on any failure or a cancel.
    bool Execute();

    // The progress notification of the transfer (status codes 1 to 47); False asks
    // the transfer to stop (the handler set ACancel).
    bool OnProgress(quint32 AProgress, quint32 AProgressMax, int AStatusCode, const QString& AStatusText);

private:
    void ReportError(const QString& AMessage);
};

} // namespace kv
