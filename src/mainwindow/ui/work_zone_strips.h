#pragma once

// Work zones 2 and 3 of the main window: a tab strip over a page host each, zone 2 beside the playlist zone
// and zone 3 under zone 2, with the zone menus. Every tab command goes to the work-zone handler for the zone
// whose strip was pressed last; the handler builds the pages. Main thread only.

#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QWidget;
class TFlatSplitter;
class TMzPageControl2;
class TqvSmartTabs;
enum class TZoneCommand;

class TWorkZoneStrips : public QObject
{
    Q_OBJECT
public:
    // The zones go into a splitter (a child of AParent) that holds APlaylistZone on its left.
    TWorkZoneStrips(QWidget *APlaylistZone, QWidget *AParent);

    // splz12: the playlist zone | zone 2 over zone 3.
    QWidget *Host() const;

    TqvSmartTabs *Strip(int AZone) const { return AZone == 1 ? qvSmartTabs4 : qvSmartTabs3; }
    TMzPageControl2 *Pages(int AZone) const { return AZone == 1 ? pcZone3 : pcZone2; }

    // Zone 2 shows from two zones on, zone 3 with three; AZone2Width and AZone3Height (0: as it is) size a
    // zone that comes to show, and with AResizeShown also one shown already.
    void Apply(int AWorkZones, int AZone2Width, int AZone3Height, bool AResizeShown);
    // The sizes of the zones shown; a hidden zone leaves its value as it is.
    void StoreSizes(int &AZone2Width, int &AZone3Height) const;
    // The strips take the colours and the font of the playlist zone's strip; then OnLookChanged.
    void FollowLook(const TqvSmartTabs &AFrom);

    // The "Additional" window's strip and the frames on the zones' pages that paint their own colours take
    // the profile's look again.
    std::function<void()> OnLookChanged;
    std::function<void()> RequestProfileAutoSave;
    std::function<void()> ClosePrelisten;

    // The zone the menus act on: 0 zone 2, 1 zone 3 (pmZone2Control's Tag).
    int MenuZone = 0;
    // pmZone2Control's preparation: the cart items only on a cart tab, enabled with the cart-wall right.
    void PrepareZoneMenu();
    // An item of pmAddPlaylist2 (also the add buttons' menu).
    void AddTabClick(int AKind);

    TFlatSplitter *splz12 = nullptr;
    TFlatSplitter *splz23 = nullptr;
    QWidget *pnlZ2 = nullptr;
    QWidget *Panel14 = nullptr;
    QWidget *pnlZ3 = nullptr;
    TqvSmartTabs *qvSmartTabs3 = nullptr;
    TqvSmartTabs *qvSmartTabs4 = nullptr;
    TMzPageControl2 *pcZone2 = nullptr;
    TMzPageControl2 *pcZone3 = nullptr;
    QMenu *pmZone2Control = nullptr;
    QMenu *pmAddPlaylist2 = nullptr;
    QMenu *Hotkeymodifier3 = nullptr;
    QAction *Load2 = nullptr, *Save2 = nullptr, *Changegridsize2 = nullptr, *Playonlyonecartatatime2 = nullptr;

private:
    QWidget *buildZone(int AZone, QWidget *AParent);
    void buildZoneMenu(QWidget *AOwner);
    void buildAddMenu(QWidget *AOwner);
    void route(TZoneCommand ACommand, int AArg);
};
