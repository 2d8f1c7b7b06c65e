/*
 * Binds a cart machine to a Qt frame. The constructor makes the machine, puts a panel view over
 * the machine's panel so it fills the frame, and builds the cell menu; each menu action calls one
 * of the machine's operations on the active cell. A right click first makes the cell under the
 * pointer active. The menu is then filled from that item and opens only when the machine allows
 * it. CreateCartTabFrame builds one named frame per page. InstallCartWalls registers callbacks
 * that find a page's frame and route page building, hot keys, grid size, fonts, loading and saving
 * to it; RemoveCartWalls swaps in empty services.
 */
#include "frames/ui/fr_cartmachine.h"

#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "frames/cart/cart_hot_keys.h"
#include "frames/cart/cart_machine.h"
#include "services/frames/cart_wall_pages.h"
#include "core/ui/separate_program_action.h"
#include "frames/ui/cart_wall_files.h"
#include "frames/ui/frm_editcart.h"
#include "frames/ui/frm_resizecart.h"
#include "frames/ui/page_fill.h"
#include "player/cart/cart_panel.h"
#include "player/ui/cart/cart_panel_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QVBoxLayout>

TCartMachineFr::TCartMachineFr(QWidget *AParent)
    : QWidget(AParent), FMachine(new orvanta::TCartMachine(this))
{
    // The view is built over the panel that the machine already owns, so it has to come after the
    // machine from the initializer list.
    FView = new TCartPanelView(FMachine->CP(), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FView);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The hint says why "Cue Bench..." is greyed.
    PopupMenu1->setToolTipsVisible(true);
    const auto item = [this](const char *ACaption, const char *AName) {
        QAction *a = PopupMenu1->addAction(QLatin1String(ACaption));
        a->setObjectName(QLatin1String(AName));
        return a;
    };
    Edit1 = item("Edit...", "Edit1");
    Clear1 = item("Clear", "Clear1");
    PopupMenu1->addSeparator();
    Loop1 = item("Loop", "Loop1");
    Loop1->setCheckable(true);
    PopupMenu1->addSeparator();
    CueBench1 = item("Cue Bench...", "CueBench1");
    Prelisten1 = item("Prelisten", "Prelisten1");
    connect(Edit1, &QAction::triggered, this, [this] { Edit1Click(); });
    // Clear, Loop, Cue Bench and Prelisten all act on the machine's active item, which
    // contextMenuEvent sets before the menu opens.
    connect(Clear1, &QAction::triggered, this, [this] { FMachine->ClearActive(); });
    connect(Loop1, &QAction::triggered, this, [this] { FMachine->ToggleLoopActive(); });
    connect(CueBench1, &QAction::triggered, this, [this] { FMachine->CueBenchActive(); });
    connect(Prelisten1, &QAction::triggered, this, [this] { FMachine->PrelistenActive(); });
    TranslateCaptions(this, QStringLiteral("CartMachine"), false);
}

TCartMachineFr::~TCartMachineFr()
{
    // The views go before the panel they show.
    delete FView;
    FView = nullptr;
}

TCartPanel *TCartMachineFr::CP() const
{
    return FMachine->CP();
}

bool TCartMachineFr::PopupMenu1Popup()
{
    // Returning false here, before any item is touched, keeps contextMenuEvent from opening the
    // menu at all.
    if (!FMachine->MenuAllowed())
        return false;
    const TCartItem2 *it = FMachine->ActiveItem();
    // With no active item (null), Loop is shown unchecked.
    Loop1->setChecked(it && it->Loop());
    // Cue Bench is enabled only when the active item has a non-empty file name and an OnCueBench
    // handler has been set on the machine.
    orvanta::UpdateSeparateProgramAction(CueBench1, QStringLiteral("CueBench"), QStringLiteral("Cue Bench"),
                                         it && !it->FN().isEmpty() && bool(FMachine->OnCueBench));
    return true;
}

void TCartMachineFr::contextMenuEvent(QContextMenuEvent *AEvent)
{
    // The menu acts on the cell under the pointer, also when the press opened it before the release.
    const QPoint p = FView->mapFrom(this, AEvent->pos());
    // The point is mapped into the view's coordinates and turned into a cell index using the
    // view's current size. A negative index (no cell there) skips the click, so the menu then acts
    // on whichever cell was already active.
    const int cell = CP()->CellIdxFromPos(p.x(), p.y(), FView->width(), FView->height());
    if (cell >= 0)
        CP()->DoCellClick(cell, Qt::RightButton);
    if (PopupMenu1Popup())
        PopupMenu1->exec(AEvent->globalPos());
}

void TCartMachineFr::Edit1Click()
{
    // With no active item there is nothing to edit and no dialog opens.
    TCartItem2 *it = FMachine->ActiveItem();
    if (!it)
        return;
    // The editor gets the active item's pointer and runs modally through exec; CenterControl is
    // set to this frame.
    TfrmEditCart dlg(this);
    dlg.CartItem = it;
    dlg.CenterControl = this;
    dlg.exec();
}

void TCartMachineFr::SetFont(const TFont &AFont)
{
    // The frame's own Qt font follows as well, converted from the program's font type.
    setFont(orvanta::toQFont(AFont));
    // The panel hands the font to every cell's view, which paints its captions again.
    CP()->ChangeFont(AFont);
}

TCartMachineFr *CreateCartTabFrame(QWidget *APage, int AIndex)
{
    auto *fr = new TCartMachineFr(APage);
    // The page index makes each frame's object name distinct; for example, index 2 gives "CM2".
    fr->setObjectName(QStringLiteral("CM%1").arg(AIndex));
    // Without a profile the frame keeps its default font.
    if (Profile)
        fr->SetFont(*Profile->CartWallFont);
    FillPage(APage, fr);
    return fr;
}

namespace orvanta {

void InstallCartWalls(std::function<void()> ARequestSave, std::function<void(const QString &)> ACueBench)
{
    TCartWallServices s;
    // Each frame built for a page has its machine's OnChange and OnCueBench set to the two
    // callbacks given here.
    s.BuildPage = [ARequestSave, ACueBench](QWidget *APage, int AIndex) {
        TCartMachineFr *fr = CreateCartTabFrame(APage, AIndex);
        fr->Machine()->OnChange = ARequestSave;
        fr->Machine()->OnCueBench = ACueBench;
    };
    // Hot keys go to the one shared dispatcher rather than to a page; AKey is passed by reference,
    // so the dispatcher can change it.
    s.DispatchHotKey = [](int &AKey, Qt::KeyboardModifiers AShift) { CartHotKeys().Dispatch(AKey, AShift); };
    s.ChangeGridSize = [](QWidget *APage) {
        // The page-based services look the frame up with findChild on every call, so a null page
        // or a page without a cart frame is ignored.
        if (auto *fr = APage ? APage->findChild<TCartMachineFr *>() : nullptr)
            ChangeCartGridSize(fr->CP());
    };
    s.UpdateFonts = [] {
        if (!Profile)
            return;
        // Every live cart frame in the application gets the profile's font, not only the frames on
        // one page.
        for (QWidget *w : QApplication::allWidgets())
            if (auto *fr = qobject_cast<TCartMachineFr *>(w))
                fr->SetFont(*Profile->CartWallFont);
    };
    s.LoadWall = [](QWidget *APage) {
        if (auto *fr = APage ? APage->findChild<TCartMachineFr *>() : nullptr)
            AskLoadCartWall(APage->window(), *fr->CP());
    };
    s.SaveWall = [](QWidget *APage) {
        if (auto *fr = APage ? APage->findChild<TCartMachineFr *>() : nullptr)
            AskSaveCartWall(APage->window(), *fr->CP());
    };
    SetCartWallServices(std::move(s));
}

void RemoveCartWalls()
{
    // An empty services value replaces the installed callbacks and drops the captured ARequestSave
    // and ACueBench.
    SetCartWallServices({});
}

} // namespace orvanta
