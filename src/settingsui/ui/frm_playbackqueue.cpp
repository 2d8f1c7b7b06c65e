#include "settingsui/ui/frm_playbackqueue.h"

#include "controls/mz_pos_save.h"
#include "core/settings/com_stationtime.h"
#include "core/ui/com_translate.h"
#include "frames/ui/fr_playbackqueue.h"
#include "core/settings/profile_files.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPointer<TPlaybackQueueFrm> &window()
{
    static QPointer<TPlaybackQueueFrm> w;
    return w;
}

} // namespace

TPlaybackQueueFrm::TPlaybackQueueFrm(QWidget *AMainWindow) : QDialog(AMainWindow)
{
    setObjectName(QStringLiteral("PlaybackQueueFrm"));
    setWindowTitle(QStringLiteral("Playback queue"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    PlaybackQueueFr1 = new TPlaybackQueueFr(this);
    PlaybackQueueFr1->setObjectName(QStringLiteral("PlaybackQueueFr1"));
    btClose = new QPushButton(QStringLiteral("Close"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PlaybackQueueFr1, 1);
    layout->addLayout(row);
    resize(498, 249);
    connect(btClose, &QPushButton::clicked, this, &QWidget::close);

    MzPosSave1 = new TMzPosSave(this);
    MzPosSave1->setObjectName(QStringLiteral("MzPosSave1"));
    MzPosSave1->setKey(QStringLiteral("OV.PlaybackQueue"));
}

TPlaybackQueueFrm::~TPlaybackQueueFrm() = default;

void TPlaybackQueueFrm::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    if (FInitialised)
        return;
    FInitialised = true;
    ApplyAuxFont(this);
    TranslateCaptions(this, QStringLiteral("PlaybackQueue.Captions"), true);
    PlaybackQueueFr1->Init();
    if (!ProfileFileName.isEmpty()) {
        MzPosSave1->setIniFileName(orvanta::ProfilePositionsFile(ProfileFileName));
        MzPosSave1->RestorePos();
    }
}

void TPlaybackQueueFrm::done(int AResult)
{
    // Closing in any way (Esc, the button, the title bar) ends here. The frame leaves the refreshed frames
    // when it is freed with the window, so a later queue change does not reach it; the player's change
    // event stays, since the work zone's queue tabs share it.
    if (!MzPosSave1->IniFileName().isEmpty())
        MzPosSave1->SavePos();
    QDialog::done(AResult);
}

void ShowPlaybackQueueWindow(QWidget *AMainWindow)
{
    if (!window())
        window() = new TPlaybackQueueFrm(AMainWindow);
    window()->show();
    window()->raise();
    window()->activateWindow();
}

TPlaybackQueueFrm *PlaybackQueueWindow()
{
    return window();
}
