#pragma once

// Sending the kept crash reports: every "bugreport*.txt" of the data folder goes into one ZIP archive
// ("Temp/bugreports.zip", made anew each time), which is posted as a multipart form to the bug-report
// service over TLS 1.2 or later with verification; the reports are deleted once sent. The sender thread
// tells its progress line by line to a sink on the main thread.

#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>

namespace orvanta {

// The data folder's archive.
QString BugReportZipPath();
// The service's upload address: the environment's ORVANTA_BUGREPORT_URL when set, else the maker's.
QString BugReportUploadUrl();
// The full names of the report files directly in AFolder.
QStringList FindBugReportFiles(const QString &AFolder);
// Packs the files under their plain names, deflated. AStop is asked before each file; a stop leaves an
// incomplete archive. Raises std::runtime_error on a failure.
void CreateBugReportZip(const QString &AZipPath, const QStringList &AFiles, const std::function<bool()> &AStop);
// Raises std::runtime_error on a network failure or an HTTP error status; the reply is read and ignored.
void UploadBugReportZip(const QString &AZipPath, const QString &AUrl);

} // namespace orvanta

class TBugreportSender : public QThread
{
    Q_OBJECT
public:
    using TBRSCallback = std::function<void(const QString &)>;
    // ACallback receives each status line on the main thread; AErrorBox shows the final error there.
    explicit TBugreportSender(TBRSCallback ACallback, std::function<void(const QString &)> AErrorBox = {});

    QString Folder;    // the data folder by default
    QString UploadUrl; // BugReportUploadUrl() by default
    QString ZipPath;   // BugReportZipPath() by default
    QString Error() const { return FError; }

    // Hands the line to the sink on the main thread; raises once the thread was told to stop.
    void Status(const QString &S);

protected:
    void run() override;

private:
    QString FS;
    QString FError;
    TBRSCallback FCallback;
    std::function<void(const QString &)> FErrorBox;
};
