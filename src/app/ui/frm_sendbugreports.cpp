/*
 * Runs a bug-report sender thread from a small dialog. The first show posts a notice, so
 * StartSending runs from the event loop once the window is on screen. The sender then writes its
 * lines into the read-only memo and shows its errors in message boxes. Closing through done, or
 * destroying the dialog, hands the thread to StopSender. StopSender requests interruption and
 * passes the thread to FreeThreadInBackground without waiting for it.
 */
#include "app/ui/frm_sendbugreports.h"

#include "app/bugreport/bugreport_sender.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_utils_thread.h"
#include "core/util/mz_notice.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

namespace {

// The window is on screen: the sending starts.
struct TStartSending
{
};

} // namespace

TSendBugReportsFrm::TSendBugReportsFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("SendBugReportsFrm"));
    (new orvanta::TNoticeHook(this))->On<TStartSending>([this](const TStartSending &) { StartSending(); });
    setWindowTitle(QStringLiteral("Send Bug Reports"));
    setFixedSize(299, 164);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setGeometry(8, 8, 283, 117);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(216, 131, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    UploadUrl = orvanta::BugReportUploadUrl();
    TranslateCaptions(this, QStringLiteral("SendBugReports.Captions"), false);
}

TSendBugReportsFrm::~TSendBugReportsFrm()
{
    StopSender();
}

void TSendBugReportsFrm::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    if (FStarted)
        return;
    FStarted = true;
    ApplyAuxFont(this);
    // The sending starts once the window is on screen.
    orvanta::PostNotice(this, TStartSending{});
}

void TSendBugReportsFrm::StartSending()
{
    // A call while a sender already exists does nothing, so one dialog runs at most one sender.
    if (T)
        return;
    T = new TBugreportSender([this](const QString &S) { Memo1->appendPlainText(S); },
                             [](const QString &E) { MyMessageBox(E, QStringLiteral("Error"), orvanta::MB_ICONERROR); });
    // An empty Folder keeps the sender's own folder and archive path; otherwise the archive goes
    // to Temp/bugreports.zip under Folder, so Folder needs its trailing separator.
    if (!Folder.isEmpty()) {
        T->Folder = Folder;
        T->ZipPath = Folder + QStringLiteral("Temp/bugreports.zip");
    }
    T->UploadUrl = UploadUrl;
    T->start();
}

void TSendBugReportsFrm::done(int AResult)
{
    StopSender();
    QDialog::done(AResult);
}

void TSendBugReportsFrm::StopSender()
{
    if (!T)
        return;
    // T is cleared before the thread is handed on, so a second StopSender call, from done and then
    // the destructor, finds nothing to stop.
    std::unique_ptr<QThread> sender(T);
    T = nullptr;
    sender->requestInterruption();
    FreeThreadInBackground(std::move(sender), 0);
}

void ShowSendBugReports(QWidget *AParent)
{
    TSendBugReportsFrm frm(AParent);
    frm.exec();
}
