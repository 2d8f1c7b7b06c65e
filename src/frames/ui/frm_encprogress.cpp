/*
 * Converts a queue of files, each in a separate helper process, and shows their progress. FState
 * (TEncProgress) holds the queue and interprets each progress message. Message feeds it, updates
 * the bar and, as its reply says, starts the next helper or closes the window. Every helper gets
 * this window's TWndServer socket path and sends WM_ENCPROGRESS records to it, which the server's
 * callback passes to Message. FRunningFile marks the file whose helper has not yet reported its
 * end, so a helper that exits early is turned into a failure report for that file.
 */
#include "frames/ui/frm_encprogress.h"

#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_profile.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/ui/frm_converter.h"
#include "platform/wndmsg/wnd_server.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace orvanta::convert;

namespace {

// Function-local static so the override is ready before first use; empty means the default path.
QString &helperProgram()
{
    static QString program;
    return program;
}

// Together with the process id, gives each window's socket a name unique in the process.
int serverCount = 0;

} // namespace

QString ConverterHelperProgram()
{
    return helperProgram().isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("orvanta_helper"))
                                     : helperProgram();
}

void SetConverterHelperProgram(const QString &AProgram)
{
    helperProgram() = AProgram;
}

TProgFrm::TProgFrm(QWidget *AOwner, const QStringList &AFiles)
    : QWidget(AOwner, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      FState(AFiles)
{
    setObjectName(QStringLiteral("ProgFrm"));
    setWindowTitle(QStringLiteral("Encoding files..."));
    Label2 = new QLabel(QStringLiteral("---"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, FState.BarMax);
    ProgressBar1->setValue(0);
    ProgressBar1->setMinimumWidth(320);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addWidget(ProgressBar1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Only WM_ENCPROGRESS records reach Message; any other message is answered with 0. The
    // lambda's return value is the answer sent back to the helper.
    FServer = std::make_unique<orvanta::TWndServer>([this](const orvanta::TWndRecord &R) -> qint64 {
        return R.Msg == WM_ENCPROGRESS ? Message(R.WParam, R.LParam, QString::fromUtf8(R.Data)) : 0;
    });
    QString error;
    // A failed Listen is only logged; the window is still built.
    if (!FServer->Listen(QStringLiteral("encprogress-%1-%2").arg(QCoreApplication::applicationPid()).arg(++serverCount), &error))
        qWarning("Encoding progress: %s", qPrintable(error));
}

TProgFrm::~TProgFrm()
{
    // With the socket closed a helper still encoding stops at its next report and removes its partial output;
    // one that has reported its end is only exiting.
    FServer.reset();
    // Helpers are this window's children. Each is disconnected so its finished signal can't call
    // into a window being destroyed, then given up to 3 s before it is killed.
    for (QProcess *helper : findChildren<QProcess *>()) {
        helper->disconnect(this);
        if (!helper->waitForFinished(3000))
            helper->kill();
    }
}

QString TProgFrm::ServerPath() const
{
    return FServer->Path();
}

void TProgFrm::Start()
{
    ApplyStandardFont(this);
    if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr)
        move(main->geometry().center() - rect().center());
    show();
    // Enters FState through Message with wParam 2 to start the first file.
    Message(2, 0);
}

qint64 TProgFrm::Message(qint64 AWParam, qint64 ALParam, const QString &AText)
{
    // wParam 2 clears FRunningFile before FState sees the message, so after a helper's own report
    // HelperEnded no longer reports that file.
    if (AWParam == 2)
        FRunningFile = 0;
    // Without a Profile, a default-constructed TProfileStd is passed.
    TProfileStd none;
    const TEncProgress::TReply r = FState.Message(AWParam, ALParam, Profile ? *Profile : none, AText);
    ProgressBar1->setRange(0, FState.BarMax);
    // The value is capped at BarMax so the bar never gets a value beyond its range.
    ProgressBar1->setValue(std::min(FState.BarPos, FState.BarMax));
    if (r.Start)
        StartEncoding();
    if (r.Close)
        CloseWindow();
    return r.Result;
}

void TProgFrm::StartEncoding()
{
    setWindowTitle(FState.Caption());
    Label2->setText(FState.preset);
    // Captured by value so that later callbacks compare against the file this helper was started
    // for, whatever curfile has become by then.
    const int file = FState.curfile;
    FRunningFile = file;
    auto *helper = new QProcess(this);
    helper->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(helper, &QProcess::finished, this, [this, helper, file] { HelperEnded(helper, file); });
    // Queued: a failed start is reported from inside start(), and the next file must not nest in it.
    connect(
        helper, &QProcess::errorOccurred, this,
        [this, helper, file](QProcess::ProcessError AError) {
            if (AError == QProcess::FailedToStart)
                HelperEnded(helper, file);
        },
        Qt::QueuedConnection);
    // Arguments in order: socket path, input file, output folder, extension and command.
    helper->start(ConverterHelperProgram(), {ServerPath(), FState.FN, FState.outdir, FState.ext, FState.cmd});
}

void TProgFrm::HelperEnded(QProcess *AProcess, int AFile)
{
    // deleteLater because this runs inside the process's own signal.
    AProcess->deleteLater();
    // A helper that could not start or died before reporting its file's end would leave the window waiting.
    if (FRunningFile == AFile)
        Message(2, ceFailed, QStringLiteral("the helper program ended without a report (%1)").arg(AProcess->errorString()));
}

void TProgFrm::closeEvent(QCloseEvent *AEvent)
{
    // The close box never closes the window directly; CloseWindow decides whether to free it or
    // only hide it.
    AEvent->ignore();
    CloseWindow();
}

void TProgFrm::CloseWindow()
{
    // done is true when nothing runs any more; otherwise the window is hidden and its title
    // refreshed until the running helper ends.
    const bool done = FState.CloseRequested();
    hide();
    if (done && !FState.Failed.isEmpty()) {
        // Not from inside a helper's report, which waits for its answer.
        const QString text = QStringLiteral("Some files could not be converted:\n") + FState.Failed.join(QLatin1Char('\n'));
        QMetaObject::invokeMethod(qApp, [text] { MyMessageBox(text, QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONERROR); },
                                  Qt::QueuedConnection);
    }
    if (done)
        deleteLater();
    else
        setWindowTitle(FState.Caption());
}

TProgFrm *ConvertFiles(QWidget *AOwner, const QStringList &AFiles)
{
    // Returns null when the converter dialog is cancelled.
    if (!ShowConverter(AOwner))
        return nullptr;
    auto *window = new TProgFrm(AOwner, AFiles);
    window->Start();
    return window;
}
