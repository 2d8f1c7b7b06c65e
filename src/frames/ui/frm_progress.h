#pragma once

// The modal progress dialog: runs one job on a worker thread (a folder scan or a copy into a folder), shows
// its title, what it is doing and for how long, and cancels it on Esc or its close box. It closes by itself
// when the job has ended, also a cancelled one.

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QThread;

class TProgressFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TProgressFrm(QWidget *AParent = nullptr);
    ~TProgressFrm() override;

    QLabel *lbTitle;
    QLabel *Label5; // hidden: the word before the elapsed time, translated with the captions
    QLabel *lbElapsed;
    QLabel *lbSubTitle;
    QProgressBar *ProgressBar1;

    // APos below 0 leaves the bar alone.
    void UpdateProgress(int APos, const QString &ASubTitle);
    void SetSubTitle(const QString &AText);
    void UpdateElapsed();
    void CancelJob();
    bool JobCancelled() const { return FStop.load(); }

    // Starts AJob on a worker thread named AThreadName and shows the dialog until the job has ended;
    // AOnDone runs on the main thread afterwards unless the job was cancelled.
    void RunJob(const QString &AThreadName, std::function<void()> AJob, std::function<void()> AOnDone);
    // From the job: runs AStep on the main thread and waits for it.
    void OnMainThread(const std::function<void()> &AStep);

protected:
    void reject() override;
    void closeEvent(QCloseEvent *AEvent) override;
    void showEvent(QShowEvent *AEvent) override;

private:
    void JobEnded();
    void StopAndWait();

    std::unique_ptr<QThread> FThrd;
    std::function<void()> FOnDone;
    std::atomic<bool> FStop{false};
    QElapsedTimer FStartTime;
};

namespace orvanta {

// AWord, a blank and the time: "%.2d:%.2d" below one hour, "%d:%.2d:%.2d" from one hour on.
QString ElapsedText(const QString &AWord, qint64 AMilliseconds);

using TPFSearchReadyCallback = std::function<void(QStringList AList)>;

// Collects the playable files below AFolder behind the dialog; ACallback gets them (in the order the
// folders were read) unless the operator cancelled. Whether ACallback was called.
bool ScanFolderWithProgress(const QString &ATitle, const QString &AFolder, const TPFSearchReadyCallback &ACallback,
                            QWidget *AParent = nullptr);

// Copies AFiles into ATargetDir behind the dialog, never over an existing file, each failure asked about
// ("Copy error": Abort, Retry the same file, Ignore); the stored track parameters follow each copy. The
// number of files copied.
int CopyFilesWithProgress(const QString &ATitle, const QStringList &AFiles, const QString &ATargetDir, bool AAddNum,
                          QWidget *AParent = nullptr);

} // namespace orvanta
