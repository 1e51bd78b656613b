// URL download: status mapping, cancel and error reports through the event, against a
// local HTTP server started by the test.
#include "core/services/kvWeb.h"

#include "platform/net/TinyHttpServer.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

using namespace kv;
using DS = TkvURLDownloadStatus;

namespace {

// One call of the progress handler, kept so that a test can check the order and the values after
// Execute returns.
struct Event {
    quint32 Progress;
    quint32 Max;
    DS Status;
    QString Text;
};

// Each test gets a fresh server, folder and download object. The constructor's handler records the
// calls and asks for a cancel at the status in m_cancelAt; tests that need other behaviour replace
// it.
class kvWeb : public ::testing::Test {
protected:
    kvWeb() {
        m_download.Filename = m_dir.filePath(QStringLiteral("download.txt"));
        m_download.OnDownloadProgress = [this](QObject* ASender, quint32 AProgress, quint32 AMax, DS AStatus,
                                               const QString& AText, bool& ACancel) {
            EXPECT_EQ(ASender, &m_download);
            m_events.append({AProgress, AMax, AStatus, AText});
            // ACancel is only ever set, never cleared, so whatever the caller passed in stands for
            // the other statuses.
            if (AStatus == m_cancelAt) ACancel = true;
        };
    }

    // Folds runs of one status into a single entry, because the number of progress reports can
    // vary between runs. A status that comes back later is listed again.
    QList<DS> Statuses() const {
        QList<DS> list;
        for (const Event& e : m_events)
            if (list.isEmpty() || list.last() != e.Status) list << e.Status;
        return list;
    }
    QByteArray FileContent() const {
        QFile f(m_download.Filename);
        // The marker text keeps a file that can't be opened apart from one that is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    kvtest::TinyHttpServer m_server;
    QTemporaryDir m_dir;
    TkvDownLoadURL m_download;
    QList<Event> m_events;
    DS m_cancelAt = DS::dsError; // never: error reports ignore the flag
};

} // namespace

TEST_F(kvWeb, DownloadsAndReportsTheSteps) {
    m_download.URL = m_server.Url(QStringLiteral("/redirect"));
    ASSERT_TRUE(m_download.Execute());
    EXPECT_EQ(FileContent(), kvtest::TinyHttpServer::Body());
    // The redirect makes the download connect and send a request a second time, so both steps
    // appear twice.
    EXPECT_EQ(Statuses(),
              (QList<DS>{DS::dsFindingResource, DS::dsConnecting, DS::dsSendingRequest, DS::dsRedirecting,
                         DS::dsConnecting, DS::dsSendingRequest, DS::dsMIMETypeAvailable,
                         DS::dsBeginDownloadData, DS::dsDownloadingData, DS::dsEndDownloadData}));
    EXPECT_EQ(m_events.last().Progress, quint32(kvtest::TinyHttpServer::Body().size()));
    EXPECT_EQ(m_events.last().Max, quint32(kvtest::TinyHttpServer::Body().size()));
}

TEST_F(kvWeb, CancelStopsTheTransferAndFails) {
    m_cancelAt = DS::dsDownloadingData;
    m_download.URL = m_server.Url(QStringLiteral("/big"));
    EXPECT_FALSE(m_download.Execute());
    EXPECT_FALSE(QFile::exists(m_download.Filename)) << "no partial file";
    // Guards the index size - 2 below; ASSERT leaves the test where EXPECT would go on and read
    // out of range.
    ASSERT_GE(m_events.size(), 2);
    // The error follows the cancelled report directly, with no dsEndDownloadData between them.
    EXPECT_EQ(m_events[m_events.size() - 2].Status, DS::dsDownloadingData);
    const Event& last = m_events.last();
    EXPECT_EQ(last.Status, DS::dsError);
    // An error report carries 100 of 100 instead of the byte counts.
    EXPECT_EQ(last.Progress, 100u);
    EXPECT_EQ(last.Max, 100u);
}

// The server sends part of the body and falls silent: the progress goes on being reported, and
// Cancel in the handler ends the download.
TEST_F(kvWeb, CancelWorksWhileTheServerIsSilent) {
    int repeats = 0;
    m_download.OnDownloadProgress = [&](QObject*, quint32 AProgress, quint32 AMax, DS AStatus, const QString&,
                                        bool& ACancel) {
        m_events.append({AProgress, AMax, AStatus, QString()});
        // The same 10 of 100 seen twice means the handler was called again with no new data.
        // Cancelling on the second call proves that the repeated report can still stop the
        // transfer.
        if (AStatus == DS::dsDownloadingData && AProgress == 10 && AMax == 100 && ++repeats == 2)
            ACancel = true;
    };
    m_download.URL = m_server.Url(QStringLiteral("/stallbody"));
    EXPECT_FALSE(m_download.Execute());
    EXPECT_EQ(repeats, 2);
    EXPECT_EQ(m_events.last().Status, DS::dsError);
    EXPECT_FALSE(QFile::exists(m_download.Filename));
}

TEST_F(kvWeb, FailuresAreReportedAsErrors) {
    // Three kinds of failure: a path the local server answers with an error, a port where no
    // server is expected, and an empty URL.
    for (const QString& url :
         {m_server.Url(QStringLiteral("/missing")), QStringLiteral("http://127.0.0.1:1/x"), QString()}) {
        // Without this the error left by the previous URL could satisfy the checks.
        m_events.clear();
        m_download.URL = url;
        EXPECT_FALSE(m_download.Execute()) << url.toStdString();
        ASSERT_FALSE(m_events.isEmpty());
        EXPECT_EQ(m_events.last().Status, DS::dsError);
        EXPECT_FALSE(m_events.last().Text.isEmpty());
    }
    // Without a handler a failure is silent.
    TkvDownLoadURL silent;
    silent.URL = m_server.Url(QStringLiteral("/missing"));
    silent.Filename = m_download.Filename;
    EXPECT_FALSE(silent.Execute());
}

TEST_F(kvWeb, AHandlerThatThrowsEndsTheDownloadWithoutException) {
    int calls = 0;
    m_download.URL = m_server.Url(QStringLiteral("/file"));
    m_download.OnDownloadProgress = [&](QObject*, quint32, quint32, DS AStatus, const QString&, bool&) {
        ++calls;
        // Execute has to catch this itself and return false; an exception that got out would fail
        // the test.
        if (AStatus == DS::dsBeginDownloadData) throw std::runtime_error("handler failed");
    };
    EXPECT_FALSE(m_download.Execute());
    EXPECT_FALSE(QFile::exists(m_download.Filename));
}

TEST_F(kvWeb, StatusCodesMapToTheEnumeration) {
    // Codes 1, 34 and 47 each give one event. 0 and 48 lie just outside the range and give two: an
    // error first, then dsFindingResource.
    const struct {
        int Code;
        QList<DS> Expected;
    } cases[] = {
        {1, {DS::dsFindingResource}},
        {34, {DS::dsCookieSent}},
        {47, {DS::dsSessionCookiesAllowed}},
        {0, {DS::dsError, DS::dsFindingResource}},
        {48, {DS::dsError, DS::dsFindingResource}},
    };
    for (const auto& c : cases) {
        m_events.clear();
        // Returns true for unknown codes as well; only a cancel makes it false, as the last check
        // shows.
        EXPECT_TRUE(m_download.OnProgress(5, 10, c.Code, QStringLiteral("  text  ")));
        QList<DS> got;
        for (const Event& e : m_events)
            got << e.Status;
        EXPECT_EQ(got, c.Expected) << c.Code;
        EXPECT_EQ(m_events.last().Text, QStringLiteral("text")) << "trimmed";
        EXPECT_EQ(m_events.last().Progress, 5u);
    }
    m_cancelAt = DS::dsCookieSent;
    EXPECT_FALSE(m_download.OnProgress(0, 0, 34, QString())) << "a cancel aborts";
}
