#pragma once

// One work zone: tab i of the profile's collection, caption i of the tab strip and page i of the page host
// always describe the same tab, and every command here changes the three together through the window side
// (IZoneHost). An empty zone shows one placeholder caption with no page and no tab record. Commands act on
// the strip's acted-on tab (RightClickTabIdx); an index outside the tabs or the placeholder makes them
// quiet no-ops. Rights are asked through UACHasPerm. Main thread only.

#include "core/settings/com_colors.h"

#include <QString>
#include <QStringList>

#include <functional>

class TPlaylistTab;
class TPlaylistTabs;

class IZoneHost
{
public:
    virtual ~IZoneHost();

    // Tab strip; no change event is fired by these.
    virtual int CaptionCount() const = 0;
    virtual void ClearCaptions() = 0;
    virtual void AddCaption(const QString &ACaption) = 0;
    virtual void DeleteCaption(int AIndex) = 0;
    virtual void SetCaption(int AIndex, const QString &ACaption) = 0;
    virtual void RepaintTabs() = 0;
    // The tab last right-clicked, -1 for none.
    virtual int ActedTab() const = 0;

    // Page host. AddPage appends a page holding the frame of ATab (tab AIndex).
    virtual int PageCount() const = 0;
    virtual void ClearPages() = 0;
    virtual void AddPage(TPlaylistTab *ATab, int AIndex, bool AFromProfile) = 0;
    virtual void DeletePage(int AIndex) = 0;
    virtual void MovePage(int AFrom, int ATo) = 0;
    // Shows the page; the strip follows without a change event.
    virtual void ShowPage(int AIndex) = 0;

    // Dialogs: true on OK; the pressed button (orvanta::IDYES ...); the colour dialog preset with AColor
    // and the custom colours, both written back on OK.
    virtual bool InputQuery(const QString &ACaption, const QString &APrompt, QString &AValue) = 0;
    virtual int MessageBox(const QString &AText, const QString &ACaption, int AFlags) = 0;
    virtual bool PickColor(TColor &AColor, QStringList &ACustomColors) = 0;
};

// The proposed name of a new tab: the kind's prefix and the number of tabs before the add.
QString ProposedTabName(int AKind, int ACount);

class TZoneModel
{
public:
    // ATabs: the zone's collection of the current profile (nullptr without one).
    TZoneModel(IZoneHost &AHost, std::function<TPlaylistTabs *()> ATabs);

    TPlaylistTabs *Tabs() const { return FTabs(); }
    // The tab record of index AIndex, nullptr outside the collection.
    TPlaylistTab *Tab(int AIndex) const;

    // Every caption and page again from the collection; the placeholder when it is empty.
    void Rebuild();
    // Caption and page of tab AIndex at the end (the first tab replaces the placeholder).
    void AddTabPage(int AIndex, bool AFromProfile);

    // True when a tab was added.
    bool CmdAddTab(int AKind);
    void CmdDelete();
    void CmdRename();
    void CmdSetColor(bool AFont);
    void CmdResetColor(bool AFont);
    // After the strip moved a caption: the tab and its page follow; either index outside does nothing.
    void MoveTab(int AFrom, int ATo);
    // The acted-on tab when it is a cart tab, else -1.
    int ActedCartTab() const;

    // Colours for painting; clNone outside the collection.
    TColor TabBgColor(int AIndex) const;
    TColor TabFontColor(int AIndex) const;

private:
    int actedTab() const;
    int actedColorTab() const;

    IZoneHost &FHost;
    std::function<TPlaylistTabs *()> FTabs;
};
