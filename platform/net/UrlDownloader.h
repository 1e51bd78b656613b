#pragma once
// Downloads one URL into one local file with libcurl, reporting each step of the
// transfer to a status callback that may cancel it. Stands in for the Windows
// URL moniker's download-to-file: the status codes are the moniker's binding
// status codes, so callers map them the same way on both systems.
#include <functional>
#include <QString>

namespace kvnet {

// The binding status codes a download reports (the moniker's numbering).
namespace DownloadStatus {
constexpr int FindingResource = 1;    // text: the host name
constexpr int Connecting = 2;         // text: the server's address
constexpr int Redirecting = 3;        // text: the new URL
constexpr int BeginDownloadData = 4;  // text: the URL
constexpr int DownloadingData = 5;    // text: the URL
constexpr int EndDownloadData = 6;    // text: the URL
constexpr int SendingRequest = 11;    // text: empty
constexpr int MimeTypeAvailable = 13; // text: the content type
} // namespace DownloadStatus

class UrlDownloader {
public:
    // Called at each step with the bytes received so far, the expected total (0 when
    // unknown), the status code and its text. Returning true cancels the download.
    using StatusCallback =
        std::function<bool(quint64 progress, quint64 progressMax, int statusCode, const QString& statusText)>;

    void setStatusCallback(StatusCallback callback) { m_callback = std::move(callback); }

    // A server that cannot be reached within connectSeconds, or that sends nothing for
    // stallSeconds, ends the download with an error. While the transfer waits, the current
    // status is reported again about twice a second, so that the callback can show progress
    // and cancel.
    void setTimeouts(int connectSeconds, int stallSeconds) {
        m_connectSeconds = connectSeconds;
        m_stallSeconds = stallSeconds;
    }
    static constexpr int DefaultConnectSeconds = 30;
    static constexpr int DefaultStallSeconds = 60;

    // Downloads url into fileName. The file is replaced only by a complete download:
    // a failure or a cancel leaves an existing file as it was. False on failure, with
    // errorString() telling why; an exception thrown by the callback cancels the
    // transfer and is passed on.
    bool download(const QString& url, const QString& fileName);

    QString errorString() const { return m_error; }
    bool wasCancelled() const { return m_cancelled; }

    // False when libcurl could not be initialised in this process.
    static bool libraryAvailable();
    static QString libraryName() { return QStringLiteral("libcurl"); }

private:
    struct Transfer;
    StatusCallback m_callback;
    int m_connectSeconds = DefaultConnectSeconds;
    int m_stallSeconds = DefaultStallSeconds;
    QString m_error;
    bool m_cancelled = false;
};

} // namespace kvnet
