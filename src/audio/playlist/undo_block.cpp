#include "audio/playlist/undo_block.h"

#include "audio/playlist/playlist.h"
#include "audio/playlist/undo_memory.h"

#include <new>

namespace undomem = orvanta::playlistundo;

// A large block takes the memory made ready in the background (see undo_memory.h): faulting 20 MB in while
// the operator waits costs more than the sort the undo point guards.
TPlaylistUndoBlock::TPlaylistUndoBlock(std::size_t ASize) : Size(ASize)
{
    const std::size_t bytes = ASize * sizeof(TPlaylistItem);
    if (bytes >= undomem::kLargeBlock) {
        const undomem::TMapping m = undomem::TakeLarge(bytes);
        FMemory = m.Address;
        FBytes = m.Bytes;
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
        release();
        throw;
    }
}

TPlaylistUndoBlock::~TPlaylistUndoBlock()
{
    for (std::size_t k = Size; k > 0; --k)
        Items[k - 1].~TPlaylistItem();
    release();
}

void TPlaylistUndoBlock::release()
{
    if (FBytes)
        undomem::GiveBackLarge({FMemory, FBytes});
    else
        ::operator delete(FMemory, std::align_val_t(alignof(TPlaylistItem)));
}
