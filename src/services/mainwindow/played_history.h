#pragma once

// What the main window reads of the played-track history, which the broadcasting side keeps. Without an
// installed provider the history is empty. Main thread only.

#include "core/util/service_slot.h"

#include <QString>

class TPlaylistItem;

class IPlayedHistoryTitles
{
public:
    virtual ~IPlayedHistoryTitles();
    // The playlist title of entry AIndex (0 = newest); empty when there is none.
    virtual QString LastPlayedTitle(int AIndex) const = 0;
    // The playlist item entry AIndex came from, only to compare; nullptr when unknown or none.
    virtual const TPlaylistItem *LastPlayedItem(int) const { return nullptr; }
    // The newest ACount + 1 entries, one "(start time) title" line each.
    virtual QString PlayedHistoryText(int ACount) const = 0;
};

namespace orvanta {
// Not owned; nullptr removes it.
inline void SetPlayedHistoryTitles(IPlayedHistoryTitles *AHistory)
{
    ServiceSlot<IPlayedHistoryTitles>() = AHistory;
}
inline IPlayedHistoryTitles *PlayedHistoryTitles()
{
    return ServiceSlot<IPlayedHistoryTitles>();
}
} // namespace orvanta
