#pragma once

// The update check: one POST to the configured address on a worker thread, whose reply's first two lines
// are the newest version and its release date. Nothing is downloaded or installed: a newer version is only
// announced (the program comes from source or a package).

#include "services/settingsui/settings_windows.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <thread>

namespace orvanta {

// The text that stands for the newest version when the request failed.
inline constexpr const char *UpdateHttpErrorText = "HTTP error. Try again later.";

// Where the check asks; empty: no check (the window says so and the periodic check stays off). Set by the
// build (ORVANTA_UPDATE_CHECK_URL) and by tests.
QString UpdateCheckAddress();
void SetUpdateCheckAddress(const QString &AUrl);

// What a finished check means for the window.
enum class TUpdateVerdict { Newer, Latest, Error };

// The reply's text read into ALatest/ADate: lines 1 and 2 with three lines or more, else "n/a" and no date.
void ReadUpdateReply(const QString &AReply, QString &ALatest, QString &ADate);
// Newer: offered, newer than installed (compared by numbers) and dated; Latest: offered and not newer.
TUpdateVerdict JudgeUpdate(const TUpdateCheckResult &AResult);

// One check on the calling worker thread; AError gets the transfer's error (LatestVer then holds
// UpdateHttpErrorText). AAbort ends the transfer early.
TUpdateCheckResult RunUpdateCheck(const QString &AUrl, const QString &AInstalled, QString &AError,
                                  const std::atomic<bool> *AAbort = nullptr);

// The program's checks and the process-wide last result. Main thread; its destructor stops and joins the
// workers (they never wait for the main thread).
class TUpdateChecker
{
public:
    using TDone = std::function<void(const QString &AError)>;

    TUpdateChecker();
    ~TUpdateChecker();
    TUpdateChecker(const TUpdateChecker &) = delete;
    TUpdateChecker &operator=(const TUpdateChecker &) = delete;

    // Starts a check of AUrl. When it ends, the result is stored, then ADone runs on the main thread while
    // AContext lives (nothing is called for a context that has gone). False without an address.
    bool Start(const QString &AUrl, QObject *AContext, TDone ADone);
    TUpdateCheckResult Result() const { return FResult; }

private:
    struct TWorker
    {
        std::thread Thread;
        std::atomic<bool> Abort{false};
        std::atomic<bool> Finished{false};
    };
    void Reap();

    TUpdateCheckResult FResult;
    std::list<std::unique_ptr<TWorker>> FWorkers;
    // Receives the workers' hand-overs on the main thread; gone with the checker, so late ones are dropped.
    std::unique_ptr<QObject> FReceiver;
};

} // namespace orvanta
