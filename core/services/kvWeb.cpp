// URL download over the platform's downloader.
#include "core/services/kvWeb.h"

#include "core/util/kvFormat.h"
#include "platform/net/UrlDownloader.h"

#include <limits>

namespace kv {

namespace {
// The last binding code that has an enum value: dsError itself has the value 47, so codes 1 to 47
// map to 0 to 46 and cannot be mistaken for it.
constexpr int LastBindStatus = 47;

// Saturates instead of wrapping: a size of 5,000,000,000 becomes 4,294,967,295, where a plain cast
// would give 705,032,704.
quint32 ToCardinal(quint64 AValue) {
    return AValue > std::numeric_limits<quint32>::max() ? std::numeric_limits<quint32>::max()
                                                        : quint32(AValue);
}
} // namespace

void TkvDownLoadURL::ReportError(const QString& AMessage) {
    if (!OnDownloadProgress) return;
    bool cancel = false; // an error report cannot be cancelled
    OnDownloadProgress(this, 100, 100, TkvURLDownloadStatus::dsError, AMessage, cancel);
}

bool TkvDownLoadURL::OnProgress(quint32 AProgress, quint32 AProgressMax, int AStatusCode,
                                const QString& AStatusText) {
    if (!OnDownloadProgress) return true;
    TkvURLDownloadStatus status = TkvURLDownloadStatus::dsFindingResource;
    // Codes start at 1 and the enum at 0, so code 5 becomes 4, dsDownloadingData. For a code
    // outside the range the handler is called twice: with the error report, then with
    // dsFindingResource below.
    if (AStatusCode >= 1 && AStatusCode <= LastBindStatus)
        status = TkvURLDownloadStatus(AStatusCode - 1);
    else
        ReportError(Format(QStringLiteral("Unknown download status %d"), {AStatusCode}));
    bool cancel = false;
    OnDownloadProgress(this, AProgress, AProgressMax, status, AStatusText.trimmed(), cancel);
    return !cancel;
}

bool TkvDownLoadURL::Execute() {
    try {
        if (!kvnet::UrlDownloader::libraryAvailable()) {
            ReportError(Format(QStringLiteral("Unable to load %s"), {kvnet::UrlDownloader::libraryName()}));
            return false;
        }
        kvnet::UrlDownloader downloader;
        // The callback's result has the opposite sense of OnProgress: True stops the transfer,
        // hence the negation.
        downloader.setStatusCallback([this](quint64 progress, quint64 max, int code, const QString& text) {
            return !OnProgress(ToCardinal(progress), ToCardinal(max), code, text);
        });
        if (downloader.download(URL, Filename)) return true;
        ReportError(downloader.errorString());
    } catch (const std::exception& e) {
        // A handler that throws ends the download like any other failure.
        try {
            // The exception may come from the handler itself, which can throw again on this
            // report; the inner catch keeps that inside Execute.
            ReportError(QString::fromUtf8(e.what()));
        } catch (...) {
        }
    } catch (...) {
    }
    return false;
}

} // namespace kv
