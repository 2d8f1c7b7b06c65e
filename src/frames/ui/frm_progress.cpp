/*
 * Runs one job on a worker thread behind a modal dialog. RunJob starts the thread and enters exec;
 * the job polls JobCancelled and sends its screen updates through OnMainThread, which blocks the
 * job until the main thread has run them. When the thread finishes, JobEnded runs on the main
 * thread, calls the completion step unless the job was cancelled, and accepts the dialog, which
 * ends exec. Esc, the close box and the destructor only raise the stop flag and wait, so the
 * thread object is not dropped while its job runs.
 */
#include "frames/ui/frm_progress.h"

#include "core/settings/com_lang.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/edit/file_jobs.h"
#include "services/library/library_commands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QThread>

namespace {

class TJobThread : public QThread
{
public:
    // The name becomes the thread's object name, which tells the scan and copy threads apart.
    TJobThread(const QString &AName, std::function<void()> AJob) : FJob(std::move(AJob)) { setObjectName(AName); }

protected:
    void run() override { FJob(); }

private:
    std::function<void()> FJob;
};

} // namespace

// Without a parent, the active window is used, so the dialog centres over the window the user is
// working in.
TProgressFrm::TProgressFrm(QWidget *AParent)
    : QDialog(AParent ? AParent : QApplication::activeWindow(), Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ProgressFrm"));
    setWindowTitle(QStringLiteral("Progress"));
    setModal(true);
    lbTitle = new QLabel(QStringLiteral("..."), this);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    QFont bold = lbTitle->font();
    bold.setBold(true);
    lbTitle->setFont(bold);
    Label5 = new QLabel(QStringLiteral("Elapsed:"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->hide();
    lbElapsed = new QLabel(QStringLiteral("00:00:00"), this);
    lbElapsed->setObjectName(QStringLiteral("lbElapsed"));
    lbElapsed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbSubTitle = new QLabel(QStringLiteral("Press ESC to cancel"), this);
    lbSubTitle->setObjectName(QStringLiteral("lbSubTitle"));
    lbSubTitle->setFixedWidth(380);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    auto *grid = new QGridLayout(this);
    grid->addWidget(lbTitle, 0, 0);
    grid->addWidget(lbElapsed, 0, 1);
    grid->addWidget(lbSubTitle, 1, 0, 1, 2);
    grid->addWidget(ProgressBar1, 2, 0, 1, 2);
    // RunJob restarts this timer; this first start only covers a dialog shown without a job.
    FStartTime.start();
}

TProgressFrm::~TProgressFrm()
{
    StopAndWait();
}

void TProgressFrm::StopAndWait()
{
    // There is nothing to wait for when no job was started or it has already ended. This makes the
    // call after exec in RunJob and the destructor's later call return at once.
    if (!FThrd || FThrd->isFinished())
        return;
    // The job sees this flag through JobCancelled.
    FStop = true;
    // The worker may be waiting for a step on this thread: those steps keep running while it ends.
    while (!FThrd->wait(20))
        QCoreApplication::processEvents();
}

void TProgressFrm::showEvent(QShowEvent *AEvent)
{
    TranslateCaptions(this, QStringLiteral("Progress.Captions"), false);
    ApplyAuxFont(this);
    // Centres the dialog on the parent's top-level window. For example, a 400x120 dialog over a
    // window centred at (800, 500) gets its top-left at (601, 441), since rect().center() is (199,
    // 59).
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    QDialog::showEvent(AEvent);
}

void TProgressFrm::UpdateProgress(int APos, const QString &ASubTitle)
{
    // -1 is what the folder scan sends, since a scan has no percentage to show.
    if (APos >= 0)
        ProgressBar1->setValue(APos);
    SetSubTitle(ASubTitle);
}

void TProgressFrm::SetSubTitle(const QString &AText)
{
    // The end of a long path is what tells folders apart.
    lbSubTitle->setText(lbSubTitle->fontMetrics().elidedText(AText, Qt::ElideLeft, lbSubTitle->width()));
    // Every subtitle change also refreshes the elapsed time; nothing else in this file updates it.
    UpdateElapsed();
}

void TProgressFrm::UpdateElapsed()
{
    // Label5 is hidden but translated with the captions, so its text supplies the word before the
    // time in the current language.
    lbElapsed->setText(orvanta::ElapsedText(Label5->text(), FStartTime.elapsed()));
}

void TProgressFrm::CancelJob()
{
    // While the job runs, only the flag is raised, and the dialog closes later through JobEnded.
    // With no running job, the dialog closes at once.
    if (FThrd && FThrd->isRunning())
        FStop = true;
    else
        accept();
}

void TProgressFrm::reject()
{
    // Esc and other rejections go through CancelJob, so they cannot end exec before the job has
    // stopped.
    CancelJob();
}

void TProgressFrm::closeEvent(QCloseEvent *AEvent)
{
    // The dialog goes once the worker has stopped, which it does before its next step.
    if (FThrd && FThrd->isRunning()) {
        FStop = true;
        AEvent->ignore();
        return;
    }
    QDialog::closeEvent(AEvent);
}

void TProgressFrm::RunJob(const QString &AThreadName, std::function<void()> AJob, std::function<void()> AOnDone)
{
    // FOnDone is stored before the thread starts, because JobEnded reads it as soon as the event
    // loop delivers finished.
    FOnDone = std::move(AOnDone);
    FStartTime.start();
    FThrd = std::make_unique<TJobThread>(AThreadName, std::move(AJob));
    // The connection is queued, so JobEnded runs in this dialog's thread from exec's event loop,
    // not on the worker thread that emits finished.
    connect(FThrd.get(), &QThread::finished, this, [this] { JobEnded(); }, Qt::QueuedConnection);
    FThrd->start();
    // exec blocks until JobEnded, or a close with no running job, accepts the dialog.
    exec();
    // The modal loop also ends when the application quits; the job must not outlive the dialog.
    StopAndWait();
}

void TProgressFrm::OnMainThread(const std::function<void()> &AStep)
{
    // The blocking queued call makes the worker wait until AStep has run on the main thread, so
    // locals that AStep captures by reference stay valid. It is only for the worker thread; from
    // the main thread, a blocking queued call to itself would deadlock.
    QMetaObject::invokeMethod(this, AStep, Qt::BlockingQueuedConnection);
}

void TProgressFrm::JobEnded()
{
    // finished can arrive before run has fully returned, so this wait makes sure the thread is
    // done before results are used.
    FThrd->wait();
    SetSubTitle(LangStrings[44]);
    // A cancelled job skips the completion step, but the dialog still closes.
    if (!FStop.load() && FOnDone)
        FOnDone();
    accept();
}

namespace orvanta {

QString ElapsedText(const QString &AWord, qint64 AMilliseconds)
{
    // Milliseconds are cut to whole seconds: 125999 ms gives "02:05", and 3725000 ms gives s =
    // 3725, which is "1:02:05".
    const qint64 s = AMilliseconds / 1000;
    const QString time = s < 3600 ? QString::asprintf("%.2d:%.2d", int(s / 60), int(s % 60))
                                  : QString::asprintf("%d:%.2d:%.2d", int(s / 3600), int(s / 60 % 60), int(s % 60));
    return AWord + QLatin1Char(' ') + time;
}

bool ScanFolderWithProgress(const QString &ATitle, const QString &AFolder, const TPFSearchReadyCallback &ACallback,
                            QWidget *AParent)
{
    TProgressFrm frm(AParent);
    frm.lbTitle->setText(ATitle);
    QString dir = AFolder;
    // Trailing slashes are dropped, but a lone "/" is kept: "/music//" becomes "/music".
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    // The list is shared, so the job's copy of the lambda and the completion step fill and read
    // the same list.
    auto list = std::make_shared<QStringList>();
    bool called = false;
    frm.RunJob(
        QStringLiteral("TSearchDirThrd"),
        [&frm, dir, list] {
            // The scan stops once the dialog's flag is raised. It shows each folder it enters as
            // the subtitle and leaves the bar as it is.
            ScanFolderFiles(dir, *list, [&frm] { return frm.JobCancelled(); },
                            [&frm](const QString &AFolder) { frm.OnMainThread([&] { frm.UpdateProgress(-1, AFolder); }); });
        },
        [&] {
            // This flag is set only from the completion step, so a false return tells the caller
            // the scan was cancelled.
            called = true;
            if (ACallback)
                ACallback(std::move(*list));
        });
    return called;
}

int CopyFilesWithProgress(const QString &ATitle, const QStringList &AFiles, const QString &ATargetDir, bool AAddNum,
                          QWidget *AParent)
{
    TProgressFrm frm(AParent);
    frm.lbTitle->setText(ATitle);
    // The job writes this count, and it is read after RunJob returns, by which time the thread has
    // been waited for.
    int copied = 0;
    TCopyJobHooks hooks;
    hooks.Stop = [&frm] { return frm.JobCancelled(); };
    hooks.Progress = [&frm](int APercent) { frm.OnMainThread([&] { frm.UpdateProgress(APercent, QString()); }); };
    hooks.Failed = [&frm](const QString &AFile, const QString &AError) {
        int answer = IDABORT;
        frm.OnMainThread([&] {
            answer = MyMessageBox(QStringLiteral("Copy error. File: ") + AFile + QStringLiteral("\r\nError: ") + AError,
                                  QStringLiteral("Copy error"), MB_ABORTRETRYIGNORE | MB_ICONERROR);
        });
        // OnMainThread returns only after the box has closed, so answer holds the choice from the
        // box.
        return answer;
    };
    // Unlike the other hooks, this one does not go through OnMainThread.
    hooks.Copied = [](const QString &AFile, const QString &ATarget) {
        if (ILibraryCommands *lib = LibraryCommands())
            lib->CopyTrackParams(AFile, ATarget);
    };
    // There is no completion step here, so the count is returned whether or not the job was
    // cancelled.
    frm.RunJob(
        QStringLiteral("TCopyFilesThrd"),
        [&copied, &hooks, AFiles, ATargetDir, AAddNum] { copied = CopyFilesJob(AFiles, ATargetDir, AAddNum, hooks); },
        {});
    return copied;
}

} // namespace orvanta
