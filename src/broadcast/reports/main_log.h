#pragma once

// The station's event log: the recent lines in memory (the report view's model), every line appended to
// the day's report file ("<report folder>/yyyy-mm-dd.csv", UTF-16LE, CR LF) by a writer thread, server and
// error lines handed to the notifications. Main thread only; installed as the writer behind WriteLog.

#include "audio/playback/eventlog_hook.h"
#include "core/util/mz_datetime.h"
#include "core/util/notify_type.h"

#include <QAbstractTableModel>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class TLog;

enum TReportFilter { rfAll, rfErrors, rfScheduler, rfTracks };

struct TMainLogEntry {
    QString Time;
    TDateTime Date = 0; // the day only
    QString Kind;
    QString Event;
    QString Filename;
};

using TNotificationSenderFn = std::function<void(const QString &AText, TOVNotifyType AType)>;

namespace orvanta {
// The notifications install their sender here; an empty function removes it.
void SetEventLogNotificationSender(TNotificationSenderFn ASender);
} // namespace orvanta

// The report file of a day; 0 means today by station time.
QString GetReportFileName(TDateTime ADate);
QString ReportKindText(TReportType AType);

class TMainLog : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TMainLog(QObject *AParent = nullptr);
    ~TMainLog() override;

    // Yesterday's file (when below 10 MiB) and today's.
    void Load();
    // Throws std::logic_error off the main thread.
    void Log(const QString &AString, TReportType AType, const QString &AFileName, const TPlaylistEntry *ATrack);
    void PushDoNotNotify() { FPushSkipNotify = true; }
    void AddLogError(const QString &AText);

    TReportFilter Filter() const { return FFilter; }
    void SetFilter(TReportFilter AFilter);
    void RebuildListView();
    const std::vector<std::unique_ptr<TMainLogEntry>> &Entries() const { return FList; }
    const TMainLogEntry *VisibleEntry(int ARow) const;

    // The current report writer's file; empty before the first line.
    QString ReportFileName() const;
    // Waits (processing nothing) until the writer has taken every line, at most AMs; true when it has.
    bool WaitReportWritten(int AMs) const;

    // For tests: the station clock and the time-of-day form (-1: the profile's ForceClock24h).
    void SetClock(std::function<TDateTime()> AClock) { FClock = std::move(AClock); }
    void SetClock24h(int AOn) { FClock24h = AOn; }

    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;

private:
    bool PassesFilter(const TMainLogEntry &AEntry) const;
    void LoadReportFile(const QString &AFileName);
    void CheckReportWriter();
    QString TimeText(TDateTime ANow) const;
    TDateTime Now() const;
    void AppendVisible(const TMainLogEntry &AEntry);

    bool FPushSkipNotify = false;
    std::unique_ptr<TLog> FLogger;
    bool FInWriteLog = false;
    bool FWriteFailureReported = false;
    std::vector<std::unique_ptr<TMainLogEntry>> FList;
    std::vector<const TMainLogEntry *> FVisible;
    TReportFilter FFilter = rfAll;
    std::function<TDateTime()> FClock;
    int FClock24h = -1;
    QTimer FWriterCheck;
};

namespace orvanta {
// Makes ALog the log behind WriteLog (nullptr removes it). Not owned.
void InstallMainLog(TMainLog *ALog);
TMainLog *MainLog();
} // namespace orvanta

// From any thread: on the main thread (the caller waits) the next line is kept from the notifications and
// AText is logged as an error. Nothing while no event log exists.
void ReportErrorNoNotify(const QString &AText);
