#include "audio/playlist/undo_block.h"

#include "audio/playlist/playlist.h"

#include <sys/mman.h>

#include <cstdint>

#include <new>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

} // namespace

// A large block is mapped in huge pages where the system allows: the first undo point after loading 20,000
// rows writes 20 MB of fresh memory, and taking that in 4 KiB page faults costs more than the sort itself.
TPlaylistUndoBlock::TPlaylistUndoBlock(std::size_t ASize) : Size(ASize)
{
    const std::size_t bytes = ASize * sizeof(TPlaylistItem);
    if (bytes >= kHugePage) {
        const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void *map = mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map != MAP_FAILED) {
            // Aligned to a huge page; the unused ends go back at once.
            const auto base = reinterpret_cast<std::uintptr_t>(map);
            const std::uintptr_t aligned = (base + kHugePage - 1) & ~(kHugePage - 1);
            if (aligned > base)
                munmap(map, aligned - base);
            const std::size_t tail = base + rounded + kHugePage - (aligned + rounded);
            if (tail > 0)
                munmap(reinterpret_cast<void *>(aligned + rounded), tail);
            FMemory = reinterpret_cast<void *>(aligned);
            FBytes = rounded;
            madvise(FMemory, FBytes, MADV_HUGEPAGE); // advice only: without it the block is in small pages
        }
    }
    if (!FMemory)
        FMemory = ::operator new(bytes, std::align_val_t(alignof(TPlaylistItem)));
    Items = static_cast<TPlaylistItem *>(FMemory);
    std::size_t built = 0;
    try {
        for (; built < ASize; ++built)
            new (Items + built) TPlaylistItem();
    } catch (...) {
        while (built > 0)
            Items[--built].~TPlaylistItem();
        if (FBytes)
            munmap(FMemory, FBytes);
        else
            ::operator delete(FMemory, std::align_val_t(alignof(TPlaylistItem)));
        throw;
    }
}

TPlaylistUndoBlock::~TPlaylistUndoBlock()
{
    for (std::size_t k = Size; k > 0; --k)
        Items[k - 1].~TPlaylistItem();
    if (FBytes)
        munmap(FMemory, FBytes);
    else
        ::operator delete(FMemory, std::align_val_t(alignof(TPlaylistItem)));
}
