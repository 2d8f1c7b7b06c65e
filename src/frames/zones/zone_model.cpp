/*
 * Keeps one zone's tab records, strip captions and pages in step. Each command checks the right,
 * resolves the acted-on tab, then changes the record and the host's caption and page at the same
 * index. The collection is fetched through FTabs on every call, so commands always work on
 * whatever the callback currently returns, which may be nullptr.
 */
#include "frames/zones/zone_model.h"

#include "core/settings/com_lang.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_msgbox.h"
#include "services/remote/uac.h"

IZoneHost::~IZoneHost() = default;

QString ProposedTabName(int AKind, int ACount)
{
    // For example, with three existing tabs the name is the kind's prefix followed by "3".
    return ZoneTabCaptionPrefix(AKind) + QString::number(ACount);
}

TZoneModel::TZoneModel(IZoneHost &AHost, std::function<TPlaylistTabs *()> ATabs)
    : FHost(AHost), FTabs(std::move(ATabs))
{
}

TPlaylistTab *TZoneModel::Tab(int AIndex) const
{
    TPlaylistTabs *tabs = Tabs();
    return tabs && AIndex >= 0 && AIndex < tabs->Count() ? tabs->Items(AIndex) : nullptr;
}

void TZoneModel::Rebuild()
{
    FHost.ClearCaptions();
    FHost.ClearPages();
    TPlaylistTabs *tabs = Tabs();
    // No profile counts as zero tabs.
    const int n = tabs ? tabs->Count() : 0;
    for (int i = 0; i < n; ++i)
        AddTabPage(i, true);
    // An empty zone gets one blank placeholder caption with no page.
    if (n == 0)
        FHost.AddCaption(QString());
}

void TZoneModel::AddTabPage(int AIndex, bool AFromProfile)
{
    TPlaylistTab *tab = Tab(AIndex);
    if (!tab)
        return;
    // Exactly one record plus an existing caption means that caption is the placeholder, so it is
    // removed first. During Rebuild the strip is already cleared, so nothing extra is removed.
    if (FHost.CaptionCount() >= 1 && Tabs()->Count() == 1)
        FHost.ClearCaptions();
    FHost.AddCaption(tab->Caption);
    FHost.AddPage(tab, AIndex, AFromProfile);
}

int TZoneModel::actedTab() const
{
    const int idx = FHost.ActedTab();
    TPlaylistTabs *tabs = Tabs();
    // The index must fall inside both the strip and the collection, so the placeholder (caption 0
    // with no records) gives -1.
    return tabs && idx >= 0 && idx < FHost.CaptionCount() && idx < tabs->Count() ? idx : -1;
}

int TZoneModel::actedColorTab() const
{
    const int idx = FHost.ActedTab();
    // Colour commands check only the collection, not the caption count.
    return Tab(idx) ? idx : -1;
}

bool TZoneModel::CmdAddTab(int AKind)
{
    TPlaylistTabs *tabs = Tabs();
    if (!UACHasPerm(ucAddDelTabs, true) || !tabs)
        return false;
    // The name is proposed from the count before the add.
    QString name = ProposedTabName(AKind, tabs->Count());
    if (!FHost.InputQuery(QStringLiteral("New tab"), QStringLiteral("Enter name"), name))
        return false;
    // The record is created first, so AddTabPage finds it at the last index; its page is then
    // shown.
    TPlaylistTab *tab = tabs->Add();
    tab->Caption = name;
    tab->TabType = AKind;
    AddTabPage(tabs->Count() - 1, false);
    FHost.ShowPage(tabs->Count() - 1);
    return true;
}

void TZoneModel::CmdDelete()
{
    if (!UACHasPerm(ucAddDelTabs, true))
        return;
    const int idx = actedTab();
    if (idx < 0)
        return;
    if (FHost.MessageBox(LangStrings[31], QStringLiteral("Delete tab"),
                         orvanta::MB_YESNO | orvanta::MB_ICONQUESTION) != orvanta::IDYES)
        return;
    TPlaylistTabs *tabs = Tabs();
    // This picks the first other playlist tab, shifted down one if it lies after the deleted tab.
    // For example, deleting tab 1 with a playlist at 3 shows page 2. It falls back to 0 when there
    // is none.
    int show = 0;
    for (int i = 0; i < tabs->Count(); ++i)
        if (i != idx && tabs->Items(i)->TabType == ttPlaylist) {
            show = i > idx ? i - 1 : i;
            break;
        }
    // The page and caption go before the record, while idx still refers to the same tab in all
    // three.
    FHost.DeletePage(idx);
    FHost.DeleteCaption(idx);
    tabs->Delete(idx);
    // The target is checked against the pages left, so an emptied zone shows nothing.
    if (show < FHost.PageCount())
        FHost.ShowPage(show);
    FHost.RepaintTabs();
    // Deleting the last tab brings back the placeholder caption.
    if (tabs->Count() == 0)
        FHost.AddCaption(QString());
}

void TZoneModel::CmdRename()
{
    if (!UACHasPerm(ucAddDelTabs, true))
        return;
    const int idx = actedTab();
    if (idx < 0)
        return;
    // actedTab already proved the record exists.
    QString name = Tab(idx)->Caption;
    if (!FHost.InputQuery(QStringLiteral("Rename tab"), QStringLiteral("Enter name"), name))
        return;
    Tab(idx)->Caption = name;
    FHost.SetCaption(idx, name);
    FHost.RepaintTabs();
}

void TZoneModel::CmdSetColor(bool AFont)
{
    if (!UACHasPerm(ucAddDelTabs, true))
        return;
    const int idx = actedColorTab();
    if (idx < 0)
        return;
    TPlaylistTab *tab = Tab(idx);
    TColor c = AFont ? tab->FontColor : tab->Color;
    // The profile's custom colours are written back only when the dialog returns OK.
    QStringList custom = Profile ? Profile->CustomColors : QStringList();
    if (!FHost.PickColor(c, custom))
        return;
    (AFont ? tab->FontColor : tab->Color) = c;
    if (Profile)
        Profile->CustomColors = custom;
    FHost.RepaintTabs();
}

void TZoneModel::CmdResetColor(bool AFont)
{
    if (!UACHasPerm(ucAddDelTabs, true))
        return;
    const int idx = actedColorTab();
    if (idx < 0)
        return;
    (AFont ? Tab(idx)->FontColor : Tab(idx)->Color) = clNone;
    FHost.RepaintTabs();
}

void TZoneModel::MoveTab(int AFrom, int ATo)
{
    TPlaylistTabs *tabs = Tabs();
    // Both indices are checked before anything moves, so records and pages never disagree.
    if (!tabs || AFrom < 0 || AFrom >= tabs->Count() || ATo < 0 || ATo >= tabs->Count())
        return;
    tabs->Move(AFrom, ATo);
    FHost.MovePage(AFrom, ATo);
    FHost.ShowPage(ATo);
}

int TZoneModel::ActedCartTab() const
{
    const int idx = actedTab();
    // Tab(idx) is non-null because actedTab only returns indices inside the collection.
    return idx >= 0 && Tab(idx)->TabType == ttCartWall ? idx : -1;
}

TColor TZoneModel::TabBgColor(int AIndex) const
{
    const TPlaylistTab *tab = Tab(AIndex);
    return tab ? tab->Color : clNone;
}

TColor TZoneModel::TabFontColor(int AIndex) const
{
    const TPlaylistTab *tab = Tab(AIndex);
    return tab ? tab->FontColor : clNone;
}
