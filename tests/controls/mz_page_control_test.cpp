/*
 * Covers two page hosts. TMzPageControl2 keeps its own list of TMyTabSheet2 pages and shows one at
 * a time. TMzPageControl is a tab widget whose tab bar Loaded hides. The fixture adds three pages
 * to a shown form and tests selection by index or by page, deletion and moving, counting OnChange
 * to see when the host notifies.
 */
#include "controls/mz_page_control.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

struct PagesFixture : ::testing::Test
{
    QWidget form;
    // A child of form, so form deletes it.
    TMzPageControl2 *host = new TMzPageControl2(&form);
    QList<TMyTabSheet2 *> pages;
    void SetUp() override
    {
        host->resize(300, 200);
        for (int i = 0; i < 3; ++i)
            pages.append(host->AddTab());
        form.show();
    }
};

TEST_F(PagesFixture, NewPagesAreHiddenAndSelectionUnchanged)
{
    EXPECT_EQ(host->PageCount(), 3);
    // New pages select nothing: ActivePage is null, yet ActivePageIndex reads 0, not −1.
    EXPECT_EQ(host->ActivePage(), nullptr);
    EXPECT_EQ(host->ActivePageIndex(), 0);
    for (TMyTabSheet2 *p : pages)
        EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(host->GetPage(3), nullptr);
    EXPECT_EQ(host->GetPage(-1), nullptr);
}

TEST_F(PagesFixture, SelectingShowsExactlyOnePageAndAlwaysNotifies)
{
    QSignalSpy spy(host, &TMzPageControl2::OnChange);
    host->SetPageIndex(1);
    EXPECT_TRUE(pages[1]->isVisible());
    EXPECT_FALSE(pages[0]->isVisible());
    EXPECT_FALSE(pages[2]->isVisible());
    EXPECT_EQ(host->ActivePage(), pages[1]);
    // The active page fills the host's contents rectangle.
    EXPECT_EQ(pages[1]->geometry(), host->contentsRect());
    host->SetPageIndex(1);
    // Selecting the same index again still emits OnChange, hence 2.
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(PagesFixture, OutOfRangeSelectionEmptiesButLeavesThePageOnScreen)
{
    host->SetPageIndex(2);
    QSignalSpy spy(host, &TMzPageControl2::OnChange);
    for (int idx : {-1, 3, 99}) {
        // Any out-of-range index clears the selection to −1 and emits OnChange, yet the page shown
        // before stays visible.
        host->SetPageIndex(idx);
        EXPECT_EQ(host->ActivePage(), nullptr);
        EXPECT_EQ(host->ActivePageIndex(), -1);
        EXPECT_TRUE(pages[2]->isVisible());
    }
    EXPECT_EQ(spy.count(), 3);
}

TEST_F(PagesFixture, ActivePageOfAnotherHostChangesNothing)
{
    TMzPageControl2 other;
    TMyTabSheet2 *foreign = other.AddTab();
    host->SetPageIndex(0);
    QSignalSpy spy(host, &TMzPageControl2::OnChange);
    // A page from another host is ignored without a signal, while a page of this host is selected
    // and notifies.
    host->setActivePage(foreign);
    EXPECT_EQ(host->ActivePage(), pages[0]);
    EXPECT_EQ(spy.count(), 0);
    host->setActivePage(pages[2]);
    EXPECT_EQ(host->ActivePageIndex(), 2);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(PagesFixture, DeletingRefusesBadIndexesAndNeverLeavesADanglingActivePage)
{
    EXPECT_FALSE(host->DeleteTab(3));
    EXPECT_FALSE(host->DeleteTab(-1));
    EXPECT_EQ(host->PageCount(), 3);

    host->SetPageIndex(1);
    // QPointer goes null when the page is destroyed, which shows DeleteTab deletes the page rather
    // than only removing it.
    QPointer<TMyTabSheet2> gone = pages[1];
    EXPECT_TRUE(host->DeleteTab(1));
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(host->PageCount(), 2);
    // Deleting the active page clears the selection, and later pages shift down by one.
    EXPECT_EQ(host->ActivePage(), nullptr);
    EXPECT_EQ(host->GetPage(1), pages[2]);
}

TEST_F(PagesFixture, MovingAPageKeepsTheShownPageShown)
{
    host->SetPageIndex(0);
    QSignalSpy spy(host, &TMzPageControl2::OnChange);
    // The target must be an existing position, so 3 is refused with three pages.
    EXPECT_FALSE(host->MovePage(0, 3));
    EXPECT_FALSE(host->MovePage(-1, 0));
    EXPECT_TRUE(host->MovePage(0, 2));
    EXPECT_EQ(host->GetPage(0), pages[1]);
    EXPECT_EQ(host->GetPage(2), pages[0]);
    // The moved page stays active under its new index 2, with no OnChange.
    EXPECT_EQ(host->ActivePage(), pages[0]);
    EXPECT_EQ(host->ActivePageIndex(), 2);
    EXPECT_TRUE(pages[0]->isVisible());
    EXPECT_EQ(spy.count(), 0);
}

TEST(PageSwitcher, LoadedHidesTabsSelectsFirstPageAndNotifiesOnce)
{
    TMzPageControl pc;
    pc.addTab(new QLabel(QStringLiteral("one")), QStringLiteral("One"));
    pc.addTab(new QLabel(QStringLiteral("two")), QStringLiteral("Two"));
    pc.setCurrentIndex(1);
    pc.show();
    QSignalSpy spy(&pc, &TMzPageControl::OnChange);
    // Loaded goes back to the first page from index 1 and emits once; after that, SetPageIndex
    // emits on every call, even for the same index.
    pc.Loaded();
    EXPECT_FALSE(pc.tabBar()->isVisible());
    EXPECT_EQ(pc.currentIndex(), 0);
    EXPECT_EQ(spy.count(), 1);
    pc.SetPageIndex(1);
    pc.SetPageIndex(1);
    EXPECT_EQ(spy.count(), 3);
}

} // namespace
