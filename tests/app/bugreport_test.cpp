/*
 * Tests writing crash reports and the window that sends bug reports. The crash tests point report
 * output at a scratch folder and write two reports within one second. They then check the file
 * names, the signal line and the style line. The sending tests fill a scratch folder with report
 * files and run the window against a local HTTP server that records the request and answers with a
 * chosen status. They then compare the window's memo lines, the message boxes recorded, the zip in
 * the upload body and which reports remain.
 */
#include "app/bugreport/bugreport_file.h"
#include "app/bugreport/bugreport_sender.h"
#include "app/ui/frm_sendbugreports.h"
#include "core/util/mz_utils_msgbox.h"
#include "test_env.h"
#include "recording_boxes.h"
#include "wait.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <csignal>

#include <zip.h>

namespace {

// Sorted by name, so a first report sorts before its "_2" sibling: after the shared stem, '.'
// comes before '_' in character order.
QStringList reportsIn(const QString &ADir)
{
    return QDir(ADir).entryList({QStringLiteral("bugreport*.txt")}, QDir::Files, QDir::Name);
}

// On an open failure a non-fatal failure is recorded and the empty read splits into one empty
// string, so callers' size checks then fail instead of indexing out of range.
QStringList linesOf(const QString &AFile)
{
    QFile f(AFile);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

TEST(BugReportFile, TwoCrashesInOneSecondGiveTwoReports)
{
    // The trailing slash lets later paths be built by plain concatenation, as in dir + f.
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("crash")) + QLatin1Char('/');
    orvanta::SetCrashReportFolder(dir);
    orvanta::SetBugReportStyleName(QStringLiteral("Dark"));
    // Retried until both fall into one second, the case that once lost a report.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Clears the pair left by an earlier attempt, so only the last pair written is counted
        // below.
        for (const QString &f : reportsIn(dir))
            QFile::remove(dir + f);
        // Taken before both writes; the loop ends once both writes finished in this same second,
        // otherwise the pair is deleted and written again, five attempts at most.
        const qint64 second = QDateTime::currentSecsSinceEpoch();
        ASSERT_TRUE(orvanta::WriteCrashReport(SIGSEGV, reinterpret_cast<void *>(0x10)));
        ASSERT_TRUE(orvanta::WriteCrashReport(SIGFPE, nullptr));
        if (QDateTime::currentSecsSinceEpoch() == second)
            break;
    }
    const QStringList files = reportsIn(dir);
    // Exactly two files: a second crash within the same second must get a new name, not replace
    // the first.
    ASSERT_EQ(files.size(), 2);
    // Example of a matching name: bugreport_20260101-120000.txt, eight date digits, a dash, six
    // time digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^bugreport_\\d{8}-\\d{6}\\.txt$")).match(files.at(0)).hasMatch())
        << files.at(0).toStdString();
    // chopped(4) drops ".txt", so the second name is e.g. bugreport_20260101-120000_2.txt.
    EXPECT_EQ(files.at(1), files.at(0).chopped(4) + QStringLiteral("_2.txt"));
    for (const QString &f : files) {
        const QStringList lines = linesOf(dir + f);
        // Index 2 must exist for the style check; four lines also require content after the style
        // line.
        ASSERT_GE(lines.size(), 4);
        EXPECT_EQ(lines.at(2), QStringLiteral("style name         : Dark"));
    }
    // The name order matches the write order, so the first file holds the SIGSEGV report and the
    // second the SIGFPE one.
    EXPECT_TRUE(linesOf(dir + files.at(0)).at(1).contains(QLatin1String("SIGSEGV")));
    EXPECT_TRUE(linesOf(dir + files.at(1)).at(1).contains(QLatin1String("SIGFPE")));
}

TEST(BugReportFile, StyleLineIsTheThirdLine)
{
    EXPECT_EQ(orvanta::BugReportStyleLine(QStringLiteral("Flat")), QStringLiteral("style name         : Flat"));
    // The style line goes in as the third line, after the first two lines of the text.
    EXPECT_EQ(orvanta::InsertBugReportStyleLine(QStringLiteral("a\nb\nc"), QStringLiteral("X")),
              QStringLiteral("a\nb\nstyle name         : X\nc"));
    // With fewer than two lines, the style line is appended after the last one.
    EXPECT_EQ(orvanta::InsertBugReportStyleLine(QStringLiteral("a"), QStringLiteral("X")),
              QStringLiteral("a\nstyle name         : X"));
}

// A bug-report service on 127.0.0.1: keeps the last request and answers with AStatus.
class UploadServer : public QObject
{
public:
    // Port 0 lets the system pick a free port; Url reads it back. Each accepted socket feeds its
    // data to Read.
    explicit UploadServer(int AStatus) : FStatus(AStatus)
    {
        FServer.listen(QHostAddress::LocalHost, 0);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *s = FServer.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, this, [this, s] { Read(s); });
        });
    }
    QString Url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/script/bugreport/sendzipbugreport.php").arg(FServer.serverPort());
    }
    QByteArray Request;
    QByteArray Body;

private:
    // Buffers until the header end, reads Content-Length, and answers only once the whole body has
    // arrived.
    void Read(QTcpSocket *S)
    {
        Request += S->readAll();
        const qsizetype end = Request.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = Request.left(end).toLower();
        const qsizetype cl = head.indexOf("content-length:");
        // 15 is the length of "content-length:"; for "content-length: 42\r\n" the slice is " 42",
        // trimmed to 42. Without the header the length is 0.
        const qsizetype len = cl < 0 ? 0 : head.mid(cl + 15, head.indexOf("\r\n", cl) - cl - 15).trimmed().toLongLong();
        if (Request.size() < end + 4 + len) {
            // A client that sent "Expect: 100-continue" holds the body back until this interim
            // reply. FContinued limits it to one reply.
            if (head.contains("expect: 100-continue") && !FContinued) {
                FContinued = true;
                S->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            return;
        }
        Body = Request.mid(end + 4, len);
        // Replies with the chosen status and a two-byte body "ok", then closes the connection.
        S->write(QStringLiteral("HTTP/1.1 %1 X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok").arg(FStatus).toLatin1());
        S->disconnectFromHost();
    }
    QTcpServer FServer;
    int FStatus;
    bool FContinued = false;
};

class SendBugReports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Dir = orvanta::test::makeScratchDir(QStringLiteral("send")) + QLatin1Char('/');
    }
    // TearDown runs before the members are destroyed, so the message-box UI is reset while FBoxes
    // still exists.
    void TearDown() override { orvanta::SetMessageBoxUi(nullptr); }
    void addReports(int ACount)
    {
        for (int i = 0; i < ACount; ++i) {
            // Day i + 1 of the month: i = 0 gives bugreport_20260101-120000.txt. The files hold
            // distinct text.
            QFile f(Dir + QStringLiteral("bugreport_2026010%1-120000.txt").arg(i + 1));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("report " + QByteArray::number(i));
        }
    }
    // Shows the window until its memo holds ALast (or 20 s), and closes it.
    QStringList run(const QString &AUrl, const QString &ALast, bool AWaitForBox = false)
    {
        TSendBugReportsFrm frm;
        frm.Folder = Dir;
        frm.UploadUrl = AUrl;
        frm.T = nullptr;
        // Showing the window starts the search and the sending.
        frm.show();
        orvanta::test::settleUntil([&] { return frm.Memo1->toPlainText().contains(ALast); }, 20000);
        // The error box follows its memo line.
        if (AWaitForBox)
            orvanta::test::settleUntil([&] { return !FBoxes.Shown.isEmpty(); }, 20000);
        // Read before accept() closes the window.
        const QStringList lines = frm.Memo1->toPlainText().split(QLatin1Char('\n'));
        frm.accept();
        return lines;
    }
    QString Dir;
    // Each box shown is recorded as the pattern "%1:%2" filled with its two texts and answered
    // with IDOK. The failed-upload test expects "Error:Unable to send…".
    orvanta::test::RecordingBoxes FBoxes{orvanta::IDOK, QStringLiteral("%1:%2")};
};

TEST_F(SendBugReports, ThreeReportsArePackedSentAndDeleted)
{
    addReports(3);
    UploadServer server(200);
    const QStringList lines = run(server.Url(), QStringLiteral("Thank you!"));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("3 bugreports found"), QStringLiteral("Creating archive..."),
                                  QStringLiteral("Archive created"), QStringLiteral("Sending..."),
                                  QStringLiteral("Complete. Click OK to close the window."),
                                  QStringLiteral("Thank you!")}));
    // The sender deletes the reports right after its thanks reached the window.
    orvanta::test::settleUntil([&] { return reportsIn(Dir).isEmpty(); }, 5000);
    EXPECT_TRUE(reportsIn(Dir).isEmpty());
    EXPECT_TRUE(FBoxes.Shown.isEmpty());
    EXPECT_TRUE(server.Request.startsWith("POST /script/bugreport/sendzipbugreport.php"));
    EXPECT_TRUE(server.Request.contains("multipart/form-data"));
    EXPECT_TRUE(server.Body.contains("name=\"bugreport_zip\""));
    EXPECT_TRUE(server.Body.contains("Content-Type: application/octet-stream"));

    // The archive sent holds the three reports under their plain names.
    const qsizetype start = server.Body.indexOf("PK\x03\x04");
    // The zip starts at its first local-file signature, after the multipart part headers.
    ASSERT_GE(start, 0);
    const QString zipCopy = Dir + QStringLiteral("sent.zip");
    QFile z(zipCopy);
    ASSERT_TRUE(z.open(QIODevice::WriteOnly));
    z.write(server.Body.mid(start));
    z.close();
    int err = 0;
    // encodeName gives the path in the local file-system encoding that libzip expects.
    zip_t *a = zip_open(QFile::encodeName(zipCopy).constData(), ZIP_RDONLY, &err);
    ASSERT_NE(a, nullptr);
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(a, 0); ++i)
        names << QString::fromUtf8(zip_get_name(a, zip_uint64_t(i), 0));
    zip_discard(a);
    EXPECT_EQ(names, (QStringList{QStringLiteral("bugreport_20260101-120000.txt"),
                                  QStringLiteral("bugreport_20260102-120000.txt"),
                                  QStringLiteral("bugreport_20260103-120000.txt")}));
}

// A 500 answer must leave both reports in place and report the status in the memo and in one box.
TEST_F(SendBugReports, FailedUploadKeepsTheReports)
{
    addReports(2);
    UploadServer server(500);
    // true also waits for the box, which appears after the memo line is written.
    const QStringList lines = run(server.Url(), QStringLiteral("Error: "), true);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("Error: HTTP status 500"));
    EXPECT_EQ(reportsIn(Dir).size(), 2);
    EXPECT_EQ(FBoxes.Shown, QStringList{QStringLiteral("Error:Unable to send bug reports: HTTP status 500")});
}

TEST_F(SendBugReports, NoReportsSendNothing)
{
    UploadServer server(200);
    const QStringList lines = run(server.Url(), QStringLiteral("No bugreports found."));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("0 bugreports found"), QStringLiteral("No bugreports found.")}));
    // With no reports the window never connects, so the server sees no bytes.
    EXPECT_TRUE(server.Request.isEmpty());
}

} // namespace
