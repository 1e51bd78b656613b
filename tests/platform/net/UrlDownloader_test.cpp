// The libcurl downloader against a local HTTP server: status order, cancel, errors and
// the target file, which only a complete download replaces.
#include "platform/net/UrlDownloader.h"

#include "platform/net/TinyHttpServer.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

using kvnet::UrlDownloader;
namespace Status = kvnet::DownloadStatus;

namespace {

// The marker keeps a file that cannot be opened apart from an empty one, so a comparison with
// expected content fails visibly.
QByteArray ReadFile(const QString& APath) {
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE needs a void function and leaves only this helper, not the calling test. The QFile
// destructor flushes and closes the file before the download starts.
void WriteFile(const QString& APath, const QByteArray& AData) {
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AData);
}

// Each test gets a new server, directory and downloader, so recorded requests and target files
// never carry over. Within one test the downloader is reused, and a callback stays set until the
// next setStatusCallback().
class UrlDownloaderTest : public ::testing::Test {
protected:
    QString Target() const { return m_dir.filePath(QStringLiteral("target.txt")); }

    kvtest::TinyHttpServer m_server;
    QTemporaryDir m_dir;
    UrlDownloader m_downloader;
    QList<int> m_codes;
};

} // namespace

TEST_F(UrlDownloaderTest, ReportsEachStepInOrder) {
    QList<quint64> progress;
    m_downloader.setStatusCallback([&](quint64 p, quint64 max, int code, const QString& text) {
        // Folds consecutive reports of one code into a single entry, since data may arrive in
        // several chunks. A code that returns after another one is still added and fails the
        // comparison below.
        if (m_codes.isEmpty() || m_codes.last() != code) m_codes << code;
        if (code == Status::FindingResource) {
            EXPECT_EQ(text, QStringLiteral("127.0.0.1"));
        }
        if (code == Status::MimeTypeAvailable) {
            EXPECT_EQ(text, QStringLiteral("text/plain"));
        }
        if (code == Status::DownloadingData) {
            progress << p;
            EXPECT_EQ(max, quint64(kvtest::TinyHttpServer::Body().size()));
        }
        return false;
    });
    ASSERT_TRUE(m_downloader.download(m_server.Url(QStringLiteral("/file")), Target()))
        << m_downloader.errorString().toStdString();
    EXPECT_EQ(ReadFile(Target()), kvtest::TinyHttpServer::Body());
    EXPECT_EQ(m_codes, (QList<int>{Status::FindingResource, Status::Connecting, Status::SendingRequest,
                                   Status::MimeTypeAvailable, Status::BeginDownloadData,
                                   Status::DownloadingData, Status::EndDownloadData}));
    ASSERT_FALSE(progress.isEmpty());
    // Only the final count is fixed, here 26 bytes; the steps before it depend on how the data was
    // split.
    EXPECT_EQ(progress.last(), quint64(kvtest::TinyHttpServer::Body().size()));
}

TEST_F(UrlDownloaderTest, FollowsRedirects) {
    QString redirectedTo;
    m_downloader.setStatusCallback([&](quint64, quint64, int code, const QString& text) {
        if (code == Status::Redirecting) redirectedTo = text;
        return false;
    });
    ASSERT_TRUE(m_downloader.download(m_server.Url(QStringLiteral("/redirect")), Target()));
    // The server sends just "/file" as the location, so the callback must get the address already
    // resolved against host and port.
    EXPECT_EQ(redirectedTo, m_server.Url(QStringLiteral("/file")));
    EXPECT_EQ(ReadFile(Target()), kvtest::TinyHttpServer::Body());

    EXPECT_FALSE(m_downloader.download(m_server.Url(QStringLiteral("/loop")), Target()))
        << "a redirect loop ends";
}

TEST_F(UrlDownloaderTest, FailuresAndCancelKeepTheOldFile) {
    const QByteArray old("previous content");
    WriteFile(Target(), old);

    EXPECT_FALSE(m_downloader.download(m_server.Url(QStringLiteral("/missing")), Target()));
    EXPECT_TRUE(m_downloader.errorString().contains(QStringLiteral("404")))
        << m_downloader.errorString().toStdString();
    EXPECT_FALSE(m_downloader.wasCancelled());
    EXPECT_EQ(ReadFile(Target()), old);

    int chunks = 0;
    m_downloader.setStatusCallback([&](quint64, quint64, int code, const QString&) {
        // The counter rises only for data reports, and the first one returns true, which cancels.
        // Any later data report would make it 2 and fail the check below.
        return code == Status::DownloadingData && ++chunks == 1;
    });
    EXPECT_FALSE(m_downloader.download(m_server.Url(QStringLiteral("/big")), Target()));
    EXPECT_TRUE(m_downloader.wasCancelled());
    EXPECT_EQ(chunks, 1) << "no report after the cancel";
    EXPECT_EQ(ReadFile(Target()), old);

    m_downloader.setStatusCallback([](quint64, quint64, int code, const QString&) -> bool {
        // Throws after the headers but before any data is reported. The exception has to reach the
        // caller of download(), and the old file must survive that way out too.
        if (code == Status::BeginDownloadData) throw std::runtime_error("handler failed");
        return false;
    });
    EXPECT_THROW(m_downloader.download(m_server.Url(QStringLiteral("/file")), Target()), std::runtime_error);
    EXPECT_EQ(ReadFile(Target()), old);
}

TEST_F(UrlDownloaderTest, BadTargetsAndAddresses) {
    EXPECT_FALSE(m_downloader.download(m_server.Url(QStringLiteral("/file")), QString()));
    EXPECT_FALSE(m_downloader.download(m_server.Url(QStringLiteral("/file")),
                                       m_dir.filePath(QStringLiteral("no/dir/x"))));
    // The server notes a path before it answers, so an empty list shows that both bad targets were
    // rejected before a request went out.
    EXPECT_TRUE(m_server.Requests().isEmpty()) << "no request without a file to write";

    EXPECT_FALSE(m_downloader.download(QStringLiteral("not a url"), Target()));
    EXPECT_FALSE(m_downloader.errorString().isEmpty());
    EXPECT_FALSE(QFile::exists(Target()));
}

// A server that accepts the connection and then sends nothing, before or in the middle of the
// body: the stall timeout ends the download, and until then the status is reported again, so
// that the callback can cancel.
TEST_F(UrlDownloaderTest, StalledServerTimesOutOrIsCancelled) {
    const QByteArray old("previous content");
    WriteFile(Target(), old);
    for (const char* path : {"/stall", "/stallbody"}) {
        SCOPED_TRACE(path);
        // The second argument is the stall limit: 1 lets this download fail soon, while the 600
        // further down is too long to end the wait before the callback does.
        m_downloader.setTimeouts(5, 1);
        // Drops the callback of the previous pass, which holds references to that pass's local
        // variables and must not be called again.
        m_downloader.setStatusCallback({});
        EXPECT_FALSE(m_downloader.download(m_server.Url(QLatin1String(path)), Target()));
        EXPECT_FALSE(m_downloader.wasCancelled());
        EXPECT_FALSE(m_downloader.errorString().isEmpty());
        EXPECT_EQ(ReadFile(Target()), old);

        // A long stall timeout: the repeated reports let the callback cancel.
        m_downloader.setTimeouts(5, 600);
        // The code that repeats is the last step reached: no reply leaves it at sending, a partial
        // body at downloading.
        const int waitingCode =
            QLatin1String(path) == "/stall" ? Status::SendingRequest : Status::DownloadingData;
        int repeats = 0;
        quint64 lastProgress = 0;
        m_downloader.setStatusCallback([&](quint64 progress, quint64, int code, const QString&) {
            if (code != waitingCode) return false;
            lastProgress = progress;
            return ++repeats == 2;
        });
        EXPECT_FALSE(m_downloader.download(m_server.Url(QLatin1String(path)), Target()));
        EXPECT_TRUE(m_downloader.wasCancelled());
        EXPECT_EQ(repeats, 2);
        // "/stallbody" delivers the ten bytes "0123456789" before it goes silent, so the repeated
        // report must still say 10.
        EXPECT_EQ(lastProgress, QLatin1String(path) == "/stall" ? 0u : 10u);
        EXPECT_EQ(ReadFile(Target()), old);
    }
}
