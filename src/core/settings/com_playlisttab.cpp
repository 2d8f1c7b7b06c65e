/*
 * Maps a TZoneTabType value to its caption prefix, constructs tabs and their collection, and
 * copies a tab's caption, file name and kind.
 */
#include "core/settings/com_playlisttab.h"

#include <iterator>

QString ZoneTabCaptionPrefix(int tabType)
{
    static const char *const kPrefixes[] = {"PL",   "WEB", "CART",  "SEARCH", "SCHEDULER", "FILE",
                                            "AUX",  "NOTE", "STATS", "REQ",    "QUEUE"};
    // The table has one prefix per TZoneTabType value in enum order, so 2 gives "CART" while -1 or
    // 11 give an empty string.
    if (tabType < 0 || tabType >= int(std::size(kPrefixes)))
        return {};
    return QString::fromLatin1(kPrefixes[tabType]);
}

TPlaylistTab::TPlaylistTab(TCollection *Collection) : TCollectionItem(Collection) {}

void TPlaylistTab::AssignTo(TPlaylistTab &dest) const
{
    dest.Caption = Caption;
    dest.FileName = FileName;
    dest.TabType = TabType;
}

TPlaylistTabs::TPlaylistTabs(QObject *parent) : TCollection(&TPlaylistTab::staticMetaObject, parent) {}
