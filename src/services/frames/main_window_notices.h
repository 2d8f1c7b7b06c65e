#pragma once

// What a playlist view tells the main window it sits in, posted to that window (core/util/mz_notice.h).

namespace orvanta {

// An item's marks changed: the now-playing bar draws them again.
struct TUpdateNPBarMarkers
{
};
// A playlist item's file was renamed: the track-information panel shows it again.
struct TUpdateTagInfo
{
};

} // namespace orvanta
