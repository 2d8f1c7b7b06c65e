/*
 * Runs the track-information panel's background work on detached threads that report through
 * shared mailboxes. Each mailbox is held by its QObject and by every thread that object started;
 * the object's destructor clears Target under the mailbox lock, so a thread that finishes later
 * posts nothing. Results reach the target's thread as queued calls made while that lock is held.
 * Tag readers are throttled by process-wide atomic counters, and the resizer keeps at most one
 * worker thread and one waiting request, the helper process living in the mailbox.
 */
#include "library/info/fileinfo_readers.h"

#include "core/util/shutdown_flag.h"
#include "library/info/helper_client.h"
#include "library/info/tag_manager.h"
#include "platform/taglib/helper_protocol.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

#include <pthread.h>

#include <atomic>
#include <optional>
#include <thread>

namespace orvanta::library {

namespace {

// g_readerCount is the throttle and can be reset to zero while readers still run, so their later
// decrements can take it below zero; g_readersAlive is never reset.
std::atomic<int> g_readerCount{0};
std::atomic<int> g_readersAlive{0};
std::atomic<qint64> g_lastReaderStart{0};

qint64 monotonicMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed() + 1;
}

} // namespace

// Where workers hand their results; the target is cleared (under the lock) before it goes.
struct TFileInfoMailbox
{
    QMutex Lock;
    TFileInfoReaders *Target = nullptr;
};

TFileInfoReaders::TFileInfoReaders(QObject *AParent)
    : QObject(AParent), FMailbox(std::make_shared<TFileInfoMailbox>())
{
    FMailbox->Target = this;
}

TFileInfoReaders::~TFileInfoReaders()
{
    QMutexLocker lock(&FMailbox->Lock);
    FMailbox->Target = nullptr;
}

int TFileInfoReaders::Counted()
{
    return g_readerCount.load();
}

int TFileInfoReaders::Running()
{
    return g_readersAlive.load();
}

bool TFileInfoReaders::Start(int ATagId, const QString &AFileName)
{
    const qint64 now = monotonicMs();
    // A stuck reader must not keep the panel from reading for good.
    if (now - g_lastReaderStart.load() > CountResetMs || g_readerCount.load() < 0)
        g_readerCount.store(0);
    if (g_readerCount.load() >= MaxReaders)
        return false;
    g_readerCount.fetch_add(1);
    g_readersAlive.fetch_add(1);
    g_lastReaderStart.store(now);
    // The thread captures the shared mailbox and not this, so it may outlive the object.
    std::thread([mailbox = FMailbox, ATagId, AFileName] {
        pthread_setname_np(pthread_self(), "GetTagInfoThrd");
        TPlaylistEntry t;
        QString info = QStringLiteral("+");
        QByteArray picture;
        // Once the main window is torn down no file is read; the check is repeated before posting.
        if (!MainWindowDeinitialised.load()) {
            try {
                ReadTrackInfo(AFileName, t, rfAddInfo, &picture);
                info = GetAudioInfo(AFileName);
            } catch (const std::exception &) {
                // The panel keeps what it shows.
                g_readerCount.fetch_sub(1);
                g_readersAlive.fetch_sub(1);
                return;
            }
        }
        {
            // Holding the lock while posting keeps the destructor from clearing Target between the
            // check and invokeMethod; a queued call whose context object is gone is not run by Qt.
            QMutexLocker lock(&mailbox->Lock);
            if (mailbox->Target && !MainWindowDeinitialised.load()) {
                TFileInfoReaders *target = mailbox->Target;
                QMetaObject::invokeMethod(
                    target,
                    [target, ATagId, t = std::move(t), info = std::move(info), picture = std::move(picture)] {
                        Q_EMIT target->Ready(ATagId, t, info, picture);
                    },
                    Qt::QueuedConnection);
            }
        }
        // The counters drop only after the result has been posted.
        g_readerCount.fetch_sub(1);
        g_readersAlive.fetch_sub(1);
    }).detach();
    return true;
}

struct TPictureRequest
{
    int ImageId = 0;
    int Width = 0;
    int Height = 0;
    QByteArray Picture;
};

// Shared by the resizer and its worker: the worker may outlive the resizer and then ends the helper.
struct TPictureMailbox
{
    QMutex Lock;
    TPictureResizer *Target = nullptr;
    // Only the newest request waits; an older one not yet taken is overwritten.
    std::optional<TPictureRequest> Pending;
    bool WorkerRunning = false;
    // The helper lives in the mailbox so the worker can finish an exchange after the resizer is
    // destroyed; it ends with the last holder of the mailbox.
    std::unique_ptr<THelperProcess> Helper;
};

TPictureResizer::TPictureResizer(const QString &AHelperProgram, QObject *AParent)
    : QObject(AParent), FMailbox(std::make_shared<TPictureMailbox>())
{
    FMailbox->Target = this;
    FMailbox->Helper = std::make_unique<THelperProcess>(AHelperProgram, QStringLiteral("--picresize"));
}

TPictureResizer::~TPictureResizer()
{
    QMutexLocker lock(&FMailbox->Lock);
    FMailbox->Target = nullptr;
    // With Pending cleared a running worker finds nothing on its next pass and exits.
    FMailbox->Pending.reset();
}

void TPictureResizer::Request(int AImageId, int AWidth, int AHeight, const QByteArray &APicture)
{
    QMutexLocker lock(&FMailbox->Lock);
    FMailbox->Pending = TPictureRequest{AImageId, AWidth, AHeight, APicture};
    if (FMailbox->WorkerRunning)
        return;
    // WorkerRunning is set and cleared only under the lock, so a request either lands while the
    // worker still loops, and is taken on its next pass, or starts a new worker.
    FMailbox->WorkerRunning = true;
    std::thread([mailbox = FMailbox] {
        pthread_setname_np(pthread_self(), "PictureResize");
        for (;;) {
            TPictureRequest req;
            {
                QMutexLocker lock(&mailbox->Lock);
                if (!mailbox->Pending || !mailbox->Target) {
                    mailbox->WorkerRunning = false;
                    return;
                }
                req = std::move(*mailbox->Pending);
                mailbox->Pending.reset();
            }
            // Only this worker uses the helper; one runs at a time.
            QByteArray png;
            // The payload is width and height as text records, then the picture bytes.
            QByteArray payload, reply;
            taglib::AppendTextRecord(payload, QString::number(req.Width));
            taglib::AppendTextRecord(payload, QString::number(req.Height));
            taglib::AppendRecord(payload, req.Picture);
            QList<QByteArray> records;
            // png stays empty if the helper is not available, the exchange fails, the reply does
            // not split into exactly two records or its status record is not "0".
            if (mailbox->Helper->CheckProcess() &&
                mailbox->Helper->Exchange(taglib::hcPictureResize, payload, reply) &&
                taglib::SplitRecords(reply, records) && records.size() == 2 &&
                taglib::RecordText(records[0]) == QLatin1String("0"))
                png = records[1];
            // The lock stays held while posting; after that the loop looks for a newer request.
            QMutexLocker lock(&mailbox->Lock);
            if (TPictureResizer *target = mailbox->Target)
                QMetaObject::invokeMethod(
                    target, [target, id = req.ImageId, png] { Q_EMIT target->Resized(id, png); },
                    Qt::QueuedConnection);
        }
    }).detach();
}

} // namespace orvanta::library
