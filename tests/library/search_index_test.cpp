// The trigram search tables only narrow a search: every filter gives the rows, order and limit of the plain
// LIKE conditions, also after tracks are renamed, retagged and deleted.
#include "db_fixture.h"

#include "library/db/library_query.h"
#include "library/db/search_index.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {

// Titles with LIKE wildcards, a backslash, a doubled quote, case folding beyond ASCII (ß, dotted
// capital I, Greek capitals) and numbers that collate differently as text.
const char *const Titles[] = {
    "Help!", "SOS", "100% _pure_ it's \\ back", "Ünïcode Straße", "Café del Mar", "CAFE DEL MAR (remix)",
    "ab", "a_b", "a%b", "Ab Ab Ab", "İstanbul", "ΣΊΣΥΦΟΣ", "it''s", "Track 2", "track 10", "x_y%z abc"};
// Paired with Titles by index. The empty artists make those tracks' artist searches depend on the
// other conditions.
const char *const Artists[] = {"The Beatles", "ABBA", "", "Ünïcode", "Straße Band", "", "ab", "AB_CD", "50%", "",
                               "DJ \\ Slash", "it's", "Σίσυφος", "Num", "num", "Café"};

class SearchIndex : public MainLibraryTest
{
protected:
    void SetUp() override
    {
        MainLibraryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const int n = static_cast<int>(std::size(Titles));
        for (int i = 0; i < n; ++i) {
            // Tracks whose index is divisible by 3 go under the accented, wildcard-named folder.
            // For example, i=0 gives "/m/dír_%/The Beatles 0.mp3" and i=1 gives "/m/Dir/ABBA
            // 1.mp3", which the later tests look up by name.
            const QString fn = QStringLiteral("/m/%1/%2 %3.mp3").arg(i % 3 ? QStringLiteral("Dir") : QStringLiteral("dír_%"))
                                   .arg(QString::fromUtf8(Artists[i]))
                                   .arg(i);
            const qint64 id = Db->GetTrackId(fn, true);
            TPlaylistEntry t;
            t.Artist = QString::fromUtf8(Artists[i]);
            t.Title = QString::fromUtf8(Titles[i]);
            t.Duration = 100000 + i * 1000;
            // Each track gets the tags Rock, mood0 to mood2 by index, and its artist; an empty
            // artist adds an empty tag.
            t.TagsList = QStringList{QStringLiteral("Rock"), QStringLiteral("mood%1").arg(i % 3), QString::fromUtf8(Artists[i])}
                             .join(QLatin1Char('\t'));
            ASSERT_TRUE(Db->SetTrackParams(id, t));
            // Both the tags and the length are cached, so every one of these tracks has a taginfo
            // row.
            Db->CacheSet(QString(), id, t, crTag);
            Db->CacheSet(QString(), id, t, crLength);
            ASSERT_TRUE(Db->LibraryAddTrack(Lib, id, fn));
        }
        // A track without stored tags.
        const QString bare = QStringLiteral("/m/Dir/bare cafe.mp3");
        ASSERT_TRUE(Db->LibraryAddTrack(Lib, Db->GetTrackId(bare, true), bare));
    }

    // Builds the same filters with or without the search tables (AIndex) and appends ATail. It
    // returns the file names in result order followed by the total, so a single list comparison
    // covers rows, order and summed length.
    QStringList Run(const TLibraryBuildQueryParams &P, bool AIndex, const QString &ATail)
    {
        QList<TLibraryTrack> rows;
        qint64 total = -1;
        const QString text = orvanta::library::BuildLibraryQuery(P, false, {Lib}, AIndex) + ATail;
        EXPECT_TRUE(Db->LibrarySelect(text, rows, P, total)) << Errors.join('\n').toStdString();
        QStringList out;
        for (const TLibraryTrack &t : rows)
            out << t.FN;
        out << QString::number(total);
        return out;
    }

    // Every awkward value in every text filter and as a tag, with and without a limit that cuts.
    void ExpectSameRowsEverywhere()
    {
        const char *const values[] = {"a", "ab", "AB", "abc", "ab ab", "Café", "cafe", "CAFÉ DEL", "straße", "STRASSE",
                                      "ünï", "ÜNÏCODE", "%", "_", "a_b", "a%b", "50%", "100% _p", "it's", "it''s",
                                      "\\", "dj \\ sl", "σίσυφος", "ΣΊΣΥΦΟΣ", "i̇stanbul", "istanbul", "dír_%",
                                      "/m/dir/", "mood1", "rock", "ROCK\tmood2", "track 1", "x_y%z", "   ", "zzzz"};
        // LIMIT 3 cuts most results short, so the narrowed query must also keep the same first
        // rows in the same order.
        const char *const tails[] = {" ORDER BY title  COLLATE MyNoCase ASC LIMIT 1000",
                                     " ORDER BY title  COLLATE MyNoCase ASC LIMIT 3"};
        int narrowed = 0;
        for (const char *raw : values) {
            const QString v = QString::fromUtf8(raw);
            for (int field = 0; field < 10; ++field) {
                TLibraryBuildQueryParams p;
                p.LibraryId = Lib;
                // Index 9 sets Artist again; combined with the tag below, this gives one filter
                // that narrows and one that is only checked.
                QString *target[] = {&p.Artist, &p.Title, &p.ArtistTitle, &p.Album, &p.Year,
                                     &p.Genre,  &p.Comment, &p.Filename, &p.TagsString, &p.Artist};
                *target[field] = v;
                // At index 4 both Year and Genre carry the value, which checks two narrowing
                // filters used together.
                if (field == 4) // two filters narrowing together
                    p.Genre = v;
                if (field == 9) // one narrows, the other is only checked
                    p.TagsString = QStringLiteral("rock");
                for (const char *tail : tails) {
                    SCOPED_TRACE(::testing::Message() << raw << " field " << field << tail);
                    // Counts the queries that really used the search tables, so the final check
                    // can show they were not skipped everywhere.
                    if (orvanta::library::BuildLibraryQuery(p, false, {Lib}, true).contains(QLatin1String("search_")))
                        ++narrowed;
                    EXPECT_EQ(Run(p, true, QLatin1String(tail)), Run(p, false, QLatin1String(tail)));
                }
            }
        }
        EXPECT_GT(narrowed, 100); // the index is really in use
    }
};

TEST_P(SearchIndex, SameRowsOrderAndLimitAsTheLikeConditions)
{
    ExpectSameRowsEverywhere();
}

TEST_P(SearchIndex, StaysInStepWithTheTracks)
{
    // Track 1 from SetUp (title SOS), which is now retagged and then renamed.
    const qint64 sos = Db->GetTrackId(QStringLiteral("/m/Dir/ABBA 1.mp3"), false);
    ASSERT_GT(sos, 0);
    TPlaylistEntry t;
    t.Artist = QStringLiteral("Agnetha");
    t.Title = QStringLiteral("Waterloo");
    t.Duration = 1000;
    t.TagsList = QStringLiteral("Schlager");
    ASSERT_TRUE(Db->SetTrackParams(sos, t));
    Db->CacheSet(QString(), sos, t, crTag);
    Db->RenameTrack(QStringLiteral("/m/Dir/ABBA 1.mp3"), QStringLiteral("/m/Dir/Waterloo.mp3"));
    // Removes the parameters of track 0 so that deleted rows are checked too.
    ASSERT_TRUE(Db->DelTrackParams(QStringLiteral("/m/dír_%/The Beatles 0.mp3")));
    TLibraryBuildQueryParams p;
    p.LibraryId = Lib;
    p.Title = QStringLiteral("waterloo");
    // A size of 2 is one file name plus the total, so exactly one track matches.
    EXPECT_EQ(Run(p, true, QString()).size(), 2);
    p.Title.clear();
    p.Filename = QStringLiteral("waterloo");
    EXPECT_EQ(Run(p, true, QString()).size(), 2);
    p.Filename.clear();
    p.TagsString = QStringLiteral("schlager");
    EXPECT_EQ(Run(p, true, QString()).size(), 2);
    ExpectSameRowsEverywhere();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// Writes only note the change; a search folds the notes in before it reads, and a quiet database does it
// without a search.
TEST_P(SearchIndex, SearchesSeeANewlyReadTrackAtOnce)
{
    // Counts the changes noted but not yet folded into the search tables.
    auto pending = [&] { return RawScalar(QStringLiteral("SELECT count(*) FROM search_pending")).toInt(); };
    auto readNew = [&](const QString &AFN, const QString &ATitle) {
        TPlaylistEntry t;
        t.Title = ATitle;
        t.Artist = QStringLiteral("Fresh Artist");
        qint64 id = -1;
        // A file not yet read gives an empty cache item; CacheStore then creates the track and
        // returns its id.
        EXPECT_EQ(Db->CacheLookup(AFN, id, t), TCacheItem());
        id = Db->CacheStore(AFN, id, t, crTag);
        EXPECT_NE(id, -1);
        EXPECT_TRUE(Db->LibraryAddTrack(Lib, id, AFN));
        return id;
    };
    TLibraryBuildQueryParams p;
    p.LibraryId = Lib;
    p.Title = QStringLiteral("zebrafish");
    // Folds everything first, so the counts below start from zero pending changes.
    ASSERT_TRUE(Db->UpdateSearchIndex());
    EXPECT_EQ(pending(), 0);
    {
        // Holding the module lock keeps the quiet-time fold out, so only the search can fold here.
        QMutexLocker<QRecursiveMutex> hold(&Db->Lock());
        const qint64 id = readNew(QStringLiteral("/m/new/one.mp3"), QStringLiteral("Zebrafish Blues"));
        EXPECT_EQ(pending(), 1); // one note for the track's row and its tags
        // The new track is not in search_tags yet, so a search that still finds it must have
        // folded the note itself.
        EXPECT_EQ(RawScalar(QStringLiteral("SELECT count(*) FROM search_tags WHERE rowid=%1").arg(id)).toInt(), 0);
        // The search returns the track with a total of 0 and empties the pending table.
        EXPECT_EQ(Run(p, true, QString()), (QStringList{QStringLiteral("/m/new/one.mp3"), QStringLiteral("0")}));
        EXPECT_EQ(pending(), 0);
        p.Title.clear();
        p.Filename = QStringLiteral("new/one");
        EXPECT_EQ(Run(p, true, QString()).size(), 2);
    }
    const qint64 second = readNew(QStringLiteral("/m/new/two.mp3"), QStringLiteral("Zebrafish Two"));
    // Without the lock, the background fold is expected to pick up the second track; the wait
    // gives up after 20 s.
    const QDeadlineTimer limit(20000);
    while (pending() > 0 && !limit.hasExpired())
        QThread::msleep(50);
    EXPECT_EQ(pending(), 0);
    // The search table stores the title in lower case.
    EXPECT_EQ(RawScalar(QStringLiteral("SELECT title FROM search_tags WHERE rowid=%1").arg(second)).toString(),
              QStringLiteral("zebrafish two"));
    ExpectSameRowsEverywhere();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_P(SearchIndex, ShortValuesAddNoLookup)
{
    TLibraryBuildQueryParams p;
    p.LibraryId = Lib;
    p.Artist = QStringLiteral("a%b_c");
    // Judging by these cases, a value narrows only when it has three characters in a row with no %
    // or _: "a%b_c" has none, "a%bcd" has "bcd", "é_é" has none and "ééé" has three.
    EXPECT_FALSE(orvanta::library::BuildLibraryQuery(p, false, {Lib}, true).contains(QLatin1String("search_")));
    p.Artist = QStringLiteral("a%bcd");
    EXPECT_TRUE(orvanta::library::BuildLibraryQuery(p, false, {Lib}, true).contains(QLatin1String("search_tags")));
    // With the MySQL flag set, the query never uses the search tables.
    EXPECT_FALSE(orvanta::library::BuildLibraryQuery(p, true, {Lib}, true).contains(QLatin1String("search_")));
    EXPECT_FALSE(orvanta::library::SearchIndexCanNarrow(QStringLiteral("é_é")));
    EXPECT_TRUE(orvanta::library::SearchIndexCanNarrow(QStringLiteral("ééé")));
}

// Only SQLite has the trigram tables, so this suite runs on SQLite alone.
INSTANTIATE_TEST_SUITE_P(Backends, SearchIndex, ::testing::Values(TBackend::SQLite), BackendName);

} // namespace
