/*
 * Provides two page hosts. TMzPageControl2 owns a list of frames, shows at most one by toggling
 * visibility, and tracks the selection both as a pointer and as an index. TMzPageControl builds on
 * QTabWidget and adds an OnChange signal raised by tab clicks and by code through SetPageIndex.
 */
#include "controls/mz_page_control.h"

#include <QTabBar>

TMyTabSheet2::TMyTabSheet2(QWidget *parent)
    : QFrame(parent)
{
    // Sheets start hidden; only SetPageIndex shows one.
    setVisible(false);
}

TMzPageControl2::TMzPageControl2(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

TMzPageControl2::~TMzPageControl2()
{
    // Pages are children; delete them in list order before the frame goes.
    for (TMyTabSheet2 *p : std::as_const(FPages))
        delete p;
    FPages.clear();
}

TMyTabSheet2 *TMzPageControl2::AddTab()
{
    auto *page = new TMyTabSheet2(this);
    page->setAutoFillBackground(true);
    page->setPalette(palette());
    // A new page takes the host's palette and full rect; later resizes fit it to the contents
    // rect.
    page->setGeometry(rect());
    page->setVisible(false);
    FPages.append(page);
    return page;
}

bool TMzPageControl2::DeleteTab(int i)
{
    if (i < 0 || i >= FPages.size())
        return false;
    TMyTabSheet2 *page = FPages.takeAt(i);
    // Clearing the pointer keeps ActivePage from naming a deleted page.
    if (page == FActivePage)
        FActivePage = nullptr;
    delete page;
    return true;
}

bool TMzPageControl2::MovePage(int AFrom, int ATo)
{
    if (AFrom < 0 || ATo < 0 || AFrom >= FPages.size() || ATo >= FPages.size())
        return false;
    FPages.move(AFrom, ATo);
    // The index follows the active page: with pages A, B, C and C active, moving 2 to 0 makes the
    // index 0.
    if (FActivePage)
        FActivePageIndex = int(FPages.indexOf(FActivePage));
    return true;
}

TMyTabSheet2 *TMzPageControl2::GetPage(int index) const
{
    return index >= 0 && index < FPages.size() ? FPages.at(index) : nullptr;
}

void TMzPageControl2::setActivePage(TMyTabSheet2 *page)
{
    if (page == FActivePage)
        return;
    const int i = int(FPages.indexOf(page));
    if (i >= 0)
        SetPageIndex(i);
}

void TMzPageControl2::SetPageIndex(int idx)
{
    if (idx < 0 || idx >= FPages.size()) {
        // The page on screen stays shown; only the selection is emptied.
        FActivePage = nullptr;
        FActivePageIndex = -1;
    } else {
        // Every other page is hidden, so at most one shows.
        for (int i = 0; i < FPages.size(); ++i)
            FPages.at(i)->setVisible(i == idx);
        FActivePageIndex = idx;
        FActivePage = FPages.at(idx);
    }
    // Emitted on every call, even when the index is unchanged or out of range.
    Q_EMIT OnChange();
}

void TMzPageControl2::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    for (TMyTabSheet2 *p : std::as_const(FPages))
        p->setGeometry(contentsRect());
}

TMzPageControl::TMzPageControl(QWidget *parent)
    : QTabWidget(parent)
{
    // A user's tab click notifies too; code changes notify through SetPageIndex.
    connect(tabBar(), &QTabBar::tabBarClicked, this, [this](int i) {
        // A click outside any tab reports -1 and is ignored.
        if (i >= 0)
            Q_EMIT OnChange();
    });
}

void TMzPageControl::SetPageIndex(int i)
{
    // OnChange is emitted even when the index does not change.
    setCurrentIndex(i);
    Q_EMIT OnChange();
}

void TMzPageControl::Loaded()
{
    tabBar()->hide();
    SetPageIndex(0);
}
