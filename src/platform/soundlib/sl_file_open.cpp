/*
 * Opens a file decoder on a detached thread so that the caller stops waiting at a deadline taken
 * from the FileOpenTimeout option. Caller and thread share an OpenJob through shared_ptr, so
 * whichever side finishes last frees it. On timeout the caller marks the job abandoned and aborts
 * the decoder; the thread then stops the decoder's source under the job's lock.
 */
#include "platform/soundlib/sl_file_open.h"

#include "platform/soundlib/sl_config_impl.h"
#include "platform/soundlib/sl_reader.h"

#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace sl::detail {

namespace {

struct OpenJob
{
    std::mutex lock;
    std::condition_variable cv;
    bool finished = false;
    bool abandoned = false; // the caller gave up; the job frees itself
    Error err = Error::Unknown;
    // Created before the thread starts so the caller can abort it while the open still runs.
    std::unique_ptr<Decoder> dec = std::make_unique<Decoder>();
};

void runOpen(const std::shared_ptr<OpenJob> &job, const std::string &path, std::uint64_t offset,
             std::uint64_t length, std::uint32_t flags, Decoder::Clock::time_point deadline)
{
    pthread_setname_np(pthread_self(), "sl-open");
    Decoder *dec = job->dec.get();
    Error e = Error::FileOpen;
    if (auto file = FileSource::open(path, offset, length)) {
        // No byte read-ahead: the stream's reader thread decodes ahead of the pull.
        e = dec->open(std::move(file), flags & StreamFlag::Mono, flags & StreamFlag::Prescan, true, deadline);
    }
    std::lock_guard<std::mutex> g(job->lock);
    // Under the lock, so `abandoned` is read after any caller timeout has set it.
    if ((e != Error::Ok || job->abandoned) && dec->source())
        dec->source()->stop();
    job->err = e;
    job->finished = true;
    job->cv.notify_all();
}

} // namespace

std::unique_ptr<Decoder> openFileDecoder(const std::string &path, std::uint64_t offset, std::uint64_t length,
                                         std::uint32_t flags, Error &err)
{
    // The same deadline is passed to the decoder's open, which can give up on its own as well.
    const auto bound = std::chrono::milliseconds(configValue(Option::FileOpenTimeout));
    const auto deadline = Decoder::Clock::now() + bound;
    auto job = std::make_shared<OpenJob>();
    try {
        std::thread(runOpen, job, path, offset, length, flags, deadline).detach();
    } catch (const std::system_error &) {
        // A failure to create the thread is reported as Memory.
        err = Error::Memory;
        return nullptr;
    }
    std::unique_lock<std::mutex> g(job->lock);
    // The predicate guards against spurious wakeups; on timeout the lock is still held, so
    // `abandoned` is set before the thread's final locked block reads it.
    if (!job->cv.wait_until(g, deadline, [&] { return job->finished; })) {
        job->abandoned = true;
        job->dec->abort();
        err = Error::Timeout;
        return nullptr;
    }
    err = job->err;
    if (err != Error::Ok)
        return nullptr;
    return std::move(job->dec);
}

} // namespace sl::detail
