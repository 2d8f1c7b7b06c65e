/*
 * Tests TMzQueue: a fixed-size queue that drops its oldest item when full and empties when resized
 * to a different size. It throws on a zero size or an out-of-range index, leaving its content
 * unchanged.
 */
#include "core/util/mz_queue.h"

#include <gtest/gtest.h>

TEST(MzQueue, KeepsNewestWhenFull)
{
    TMzQueue<int> q;
    q.SetSize(60);
    // 61 adds into 60 slots drop item 1, so Item(0) is 2 and Item(59) is 61.
    for (int i = 1; i <= 61; ++i)
        q.Add(i);
    EXPECT_EQ(q.Count(), 60);
    EXPECT_EQ(q.Item(0), 2);
    EXPECT_EQ(q.Item(59), 61);
}

TEST(MzQueue, ResizeEmptiesAndSameSizeKeeps)
{
    TMzQueue<int> q;
    q.SetSize(3);
    q.Add(7);
    EXPECT_EQ(q.Count(), 1);
    q.SetSize(3);
    EXPECT_EQ(q.Count(), 1);
    q.SetSize(4);
    EXPECT_EQ(q.Count(), 0);
}

TEST(MzQueue, ErrorsLeaveQueueUnchanged)
{
    TMzQueue<int> q;
    try {
        q.Add(1);
        FAIL() << "Add on a zero-size queue must fail";
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "Queue size is zero.");
    }
    EXPECT_EQ(q.Count(), 0);

    q.SetSize(2);
    q.Add(5);
    try {
        (void)q.Item(-5);
        FAIL() << "a slot outside the array must fail";
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "Index out of range (-1 -5/0/2)");
    }
}
