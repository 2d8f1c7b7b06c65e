/*
 * Shows a modeless progress dialog for settings backup and restore, driven entirely by messages.
 * InstallBackupProgressWindow registers a maker that creates and shows a TBackupProgressFrm and
 * wraps it in a TProgressWindow, which passes each message to the form's OnAPP. Position messages
 * move the bar, and a completion message fills it. A close message sets B, and closeEvent and
 * reject refuse to close until it is set. The form deletes itself on close, and the wrapper's
 * guarded pointer then turns later messages into no-ops.
 */
#include "player/ui/backup/fr_backup_progress.h"

#include "core/ui/com_translate.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// CustomizeWindowHint with only a title hint leaves the title bar without a close button.
TBackupProgressFrm::TBackupProgressFrm(bool ANormal, QWidget *AParent)
    : QDialog(AParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), NormalProgress(ANormal)
{
    setObjectName(QStringLiteral("BackupProgressFrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Settings backup and restore"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Please wait..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setVisible(false);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    layout->addWidget(btnCancel, 0, Qt::AlignHCenter);
    setMinimumWidth(360);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TBackupProgressFrm::Tick);
    TranslateCaptions(this, QStringLiteral("BackupProgress.Captions"), false);
}

void TBackupProgressFrm::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // The marquee is drawn by hand, the same on every style.
    if (!NormalProgress)
        Timer1->start();
}

void TBackupProgressFrm::Tick()
{
    // Each 100 ms tick moves the marquee one step and wraps past the maximum: at 100 the next
    // value, 101, becomes 0, so one sweep takes about 10 seconds.
    const int next = ProgressBar1->value() + 1;
    ProgressBar1->setValue(next > ProgressBar1->maximum() ? 0 : next);
}

void TBackupProgressFrm::OnAPP(orvanta::TBackupProgressMsg AMsg, int AParam)
{
    switch (AMsg) {
    case orvanta::bpmClose:
        // Set before the close is queued, so the closeEvent it triggers accepts, and the wrapper's
        // destructor sends no second close.
        B = true;
        // Closed from the event loop, so that a caller still on the stack never sees it gone.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        break;
    case orvanta::bpmComplete:
        Timer1->stop();
        NormalProgress = true;
        ProgressBar1->setValue(ProgressBar1->maximum());
        break;
    case orvanta::bpmPosition:
        // Out-of-range positions are clamped: 130 shows as 100, and -5 as 0.
        ProgressBar1->setValue(std::clamp(AParam, 0, 100));
        break;
    }
}

void TBackupProgressFrm::closeEvent(QCloseEvent *AEvent)
{
    if (B)
        AEvent->accept();
    else
        AEvent->ignore();
}

void TBackupProgressFrm::reject()
{
    // Escape reaches reject, which does nothing until B is set.
    if (B)
        QDialog::reject();
}

namespace orvanta {

namespace {

class TProgressWindow : public IBackupProgress
{
public:
    explicit TProgressWindow(TBackupProgressFrm *AForm) : FForm(AForm) {}
    ~TProgressWindow() override
    {
        // Whoever forgot to close it: it must not stay open for ever.
        if (FForm && !FForm->B)
            FForm->OnAPP(bpmClose, 0);
    }
    void Message(TBackupProgressMsg AMsg, int AParam) override
    {
        if (FForm)
            FForm->OnAPP(AMsg, AParam);
    }

private:
    QPointer<TBackupProgressFrm> FForm;
};

} // namespace

void InstallBackupProgressWindow(QWidget *AParent)
{
    QPointer<QWidget> parent(AParent);
    // The parent is held through a QPointer, so a parent deleted before the maker runs gives a
    // form with no parent. Each call makes and shows a fresh form.
    SetBackupProgressMaker([parent](bool ANormal) -> std::unique_ptr<IBackupProgress> {
        auto *form = new TBackupProgressFrm(ANormal, parent);
        form->show();
        return std::make_unique<TProgressWindow>(form);
    });
}

} // namespace orvanta
