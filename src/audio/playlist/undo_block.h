#pragma once

// The copies one undo point makes of a playlist's items, in one block of memory.

#include <cstddef>

class TPlaylistItem;

struct TPlaylistUndoBlock
{
    explicit TPlaylistUndoBlock(std::size_t ASize);
    ~TPlaylistUndoBlock();
    TPlaylistUndoBlock(const TPlaylistUndoBlock &) = delete;
    TPlaylistUndoBlock &operator=(const TPlaylistUndoBlock &) = delete;

    TPlaylistItem *Items = nullptr;
    std::size_t Size = 0;

private:
    void release();

    void *FMemory = nullptr;
    std::size_t FBytes = 0;
};
