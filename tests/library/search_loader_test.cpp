// The search page's folder loader over a real tree (the walk of 10,000 files is measured in bench/, where
// it runs without the sanitizers' cost per thread and allocation).
#include "audio_gen.h"
#include "builder_fixture.h"
#include "media_fixture.h"

#include "core/util/mz_notice.h"
#include "library/db/dm_sqlite.h"
#include "library/search/ov_search_loader.h"
#include "wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <unistd.h>

namespace {

// Stands in for the search page: keeps a copy of the list when the loader reports completion.
class TPage : public QObject
{
public:
    TPage()
    {
        FNotices.On<TSearchFolderLoaded>([this](const TSearchFolderLoaded &n) {
            Done++;
            List = n.Loader->List();
        });
    }
    bool event(QEvent *AEvent) override { return FNotices.Dispatch(AEvent) || QObject::event(AEvent); }
    int Done = 0;
    QList<TLibraryTrack> List;

private:
    orvanta::TNoticeHandlers FNotices;
};

constexpr int kFolders = 4;
constexpr int kPerFolder = 100;

class SearchLoader : public BuilderTest
{
protected:
    // kFolders folders "dNN" of kPerFolder links to one short file, a loop back to the top and a text file.
    void MakeTree()
    {
        Top = Dir + QStringLiteral("/tree");
        QDir().mkpath(Top);
        const QString source = MakeAudioFile(Dir, QStringLiteral("one.mp3"), QStringLiteral("Title"), QStringLiteral("Artist"));
        ASSERT_FALSE(source.isEmpty());
        for (int d = 0; d < kFolders; ++d) {
            const QString folder = Top + QStringLiteral("/d%1").arg(d, 2, 10, QLatin1Char('0'));
            QDir().mkpath(folder);
            for (int f = 0; f < kPerFolder; ++f)
                ASSERT_EQ(::link(source.toUtf8().constData(), (folder + QStringLiteral("/f%1.mp3").arg(f)).toUtf8().constData()), 0);
        }
        ASSERT_EQ(::symlink(Top.toUtf8().constData(), (Top + QStringLiteral("/d00/up")).toUtf8().constData()), 0);
        WriteAll(Top + QStringLiteral("/readme.txt"), "x");
    }

    QString Top;
};

} // namespace

TEST_F(SearchLoader, WalksCountsHandsOverAndStops)
{
    MakeTree();
    if (HasFatalFailure())
        return;
    TPage page;

    // A change of folder mid-walk: the loader ends within 3 s and sends nothing.
    {
        TSearchLoadFolderThrd early(&page, Top);
        early.start();
        QElapsedTimer t;
        t.start();
        while (early.Found() < 50 && t.elapsed() < 60000)
            QThread::msleep(5);
        ASSERT_GE(early.Found(), 50);
        t.restart();
        EXPECT_TRUE(early.Stop());
        EXPECT_LT(t.elapsed(), 3000);
        EXPECT_TRUE(early.isFinished());
        EXPECT_LT(early.Found(), kFolders * kPerFolder);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(page.Done, 0);

    TSearchLoadFolderThrd loader(&page, Top);
    loader.start();
    QList<int> counts;
    while (!page.Done && !loader.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        counts << loader.Found();
        QThread::msleep(20);
    }
    ASSERT_EQ(page.Done, 1);
    ASSERT_TRUE(loader.wait(5000));
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_GT(std::count_if(counts.begin(), counts.end(), [](int c) { return c > 0 && c < kFolders * kPerFolder; }), 0)
        << "the running count is seen while the walk goes on";
    EXPECT_EQ(loader.Found(), kFolders * kPerFolder);
    ASSERT_EQ(page.List.size(), kFolders * kPerFolder);
    EXPECT_TRUE(loader.List().isEmpty()) << "the loader keeps no copy";

    // Files of a folder stand together; every one has its row and its cached tags and length.
    QSet<QString> seen;
    QString folder;
    QSet<QString> folders;
    for (const TLibraryTrack &t : page.List) {
        const QString f = t.FN.section(QLatin1Char('/'), 0, -2);
        if (f != folder) {
            EXPECT_FALSE(folders.contains(f)) << f.toStdString();
            folders.insert(f);
            folder = f;
        }
        EXPECT_FALSE(seen.contains(t.FN)) << t.FN.toStdString();
        seen.insert(t.FN);
        EXPECT_EQ(t.TrackId, dmSQLite->GetTrackId(t.FN, false));
    }
    EXPECT_EQ(folders.size(), kFolders);
    for (int i = 0; i < page.List.size(); i += 37) {
        TPlaylistEntry e;
        EXPECT_EQ(dmSQLite->CacheGet(page.List[i].FN, page.List[i].TrackId, e), crTag | crLength) << page.List[i].FN.toStdString();
        EXPECT_EQ(e.Title, QStringLiteral("Title"));
        EXPECT_NEAR(double(e.Duration), 1000, 30);
    }

    // An empty folder: the message comes with an empty list.
    const QString empty = Dir + QStringLiteral("/empty");
    QDir().mkpath(empty);
    TSearchLoadFolderThrd none(&page, empty);
    none.start();
    orvanta::test::settleUntil([&] { return page.Done >= 2; }, 10000);
    EXPECT_EQ(page.Done, 2);
    EXPECT_TRUE(page.List.isEmpty());
}
