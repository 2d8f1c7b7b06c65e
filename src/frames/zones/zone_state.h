#pragma once

// The view state of the work-zone frames that lives outside the frames: the cart walls of a zone in its
// cart set (one item per tab, in tab order) and the stored values that the scheduler and search frames take
// back only when they are sound. Window-free. Main thread only.

#include <QString>

#include <array>
#include <functional>

class TCartPanel;
class TCartPanelSet;
class TPlaylistTab;
class TPlaylistTabs;

namespace orvanta {

// The cart panel of tab AIndex, nullptr when its page holds none.
using TCartPanelOfTab = std::function<TCartPanel *(int AIndex)>;

// Fills ASet (cleared first) with one item per tab; a cart tab's item holds its wall.
void SaveCartTabsState(const TPlaylistTabs &ATabs, const TCartPanelOfTab &APanel, TCartPanelSet &ASet);
// Each cart tab whose set item exists takes its wall back: grid first, then as many carts as both hold
// (the remaining buttons keep theirs), then hot-key modifier and one-at-a-time.
void LoadCartTabsState(const TPlaylistTabs &ATabs, const TCartPanelOfTab &APanel, const TCartPanelSet &ASet);

// The weekday boxes (Sunday first) as stored: "1" checked, "0" not.
QString ScheduleFilterDaysText(const std::array<bool, 7> &ADays);
// False (ADays untouched) for a text of any length but 7.
bool ScheduleFilterDaysFromText(const QString &AText, std::array<bool, 7> &ADays);
// A stored sort direction, 0 or 1.
int StoredSortDirection(int AValue);
// The search source kept by a search tab: LibraryId -1 and an empty Folder leave the frame's own.
void ApplyStoredSearchSource(const TPlaylistTab &ATab, int &ALibraryId, QString &AFolder);

} // namespace orvanta
