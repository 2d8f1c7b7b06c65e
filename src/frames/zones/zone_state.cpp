/*
 * Copies cart walls between a zone's cart panels and its cart set by tab index. It also turns
 * stored scheduler and search values into ones their frames can take.
 */
#include "frames/zones/zone_state.h"

#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profileitems.h"
#include "player/cart/cart_panel.h"

#include <algorithm>

namespace orvanta {

void SaveCartTabsState(const TPlaylistTabs &ATabs, const TCartPanelOfTab &APanel, TCartPanelSet &ASet)
{
    // Every tab gets an item, including non-cart tabs whose items stay empty, so item i always
    // matches tab i.
    ASet.Clear();
    for (int i = 0; i < ATabs.Count(); ++i) {
        TCartPanelSetItem *item = ASet.Add();
        // An empty APanel or a non-cart tab gives no panel, and that item is left blank.
        TCartPanel *cp = ATabs.Items(i)->TabType == ttCartWall && APanel ? APanel(i) : nullptr;
        if (!cp)
            continue;
        item->Cols = cp->ColCount();
        item->Rows = cp->RowCount();
        // Each cart is copied with Assign into a new item of the set.
        for (int c = 0; c < cp->Items()->Count(); ++c)
            item->CartItems->Add()->Assign(cp->Items()->Items(c));
        item->HotKeyBase = cp->HotKeyBase();
        item->OneAtATime = cp->OneAtATime;
    }
}

void LoadCartTabsState(const TPlaylistTabs &ATabs, const TCartPanelOfTab &APanel, const TCartPanelSet &ASet)
{
    // A set written by other means may hold fewer items than tabs: those walls stay as they are.
    const int n = std::min(ATabs.Count(), ASet.Count());
    for (int i = 0; i < n; ++i) {
        TCartPanel *cp = ATabs.Items(i)->TabType == ttCartWall && APanel ? APanel(i) : nullptr;
        if (!cp)
            continue;
        const TCartPanelSetItem *item = ASet.Items(i);
        // The panel is made ready with HandleNeeded before its grid is set.
        cp->HandleNeeded();
        cp->SetColCount(item->Cols);
        cp->SetRowCount(item->Rows);
        // The panel's cart count is read after the grid is set. For example, 20 saved carts and 16
        // buttons restore 16.
        const int carts = std::min(item->CartItems->Count(), cp->Items()->Count());
        for (int c = 0; c < carts; ++c)
            cp->Items()->SetItem(c, item->CartItems->Items(c));
        cp->SetHotKeyBase(item->HotKeyBase);
        cp->OneAtATime = item->OneAtATime;
    }
}

QString ScheduleFilterDaysText(const std::array<bool, 7> &ADays)
{
    QString s;
    for (bool d : ADays)
        s += d ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

bool ScheduleFilterDaysFromText(const QString &AText, std::array<bool, 7> &ADays)
{
    if (AText.size() != 7)
        return false;
    for (std::size_t i = 0; i < ADays.size(); ++i)
        ADays[i] = AText[qsizetype(i)] == QLatin1Char('1');
    return true;
}

int StoredSortDirection(int AValue)
{
    // For example, -3 becomes 0 and 5 becomes 1.
    return std::clamp(AValue, 0, 1);
}

void ApplyStoredSearchSource(const TPlaylistTab &ATab, int &ALibraryId, QString &AFolder)
{
    if (ATab.LibraryId != -1)
        ALibraryId = ATab.LibraryId;
    if (!ATab.Folder.isEmpty())
        AFolder = ATab.Folder;
}

} // namespace orvanta
