/*
 * Hands out anonymous mappings aligned to kLargeBlock for large undo blocks, and keeps one spare
 * mapping between uses. TSpare guards the spare with one lock. Take trims the spare to size or
 * maps fresh memory, and GiveBack keeps the larger of the returned block and the spare. Prepare
 * wakes a worker thread that maps and touches a new spare, so its page faults happen off the
 * caller's thread. All free functions share one process-wide TSpare.
 */
#include "audio/playlist/undo_memory.h"

#include "core/util/mz_utils_thread.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>

namespace orvanta::playlistundo {
namespace {

std::size_t roundUp(std::size_t ABytes)
{
    // Rounds up to a multiple of kLargeBlock (2 MB): 3 MB becomes 4 MB, and exactly 2 MB stays 2
    // MB.
    return (ABytes + kLargeBlock - 1) / kLargeBlock * kLargeBlock;
}

// Aligned to a huge page, so the system can back it with huge pages where it allows.
TMapping mapFresh(std::size_t ABytes)
{
    const std::size_t rounded = roundUp(ABytes);
    // Maps one extra kLargeBlock so that an aligned start always fits, then unmaps the slack on
    // both sides. Example: a base 1 MB past a 2 MB boundary with rounded = 4 MB maps 6 MB; the
    // aligned start is base+1 MB, so 1 MB is cut at the front and 1 MB after the block.
    void *map = mmap(nullptr, rounded + kLargeBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
        return {};
    const auto base = reinterpret_cast<std::uintptr_t>(map);
    // The mask works because kLargeBlock is a power of two.
    const std::uintptr_t aligned = (base + kLargeBlock - 1) & ~(kLargeBlock - 1);
    if (aligned > base)
        munmap(map, aligned - base);
    const std::size_t tail = base + rounded + kLargeBlock - (aligned + rounded);
    if (tail > 0)
        munmap(reinterpret_cast<void *>(aligned + rounded), tail);
    void *address = reinterpret_cast<void *>(aligned);
    madvise(address, rounded, MADV_HUGEPAGE); // advice only: without it the block is in small pages
    return {address, rounded};
}

void unmap(const TMapping &AMapping)
{
    if (AMapping.Address)
        munmap(AMapping.Address, AMapping.Bytes);
}

void touch(const TMapping &AMapping)
{
    // Writes one byte per page so each page is faulted in now; volatile keeps the writes from
    // being dropped. Anonymous memory already reads as zero, so the contents do not change.
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    auto *bytes = static_cast<volatile unsigned char *>(AMapping.Address);
    for (std::size_t at = 0; at < AMapping.Bytes; at += page)
        bytes[at] = 0;
}

class TSpare
{
public:
    TMapping Take(std::size_t ABytes)
    {
        // Example: a 10 MB spare asked for 5 MB is taken whole and its last 4 MB (beyond the
        // rounded 6 MB) are unmapped. A smaller spare is left in place and fresh memory is mapped
        // on the caller's thread. The spare is moved out under the lock, so no two callers get it.
        const std::size_t rounded = roundUp(ABytes);
        TMapping m;
        {
            std::lock_guard g(FLock);
            if (FSpare.Bytes >= rounded)
                m = std::exchange(FSpare, TMapping{});
        }
        if (!m.Address)
            return mapFresh(ABytes);
        if (m.Bytes > rounded) {
            munmap(static_cast<char *>(m.Address) + rounded, m.Bytes - rounded);
            m.Bytes = rounded;
        }
        return m;
    }

    void GiveBack(TMapping AMapping)
    {
        // Blocks above kMaxSpare are always unmapped. Otherwise, whichever of the block and the
        // old spare is smaller gets unmapped, outside the lock.
        if (AMapping.Bytes <= kMaxSpare) {
            std::lock_guard g(FLock);
            if (AMapping.Bytes > FSpare.Bytes)
                std::swap(AMapping, FSpare);
        }
        unmap(AMapping);
    }

    void Prepare(std::size_t ABytes)
    {
        if (ABytes < kLargeBlock)
            return;
        // Room for a paste or two before the spare has to be made again.
        const std::size_t wanted = std::min(roundUp(ABytes + ABytes / 4), kMaxSpare);
        {
            std::lock_guard g(FLock);
            if (FSpare.Bytes >= wanted || FWanted >= wanted || FMaking >= wanted)
                return;
            FWanted = wanted;
            // The worker starts on first need and is never joined.
            if (!FWorker.joinable())
                FWorker = std::thread([this] { Run(); });
        }
        FWake.notify_all();
    }

    std::size_t Bytes()
    {
        std::lock_guard g(FLock);
        return FSpare.Bytes;
    }

    void WaitIdle()
    {
        std::unique_lock g(FLock);
        FIdle.wait(g, [this] { return FWanted == 0 && FMaking == 0; });
    }

private:
    // Takes the latest wanted size and clears it, then maps and touches outside the lock so Take
    // and GiveBack are not held up. It keeps the larger of the new block and the spare and unmaps
    // the other. FMaking stays set meanwhile so that Prepare skips equal requests. A failed map
    // gives an empty mapping, which touch and unmap pass over.
    void Run()
    {
        SetCurrentThreadName(QStringLiteral("UndoMemory"));
        std::unique_lock g(FLock);
        for (;;) {
            FWake.wait(g, [this] { return FWanted > 0; });
            const std::size_t bytes = std::exchange(FWanted, 0);
            FMaking = bytes;
            g.unlock();
            TMapping m = mapFresh(bytes);
            touch(m);
            g.lock();
            if (m.Bytes > FSpare.Bytes)
                std::swap(m, FSpare);
            FMaking = 0;
            g.unlock();
            unmap(m);
            g.lock();
            // Idle is signalled only when no new request arrived while this block was being built.
            if (FWanted == 0)
                FIdle.notify_all();
        }
    }

    std::mutex FLock;
    std::condition_variable FWake;
    std::condition_variable FIdle;
    TMapping FSpare;
    std::size_t FWanted = 0;
    std::size_t FMaking = 0;
    std::thread FWorker;
};

// Never destroyed: undo blocks of playlists that static destructors free still give their memory back here,
// and the thread ends with the process.
TSpare &spare()
{
    static TSpare *const s = new TSpare;
    return *s;
}

} // namespace

TMapping TakeLarge(std::size_t ABytes)
{
    return spare().Take(ABytes);
}

void GiveBackLarge(const TMapping &AMapping)
{
    spare().GiveBack(AMapping);
}

void PrepareLarge(std::size_t ABytes)
{
    spare().Prepare(ABytes);
}

std::size_t SpareBytes()
{
    return spare().Bytes();
}

void WaitIdle()
{
    spare().WaitIdle();
}

} // namespace orvanta::playlistundo
