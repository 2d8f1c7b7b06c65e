/*
 * Shows the statistics page in its own top-level window, kept to a single instance through a
 * guarded pointer. ShowBroadcastStats either creates the window or raises the existing one. The
 * window deletes itself on close, which clears the pointer, so the next call builds a fresh
 * window. Closing also saves the window position and stores the chosen statistics period in the
 * profile.
 */
#include "broadcast/ui/frm_stats.h"

#include "broadcast/ui/fr_stats.h"
#include "controls/mz_accessible_controls.h"
#include "controls/mz_pos_save.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_forms.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// QPointer resets to null when the window deletes itself on close; both ShowBroadcastStats and
// BroadcastStatsWindow depend on this.
QPointer<TBroadStatsFrm> gStatsWindow;
} // namespace

TBroadStatsFrm::TBroadStatsFrm(TBroadcastSettings *ASettings, Tdm_stats *ADb, TProfile *AProfile, QWidget *APopupParent)
    : QWidget(APopupParent, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FProfile(AProfile ? AProfile : Profile)
{
    setObjectName(QStringLiteral("BroadStatsFrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Broadcasting statistics"));
    resize(616, 400);
    setMinimumSize(300, 300);
    MzPosSave1 = new TMzPosSave(this);
    MzPosSave1->setKey(QStringLiteral("OV.Stats"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 8, 8, 8);
    Stats = new TStatsFr(ASettings, ADb, FProfile, this);
    lay->addWidget(Stats);
    Stats->Init();
    Stats->SetOnButtonClick([this] { close(); });
    Stats->SetStatPeriodIdx(FProfile ? FProfile->StatPeriodIndex : 0);
    ApplyAuxFont(this);
    // Without a profile file name the position store keeps its default file. Otherwise the
    // position file sits beside the profile file and shares its base name.
    if (!ProfileFileName.isEmpty()) {
        const QFileInfo fi(ProfileFileName);
        MzPosSave1->setIniFileName(fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".notespos"));
    }
    MzPosSave1->RestorePos();
    EnsureFormOnScreen(this);
    TranslateCaptions(this, QStringLiteral("BroadcastStats.Captions"), false);
}

TBroadStatsFrm::~TBroadStatsFrm() = default;

void TBroadStatsFrm::keyPressEvent(QKeyEvent *AEvent)
{
    // Only Ctrl+Alt+F with no other modifier fills the page with generated data; the key is then
    // not passed on.
    if (AEvent->key() == Qt::Key_F && AEvent->modifiers() == (Qt::ControlModifier | Qt::AltModifier)) {
        Stats->CreateFakeData();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

void TBroadStatsFrm::closeEvent(QCloseEvent *AEvent)
{
    MzPosSave1->SavePos();
    if (FProfile)
        FProfile->StatPeriodIndex = Stats->cbStatPeriod->currentIndex();
    QWidget::closeEvent(AEvent);
}

TBroadStatsFrm *ShowBroadcastStats(TBroadcastSettings *ASettings, Tdm_stats *ADb, QWidget *AMainForm, TProfile *AProfile)
{
    if (gStatsWindow) {
        gStatsWindow->raise();
        gStatsWindow->activateWindow();
        return gStatsWindow;
    }
    gStatsWindow = new TBroadStatsFrm(ASettings, ADb, AProfile, AMainForm);
    gStatsWindow->show();
    return gStatsWindow;
}

TBroadStatsFrm *BroadcastStatsWindow()
{
    return gStatsWindow;
}
