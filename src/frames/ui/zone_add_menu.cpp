/*
 * Fills a work zone's add-tab menu from a fixed table of captions and tab kinds. Table entry i is
 * paired with object name i of ANames. Each action stores its kind as data and passes that kind to
 * the callback when triggered.
 */
#include "frames/ui/zone_add_menu.h"

#include "core/settings/com_playlisttab.h"

#include <QAction>
#include <QMenu>

void FillZoneAddMenu(QMenu *AMenu, const TZoneAddMenuNames &ANames, const std::function<void(int AKind)> &AOnAdd)
{
    struct Kind
    {
        const char *Caption;
        int Tag;
    };
    static const Kind kinds[] = {{"AUX Playlist", ttAuxPlayer},     {"Cart machine", ttCartWall},
                                 {"Search", ttSearch},              {"Scheduler", ttScheduler},
                                 {"File Explorer", ttFileExplorer}, {"Notepad", ttNotepad},
                                 {"Statistics", ttStatistics},      {"Song Requests", ttSongRequests},
                                 {"Playback Queue", ttPlaybackQueue}, {"Web browser", ttWebBrowser}};
    // ANames has ten entries, the same as the table, so every index is valid in both.
    for (std::size_t i = 0; i < ANames.size(); ++i) {
        // The separator goes in just before the web browser item, which is last in the table.
        if (kinds[i].Tag == ttWebBrowser)
            AMenu->addSeparator();
        QAction *a = AMenu->addAction(QLatin1String(kinds[i].Caption));
        a->setObjectName(QLatin1String(ANames[i]));
        const int tag = kinds[i].Tag;
        a->setData(tag);
        // The lambda holds its own copy of AOnAdd. With AMenu as the context object, the
        // connection ends when the menu is destroyed.
        QObject::connect(a, &QAction::triggered, AMenu, [AOnAdd, tag] { AOnAdd(tag); });
    }
}
