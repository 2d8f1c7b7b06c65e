// Reading and writing track information over formats, storage kinds and flags, checked where the data went
// (file tail, extended attribute, sidecar, database) and by outside readers.
#include "media_fixture.h"
#include "test_env.h"

#include "library/db/dm_sqlite.h"
#include "library/info/add_info.h"
#include "library/info/ape_tag.h"
#include "library/info/info_stream.h"
#include "library/info/tag_manager.h"
#include "library/info/tagger.h"
#include "library/library_storage.h"
#include "core/settings/com_datafolder.h"
#include "audio/playlist/playlist.h"
#include "frames/playlist/item_commands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <memory>

#include <gtest/gtest.h>

using namespace orvanta::library;

namespace {

// Each extension is made once as a tone file by SetUpTestSuite; wav and flac are the two the main
// test expects to keep their additional information outside the file itself.
const char *const Formats[] = {"mp3", "flac", "ogg", "opus", "m4a", "wav"};

// ASalt changes Title, Artist and CueIn, so entries written in different rounds can be told apart;
// sample(1) gives CueIn 1501 and "Title 1 é". TagsList holds a tab and an apostrophe, and
// OVField[2] is set, so separators, quoting and the extra fields are all exercised.
TPlaylistEntry sample(int ASalt)
{
    TPlaylistEntry t;
    t.Title = QStringLiteral("Title %1 é").arg(ASalt);
    t.Artist = QStringLiteral("Artist %1").arg(ASalt);
    t.Album = QStringLiteral("Album");
    t.Year = QStringLiteral("1987");
    t.Genre = QStringLiteral("Soul");
    t.Comment = QStringLiteral("Comment");
    t.CueIn = 1500 + ASalt;
    t.CueOut = 61000;
    t.Intro = 4000;
    t.Level = -3.5;
    t.PlayCount = 7;
    t.DisableSong = true;
    t.TagsList = QStringLiteral("rock\tit's");
    t.OVField[2] = QStringLiteral("field 3");
    return t;
}

// Compares only the additional information, never the tags, so it also fits reads made with
// rfAddInfoOnly, which leave Title empty.
void expectAddInfo(const TPlaylistEntry &A, const TPlaylistEntry &B)
{
    EXPECT_EQ(A.CueIn, B.CueIn);
    EXPECT_EQ(A.CueOut, B.CueOut);
    EXPECT_EQ(A.Intro, B.Intro);
    EXPECT_EQ(A.Level, B.Level);
    EXPECT_EQ(A.PlayCount, B.PlayCount);
    EXPECT_EQ(A.DisableSong, B.DisableSong);
    EXPECT_EQ(A.TagsList, B.TagsList);
    EXPECT_EQ(A.OVField[2], B.OVField[2]);
}

// Compares the six ordinary tag fields and none of the additional information.
void expectTags(const TPlaylistEntry &A, const TPlaylistEntry &B)
{
    EXPECT_EQ(A.Title, B.Title);
    EXPECT_EQ(A.Artist, B.Artist);
    EXPECT_EQ(A.Album, B.Album);
    EXPECT_EQ(A.Year, B.Year);
    EXPECT_EQ(A.Genre, B.Genre);
    EXPECT_EQ(A.Comment, B.Comment);
}

// Where the additional information of a file sits now.
enum class TWhere { FileTail, Attribute, Sidecar, Nowhere };

// The file's own APE tail counts only if it holds a CueIn field, so a tail left without its items
// falls through. Then the info stream block is read, and InfoBlockPlace decides whether that block
// lives in an extended attribute or in a sidecar file.
TWhere whereIs(const QString &AFile)
{
    TAPETag tail;
    tail.ReadFromFile(AFile);
    if (tail.Exists() && !tail.SeekField("CueIn").isEmpty())
        return TWhere::FileTail;
    TAPETag block;
    block.ReadFromFile(AFile + QLatin1String(InfoStreamSuffix));
    if (block.SeekField("CueIn").isEmpty())
        return TWhere::Nowhere;
    // Any place other than attribute or sidecar is reported as Nowhere, even though the block was
    // found.
    switch (InfoBlockPlace(AFile)) {
    case TInfoPlace::Attribute: return TWhere::Attribute;
    case TInfoPlace::Sidecar: return TWhere::Sidecar;
    default: return TWhere::Nowhere;
    }
}

// Tone files are made once per suite in Sources. Each test then copies them into its own scratch
// Dir, so writes never touch the sources.
class TrackInfo : public ::testing::Test
{
protected:
    // Sources is a heap-allocated static because it is shared by every test of the suite and must
    // outlive each fixture instance.
    static void SetUpTestSuite()
    {
        Sources = new QString(orvanta::test::makeScratchDir(QStringLiteral("trackinfo-src")));
        for (const char *f : Formats)
            MakeAudioFile(*Sources, QStringLiteral("tone.") + QLatin1String(f), QStringLiteral("Old title"),
                          QStringLiteral("Old artist"));
    }
    // Nulled after delete, so a second run of the suite in the same process starts clean.
    static void TearDownTestSuite()
    {
        delete Sources;
        Sources = nullptr;
    }

    // Every test reads in process with the helper off. The tag editor starts with both flags
    // false; FlacItemsMoveToTheAttributeOnce and CoverPictures switch on the second and third
    // argument where they need them.
    void SetUp() override
    {
        Dir = orvanta::test::makeScratchDir(QStringLiteral("trackinfo"));
        SetUseTagReadHelper(false);
        InitTagLibLoader();
        SetTagEditorParams(TTagEditorParams::Create(QString(), false, false));
    }

    // A separate database name per storage kind or round keeps rows from one pass out of the next.
    // The assertion also holds for aiAPE, because that kind still opens the SQLite database.
    void Use(TAddInfoStorageType AStorage, const QString &ADbName = QStringLiteral("tracks.db"))
    {
        TDatabaseParams p;
        p.DBPath = Dir + QLatin1Char('/') + ADbName;
        p.UsrDir = Dir + QLatin1Char('/');
        InitAdditionalInfoStorage(AStorage, p);
        ASSERT_TRUE(dmSQLite && dmSQLite->PingResult()) << GetLastDatabaseError().toStdString();
    }

    // Without AName the copy is named song.<format>, so repeated copies of one format replace each
    // other.
    QString Copy(const char *AFormat, const QString &AName = QString())
    {
        const QString src = *Sources + QStringLiteral("/tone.") + QLatin1String(AFormat);
        const QString dst = Dir + QLatin1Char('/') + (AName.isEmpty() ? QStringLiteral("song.") + QLatin1String(AFormat) : AName);
        // QFile::copy refuses to overwrite an existing file, so the old copy is removed first.
        QFile::remove(dst);
        EXPECT_TRUE(QFile::copy(src, dst)) << src.toStdString();
        return dst;
    }

    static QString *Sources;
    QString Dir;
};

QString *TrackInfo::Sources = nullptr;

} // namespace

TEST_F(TrackInfo, FormatsTimesStorageKindsTimesFlags)
{
    for (const TAddInfoStorageType storage : {aiAPE, aiSQLite}) {
        Use(storage, storage == aiAPE ? QStringLiteral("ape.db") : QStringLiteral("sql.db"));
        for (const char *format : Formats) {
            SCOPED_TRACE(::testing::Message() << format << (storage == aiAPE ? " aiAPE" : " aiSQLite"));
            // A fresh copy per format, so the "Old title" check below sees untouched tags.
            const QString fn = Copy(format);
            TPlaylistEntry before;
            // Flags 0 read only the tags; other bits may also be set, hence the mask.
            EXPECT_EQ(ReadTrackInfo(fn, before, 0) & trTag, trTag);
            EXPECT_EQ(before.Title, QStringLiteral("Old title"));

            const TPlaylistEntry t = sample(1);
            EXPECT_EQ(WriteTrackInfo(fn, t, wfAddInfo), trTag | trAdd);
            // With aiSQLite nothing sits in or beside the file. With aiAPE, wav and flac go to the
            // extended attribute and the other formats go to the file's APE tail.
            const bool separate = QLatin1String(format) == QLatin1String("wav") || QLatin1String(format) == QLatin1String("flac");
            const TWhere expected = storage == aiSQLite ? TWhere::Nowhere : separate ? TWhere::Attribute : TWhere::FileTail;
            EXPECT_EQ(whereIs(fn), expected);
            bool valid = false;
            TPlaylistEntry db;
            // The database row carries the additional information in both storage kinds, so it is
            // checked against what was written.
            ASSERT_TRUE(dmSQLite->GetTrackParams(dmSQLite->GetTrackId(fn, false), db, valid)); // aiAPE mirrors it
            expectAddInfo(db, t);

            // Independent reader: the file's own tags.
            bool ok = false;
            // Title is asked of both the format tags and the stream tags, since containers such as
            // Ogg keep their comments per stream; a match in either counts.
            const QByteArray probe = RunTool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                                         QStringLiteral("-show_entries"), QStringLiteral("format_tags=title:stream_tags=title"),
                                                                         QStringLiteral("-of"), QStringLiteral("default=nw=1"), fn},
                                             &ok);
            EXPECT_TRUE(ok);
            EXPECT_TRUE(QString::fromUtf8(probe).contains(t.Title, Qt::CaseInsensitive)) << probe.toStdString();

            // Read back: everything; additional information only; tags only (the cache answers).
            TPlaylistEntry all;
            // The mask ignores any other result bits; both tags and additional information must
            // come back.
            EXPECT_EQ(ReadTrackInfo(fn, all, rfAddInfo) & (trTag | trAdd), trTag | trAdd);
            expectTags(all, t);
            expectAddInfo(all, t);
            TPlaylistEntry only;
            // rfAddInfoOnly returns exactly trAdd and fills no tag fields.
            EXPECT_EQ(ReadTrackInfo(fn, only, rfAddInfoOnly), trAdd);
            EXPECT_TRUE(only.Title.isEmpty());
            expectAddInfo(only, t);
            // Language is not a field the read fills, so with rfKeepEntry it must survive the read
            // untouched.
            TPlaylistEntry kept;
            kept.Language = QStringLiteral("kept");
            EXPECT_EQ(ReadTrackInfo(fn, kept, rfKeepEntry) & trTag, trTag);
            EXPECT_EQ(kept.Language, QStringLiteral("kept"));

            // Additional information alone, then deleted.
            TPlaylistEntry changed = t;
            // CueIn and Title both change, but wfAddInfoOnly must store only the CueIn; the read
            // below still shows the earlier title.
            changed.CueIn = 9999;
            changed.Title = QStringLiteral("not written");
            EXPECT_EQ(WriteTrackInfo(fn, changed, wfAddInfoOnly), trAdd);
            TPlaylistEntry again;
            ReadTrackInfo(fn, again, rfAddInfo);
            EXPECT_EQ(again.CueIn, 9999);
            EXPECT_EQ(again.Title, t.Title);
            // Deleting leaves a read that still reports trAdd with default values: CueIn -1, empty
            // TagsList and no block anywhere.
            EXPECT_EQ(WriteTrackInfo(fn, t, wfDeleteAddInfo), trAdd);
            TPlaylistEntry gone;
            const int r = ReadTrackInfo(fn, gone, rfAddInfoOnly);
            EXPECT_EQ(r, trAdd); // the defaults: the tag without the items, or no database row
            EXPECT_EQ(gone.CueIn, -1);
            EXPECT_TRUE(gone.TagsList.isEmpty());
            EXPECT_EQ(whereIs(fn), TWhere::Nowhere);
        }
    }
}

TEST_F(TrackInfo, OtherItemsAndFilesOutsideTheReaders)
{
    Use(aiSQLite);
    TPlaylistEntry t;
    t.Title = QStringLiteral("x");
    // A stream address is not read: the result is 0, the entry is cleared except for Filename, and
    // with rfKeepEntry the old Title stays.
    EXPECT_EQ(ReadTrackInfo(QStringLiteral("http://radio.example/stream"), t, 0), 0);
    EXPECT_TRUE(t.Title.isEmpty());
    EXPECT_EQ(t.Filename, QStringLiteral("http://radio.example/stream"));
    t.Title = QStringLiteral("x");
    EXPECT_EQ(ReadTrackInfo(QStringLiteral("http://radio.example/stream"), t, rfKeepEntry), 0);
    EXPECT_EQ(t.Title, QStringLiteral("x"));
    // A missing file gives 0 even when additional information is asked for.
    EXPECT_EQ(ReadTrackInfo(Dir + QStringLiteral("/missing.mp3"), t, rfAddInfo), 0);

    // An APE-set file without a tag still counts as read; its tags cannot be written.
    const QString ape = Dir + QStringLiteral("/a.ape");
    // 500 bytes with an .ape extension and no tag still count as a read, giving trTag.
    WriteAll(ape, QByteArray(500, 'a'));
    EXPECT_EQ(ReadTrackInfo(ape, t, 0), trTag);
    QString err;
    // With wfShowErrors and an error string, a tag write to this kind of file returns 0 and sets
    // the message. A write of the additional information alone still succeeds.
    EXPECT_EQ(WriteTrackInfo(ape, sample(2), wfShowErrors, &err), 0);
    EXPECT_EQ(err, QStringLiteral("Saving tags for this type of file is not supported."));
    EXPECT_EQ(WriteTrackInfo(ape, sample(2), wfAddInfoOnly), trAdd);

    // A line input keeps its tags in the ID3v1 tag of "line.in" in its folder.
    const QString lineTag = Dir + QStringLiteral("/line.in");
    // The 10-byte file grows by a 128-byte ID3v1 tag to 138 bytes, so the tag is appended rather
    // than the file rewritten.
    WriteAll(lineTag, QByteArray(10, 'x'));
    TPlaylistEntry line = sample(3);
    EXPECT_EQ(WriteTrackInfo(Dir + QStringLiteral("/line.in"), line, 0), trTag);
    EXPECT_EQ(QFileInfo(lineTag).size(), 138);
    TPlaylistEntry lineBack;
    EXPECT_EQ(ReadTrackInfo(Dir + QStringLiteral("/line.in"), lineBack, rfAddInfo), trTag);
    EXPECT_EQ(lineBack.Title, line.Title);
    // A bare line-in name resolves into DataFolder.
    EXPECT_EQ(LineInTagFile(QStringLiteral("line2.in")), QDir(DataFolder).filePath(QStringLiteral("line2.in")));

    const QString info = GetAudioInfo(Copy("mp3"));
    // The tone is expected to give a mono, 44.1 kHz description ending in its bitrate.
    EXPECT_TRUE(info.startsWith(QStringLiteral("Mono ")) && info.endsWith(QStringLiteral("kbps 44.1kHz"))) << info.toStdString();
}

// A read of many files gives what reading them one by one gives, and the ids it hands out are committed:
// another connection sees them.
TEST_F(TrackInfo, ManyAtOnceGiveWhatOneByOneGives)
{
    // Flag sets covering tags only, tags with additional information, keeping entries, additional
    // information only, and additional information taken from the database.
    const int flagRows[] = {0, rfAddInfo, rfAddInfo | rfKeepEntry, rfAddInfoOnly, rfAddInfo | rfAddInfoFromDatabase};
    int round = 0;
    for (const TAddInfoStorageType storage : {aiAPE, aiSQLite}) {
        for (const int flags : flagRows) {
            SCOPED_TRACE(::testing::Message() << (storage == aiAPE ? "aiAPE" : "aiSQLite") << " flags " << flags);
            // A new database per round gives each round fresh track ids.
            const QString db = QStringLiteral("many%1.db").arg(++round);
            Use(storage, db);
            QStringList files;
            for (const char *format : Formats) {
                // For each format there is one written copy and one untouched copy. files then
                // alternates written and fresh, so index 0 is the written mp3 and index 1 the
                // fresh one.
                const QString written = Copy(format, QStringLiteral("written%1.").arg(round) + QLatin1String(format));
                EXPECT_EQ(WriteTrackInfo(written, sample(round), wfAddInfo), trTag | trAdd);
                files << written << Copy(format, QStringLiteral("fresh%1.").arg(round) + QLatin1String(format));
            }
            WriteAll(Dir + QStringLiteral("/line.in"), QByteArray(10, 'x'));
            EXPECT_EQ(WriteTrackInfo(Dir + QStringLiteral("/line.in"), sample(round), 0), trTag);
            // The last three are a missing file, a stream and the line input, so files.size() - 3
            // is the missing file.
            files << Dir + QStringLiteral("/missing.mp3") << QStringLiteral("http://radio.example/stream")
                  << Dir + QStringLiteral("/line.in");

            // Pre-sized and marked with Language "kept", the same start as each one-by-one entry
            // below, so rfKeepEntry rows compare equal.
            QList<TPlaylistEntry> many(files.size());
            for (TPlaylistEntry &e : many)
                e.Language = QStringLiteral("kept");
            QList<int> results;
            // Off the main thread, where a library scan reads (the main thread reads file by file).
            std::unique_ptr<QThread> reader(QThread::create([&] { ReadTrackInfoMany(files, many, results, flags); }));
            reader->start();
            reader->wait();
            ASSERT_EQ(many.size(), files.size());
            ASSERT_EQ(results.size(), files.size());

            // A second, independent connection proves that the ids handed out by the bulk read
            // were committed, not only held in the library's own connection.
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("many-raw"));
            raw.setDatabaseName(Dir + QLatin1Char('/') + db);
            ASSERT_TRUE(raw.open());
            for (qsizetype k = 0; k < files.size(); ++k) {
                SCOPED_TRACE(files[k].toStdString());
                TPlaylistEntry one;
                one.Language = QStringLiteral("kept");
                // The one-by-one read runs after the bulk read, so it finds the same rows and must
                // return the same result and track id.
                EXPECT_EQ(results[k], ReadTrackInfo(files[k], one, flags));
                EXPECT_EQ(many[k].Filename, files[k]);
                EXPECT_EQ(many[k].TrackId, one.TrackId);
                EXPECT_EQ(many[k].Language, one.Language);
                expectTags(many[k], one);
                expectAddInfo(many[k], one);
                // Entries without a database row, such as the stream, have nothing to look up.
                if (many[k].TrackId == -1)
                    continue;
                QSqlQuery q(raw);
                q.prepare(QStringLiteral("SELECT fn FROM tracks2 WHERE track_id=:id"));
                q.bindValue(QStringLiteral(":id"), many[k].TrackId);
                ASSERT_TRUE(q.exec() && q.next());
                EXPECT_EQ(q.value(0).toString(), files[k]);
            }
            // The handle is dropped before removeDatabase, because Qt keeps a connection alive
            // while a QSqlDatabase refers to it. The name is then free for the next round.
            raw.close();
            raw = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("many-raw"));
            // The table really covers read tags, stored parameters and files without a row.
            if (flags == rfAddInfo) {
                // Index 0 was written, so it has both bits and the salted CueIn. Index 1 is fresh:
                // old title and default CueIn -1.
                EXPECT_EQ(results[0], trTag | trAdd);
                EXPECT_EQ(many[0].CueIn, sample(round).CueIn);
                EXPECT_EQ(many[1].Title, QStringLiteral("Old title"));
                EXPECT_EQ(many[1].CueIn, -1);
                EXPECT_EQ(results[files.size() - 3], 0);
            }
        }
    }
}

TEST_F(TrackInfo, FlacItemsMoveToTheAttributeOnce)
{
    Use(aiAPE);
    const QString fn = Copy("flac");
    // The size is taken before any write, to prove later that moving the items out of the file
    // restores its original length.
    const qint64 size = QFileInfo(fn).size();
    // With the second argument true, the additional information of a FLAC file is written to its
    // APE tail.
    SetTagEditorParams(TTagEditorParams::Create(QString(), true, false));
    const TPlaylistEntry t = sample(4);
    EXPECT_EQ(WriteTrackInfo(fn, t, wfAddInfoOnly), trAdd);
    EXPECT_EQ(whereIs(fn), TWhere::FileTail);
    SetTagEditorParams(TTagEditorParams::Create(QString(), false, false));
    TPlaylistEntry back;
    // With the flag off again, a mere read moves the items from the tail into the attribute. The
    // unchanged size shows the tail was removed, and the second read shows the move happens once
    // and keeps the data.
    EXPECT_EQ(ReadTrackInfo(fn, back, rfAddInfoOnly), trAdd);
    expectAddInfo(back, t);
    EXPECT_EQ(whereIs(fn), TWhere::Attribute);
    EXPECT_EQ(QFileInfo(fn).size(), size);
    TPlaylistEntry again;
    EXPECT_EQ(ReadTrackInfo(fn, again, rfAddInfoOnly), trAdd);
    expectAddInfo(again, t);
    bool ok = false;
    // "flac -t -s" decodes the file silently to test it; ok reports whether it passed.
    RunTool(QStringLiteral("flac"), {QStringLiteral("-t"), QStringLiteral("-s"), fn}, &ok);
    EXPECT_TRUE(ok) << "the FLAC file stays valid";
}

TEST_F(TrackInfo, ATagTooBigForTheAttributeGoesToTheSidecar)
{
    Use(aiAPE);
    const QString fn = Copy("wav");
    TPlaylistEntry big = sample(5);
    // A 20000-character TagsList makes the block too large for the attribute, so it goes to a
    // hidden sidecar beside the file instead.
    big.TagsList = QString(20000, QLatin1Char('t'));
    EXPECT_EQ(WriteTrackInfo(fn, big, wfAddInfoOnly), trAdd);
    EXPECT_EQ(whereIs(fn), TWhere::Sidecar);
    EXPECT_TRUE(QFile::exists(Dir + QStringLiteral("/.song.wav.orvantainfo")));
    EXPECT_FALSE(QFile::exists(fn + QStringLiteral(":orvantainfo")));
    TPlaylistEntry back;
    ReadTrackInfo(fn, back, rfAddInfoOnly);
    EXPECT_EQ(back.TagsList, big.TagsList);
    // Small again: back into the attribute, the sidecar gone.
    EXPECT_EQ(WriteTrackInfo(fn, sample(6), wfAddInfoOnly), trAdd);
    EXPECT_EQ(whereIs(fn), TWhere::Attribute);
    EXPECT_FALSE(QFile::exists(Dir + QStringLiteral("/.song.wav.orvantainfo")));
    EXPECT_FALSE(AttributeByGetfattr(fn, "user.orvanta.info").isEmpty());
}

TEST_F(TrackInfo, CoverPictures)
{
    Use(aiSQLite);
    const QString sub = Dir + QStringLiteral("/album");
    QDir().mkpath(sub);
    const QString fn = sub + QStringLiteral("/Track.mp3");
    QFile::copy(*Sources + QStringLiteral("/tone.mp3"), fn);
    WriteAll(sub + QStringLiteral("/folder.jpg"), "folder");
    WriteAll(sub + QStringLiteral("/albumartsmall.jpg"), "small");
    WriteAll(sub + QStringLiteral("/Cover.jpg"), "Cover");
    // With the third argument true, pictures are looked up in the track's folder. With folder.jpg,
    // albumartsmall.jpg and Cover.jpg all present, albumartsmall.jpg wins.
    SetTagEditorParams(TTagEditorParams::Create(QString(), false, true));
    QByteArray pic;
    TPlaylistEntry t;
    ReadTrackInfo(fn, t, 0, &pic);
    EXPECT_EQ(pic, QByteArray("small"));
    // A picture named after the track wins over the folder files, even with an upper-case
    // extension.
    WriteAll(sub + QStringLiteral("/Track.JPG"), "own");
    pic.clear();
    ReadTrackInfo(fn, t, 0, &pic);
    EXPECT_EQ(pic, QByteArray("own"));
    QFile::remove(sub + QStringLiteral("/Track.JPG"));
    QFile::remove(sub + QStringLiteral("/albumartsmall.jpg"));
    QFile::remove(sub + QStringLiteral("/folder.jpg"));
    pic.clear();
    ReadTrackInfo(fn, t, 0, &pic);
    // Only Cover.jpg remains, and it gives nothing; mycover.png, added next, is taken.
    EXPECT_TRUE(pic.isEmpty()); // "Cover" with a capital C is not taken
    WriteAll(sub + QStringLiteral("/mycover.png"), "mine");
    pic.clear();
    ReadTrackInfo(fn, t, 0, &pic);
    EXPECT_EQ(pic, QByteArray("mine"));
    WriteAll(Dir + QStringLiteral("/nocover.png"), "none");
    // With folder lookup off, the picture path given as first argument is returned, although
    // mycover.png is still in the folder.
    SetTagEditorParams(TTagEditorParams::Create(Dir + QStringLiteral("/nocover.png"), false, false));
    pic.clear();
    ReadTrackInfo(fn, t, 0, &pic);
    EXPECT_EQ(pic, QByteArray("none"));
}

// The playlist's "Set Rating" and "Set File Type" commands write only the stored information of each
// selected file, in both storage kinds, and a second reader sees it.
TEST_F(TrackInfo, RatingAndFileTypeFromThePlaylistReachTheStoredInformation)
{
    for (const TAddInfoStorageType storage : {aiSQLite, aiAPE}) {
        SCOPED_TRACE(int(storage));
        Use(storage, storage == aiAPE ? QStringLiteral("rate-ape.db") : QStringLiteral("rate-sql.db"));
        // Set up before the playlist is filled, so the entries added below can be read through it.
        InstallTrackInfoReaders();
        TPlaylist pl;
        QStringList files;
        for (const char *f : {"mp3", "flac", "ogg"}) {
            files << Copy(f, QStringLiteral("rated.") + QLatin1String(f));
            pl.AddTrack(files.last(), TPlaylistAddParams());
        }
        // The flac copy is given a non-empty Identifier first, so clearing it below is visible.
        TPlaylistEntry typed;
        ReadTrackInfo(files[1], typed, rfAddInfoOnly);
        typed.Identifier = QStringLiteral("JNG");
        ASSERT_TRUE(WriteTrackInfo(files[1], typed, wfAddInfoOnly) & trAdd);

        // Both commands return the number of items they changed: three rated, one identifier
        // cleared.
        EXPECT_EQ(orvanta::playlistview::SetItemsRating(pl, {0, 1, 2}, 7), 3);
        EXPECT_EQ(orvanta::playlistview::SetItemsIdentifier(pl, {1}, QString()), 1);
        for (const QString &f : files) {
            TPlaylistEntry back;
            ReadTrackInfo(f, back, rfAddInfoOnly);
            EXPECT_EQ(back.Rating, 7) << f.toStdString();
            EXPECT_EQ(back.Identifier, QString()) << f.toStdString();
            // The file's own tags were not rewritten.
            TPlaylistEntry tags;
            ReadTrackInfo(f, tags, 0);
            EXPECT_EQ(tags.Title, QStringLiteral("Old title"));
        }
        // A rating of 11 is stored as 10.
        EXPECT_EQ(orvanta::playlistview::SetItemsRating(pl, {2}, 11), 1);
        TPlaylistEntry clamped;
        ReadTrackInfo(files[2], clamped, rfAddInfoOnly);
        EXPECT_EQ(clamped.Rating, 10);
    }
}
