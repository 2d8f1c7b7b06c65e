#include "core/util/mz_notice.h"
#include "wait.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

struct Titled
{
    QString Title;
    int Output = 0;
};
struct Stopped
{
};

class Receiver : public QObject
{
public:
    Receiver()
    {
        FHandlers.On<Titled>([this](const Titled &n) {
            Lines << QStringLiteral("%1:%2").arg(n.Output).arg(n.Title);
            OnMain = OnMain && QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    }
    bool event(QEvent *AEvent) override { return FHandlers.Dispatch(AEvent) || QObject::event(AEvent); }

    QStringList Lines;
    bool OnMain = true;

private:
    orvanta::TNoticeHandlers FHandlers;
};

} // namespace

// Posted keeps its way (later, on the receiver's thread, in order); sent keeps its way (before the call
// returns, on the receiver's thread only); a kind the receiver does not handle is not taken.
TEST(Notices, PostedAndSentKeepTheirWayAndTheirFields)
{
    Receiver r;
    std::thread([&] {
        for (int i = 0; i < 5; ++i)
            orvanta::PostNotice(&r, Titled{QStringLiteral("Song %1 \u00e9").arg(i), i});
        orvanta::PostNotice(&r, Stopped{});
    }).join();
    EXPECT_TRUE(r.Lines.isEmpty()) << "a posted notice waits for the receiver's thread";
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return r.Lines.size() == 5; }, 2000));
    EXPECT_EQ(r.Lines, (QStringList{QStringLiteral("0:Song 0 \u00e9"), QStringLiteral("1:Song 1 \u00e9"),
                                    QStringLiteral("2:Song 2 \u00e9"), QStringLiteral("3:Song 3 \u00e9"),
                                    QStringLiteral("4:Song 4 \u00e9")}));
    EXPECT_TRUE(r.OnMain);

    EXPECT_TRUE(orvanta::SendNotice(&r, Titled{QStringLiteral("Now"), 9}));
    EXPECT_EQ(r.Lines.last(), QStringLiteral("9:Now")) << "a sent notice is handled before the call returns";
    EXPECT_FALSE(orvanta::SendNotice(&r, Stopped{}));

    bool refused = false;
    std::thread([&] {
        try {
            orvanta::SendNotice(&r, Titled{QStringLiteral("Late"), 1});
        } catch (const std::logic_error &) {
            refused = true;
        }
    }).join();
    EXPECT_TRUE(refused) << "a notice is never handled on a foreign thread";
    EXPECT_THROW(orvanta::PostNotice(nullptr, Stopped{}), std::invalid_argument);
    EXPECT_EQ(r.Lines.size(), 6);
}

// A window's parts each hook the notices posted to the window: each reaches its own handler, in posting order,
// and none after its owner or the receiver is gone.
TEST(Notices, HooksHandleTheirKindsWhileOwnerAndReceiverLive)
{
    QStringList lines;
    auto receiver = std::make_unique<QObject>();
    auto part = std::make_unique<QObject>();
    (new orvanta::TNoticeHook(receiver.get(), part.get()))->On<Titled>([&](const Titled &n) {
        lines << QStringLiteral("%1:%2").arg(n.Output).arg(n.Title);
    });
    (new orvanta::TNoticeHook(receiver.get()))->On<Stopped>([&](const Stopped &) { lines << QStringLiteral("stop"); });

    orvanta::PostNotice(receiver.get(), Titled{QStringLiteral("A"), 1});
    orvanta::PostNotice(receiver.get(), Stopped{});
    orvanta::PostNotice(receiver.get(), Titled{QStringLiteral("B"), 2});
    EXPECT_TRUE(lines.isEmpty());
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return lines.size() == 3; }, 2000));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("1:A"), QStringLiteral("stop"), QStringLiteral("2:B")}));

    // The part is gone: its kind is no longer taken, the other hook still is.
    part.reset();
    EXPECT_FALSE(orvanta::SendNotice(receiver.get(), Titled{QStringLiteral("C"), 3}));
    EXPECT_TRUE(orvanta::SendNotice(receiver.get(), Stopped{}));
    EXPECT_EQ(lines.size(), 4);

    // Notices still queued for a receiver that is gone are dropped.
    orvanta::PostNotice(receiver.get(), Stopped{});
    receiver.reset();
    orvanta::test::settleFor(50);
    EXPECT_EQ(lines.size(), 4);
}
