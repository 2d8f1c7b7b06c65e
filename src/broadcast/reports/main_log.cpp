/*
 * Keeps the station's event log. Each Log call on the main thread appends an entry to FList, shows
 * it in FVisible when it passes the current filter, hands a CSV line to a TLog writer for the
 * station day's report file, and forwards server or error lines to the installed notification
 * sender. InstallMainLog sets an event-log writer that calls Log directly on the main thread and
 * queues worker lines to the main thread with a copied track. Load rebuilds the list from
 * yesterday's and today's report files. FVisible holds raw pointers into FList, so every removal
 * from FList happens inside a model reset.
 */
#include "broadcast/reports/main_log.h"

#include "broadcast/reports/report_csv.h"
#include "broadcast/reports/track_xml.h"
#include "broadcast/stats/broadcast_stats.h"
#include "core/items/basetype.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/util/ansi_text.h"
#include "core/util/mz_log.h"
#include "core/util/mz_text.h"
#include "core/util/mz_utils_thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QThread>

#include <cmath>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace {

// Log trims when the list reaches 1301 entries, dropping the oldest 100, so it holds 1201 right
// after a trim.
constexpr int kMaxEntries = 1300;
constexpr int kTrimCount = 100;
// Only the last 1200 lines of each loaded file become entries; for a 1500-line file the first 300
// are skipped and reported.
constexpr int kLoadLines = 1200;
// 10 MiB; a yesterday file of this size or more is not loaded at all.
constexpr qint64 kYesterdayLimit = 10485760;

// Guards only gSender, because SetEventLogNotificationSender may be called from any thread.
std::mutex gSenderLock;
TNotificationSenderFn gSender;
TMainLog *gMainLog = nullptr;

void sendNotification(const QString &AText, TOVNotifyType AType)
{
    // The sender is copied under the lock and called outside it, so a sender that logs or replaces
    // itself does not wait on gSenderLock.
    TNotificationSenderFn sender;
    {
        std::lock_guard<std::mutex> g(gSenderLock);
        sender = gSender;
    }
    if (sender)
        sender(AText, AType);
}

// CR LF goes first so "a\r\nb" becomes "a b", not "a  b"; lone CR and LF also become spaces,
// keeping each entry on one report line.
QString oneLine(QString S)
{
    S.replace(QLatin1String("\r\n"), QLatin1String(" "));
    S.replace(QLatin1Char('\r'), QLatin1Char(' '));
    S.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return S;
}

// The locale's long time without a zone name.
QString longTimeFormat()
{
    QString f = QLocale::system().timeFormat(QLocale::LongFormat);
    // Removing every 't' drops the zone-name pattern letter; trimmed then removes the space it
    // leaves at the end.
    f.remove(QLatin1Char('t'));
    return f.trimmed();
}

// Chooses the decoding from a byte-order mark (UTF-16 LE, UTF-16 BE, or UTF-8 with the mark
// stripped) and falls back to the ANSI code page when there is none.
QString decodeReport(const QByteArray &AData)
{
    if (AData.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringConverter::Utf16LE).decode(AData.mid(2));
    if (AData.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringConverter::Utf16BE).decode(AData.mid(2));
    if (AData.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(AData.mid(3));
    return orvanta::ansiToUnicode(AData);
}

} // namespace

namespace orvanta {

void SetEventLogNotificationSender(TNotificationSenderFn ASender)
{
    std::lock_guard<std::mutex> g(gSenderLock);
    gSender = std::move(ASender);
}

void InstallMainLog(TMainLog *ALog)
{
    // gMainLog is set before the writer is installed, and the lambda reads it at call time;
    // nullptr clears the writer.
    gMainLog = ALog;
    if (!ALog) {
        setEventLogWriter({});
        return;
    }
    setEventLogWriter([](const QString &AMsg, TReportType AType, const QString &AFileName, const TPlaylistEntry *ATrack) {
        if (IsMainThread()) {
            if (gMainLog)
                gMainLog->Log(AMsg, AType, AFileName, ATrack);
            return;
        }
        // A worker's line is not lost: the main thread writes it.
        std::optional<TPlaylistEntry> track;
        // The track is copied into the queued call because the caller's pointer need not live
        // until the main thread runs it; the queued call checks gMainLog again because the log may
        // be uninstalled by then.
        if (ATrack)
            track = *ATrack;
        QueueInMainThread([AMsg, AType, AFileName, track] {
            if (gMainLog)
                gMainLog->Log(AMsg, AType, AFileName, track ? &*track : nullptr);
        });
    });
}

TMainLog *MainLog()
{
    return gMainLog;
}

} // namespace orvanta

QString GetReportFileName(TDateTime ADate)
{
    // ADate 0 stands for StationNow. The year is padded to four digits and the month and day to
    // two, so names sort by date.
    const QDate d = DateTimeToQt(ADate == 0 ? StationNow() : ADate).date();
    return GetReportFolder() + QStringLiteral("/%1-%2-%3.csv")
                                   .arg(d.year(), 4, 10, QLatin1Char('0'))
                                   .arg(d.month(), 2, 10, QLatin1Char('0'))
                                   .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QString ReportKindText(TReportType AType)
{
    // rtNone and any unlisted value give an empty kind, which the rfTracks filter treats as a
    // track line.
    switch (AType) {
    case rtSystem: return QStringLiteral("system");
    case rtBroadcast: return QStringLiteral("broadcast");
    case rtError: return QStringLiteral("error");
    case rtScheduler: return QStringLiteral("scheduler");
    case rtPlayback: return QStringLiteral("playback");
    case rtNone: break;
    }
    return QString();
}

void ReportErrorNoNotify(const QString &AText)
{
    try {
        // RunInMainThread makes the caller wait, and that keeps the by-reference AText alive.
        // PushDoNotNotify affects only the next Log call, because Log clears the flag after one
        // line.
        RunInMainThread([&AText] {
            if (TMainLog *l = orvanta::MainLog()) {
                l->PushDoNotNotify();
                WriteLog(AText, rtError);
            }
        });
    } catch (const orvanta::EMainThreadCallAborted &) {
        // Shutting down: the main thread no longer takes lines.
    }
}

TMainLog::TMainLog(QObject *AParent) : QAbstractTableModel(AParent)
{
    // The timer is only set up here; Log starts it when it creates a report writer.
    FWriterCheck.setInterval(1000);
    connect(&FWriterCheck, &QTimer::timeout, this, &TMainLog::CheckReportWriter);
}

TMainLog::~TMainLog()
{
    // Uninstalls only when this object is the installed log, so a log installed later is left in
    // place.
    if (orvanta::MainLog() == this)
        orvanta::InstallMainLog(nullptr);
}

TDateTime TMainLog::Now() const
{
    // FClock replaces the station clock, so tests can fix the time.
    return FClock ? FClock() : StationNow();
}

QString TMainLog::TimeText(TDateTime ANow) const
{
    // FClock24h -1 defers to the profile's ForceClock24h (locale format when there is no profile),
    // 0 forces the locale's long format, and any other value forces HH:mm:ss.
    const bool h24 = FClock24h >= 0 ? FClock24h != 0 : (Profile && Profile->ForceClock24h);
    const QTime t = DateTimeToQt(ANow).time();
    return h24 ? t.toString(QStringLiteral("HH:mm:ss")) : QLocale::system().toString(t, longTimeFormat());
}

bool TMainLog::PassesFilter(const TMainLogEntry &AEntry) const
{
    switch (FFilter) {
    case rfAll: return true;
    case rfErrors: return AEntry.Kind == QLatin1String("error");
    case rfScheduler: return AEntry.Kind == QLatin1String("scheduler");
    // Matches entries whose kind is empty: rtNone lines and loaded lines whose kind field was
    // empty.
    case rfTracks: return AEntry.Kind.isEmpty();
    }
    return true;
}

void TMainLog::SetFilter(TReportFilter AFilter)
{
    FFilter = AFilter;
    RebuildListView();
}

void TMainLog::RebuildListView()
{
    // A full reset, because every visible row is rebuilt from FList.
    beginResetModel();
    FVisible.clear();
    for (const auto &e : FList)
        if (PassesFilter(*e))
            FVisible.push_back(e.get());
    endResetModel();
}

void TMainLog::AppendVisible(const TMainLogEntry &AEntry)
{
    if (!PassesFilter(AEntry))
        return;
    // Adds exactly one row, whose index is the old FVisible size.
    beginInsertRows(QModelIndex(), int(FVisible.size()), int(FVisible.size()));
    FVisible.push_back(&AEntry);
    endInsertRows();
}

const TMainLogEntry *TMainLog::VisibleEntry(int ARow) const
{
    // An out-of-range row gives nullptr, which data turns into an empty value.
    return ARow >= 0 && ARow < int(FVisible.size()) ? FVisible[std::size_t(ARow)] : nullptr;
}

// Adds an in-memory entry only: it is not written to the report file and sends no notification.
void TMainLog::AddLogError(const QString &AText)
{
    auto e = std::make_unique<TMainLogEntry>();
    const TDateTime now = Now();
    e->Time = TimeText(now);
    // Date keeps the day alone; a TDateTime of 45000.75 gives 45000.
    e->Date = std::floor(now);
    e->Kind = QStringLiteral("error");
    e->Event = AText;
    FList.push_back(std::move(e));
    AppendVisible(*FList.back());
}

void TMainLog::Log(const QString &AString, TReportType AType, const QString &AFileName, const TPlaylistEntry *ATrack)
{
    if (!orvanta::IsMainThread())
        throw std::logic_error("MainLog.Log call from worker thread.");
    // A line logged while another line is being logged, for example from the sender, is dropped.
    // No line is logged while the application is closing.
    if (FInWriteLog || QCoreApplication::closingDown())
        return;
    FInWriteLog = true;
    struct Clear {
        bool &F;
        // Resets FInWriteLog on every way out of Log, including exceptions.
        ~Clear() { F = false; }
    } clear{FInWriteLog};
    // Keeps a replaced writer alive until Log returns, after the new writer already has its line.
    std::unique_ptr<TLog> oldLogger;
    // Taken from Now, so lines go to a new file from station midnight on.
    const QString fileName = GetReportFileName(Now());

    bool trimmed = false;
    FList.push_back(std::make_unique<TMainLogEntry>());
    // e stays valid across the erase below, because only the first 100 pointers move and the entry
    // itself is owned by its unique_ptr.
    TMainLogEntry &e = *FList.back();
    if (FList.size() > std::size_t(kMaxEntries)) {
        // The views must not see the visible rows of the entries about to go.
        beginResetModel();
        FVisible.clear();
        FList.erase(FList.begin(), FList.begin() + kTrimCount);
        endResetModel();
        trimmed = true;
    }
    const TDateTime now = Now();
    e.Time = TimeText(now);
    e.Date = std::floor(now);
    e.Kind = ReportKindText(AType);
    e.Event = oneLine(AString);
    e.Filename = AFileName;
    QString trackField;
    if (ATrack) {
        trackField = BuildTrackXml(*ATrack, false);
        const QString extra = QStringLiteral("SKIPREPORT=\"%1\" ").arg(ATrack->SkipReport ? QStringLiteral("True") : QStringLiteral("False")) +
                              QStringLiteral("LISTENERS=\"%1\" ").arg(GetTotalListeners()) +
                              QStringLiteral("IDENT=\"%1\" ").arg(EscapeXml(ATrack->Identifier));
        // Puts the three attributes, each ending in a space, at character 7 of BuildTrackXml's
        // text.
        trackField.insert(7, extra);
        // Control characters become spaces so the XML stays one field on one report line.
        for (QChar &c : trackField)
            if (c.unicode() < 0x20)
                c = QChar(u' ');
    }
    // After a trim the whole view is rebuilt, since FVisible was cleared in the reset.
    if (trimmed)
        RebuildListView();
    else
        AppendVisible(e);

    try {
        QStringList fields{e.Time, e.Kind, e.Event, e.Filename};
        if (ATrack)
            fields << trackField;
        const QString line = JoinReportFields(fields);
        // Without PlayerIni, reports are written.
        if (!PlayerIni || PlayerIni->MakeReport) {
            // A new writer starts when there is none or the day's file name differs, compared
            // without case. Resetting FWriteFailureReported lets a failure of the new file be
            // reported once again.
            if (!FLogger || FLogger->FileName().compare(fileName, Qt::CaseInsensitive) != 0) {
                oldLogger = std::move(FLogger);
                FLogger = std::make_unique<TLog>(fileName, 0, QStringConverter::Utf16LE);
                FWriteFailureReported = false;
                FWriterCheck.start();
            }
            FLogger->Log(line, false);
        }
        // The skip flag covers one line and is cleared on both the normal and the exception path.
        if (!FPushSkipNotify) {
            // Lines containing " (output " go out as server notifications, even for rtError.
            // "Cannot start broadcasting" lines are dropped while the encoder filter is on, which
            // is the default without PlayerIni. Other rtError lines go out as errors, and all
            // remaining lines send nothing.
            if (AString.contains(QLatin1String(" (output "), Qt::CaseInsensitive)) {
                const bool filter = !PlayerIni || PlayerIni->NotifyFilterEncoderErrors;
                if (!(filter && AString.contains(QLatin1String("Cannot start broadcasting"))))
                    sendNotification(AString, ntServer);
            } else if (AType == rtError) {
                sendNotification(AString, ntError);
            }
        }
        FPushSkipNotify = false;
    } catch (const std::exception &ex) {
        FPushSkipNotify = false;
        // A failure to write or notify becomes an in-memory error entry that names the report
        // file.
        AddLogError(QStringLiteral("Error saving report to \"%1\": %2").arg(fileName, QString::fromUtf8(ex.what())));
    }
    // Also checked right after each line, not only on the one-second timer.
    CheckReportWriter();
}

// A report file that cannot be written (locked, read-only, disk full) keeps its lines queued in the writer,
// which tries again every second; the operator is told once per writer.
void TMainLog::CheckReportWriter()
{
    if (!FLogger || FWriteFailureReported || FLogger->FailedWrites() == 0)
        return;
    FWriteFailureReported = true;
    AddLogError(QStringLiteral("Report file \"%1\" cannot be written; its lines are kept and written when it can be.")
                    .arg(FLogger->FileName()));
}

QString TMainLog::ReportFileName() const
{
    return FLogger ? FLogger->FileName() : QString();
}

bool TMainLog::WaitReportWritten(int AMs) const
{
    QElapsedTimer t;
    t.start();
    // Only waits until the writer's queue is empty. It sleeps 5 ms between checks and processes no
    // events.
    while (FLogger && FLogger->HasQueuedLines()) {
        if (t.elapsed() > AMs)
            return false;
        QThread::msleep(5);
    }
    // The writer has taken the lines; give it the moment to append them.
    QThread::msleep(50);
    return true;
}

void TMainLog::Load()
{
    beginResetModel();
    // Both containers are cleared inside one reset, because FVisible points into FList.
    FList.clear();
    FVisible.clear();
    endResetModel();
    // A missing yesterday file has size 0 and so passes the size test; LoadReportFile then returns
    // at once.
    const QString yesterday = GetReportFileName(std::floor(Now()) - 1);
    if (QFileInfo(yesterday).size() < kYesterdayLimit)
        LoadReportFile(yesterday);
    LoadReportFile(GetReportFileName(std::floor(Now())));
    // AddLogError entries made during loading sit in FList among the loaded lines. The "skipped"
    // note comes before that file's lines and the "unreadable" note after them.
    RebuildListView();
}

void TMainLog::LoadReportFile(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly)) {
        AddLogError(QStringLiteral("Error opening report: %1").arg(f.errorString()));
        return;
    }
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        AddLogError(QStringLiteral("Error opening report: %1").arg(f.errorString()));
        return;
    }
    // Split on CR LF; the empty piece after the final CR LF is dropped.
    QStringList lines = decodeReport(data).split(QLatin1String("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    TDateTime date = 0;
    // The base name yyyy-mm-dd gives every loaded entry its day; a name that does not parse gives
    // 0.
    if (!TryStrToDateTimeISO(QFileInfo(AFileName).completeBaseName(), date))
        date = 0;
    qsizetype first = 0;
    if (lines.size() > kLoadLines) {
        first = lines.size() - kLoadLines;
        AddLogError(QStringLiteral("Loading log: skipped %1 entries.").arg(first));
    }
    int broken = 0;
    for (qsizetype i = first; i < lines.size(); ++i) {
        const QStringList fields = SplitReportLine(lines.at(i));
        // A line needs at least four fields, and a fifth (track XML) field is ignored. Shorter
        // lines count as unreadable unless they are blank.
        if (fields.size() <= 3) {
            if (!lines.at(i).trimmed().isEmpty())
                ++broken;
            continue;
        }
        auto e = std::make_unique<TMainLogEntry>();
        e->Time = fields.at(0);
        e->Date = date;
        e->Kind = fields.at(1);
        e->Event = fields.at(2);
        e->Filename = fields.at(3);
        FList.push_back(std::move(e));
    }
    if (broken > 0)
        AddLogError(QStringLiteral("Loading log: %1 unreadable lines skipped in \"%2\".").arg(broken).arg(AFileName));
}

int TMainLog::rowCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : int(FVisible.size());
}

int TMainLog::columnCount(const QModelIndex &AParent) const
{
    // Four columns, matching the four cases in data and the four header names.
    return AParent.isValid() ? 0 : 4;
}

QVariant TMainLog::data(const QModelIndex &AIndex, int ARole) const
{
    const TMainLogEntry *e = VisibleEntry(AIndex.row());
    if (!e || ARole != Qt::DisplayRole)
        return {};
    switch (AIndex.column()) {
    case 0: return e->Time;
    case 1: return e->Kind;
    case 2: return e->Event;
    case 3: return e->Filename;
    default: return {};
    }
}

QVariant TMainLog::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole)
        return {};
    static const char *const names[] = {"Time", "Type", "Event", "File"};
    return ASection >= 0 && ASection < 4 ? QString::fromLatin1(names[ASection]) : QVariant();
}
