// libcurl transfer of one URL into a file, with status reports and cancel.
#include "platform/net/UrlDownloader.h"

#include <curl/curl.h>

#include <exception>
#include <memory>
#include <mutex>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QUrl>

namespace kvnet {

namespace {

// Ends redirect loops: one redirect more than this makes libcurl fail the transfer.
constexpr long MaxRedirects = 20;
// A transfer that reported nothing for this long reports its current status again.
constexpr qint64 IdleReportMs = 500;

// libcurl's global setup must run once per process, and call_once makes concurrent first callers
// wait for it. The result is kept, so a failed setup is not tried again, and cleanup is registered
// only after success.
bool globalInit() {
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (ok) std::atexit(curl_global_cleanup);
    });
    return ok;
}

} // namespace

bool UrlDownloader::libraryAvailable() {
    return globalInit();
}

// State shared with the libcurl callbacks of one download.
struct UrlDownloader::Transfer {
    // Not owned, like curl and file below: all three belong to the download() call that holds this
    // object.
    UrlDownloader* owner = nullptr;
    CURL* curl = nullptr;
    QString url;
    QSaveFile* file = nullptr;
    // Bytes already written to the file, passed to the callback as progress.
    quint64 received = 0;
    bool begun = false;
    // Tells a failed file write from a cancel. Both make the write callback return 0, which
    // libcurl reports as the same error.
    bool writeFailed = false;
    QString location; // of the response being read
    // An exception must not pass through libcurl's C code, so it is parked here and rethrown by
    // download().
    std::exception_ptr error;
    int status = DownloadStatus::FindingResource; // the last reported, repeated while waiting
    QString statusText;
    QElapsedTimer sinceReport;

    // Reports a status; false when the transfer must stop (cancelled or the callback threw).
    bool report(int code, const QString& text) {
        // Once stopped, the transfer stays stopped: the callback is not called again, even if
        // libcurl still invokes one of the functions below.
        if (error || owner->m_cancelled) return false;
        status = code;
        statusText = text;
        // Every report restarts the idle clock, so xferinfo repeats a status only after real
        // silence.
        sinceReport.start();
        if (!owner->m_callback) return true;
        try {
            if (owner->m_callback(received, expectedSize(), code, text)) owner->m_cancelled = true;
        } catch (...) {
            error = std::current_exception();
        }
        return !owner->m_cancelled && !error;
    }

    quint64 expectedSize() const {
        curl_off_t length = -1;
        // libcurl gives -1 when the server sent no length; the callback expects 0 for that.
        if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
            return 0;
        return quint64(length);
    }

    // Called by libcurl about once a second while nothing happens (more often while data flows).
    static int xferinfo(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* t = static_cast<Transfer*>(self);
        // A nonzero return makes libcurl abort. This is how a cancel takes effect while no data
        // arrives.
        if (t->error || t->owner->m_cancelled) return 1;
        if (t->sinceReport.isValid() && t->sinceReport.elapsed() < IdleReportMs) return 0;
        return t->report(t->status, t->statusText) ? 0 : 1;
    }

    // libcurl calls this once the connection is ready and before the request goes out, again for a
    // redirected request. If the first report cancels, the && skips the second.
    static int prereq(void* self, char* primaryIp, char*, int, int) {
        auto* t = static_cast<Transfer*>(self);
        const bool go = t->report(DownloadStatus::Connecting, QString::fromLatin1(primaryIp)) &&
                        t->report(DownloadStatus::SendingRequest, QString());
        return go ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
    }

    static size_t header(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        // The data has no terminating zero, so its length must come from size and count.
        const size_t bytes = size * count;
        const QByteArray line = QByteArray(data, qsizetype(bytes)).trimmed();
        if (line.startsWith("HTTP/")) {
            // A status line starts a new response. Without the reset, a Location from an earlier
            // redirect would still be set when the next response ends.
            t->location.clear();
        } else if (line.toLower().startsWith("location:")) {
            // Header names ignore case, hence the lower-cased test; 9 is the length of
            // "location:".
            t->location = QString::fromUtf8(line.mid(9).trimmed());
        } else if (line.isEmpty()) {
            // The empty line ends the headers of one response: a redirect is known now.
            long status = 0;
            curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
            char* current = nullptr;
            curl_easy_getinfo(t->curl, CURLINFO_EFFECTIVE_URL, &current);
            if (status >= 300 && status < 400 && !t->location.isEmpty()) {
                // Location may be relative, so it is resolved against the URL that sent it: b.mdb
                // from /files/a.mdb gives /files/b.mdb.
                const QString target =
                    QUrl(QString::fromUtf8(current)).resolved(QUrl(t->location)).toString();
                // Any return value other than the number of bytes received makes libcurl stop.
                if (!t->report(DownloadStatus::Redirecting, target)) return 0;
            }
        }
        return bytes;
    }

    static size_t write(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        // Runs for the first piece of the body only, when the headers are complete and the content
        // type is known. The type is skipped if the server sent none.
        if (!t->begun) {
            t->begun = true;
            char* type = nullptr;
            curl_easy_getinfo(t->curl, CURLINFO_CONTENT_TYPE, &type);
            if (type && !t->report(DownloadStatus::MimeTypeAvailable, QString::fromLatin1(type))) return 0;
            if (!t->report(DownloadStatus::BeginDownloadData, t->url)) return 0;
        }
        if (t->file->write(data, qint64(bytes)) != qint64(bytes)) {
            t->writeFailed = true;
            return 0;
        }
        // Counted before the report, so the callback sees a total that includes this piece.
        t->received += bytes;
        return t->report(DownloadStatus::DownloadingData, t->url) ? bytes : 0;
    }
};

bool UrlDownloader::download(const QString& url, const QString& fileName) {
    // Clears the outcome of an earlier call, so one object can serve several downloads in turn.
    m_error.clear();
    m_cancelled = false;
    if (!globalInit()) {
        m_error = QStringLiteral("Unable to load %1").arg(libraryName());
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place of fileName only in commit().
    // Every return before that leaves the old file untouched.
    QSaveFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString());
        return false;
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        m_error = QStringLiteral("Unable to load %1").arg(libraryName());
        return false;
    }
    Transfer t;
    t.owner = this;
    t.curl = curl.get();
    t.url = url;
    t.file = &file;

    const QByteArray urlBytes = url.toUtf8();
    // libcurl keeps only the pointer, so the buffer has to stay alive during the transfer. It
    // starts empty, which later shows whether libcurl wrote a message.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, MaxRedirects);
    // An HTTP status of 400 or more fails the transfer, so a server's error page is not saved as
    // the file.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, &Transfer::prereq);
    curl_easy_setopt(c, CURLOPT_PREREQDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Transfer::header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Transfer::write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    // Progress calls are off by default; without this line xferinfo would never run.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Transfer::xferinfo);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    // curl_easy_setopt is variadic and reads a long here, so the int must be converted.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(m_connectSeconds));
    // Below one byte a second for that long: the server has stalled.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(m_stallSeconds));

    const QString host = QUrl(url).host();
    // Holds when the first report already cancels; the network is then not touched at all.
    CURLcode rc = CURLE_ABORTED_BY_CALLBACK;
    if (t.report(DownloadStatus::FindingResource, host)) rc = curl_easy_perform(c);
    // The last report comes before commit(), so a cancel at this point still keeps the old file.
    if (rc == CURLE_OK && !t.report(DownloadStatus::EndDownloadData, url)) rc = CURLE_ABORTED_BY_CALLBACK;
    // Leaves before commit(), and the destructor of file then discards the temporary data.
    if (t.error) std::rethrow_exception(t.error);

    if (rc == CURLE_OK) {
        if (file.commit()) return true;
        m_error = QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString());
        return false;
    }
    file.cancelWriting();
    // Checked first because a cancel also reaches libcurl as an aborted or failed callback, whose
    // error text would mislead. The message in the buffer is more exact than the general text for
    // rc, which serves only when the buffer is empty.
    if (m_cancelled)
        m_error = QStringLiteral("Download cancelled.");
    else if (t.writeFailed)
        m_error = QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString());
    else
        m_error = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
    return false;
}

} // namespace kvnet
