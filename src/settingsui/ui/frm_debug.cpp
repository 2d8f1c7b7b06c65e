/*
 * Shows an always-on-top tool window that Timer1Timer refreshes every 100 ms. It lists the
 * playback engine's streams, the broadcast outputs' queued buffers, a few process figures and the
 * mixer clock. The figures come through an IDebugFigures object, TProgramDebugFigures unless the
 * caller passes one, and the orvanta Debug* text functions do the formatting. ToggleDebugWindow,
 * CloseDebugWindow and DebugWindow share one instance through window(), which empties when the
 * window deletes itself on close.
 */
#include "settingsui/ui/frm_debug.h"

#include "audio/device/audio_device.h"
#include "audio/engine/audio_engine.h"
#include "audio/engine/audio_preamp.h"
#include "audio/engine/audio_streammanager.h"
#include "audio/playback/audio_playback.h"
#include "core/settings/broadcast_outputs.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "platform/soundlib/soundlib.h"
#include "player/core/player_globals.h"
#include "player/overlay/ov_overlay.h"
#include "scheduler/commands/sched_commands.h"
#include "settingsui/debug/debug_texts.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

#include <time.h>

namespace {

// A function-local static QPointer. It turns null when the window is deleted, so callers can test
// it to see whether a window is open.
QPointer<TfrmDebug> &window()
{
    static QPointer<TfrmDebug> w;
    return w;
}

QLabel *debugLabel(QWidget *AParent, const char *AName, const QString &AText)
{
    auto *l = new QLabel(AText, AParent);
    l->setObjectName(QLatin1String(AName));
    // Texts can be selected with the mouse.
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

double seconds(const TPlaybackEngine &AEngine, TTimeMarkType AMark)
{
    // Time marks are divided by 1000, so a mark of 2500 gives 2.5 seconds.
    return AEngine.GetTimeMark(AMark) / 1000.0;
}

qint64 steadyMs()
{
    using namespace std::chrono;
    // steady_clock is monotonic, so changes to the wall clock do not disturb the load and
    // mixer-clock differences.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The running program's figures: its open file descriptors stand in for the handles, the scheduler's
// DTMF decoder, and the process's CPU time against the wall clock since the last refresh.
class TProgramDebugFigures : public orvanta::IDebugFigures
{
public:
    int OpenHandles() override
    {
        // Counts the entries of /proc/self/fd; where that directory does not exist, the result is
        // -1.
        const QDir fds(QStringLiteral("/proc/self/fd"));
        return fds.exists() ? int(fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size()) : -1;
    }
    QString DtmfDigits() override
    {
        orvanta::dtmf::TDtmfService *d = dtmf();
        return d ? d->Digits(false) : QString();
    }
    QString DtmfSourceStatus() override
    {
        orvanta::dtmf::TDtmfService *d = dtmf();
        return d ? d->SourceStatus() : QString();
    }
    double CpuLoad() override
    {
        // CLOCK_PROCESS_CPUTIME_ID counts the CPU time of all the process's threads, so the load
        // can pass 100 when several threads are busy.
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        const qint64 cpuNs = qint64(cpu.tv_sec) * 1000000000 + cpu.tv_nsec;
        const qint64 wallNs = steadyMs() * 1000000;
        // The load is the CPU time used since the last call divided by the wall time since then:
        // 50 ms of CPU in 100 ms gives 50. The first call only records the start values and
        // returns 0, as does a call with no wall time passed.
        double load = 0;
        if (FWallNs > 0 && wallNs > FWallNs)
            load = 100.0 * double(cpuNs - FCpuNs) / double(wallNs - FWallNs);
        FCpuNs = cpuNs;
        FWallNs = wallNs;
        return load;
    }

private:
    static orvanta::dtmf::TDtmfService *dtmf()
    {
        // dynamic_cast yields null when the scheduler services are absent or not
        // TSchedulerCommands, and then both DTMF texts are empty.
        auto *c = dynamic_cast<orvanta::scheduler::TSchedulerCommands *>(orvanta::SchedulerServices());
        return c ? &c->Dtmf() : nullptr;
    }
    qint64 FCpuNs = 0, FWallNs = 0;
};

} // namespace

// An always-on-top tool window; a null AFigures selects TProgramDebugFigures.
TfrmDebug::TfrmDebug(QWidget *AOwner, TPlayback *APlayback, std::unique_ptr<orvanta::IDebugFigures> AFigures)
    : QWidget(AOwner, Qt::Tool | Qt::WindowStaysOnTopHint), FPlayback(APlayback),
      FFigures(AFigures ? std::move(AFigures) : std::make_unique<TProgramDebugFigures>())
{
    setObjectName(QStringLiteral("frmDebug"));
    setWindowTitle(QStringLiteral("Debug window"));
    setAttribute(Qt::WA_DeleteOnClose);
    lbStreams = debugLabel(this, "lbStreams", QString());
    lbStreams->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbStreams->setMinimumSize(420, 360);
    Label17 = debugLabel(this, "Label17", QStringLiteral("StreamBuf"));
    Label17->setMinimumHeight(60);
    Label17->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label15 = debugLabel(this, "Label15", QStringLiteral("H = "));
    Label27 = debugLabel(this, "Label27", QStringLiteral("DTMF="));
    Label16 = debugLabel(this, "Label16", QStringLiteral("URL="));
    Label26 = debugLabel(this, "Label26", QStringLiteral("T = "));
    Label28 = debugLabel(this, "Label28", QStringLiteral("Load ="));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbStreams, 1);
    layout->addWidget(Label15);
    layout->addWidget(Label17);
    layout->addWidget(Label27);
    layout->addWidget(Label16);
    layout->addWidget(Label26);
    layout->addWidget(Label28);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TfrmDebug::Timer1Timer);
    Timer1->start();
    // Called once directly so the labels are filled before the first 100 ms tick.
    Timer1Timer();
    TranslateCaptions(this, QStringLiteral("Debug.Captions"), false);
}

TfrmDebug::~TfrmDebug() = default;

void TfrmDebug::Timer1Timer()
{
    QList<orvanta::TDebugEngine> engines;
    // Without a playback or stream manager the list stays empty, and DebugEnginesText gets no
    // engines.
    if (FPlayback && FPlayback->StreamManager())
        for (const auto &e : FPlayback->StreamManager()->List()) {
            orvanta::TDebugEngine d;
            d.State = e->PlaybackState();
            d.FileName = e->FN();
            d.FadeIn = seconds(*e, tmFadeIn);
            d.Mix = seconds(*e, tmMix);
            d.FadeOut = seconds(*e, tmFadeOut);
            d.FadeOutDuration = seconds(*e, tmFadeOutDuration);
            d.CueIn = seconds(*e, tmCueIn);
            // Cue-out is shown as the distance from the end, so a 180 s track cued out at 175 s
            // gives 5.
            d.CueOutFromEnd = seconds(*e, tmLen) - seconds(*e, tmCueOut);
            d.Volume = e->GetVolume();
            // Preamp may be null, and then the level fields keep their defaults.
            if (const TPreampValues *p = e->Preamp()) {
                d.LevelDb = p->GetLevel();
                d.LevelStr = p->GetLevelStr();
            }
            engines << d;
        }
    // Without an overlay manager the overlay volume is passed as 0, and without playback both file
    // types are 0.
    const int overlayVolume = OverlayManager ? OverlayManager->GetPlaylistVolume(nullptr) : 0;
    const QString text = orvanta::DebugEnginesText(engines, overlayVolume, FPlayback ? FPlayback->CurrentFileType() : 0,
                                                   FPlayback ? FPlayback->PrevTrack().FileType : 0);
    lbStreams->setText(text);
    lbStreams->setToolTip(text);

    QList<orvanta::TDebugOutput> outputs;
    if (PlayerIni) {
        // The broadcast lock is held while the outputs are walked and each split channel is
        // queried.
        orvanta::BroadcastLocker lock;
        for (int i = 0; i < PlayerIni->BOutputs->Count(); ++i) {
            const TBroadcastOutput *o = PlayerIni->BOutputs->Items(i);
            // An output without a split channel counts 0 queued bytes, and seconds are computed
            // only for a positive byte count.
            const qint64 queued = o->SplitChan ? sl::streamQueued(o->SplitChan) : 0;
            outputs << orvanta::TDebugOutput{queued, queued > 0 ? sl::channelBytesToSeconds(o->SplitChan, queued) : 0.0,
                                             o->LastQMinute};
        }
    }
    Label17->setText(orvanta::DebugBuffersText(outputs));

    const orvanta::TDebugFigureTexts figures = orvanta::DebugFigureTexts(*FFigures);
    Label15->setText(figures.Handles);
    Label27->setText(figures.Dtmf);
    Label16->setText(figures.Url);
    Label28->setText(figures.Cpu);

    if (Audio && Audio->MainMixer()) {
        const qint64 pos = sl::channelPosition(Audio->MainMixer());
        // The mixer position in bytes becomes milliseconds, and MixerClockText gets it along with
        // steadyMs minus MixerStart. Without a mixer the label keeps its previous text.
        const qint64 posMs = pos > 0 ? qint64(sl::channelBytesToSeconds(Audio->MainMixer(), pos) * 1000) : 0;
        Label26->setText(orvanta::MixerClockText(posMs, steadyMs() - Audio->MixerStart()));
    }
}

void TfrmDebug::keyPressEvent(QKeyEvent *AEvent)
{
    // Typed characters go nowhere; other keys (Esc, shortcuts) as usual.
    if (!AEvent->text().isEmpty() && AEvent->text().at(0).isPrint()) {
        AEvent->accept();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

void ToggleDebugWindow(QWidget *AOwner, TPlayback *APlayback)
{
    // A second call closes the open window. WA_DeleteOnClose then deletes it and window() becomes
    // null, so the next call makes a new one.
    if (window()) {
        window()->close();
        return;
    }
    window() = new TfrmDebug(AOwner, APlayback);
    window()->show();
}

void CloseDebugWindow()
{
    if (window())
        window()->close();
}

TfrmDebug *DebugWindow()
{
    return window();
}
