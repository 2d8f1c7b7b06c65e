#pragma once

// The pages of work zone 1 (playlists, web and cart pages) built from the profile's PlaylistTabs. Caption i
// of the tab bar, page i and PlaylistTabs item i always describe the same tab: every operation here changes
// the three together through the window side (IPageSetHost). It also knows the displayed page, keeps the
// current (on-air) playlist's tab marked, and carries out the tab bar's context-menu commands on the
// acted-on tab (the tab bar's RightClickTabIdx; an index outside the tabs makes a command a no-op).
// It serves the main player's controller and player of the player core (PlaybackControl, MainPlayer; either
// may be missing), which are freed before the set: the set must not outlive a player that still plays one of
// its playlists. Rights are asked through UACHasPerm. Main thread only.

#include "core/settings/com_colors.h"
#include "services/mainwindow/playlist_pages.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

class TPlaylistPageFrame;
class TPlaylistTab;
class TPlaylistTabs;

// The window side of zone 1: the tab bar, the page host, the dialogs and the window's reactions.
class IPageSetHost
{
public:
    virtual ~IPageSetHost();

    // Tab bar and page host. AFrame is the page's playlist (owned by the set) or nullptr for other kinds.
    virtual void AddPageView(const QString &ACaption, int ATabType, TPlaylistPageFrame *AFrame) = 0;
    virtual void DeletePageView(int AIndex) = 0;
    // ACaptionMoved: the tab bar already moved its caption (a drag).
    virtual void MovePageView(int AFrom, int ATo, bool ACaptionMoved) = 0;
    virtual void SetPageCaption(int AIndex, const QString &ACaption) = 0;
    // The page host shows page AIndex and the bar's ActiveTab follows without firing its change event.
    virtual void ShowPageView(int AIndex) = 0;
    // The tab drawn as the current playlist (-1 none).
    virtual void SetActiveTab2(int AIndex) = 0;
    virtual void RepaintTabs() = 0;

    // Dialogs. InputQuery: true on OK. MessageBox: the pressed button (orvanta::IDYES ...). PickColor: the
    // colour dialog preset with AColor and the custom colours; true on OK, both written back.
    virtual bool InputQuery(const QString &ACaption, const QString &APrompt, QString &AValue) = 0;
    virtual int MessageBox(const QString &AText, const QString &ACaption, int AFlags) = 0;
    virtual bool PickColor(TColor &AColor, QStringList &ACustomColors) = 0;

    // Reactions: the displayed page changed (ADisplayedFrame: its playlist, nullptr for another kind), a
    // delayed profile save is wanted, the pre-listen window must close, tracks were moved or copied.
    virtual void PageShown(int AIndex, TPlaylistPageFrame *ADisplayedFrame) = 0;
    virtual void RequestProfileAutoSave() = 0;
    virtual void ClosePrelisten() = 0;
    virtual void TracksChanged() = 0;
    // The new page's list takes the column layout of the current playlist's list.
    virtual void SyncColumns(TPlaylistPageFrame *ASource) = 0;
};

// What the tab context menu shows for the acted-on tab.
struct TTabMenuState
{
    bool CartItemsEnabled = false; // Load..., Save..., grid size, hot-key modifier, one cart at a time
    bool NonPlayableVisible = false;
    bool NonPlayableChecked = false;
    bool NonPlayableEnabled = false; // not for the active playlist, which cannot be made non-playable
    bool SetActiveVisible = false;
    bool SetActiveEnabled = false;
    bool DelPlayedVisible = false;
    bool DelPlayedChecked = false;
    bool CartItemsVisible = false; // Load..., Save..., grid size, hot-key modifier
    bool OneCartVisible = false;
    bool DefaultBgEnabled = false;   // Background Color > Default: the tab has a colour of its own
    bool DefaultFontEnabled = false; // Font Color > Default
};

// A "Move to" / "Copy to" menu item: the target tab's caption and index.
struct TPageTarget
{
    QString Caption;
    int Index = -1;
};

class TPlaylistPageSet : public IPlaylistPages
{
public:
    explicit TPlaylistPageSet(IPageSetHost &AHost);
    // Frees the pages (their playlists leave the player first).
    ~TPlaylistPageSet() override;
    TPlaylistPageSet(const TPlaylistPageSet &) = delete;
    TPlaylistPageSet &operator=(const TPlaylistPageSet &) = delete;

    // The set becomes the page control of the main player's controller (when there is one) and follows
    // its current-playlist changes.
    void Attach();

    // IPlaylistPages
    int PageCount() const override { return int(FPages.size()); }
    int ActivePage() const override { return FDisplayed; }
    // Shows the page (the page-change steps run); out of range does nothing.
    void SetActivePage(int AIndex) override;
    IPlaylistFrame *PageFrame(int AIndex) const override;

    TPlaylistPageFrame *Frame(int AIndex) const;
    // The profile's tab list (nullptr without a profile).
    TPlaylistTabs *Tabs() const;
    // The page of the main player's current playlist, -1 none.
    int CurrentIdx() const;
    int ActiveTab2() const { return FActiveTab2; }

    // Builds the page of tab AIndex (the next page): caption, page, and for a playlist tab its frame,
    // registered with the controller; the tab's FileName is cleared.
    void AddPlaylistPage(int AIndex);
    // All pages again from the profile's tabs; selects LastPlaylistTabIndex when it names a playlist tab,
    // else the first playlist page, else page 0.
    void Rebuild();
    // Frees every page (before the profile goes).
    void Clear();

    // The add menu: a page of kind 0 playlist, 1 web, 2 cart, named through "New tab".
    void CmdAddPage(int AKind);
    void CmdDelete(int AActed);
    void CmdRename(int AActed);
    void CmdSetActive(int AActed);
    // AChecked: the menu item's new check.
    void CmdNonPlayable(int AActed, bool AChecked);
    void CmdQueueMode(int AActed, bool AChecked);
    void CmdResetColor(int AActed, bool AFont);
    void CmdPickColor(int AActed, bool AFont);
    TTabMenuState MenuState(int AActed) const;

    // Tab bar events.
    void TabChanged(int AActiveTab);
    void TabMoved(int AFrom, int ATo, bool ACaptionMoved);
    // OnCurPlaylistChange of the controller.
    void CurPlaylistChanged(int ANewIndex);
    // The controller stores the current playlist's page; the bar marks it.
    void ReMarkCurrent();
    // The first playlist page with the caption (ignoring case) becomes current; false when none matched.
    bool SetActivePlaylistByCaption(const QString &ACaption);

    // Tabs colours for drawing; clNone: the bar's own.
    TColor TabBgColor(int AIndex) const;
    TColor TabFontColor(int AIndex) const;
    bool TabItalic(int AIndex) const;

    // The "Move to" / "Copy to" items of the displayed playlist page: every other playlist tab in order.
    QVector<TPageTarget> MoveTargets() const;
    void MoveOrCopySelection(int ATarget, bool ACopy);
    // "Move under playing track": the first selected item of the displayed page goes after the current
    // playlist's current track.
    void MoveUnderPlaying();

private:
    struct TPage
    {
        int TabType = 0;
        std::unique_ptr<TPlaylistPageFrame> Frame;
    };

    TPlaylistTab *TabAt(int AIndex) const;
    bool IsPlaylistTab(int AIndex) const;
    bool ValidActed(int AActed) const;
    void PageChanged();
    void Show(int AIndex);
    void FreePage(TPage &APage);
    void DropRetired();
    void CleanupQueue();
    // The first playlist tab other than AExcept (-1 none); with APlayable only tabs not NonPlayable.
    int FirstPlaylistTab(int AExcept, bool APlayable) const;

    IPageSetHost &FHost;
    std::vector<TPage> FPages;
    // Pages already gone whose playlist the main player still plays, kept until it plays another.
    std::vector<std::unique_ptr<TPlaylistPageFrame>> FRetired;
    int FDisplayed = -1;
    int FActiveTab2 = -1;
};
