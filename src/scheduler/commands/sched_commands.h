#pragma once

// The scheduler's services: its command handlers as the command executor calls them (random playlists, getfile and its
// deletions, enabling events, serial lines, "send", "run", series, auto-intro rules, equaliser presets,
// weather, the DTMF decoder) and the fillers. Installs itself as the executor's scheduler services and
// hooks the decoder and the fillers into the scheduler's tick for its lifetime. Main thread; "run", "send" and "weather" hand their work to workers.

#include "scheduler/commands/serial_port.h"
#include "scheduler/dtmf/dtmf_service.h"
#include "scheduler/fillers/fillers.h"
#include "services/scheduler/scheduler_services.h"
#include "scheduler/weather/weather_thread.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <thread>

namespace orvanta::scheduler {

class TScheduler;

class TSchedulerCommands : public QObject, public ISchedulerServices
{
public:
    // AScheduler outlives this object.
    explicit TSchedulerCommands(TScheduler &AScheduler, QObject *AParent = nullptr);
    ~TSchedulerCommands() override;

    TSchedulerOnState SchedulerOn() const override;
    void SetSchedulerOn(TSchedulerOnState AState) override;
    bool Manual() const override;
    void SetManual(bool AValue) override;
    bool IsSchedulerManual() const override;
    QString LastEventTitle() const override;
    QString CurrentScheduleFile() const override;
    void UpdateRunIn() override;
    int EventCount() const override;
    TSchedule *EventAt(int AIdx) const override;
    int InsertEventContent(TSchedule *AEvent, const QString &AFileText, int AIdx) override;

    QString GetRandomFileFromFolder(const QString &ACmd, int AIdx) override;
    QString ProcessGetfileCommand(const QString &ACmd) override;
    void ProcessRunCommand(const QString &ACmd) override;
    void ProcessWeatherCommand(const QString &ALowerCmd) override;
    void ProcessSeriesCommand(const QString &ACmd) override;
    void ProcessSendCommand(const QString &ALowerCmd) override;
    void SetComPortLine(const QString &ALine, bool AOn) override;
    void StopDtmfChecker() override;
    void UpdateDtmfChecker() override;
    void EnableEventsByGroup(const QString &ANames, bool AEnable) override;
    void EnableEventsByName(const QString &ANames, bool AEnable) override;
    quint32 ExtractGroupColor(QString &AName) override;
    void ProcessAutoIntroCommand(const QString &ALowerCmd) override;
    void ProcessEqPresetCommand(const QString &ALowerCmd) override;

    // "load text [Z2 |Z3 ]<caption>;<text or file>": shows the text (or the file's contents) in that notepad
    // tab through ShowNotepadText. The error text, empty on success. Called by the main window.
    QString ProcessNotepadCommand(const QString &ACmd);
    // The main window's side: the notepad page AIndex of zone AZone (2 or 3) shows AText or the file it names.
    std::function<void(int AZone, int AIndex, const QString &AText)> ShowNotepadText;

    // A file fetched by "getfile ... /delete" was used: the next "getfile" deletes it.
    void MarkGetfilePlayed(const QString &AFileName);
    // The files waiting for deletion (false) or used (true), for the debug view and tests.
    const std::vector<std::pair<QString, bool>> &GetfileDeleteList() const { return FDeleteList; }
    // Waits for the "run" and "send" workers started so far.
    void WaitWorkers();

    orvanta::dtmf::TDtmfService &Dtmf() { return FDtmf; }
    orvanta::weather::TWeatherRunner &Weather() { return FWeather; }
    TFillers &Fillers() { return FFillers; }

    // Seams for tests: the millisecond tick of the weather rate limit, the series advance, the operator's
    // messages (ReportPlaybackText, queued from workers) and the port opener.
    std::function<qint64()> TickCount;
    std::function<void(const QString &)> AdvanceSeries;
    std::function<void(const QString &)> Report;
    std::function<std::unique_ptr<ISerialPort>(const QString &APath, int &AError)> OpenPort;
    std::function<QString(const QString &AProgram, const QStringList &AArgs)> StartProgram;
    int WeatherRetryDelayMs = 10000;

private:
    void DeleteUsedGetfileFiles();
    bool DeleteAllowed(const QString &AFileName) const;
    void RunWorker(std::function<void()> AFn);
    void Tell(const QString &AText);

    TScheduler &FScheduler;
    std::vector<std::pair<QString, bool>> FDeleteList;
    std::map<QString, std::unique_ptr<ISerialPort>> FPorts;
    qint64 FLastWeatherCommandTick = 0;
    orvanta::dtmf::TDtmfService FDtmf;
    orvanta::weather::TWeatherRunner FWeather;
    TFillers FFillers;
    struct TWorker
    {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Done;
    };
    std::list<TWorker> FWorkers;
};

} // namespace orvanta::scheduler
