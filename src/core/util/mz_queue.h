#pragma once

#include <QString>
#include <QVector>

#include <stdexcept>

namespace mzqueue_detail {
[[noreturn]] void throwZeroSize();
[[noreturn]] void throwIndexOutOfRange(int slot, int index, int start, int length);
} // namespace mzqueue_detail

// Fixed-capacity ring that keeps the newest entries and overwrites the oldest when full. No lock of its
// own: its users hold whatever guards the object that owns it.
template <typename T>
class TMzQueue
{
public:
    int Size() const { return FSize; }

    // A different capacity empties the queue; the same capacity keeps it.
    void SetSize(int ASize)
    {
        if (ASize == FSize)
            return;
        FSize = ASize < 0 ? 0 : ASize;
        L = QVector<T>(FSize);
        FStart = 0;
        FPos = -1;
    }

    int Count() const { return FPos < 0 ? 0 : (FPos + FSize - FStart) % FSize + 1; }

    void Add(const T &Value)
    {
        if (FSize == 0)
            mzqueue_detail::throwZeroSize();
        const int p = FPos;
        FPos = (p + 1) % FSize;
        L[FPos] = Value;
        if (p >= 0 && FPos == FStart)
            FStart = (FStart + 1) % FSize;
    }

    // Index 0 is the oldest entry. Indexes between Count() and Size() address slots not yet written.
    const T &Item(int Index) const { return L[slotOf(Index)]; }
    void SetItem(int Index, const T &Value) { L[slotOf(Index)] = Value; }

private:
    int slotOf(int Index) const
    {
        const int slot = FSize == 0 ? Index + FStart : (Index + FStart) % FSize;
        if (slot < 0 || slot >= L.size())
            mzqueue_detail::throwIndexOutOfRange(slot, Index, FStart, int(L.size()));
        return slot;
    }

    QVector<T> L;
    int FSize = 0;
    int FStart = 0;
    int FPos = -1;
};
