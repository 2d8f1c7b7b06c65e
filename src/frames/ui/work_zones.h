#pragma once

// The tab commands of the three work zones (0 zone 2, 1 zone 3, 2 the "Additional" window), carried out on
// the zone chosen last by UpdateTabVars. A zone takes part once its window registered its strip and page
// host. Main thread only.

#include "services/frames/zone_handler.h"

#include <array>
#include <functional>
#include <memory>

class QWidget;
class TCartPanel;
class TCartPanelSet;
class TMzPageControl2;
class TPlaylistTabs;
class TqvSmartTabs;
class TZoneView;

class TZoneHandler : public IZoneHandler
{
public:
    TZoneHandler();
    ~TZoneHandler() override;

    // The current profile's tab records and cart set of zone AZone (nullptr without a profile).
    static TPlaylistTabs *ZoneTabs(int AZone);
    static TCartPanelSet *ZoneCartSet(int AZone);

    // AZone's window side; a zone index outside 0..2 is ignored.
    void SetZone(int AZone, TqvSmartTabs *AStrip, TMzPageControl2 *APages, QWidget *ADialogParent);
    void RemoveZone(int AZone);
    TZoneView *Zone(int AZone) const;
    int CurrentZone() const { return FCurrent; }

    // Profile load and save: every registered zone's pages again from the profile and the saved page
    // shown; the frames' view state back; the frames' view state and the active pages into the profile.
    void RebuildZones();
    void LoadZonesState();
    void SaveZonesState();

    // After a tab was added (the main window's look reaches the new frame).
    std::function<void()> OnTabAdded;

    // IZoneHandler. An index other than 0, 1 and 2 keeps the previous zone.
    void UpdateTabVars(int AZone) override;
    void CmdAddTab(int ATabType) override;
    void CmdRename() override;
    void CmdDelete() override;
    void CmdResetBgColor() override;
    void CmdSetBgColor() override;
    void CmdResetFontColor() override;
    void CmdSetFontColor() override;
    void CmdGridResize() override;
    void CmdOneCartAtTime(bool AOn) override;
    void CmdLoad() override;
    void CmdSave() override;
    void CmdHotKeyModifier(int AModifier) override;
    void MoveTab(int AZone, int AFrom, int ATo) override;

    // The cart panel of the acted-on tab of the current zone when it is a cart tab.
    TCartPanel *ActedCartPanel() const;

private:
    TZoneView *current() const;
    QWidget *dialogParent() const;

    std::array<std::unique_ptr<TZoneView>, 3> FZones;
    std::array<QWidget *, 3> FParents{};
    int FCurrent = 0;
};
