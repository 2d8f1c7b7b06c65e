/*
 * TZoneView answers TZoneModel's IZoneHost calls on one zone's tab strip and page host.
 * BuildZoneTabFrame fills each new page with the frame for the tab's kind. A page holds that frame
 * as its first direct child, and Frame, CartPanel and the state copies depend on this. SaveState
 * and LoadState go through the zone's tab records: they first move each frame's view state through
 * its kind's registered Save or Load, then move the cart walls through the cart set.
 */
#include "frames/ui/zone_view.h"

#include "controls/color_ref.h"
#include "controls/frm_myinputquery.h"
#include "controls/mz_page_control.h"
#include "controls/qv_smart_tabs.h"
#include "core/settings/com_playlisttab.h"
#include "core/util/mz_utils_msgbox.h"
#include "services/frames/cart_wall_pages.h"
#include "services/frames/zone_tab_kinds.h"
#include "frames/ui/fr_cartmachine.h"
#include "frames/zones/zone_state.h"

#include <QColorDialog>
#include <QSignalBlocker>
#include <QVBoxLayout>

void BuildZoneTabFrame(QWidget *APage, TPlaylistTab *ATab, int AIndex, bool AFromProfile)
{
    if (!APage || !ATab)
        return;
    // Cart tabs are built by BuildCartWallPage before the kind registry is looked up, so they
    // never reach a registered Create.
    if (ATab->TabType == ttCartWall) {
        orvanta::BuildCartWallPage(APage, AIndex);
        return;
    }
    const orvanta::TZoneTabFrameKind *kind = orvanta::ZoneTabKind(ATab->TabType);
    // A playlist tab gets no frame even if a kind is registered for it, and its page stays empty.
    if (!kind || ATab->TabType == ttPlaylist)
        return;
    QWidget *frame = kind->Create(APage, ATab, AFromProfile);
    if (!frame)
        return;
    QLayout *layout = APage->layout();
    // An existing page layout is reused; otherwise a zero-margin column is made so the frame fills
    // the page.
    if (!layout) {
        auto *column = new QVBoxLayout(APage);
        column->setContentsMargins(0, 0, 0, 0);
        layout = column;
    }
    // A frame that Create already placed into the layout is not added a second time.
    if (layout->indexOf(frame) < 0)
        layout->addWidget(frame);
}

TZoneView::TZoneView(TqvSmartTabs *AStrip, TMzPageControl2 *APages, std::function<TPlaylistTabs *()> ATabs,
                     QWidget *ADialogParent)
    : FStrip(AStrip), FPages(APages), FDialogParent(ADialogParent), FModel(*this, std::move(ATabs))
{
}

QWidget *TZoneView::Frame(int AIndex) const
{
    TMyTabSheet2 *page = FPages->GetPage(AIndex);
    // An empty object name matches any child, so this returns the page's first direct child
    // widget, or nullptr when the page is missing or empty.
    return page ? page->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TCartPanel *TZoneView::CartPanel(int AIndex) const
{
    // qobject_cast returns nullptr unless the frame is a cart machine frame, so non-cart pages
    // give no panel.
    auto *fr = qobject_cast<TCartMachineFr *>(Frame(AIndex));
    return fr ? fr->CP() : nullptr;
}

const std::function<void(QWidget *, TPlaylistTab *)> *TZoneView::stateCopy(int AIndex, bool ASave) const
{
    const TPlaylistTab *tab = FModel.Tab(AIndex);
    const orvanta::TZoneTabFrameKind *kind = tab ? orvanta::ZoneTabKind(tab->TabType) : nullptr;
    // When KeepsStatsPeriod is false, statistics tabs are skipped, so their frames keep the period
    // they chose themselves.
    if (!kind || (tab->TabType == ttStatistics && !KeepsStatsPeriod))
        return nullptr;
    const auto &copy = ASave ? kind->Save : kind->Load;
    // A kind may leave Save or Load empty; returning nullptr lets the loops skip it.
    return copy ? &copy : nullptr;
}

void TZoneView::SaveState(TCartPanelSet *ASet)
{
    TPlaylistTabs *tabs = FModel.Tabs();
    if (!tabs)
        return;
    // The Frame(i) check skips empty pages, such as playlist pages, which have no state to copy.
    for (int i = 0; i < tabs->Count(); ++i)
        if (auto *save = stateCopy(i, true); save && Frame(i))
            (*save)(Frame(i), tabs->Items(i));
    // A null ASet skips only the cart walls; frame states have already been copied.
    if (ASet)
        orvanta::SaveCartTabsState(*tabs, [this](int i) { return CartPanel(i); }, *ASet);
}

void TZoneView::LoadState(const TCartPanelSet *ASet)
{
    TPlaylistTabs *tabs = FModel.Tabs();
    if (!tabs)
        return;
    for (int i = 0; i < tabs->Count(); ++i)
        if (auto *load = stateCopy(i, false); load && Frame(i))
            (*load)(Frame(i), tabs->Items(i));
    // Cart walls are loaded after the frame states, and only when a set is given.
    if (ASet)
        orvanta::LoadCartTabsState(*tabs, [this](int i) { return CartPanel(i); }, *ASet);
}

int TZoneView::CaptionCount() const
{
    return FStrip->Count();
}

void TZoneView::ClearCaptions()
{
    // Blocking the strip's signals keeps the rewrite from firing a change event, as IZoneHost
    // requires.
    const QSignalBlocker blocker(FStrip);
    FStrip->SetCaptions({});
}

void TZoneView::AddCaption(const QString &ACaption)
{
    FStrip->AddTab(ACaption);
}

void TZoneView::DeleteCaption(int AIndex)
{
    const QSignalBlocker blocker(FStrip);
    FStrip->DeleteTab(AIndex);
}

void TZoneView::SetCaption(int AIndex, const QString &ACaption)
{
    // The whole tab list is read and written back with one caption changed; an out-of-range index
    // changes nothing.
    QList<TqvSmartTabs::TTab> tabs = FStrip->Tabs();
    if (AIndex < 0 || AIndex >= tabs.size())
        return;
    tabs[AIndex].caption = ACaption;
    const QSignalBlocker blocker(FStrip);
    FStrip->SetTabs(tabs);
}

void TZoneView::RepaintTabs()
{
    FStrip->update();
}

int TZoneView::ActedTab() const
{
    return FStrip->RightClickTabIdx();
}

int TZoneView::PageCount() const
{
    return FPages->PageCount();
}

void TZoneView::ClearPages()
{
    // Pages are deleted from the front until none remain.
    while (FPages->PageCount() > 0)
        FPages->DeleteTab(0);
}

void TZoneView::AddPage(TPlaylistTab *ATab, int AIndex, bool AFromProfile)
{
    BuildZoneTabFrame(FPages->AddTab(), ATab, AIndex, AFromProfile);
}

void TZoneView::DeletePage(int AIndex)
{
    FPages->DeleteTab(AIndex);
}

void TZoneView::MovePage(int AFrom, int ATo)
{
    FPages->MovePage(AFrom, ATo);
}

void TZoneView::ShowPage(int AIndex)
{
    FPages->SetPageIndex(AIndex);
    // The flag is set only around SetActiveTab, so the strip follows the page without reporting a
    // tab change, then reacts normally again.
    FStrip->SkipTabChangeEvent = true;
    FStrip->SetActiveTab(AIndex);
    FStrip->SkipTabChangeEvent = false;
}

bool TZoneView::InputQuery(const QString &ACaption, const QString &APrompt, QString &AValue)
{
    return MyInputQuery(ACaption, APrompt, AValue, FDialogParent);
}

int TZoneView::MessageBox(const QString &AText, const QString &ACaption, int AFlags)
{
    return MyMessageBox(AText, ACaption, AFlags);
}

bool TZoneView::PickColor(TColor &AColor, QStringList &ACustomColors)
{
    // The desktop's colour dialog keeps its own custom colours; the profile's list stays as it was.
    Q_UNUSED(ACustomColors)
    const QColor start = AColor == clNone ? QColor(Qt::white) : orvanta::toQColor(orvanta::ColorRef(AColor));
    const QColor chosen = QColorDialog::getColor(start, FDialogParent);
    // A cancelled dialog returns an invalid colour, so AColor is left unchanged and false is
    // returned.
    if (!chosen.isValid())
        return false;
    AColor = TColor(orvanta::fromQColor(chosen));
    return true;
}
