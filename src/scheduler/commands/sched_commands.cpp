/*
 * Runs the scheduler commands that reach serial ports, send devices, programs, series, auto-intro
 * rules, the equaliser, notepad tabs, weather and DTMF, and wires this object into the scheduler
 * and the player. The constructor fills replaceable function members (tick count, series advance,
 * report, port opening, program start) with defaults and installs callbacks that capture this on
 * the scheduler, the fillers and the player. The destructor removes those callbacks, then joins
 * the workers and stops weather jobs and the DTMF checker. Writes to send devices and program
 * starts run on worker threads, which report back through Tell, queued to this object's thread.
 */
#include "scheduler/commands/sched_commands.h"

#include "audio/dsp/ov_dspmanager.h"
#include "audio/dsp/ov_eqpreset.h"
#include "audio/playback/eventlog_hook.h"
#include "audio/playlist/tracklist.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_profileitems.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/settings/com_stationtime.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_utils_process.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "player/tracklist.h"
#include "scheduler/engine/scheduler.h"
#include "scheduler/events/event_text.h"

#include <QMetaObject>

#include <cerrno>

namespace orvanta::scheduler {

namespace {

// 1800000 ms is 30 minutes, the least gap between weather commands when the source is limited.
constexpr qint64 kWeatherRateLimitMs = 1800000;

// "a, b ,c" gives "a", "b" and "c"; an empty string gives one empty name.
QStringList splitNames(const QString &ANames)
{
    QStringList out;
    for (const QString &n : ANames.split(QLatin1Char(',')))
        out << n.trimmed();
    return out;
}

} // namespace

TSchedulerCommands::TSchedulerCommands(TScheduler &AScheduler, QObject *AParent)
    : QObject(AParent), TickCount([] { return TickCount64(); }), AdvanceSeries([](const QString &AName) {
          // Nothing happens when MainTrackList is not a TTrackList.
          if (auto *list = dynamic_cast<TTrackList *>(MainTrackList))
              list->AdvanceSeries(AName);
      }),
      Report([](const QString &AText) { ReportPlaybackSafe(AText); }),
      OpenPort([](const QString &APath, int &AError) -> std::unique_ptr<ISerialPort> {
          return TSerialPort::Open(APath, AError);
      }),
      StartProgram([](const QString &AProgram, const QStringList &AArgs) { return ::StartProgram(AProgram, AArgs); }),
      FScheduler(AScheduler), FFillers(AScheduler.Events())
{
    // These callbacks capture this; the destructor clears them before this goes away.
    FScheduler.CheckFillers = [this](TSchedule &AEvent, TDateTime ANow) { FFillers.CheckFillers(AEvent, ANow); };
    FScheduler.OnScheduleLoaded = [this] { UpdateDtmfChecker(); };
    FFillers.Clock = [this] { return FScheduler.Now(); };
    // Registered as the global scheduler services; the destructor clears that only when it still
    // points here.
    orvanta::SetSchedulerServices(this);
    // Installed only if the player exists at construction; getfile files are never marked played
    // otherwise.
    if (dmPlayer)
        dmPlayer->MarkGetfilePlayed = [this](const QString &AFileName) { MarkGetfilePlayed(AFileName); };
    FScheduler.DtmfDigits = [this] { return FDtmf.Digits(false); };
}

TSchedulerCommands::~TSchedulerCommands()
{
    // Another object may have registered since, and it is left in place.
    if (orvanta::SchedulerServices() == this)
        orvanta::SetSchedulerServices(nullptr);
    if (dmPlayer)
        dmPlayer->MarkGetfilePlayed = nullptr;
    FScheduler.DtmfDigits = nullptr;
    FScheduler.CheckFillers = nullptr;
    FScheduler.OnScheduleLoaded = nullptr;
    // The callbacks are cleared first so the scheduler and player stop calling in, then the
    // workers are joined, because their lambdas capture this and call Tell.
    WaitWorkers();
    FWeather.StopAll();
    FDtmf.Stop();
}

void TSchedulerCommands::Tell(const QString &AText)
{
    // Callable from worker threads: the text is copied into the lambda, which runs on this
    // object's thread, and Report is checked when it runs.
    QMetaObject::invokeMethod(
        this,
        [this, AText] {
            if (Report)
                Report(AText);
        },
        Qt::QueuedConnection);
}

void TSchedulerCommands::RunWorker(std::function<void()> AFn)
{
    // Finished workers are joined here, so the list stays short over months of commands.
    for (auto it = FWorkers.begin(); it != FWorkers.end();) {
        // Done is set after AFn returns, so joining here waits at most for the thread's last
        // steps.
        if (it->Done->load()) {
            it->Thread.join();
            it = FWorkers.erase(it);
        } else {
            ++it;
        }
    }
    // The flag is shared by the thread and the list entry, so it outlives whichever ends first.
    auto done = std::make_shared<std::atomic<bool>>(false);
    FWorkers.push_back({std::thread([AFn = std::move(AFn), done] {
                            AFn();
                            done->store(true);
                        }),
                        done});
}

void TSchedulerCommands::WaitWorkers()
{
    // Blocks until every worker has finished, a worker stuck writing to a device included.
    for (TWorker &w : FWorkers)
        if (w.Thread.joinable())
            w.Thread.join();
    FWorkers.clear();
}

void TSchedulerCommands::UpdateRunIn()
{
    FScheduler.UpdateRunIn();
}

TSchedulerOnState TSchedulerCommands::SchedulerOn() const
{
    return FScheduler.State().SchedulerOn();
}

bool TSchedulerCommands::IsSchedulerManual() const
{
    return FScheduler.IsSchedulerManual();
}

QString TSchedulerCommands::LastEventTitle() const
{
    return FScheduler.LastEventTitle;
}

QString TSchedulerCommands::CurrentScheduleFile() const
{
    return FScheduler.CurrentScheduleFile;
}

void TSchedulerCommands::SetSchedulerOn(TSchedulerOnState AState)
{
    FScheduler.State().SetSchedulerOn(AState);
}

bool TSchedulerCommands::Manual() const
{
    return FScheduler.State().Manual();
}

void TSchedulerCommands::SetManual(bool AValue)
{
    FScheduler.State().SetManual(AValue);
}

int TSchedulerCommands::EventCount() const
{
    return FScheduler.Events().Count();
}

TSchedule *TSchedulerCommands::EventAt(int AIdx) const
{
    // Null for an index out of range.
    return AIdx >= 0 && AIdx < FScheduler.Events().Count() ? &FScheduler.Events().At(AIdx) : nullptr;
}

int TSchedulerCommands::InsertEventContent(TSchedule *AEvent, const QString &AFileText, int AIdx)
{
    return AEvent ? FScheduler.InsertEventContent(*AEvent, AFileText, AIdx) : 0;
}

// ---- events ----

void TSchedulerCommands::EnableEventsByGroup(const QString &ANames, bool AEnable)
{
    // The group name has its colour stripped before it is compared without case; OnListChanged is
    // called once after all events.
    const QStringList names = splitNames(ANames);
    for (int i = 0; i < FScheduler.Events().Count(); ++i) {
        TSchedule &e = FScheduler.Events().At(i);
        QString group = e.GroupName;
        orvanta::scheduler::ExtractGroupColor(group);
        for (const QString &n : names)
            if (group.compare(n, Qt::CaseInsensitive) == 0)
                e.EnabledEvent = AEnable;
    }
    if (FScheduler.OnListChanged)
        FScheduler.OnListChanged();
}

void TSchedulerCommands::EnableEventsByName(const QString &ANames, bool AEnable)
{
    const QStringList names = splitNames(ANames);
    for (int i = 0; i < FScheduler.Events().Count(); ++i) {
        TSchedule &e = FScheduler.Events().At(i);
        for (const QString &n : names)
            if (e.TaskName.compare(n, Qt::CaseInsensitive) == 0)
                e.EnabledEvent = AEnable;
    }
    if (FScheduler.OnListChanged)
        FScheduler.OnListChanged();
}

quint32 TSchedulerCommands::ExtractGroupColor(QString &AName)
{
    return quint32(orvanta::scheduler::ExtractGroupColor(AName));
}

// ---- serial lines, devices, programs ----

void TSchedulerCommands::SetComPortLine(const QString &ALine, bool AOn)
{
    // Example: "COM1: dtr" gives port "COM1" and word "dtr". Without a colon the word is empty, no
    // line is set and the EINVAL error is logged.
    const qsizetype colon = ALine.indexOf(QLatin1Char(':'));
    const QString port = (colon < 0 ? ALine : ALine.left(colon)).trimmed();
    const QString word = colon < 0 ? QString() : ALine.mid(colon + 1).trimmed();
    // A port is opened once and kept open in FPorts for later commands.
    auto it = FPorts.find(port);
    if (it == FPorts.end()) {
        // Only ports listed in SerialPorts are opened, through the path ListedDevicePath gives for
        // the name.
        const QString path = PlayerIni ? ListedDevicePath(PlayerIni->SerialPorts, port) : QString();
        if (path.isEmpty()) {
            WriteLog(QStringLiteral("Cannot open port \"%1\". Error: the port is not listed in the setting SerialPorts")
                         .arg(port),
                     rtError);
            return;
        }
        int err = 0;
        std::unique_ptr<ISerialPort> p = OpenPort ? OpenPort(path, err) : nullptr;
        if (!p) {
            WriteLog(QStringLiteral("Cannot open port \"%1\". Error: %2").arg(port).arg(err), rtError);
            return;
        }
        it = FPorts.emplace(port, std::move(p)).first;
    }
    int err = EINVAL;
    bool ok = false;
    // The word is compared with case; "txd" drives the break line.
    if (word == QLatin1String("dtr"))
        ok = it->second->SetLine(TPortLine::Dtr, AOn, err);
    else if (word == QLatin1String("txd"))
        ok = it->second->SetLine(TPortLine::Break, AOn, err);
    if (!ok)
        WriteLog(QStringLiteral("Cannot write to port \"%1\". Error: %2").arg(port).arg(err), rtError);
}

void TSchedulerCommands::ProcessSendCommand(const QString &ALowerCmd)
{
    // The first five characters are skipped; the rest is the device name, a blank and the data, so
    // "send dev1 hello" writes "hello" and CR LF to dev1.
    const QString rest = ALowerCmd.mid(5);
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        Report(QStringLiteral("send: Invalid command syntax"));
        return;
    }
    const QString name = rest.left(blank);
    const QString path = PlayerIni ? ListedDevicePath(PlayerIni->SendDevices, name) : QString();
    if (path.isEmpty()) {
        Report(QStringLiteral("send command error: the device \"%1\" is not listed in the setting SendDevices").arg(name));
        return;
    }
    // The data goes out in the local 8-bit encoding with CR LF, on a worker so a slow device does
    // not hold up the scheduler.
    const QByteArray data = rest.mid(blank + 1).toLocal8Bit() + "\r\n";
    RunWorker([this, path, data] {
        const QString err = WriteDevice(path, data);
        if (!err.isEmpty())
            Tell(QStringLiteral("send command error: ") + err);
    });
}

void TSchedulerCommands::ProcessRunCommand(const QString &ACmd)
{
    const QString line = ACmd.mid(4);
    QStringList args = orvanta::SplitCommandLine(line);
    if (args.isEmpty() || args.first().trimmed().isEmpty()) {
        Report(QStringLiteral("run command error: %1 (%2)").arg(QStringLiteral("no program given"), line));
        return;
    }
    const QString program = args.takeFirst();
    // StartProgram is copied, so the worker uses the function as it was when the command ran even
    // if the member is replaced.
    auto start = StartProgram;
    RunWorker([this, start, program, args, line] {
        const QString err = start ? start(program, args) : QStringLiteral("cannot start programs");
        if (!err.isEmpty())
            Tell(QStringLiteral("run command error: %1 (%2)").arg(err, line));
    });
}

// ---- series, auto-intro, equaliser ----

void TSchedulerCommands::ProcessSeriesCommand(const QString &ACmd)
{
    // Example: "series advance 'Tom''s show'" gives the name "Tom's show"; a name without quotes
    // is passed as it stands.
    const QString rest = ACmd.mid(7);
    if (!rest.toLower().startsWith(QLatin1String("advance ")))
        return;
    QString name = rest.mid(8);
    if (name.size() >= 2 && name.startsWith(QLatin1Char('\'')) && name.endsWith(QLatin1Char('\''))) {
        name = name.mid(1, name.size() - 2);
        name.replace(QLatin1String("''"), QLatin1String("'"));
    }
    if (AdvanceSeries)
        AdvanceSeries(name);
}

void TSchedulerCommands::ProcessAutoIntroCommand(const QString &ALowerCmd)
{
    QString rest = ALowerCmd.toLower().mid(10);
    bool enable = false;
    if (rest.startsWith(QLatin1String("enable"))) {
        enable = true;
        // "enable " and "disable " are skipped with their blank; the rest is a comma list of rule
        // names, and names that match no rule are ignored.
        rest = rest.mid(7);
    } else if (rest.startsWith(QLatin1String("disable"))) {
        rest = rest.mid(8);
    } else {
        Report(QStringLiteral("autintro: invalid command cyntax"));
        return;
    }
    if (!Profile)
        return;
    for (const QString &item : rest.split(QLatin1Char(',')))
        for (int i = 0; i < Profile->AutoJingles->Count(); ++i) {
            auto *rule = Profile->AutoJingles->Items(i);
            if (rule->Name.trimmed().compare(item.trimmed(), Qt::CaseInsensitive) == 0)
                rule->Enabled = enable;
        }
}

void TSchedulerCommands::ProcessEqPresetCommand(const QString &ALowerCmd)
{
    const QString name = ALowerCmd.mid(9);
    if (!PlayerIni)
        return;
    TDSPItemsC *list = PlayerIni->DSPList;
    int idx = -1;
    // Only the first integrated equaliser in DSPList takes the preset; with none the command does
    // nothing.
    for (int i = 0; i < list->Count() && idx < 0; ++i) {
        const TDSPItemC *item = list->Items(i);
        if (item->T == TDSPItemC::dspIntegrated && item->IntDSPKind == TDSPItemC::dspEqualizer)
            idx = i;
    }
    if (idx < 0)
        return;
    QVector<int> values;
    if (!LoadEqPreset(name, values)) {
        Report(QStringLiteral("Equalizer preset \"%1\" not found.").arg(name));
        return;
    }
    TDSPItemC *item = list->Items(idx);
    item->Params.clear();
    // The parameters stop at BandsNum and at the preset's value count, whichever is smaller.
    const int bands = SystemIni ? SystemIni->BandsNum : int(values.size());
    for (int i = 0; i < bands && i < values.size(); ++i)
        item->Params << QString::number(values.at(i));
    item->PresetName = name;
    // Only managers running this list's equaliser are updated; the others read the new parameters
    // when they start it.
    for (TDSPManager *m : DSPManagers())
        if (m->DSPList == list && m->IsRunning(idx))
            m->UpdateDSP(idx);
}

// ---- notepad ----

QString TSchedulerCommands::ProcessNotepadCommand(const QString &ACmd)
{
    const QString syntax = QStringLiteral("Invalid command syntax");
    QString rest = ACmd.mid(10);
    if (rest.isEmpty())
        return syntax;
    int zone = 0;
    // Example: "Z3 News;hello" gives zone 3, caption "News" and text "hello". A "Z" with no digit
    // gives zone 0, which searches zone 2 then zone 3; another digit, such as 5, searches neither
    // and reports a missing tab.
    if (rest.startsWith(u'Z') || rest.startsWith(u'z')) {
        zone = rest.size() > 1 && rest.at(1).isDigit() ? rest.at(1).digitValue() : 0;
        rest = rest.mid(3);
    }
    const qsizetype semi = rest.indexOf(u';');
    if (semi < 0)
        return syntax;
    const QString caption = rest.left(semi);
    const QString text = rest.mid(semi + 1).trimmed();
    // Tabs of type 7 are the notepad tabs; the caption is compared without case and not trimmed.
    constexpr int kNoteTab = 7;
    auto find = [&caption](const TPlaylistTabs *ATabs) {
        for (int i = 0; ATabs && i < ATabs->Count(); ++i)
            if (ATabs->Items(i)->TabType == kNoteTab && ATabs->Items(i)->Caption.compare(caption, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    int foundZone = 0, index = -1;
    if (Profile && (zone == 2 || zone == 0)) {
        index = find(Profile->Zone2Tabs);
        foundZone = 2;
    }
    if (Profile && index < 0 && (zone == 3 || zone == 0)) {
        index = find(Profile->Zone3Tabs);
        foundZone = 3;
    }
    if (index < 0)
        return QStringLiteral("Specified notepad tab does not exist.");
    if (ShowNotepadText)
        ShowNotepadText(foundZone, index, text);
    return QString();
}

// ---- weather ----

void TSchedulerCommands::ProcessWeatherCommand(const QString &ALowerCmd)
{
    if (!PlayerIni)
        return;
    const int source = PlayerIni->WeatherDataSource;
    // Only OpenWeatherMap with a non-empty key, or source 1, is unlimited. Example: source 0 with
    // a blank key, two commands ten minutes apart: the second is skipped.
    const bool limited = !((source == 0 && !PlayerIni->OpenWeatherMapApiKey.trimmed().isEmpty()) || source == 1);
    const qint64 now = TickCount ? TickCount() : TickCount64();
    // A tick of 0 means no command yet, or the last one failed.
    if (limited && FLastWeatherCommandTick != 0 && now - FLastWeatherCommandTick < kWeatherRateLimitMs) {
        WriteLog(QStringLiteral("Weather command skipped: rate limitation."), rtSystem);
        return;
    }
    // Stored before the job starts, so a second command while the first still runs is skipped too.
    FLastWeatherCommandTick = now;
    orvanta::weather::TWeatherJob job;
    job.Command = ALowerCmd;
    // Other sources leave ApiType and ApiKey at their defaults.
    if (source == 0) {
        job.ApiType = 1;
        job.ApiKey = PlayerIni->OpenWeatherMapApiKey.trimmed();
    } else if (source == 1) {
        job.ApiType = 2;
        job.ApiKey = PlayerIni->AccuWeatherApiKey;
    }
    job.XmlServiceUrl = PlayerIni->WeatherXmlServiceUrl;
    job.JsonServiceUrl = PlayerIni->WeatherJsonServiceUrl;
    job.ProxyUrl = PlayerIni->WeatherProxyUrl;
    // Tomorrow is taken from the station's clock.
    job.Tomorrow = DateTimeToQt(StationNow()).date().addDays(1);
    job.RetryDelayMs = WeatherRetryDelayMs;
    FWeather.Report = [this](const QString &AText) {
        if (Report)
            Report(AText);
    };
    FWeather.Start(job, [this] {
        if (Report)
            Report(QStringLiteral("Weather update failed."));
        // A failed update resets the tick, so the next weather command runs at once.
        FLastWeatherCommandTick = 0;
    });
}

// ---- DTMF ----

void TSchedulerCommands::StopDtmfChecker()
{
    FDtmf.Stop();
}

void TSchedulerCommands::UpdateDtmfChecker()
{
    // Also run on every schedule load through OnScheduleLoaded, so the checker follows the current
    // events.
    FDtmf.Update(FScheduler.Events());
}

} // namespace orvanta::scheduler
