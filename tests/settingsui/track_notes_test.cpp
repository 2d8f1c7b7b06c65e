// Per-track notes: one file name per track (no two tracks share one, long paths hashed), the file's bytes
// (UTF-16LE with its mark, CR LF), deletion of an emptied note, saving while typing at most every 10 s on
// an injected clock, and the errors of a note that cannot be read or written.

#include "qstring_print.h"
#include "settingsui/notes/track_notes.h"
#include "test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace orvanta;

namespace {

class TrackNotesFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        FRoot = test::makeScratchDir(QStringLiteral("notes"));
        FData = FRoot + QStringLiteral("/data/");
        QDir().mkpath(FData);
    }
    QString track(const QString &AName) const
    {
        const QString path = FRoot + u'/' + AName;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    static QByteArray bytes(const QString &AFile)
    {
        QFile f(AFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString FRoot;
    QString FData;
    qint64 FNow = 1000;
    TTrackNotes::TClock FClock = [this] { return FNow; };
};

TEST_F(TrackNotesFolder, NameIsTheEncodedCanonicalPathAndUniquePerTrack)
{
    const QString plain = track(QStringLiteral("music/a b.mp3"));
    const QString percent = track(QStringLiteral("music/100%.mp3"));
    // A file whose name holds what an encoded slash looks like, and the folder path it would spell.
    const QString lookalike = track(QStringLiteral("x%2Fy.mp3"));
    const QString nested = track(QStringLiteral("x/y.mp3"));
    const QString sameStemOtherType = track(QStringLiteral("music/a b.flac"));

    const QString base = FRoot;
    auto encoded = [](QString APath) {
        return APath.replace(u'%', QStringLiteral("%25")).replace(u'/', QStringLiteral("%2F"));
    };
    EXPECT_EQ(NoteFileName(FData, plain), FData + QStringLiteral("Txt/") + encoded(base + QStringLiteral("/music/a b.mp3")) + QStringLiteral(".txt"));
    EXPECT_EQ(NoteFileName(FData, percent),
              FData + QStringLiteral("Txt/") + encoded(base + QStringLiteral("/music/100%.mp3")) + QStringLiteral(".txt"));
    const QStringList names = {NoteFileName(FData, plain), NoteFileName(FData, percent), NoteFileName(FData, lookalike),
                               NoteFileName(FData, nested), NoteFileName(FData, sameStemOtherType)};
    for (int i = 0; i < names.size(); ++i)
        for (int j = i + 1; j < names.size(); ++j)
            EXPECT_NE(names[i], names[j]) << i << " " << j;

    // The same file through another spelling of its path shares the note.
    EXPECT_EQ(NoteFileName(FData, FRoot + QStringLiteral("/music/../music/./a b.mp3")), names[0]);
    // No note for a track that does not exist, a folder or nothing.
    EXPECT_TRUE(NoteFileName(FData, FRoot + QStringLiteral("/music/missing.mp3")).isEmpty());
    EXPECT_TRUE(NoteFileName(FData, FRoot + QStringLiteral("/music")).isEmpty());
    EXPECT_TRUE(NoteFileName(FData, QString()).isEmpty());

    // Over 255 bytes the name is the path's hash, still one per track.
    const QString longA = track(QString(120, u'a') + u'/' + QString(120, u'b') + QStringLiteral("/1.mp3"));
    const QString longB = track(QString(120, u'a') + u'/' + QString(120, u'b') + QStringLiteral("/2.mp3"));
    const QString hashed = QFileInfo(NoteFileName(FData, longA)).fileName();
    EXPECT_EQ(hashed.size(), 64 + 4);
    EXPECT_TRUE(hashed.endsWith(QStringLiteral(".txt")));
    EXPECT_NE(NoteFileName(FData, longA), NoteFileName(FData, longB));
}

TEST_F(TrackNotesFolder, NoteIsUtf16WithMarkAndEmptiedNoteIsDeleted)
{
    const QString a = NoteFileName(FData, track(QStringLiteral("a.mp3")));
    const QString b = NoteFileName(FData, track(QStringLiteral("b.mp3")));
    TTrackNotes notes(FData, FClock);

    TTrackNotes::TLoaded loaded = notes.Load(a, QString());
    EXPECT_FALSE(loaded.Exists);
    EXPECT_TRUE(QDir(FData + QStringLiteral("Txt")).exists());
    QString error;
    ASSERT_TRUE(notes.Save(QStringLiteral("Réclame\nzwei"), error)) << error.toStdString();
    const QByteArray expected = QByteArray("\xFF\xFE", 2) + QByteArray("R\0\xE9\0c\0l\0a\0m\0e\0\r\0\n\0z\0w\0e\0i\0\r\0\n\0", 30);
    EXPECT_EQ(bytes(a), expected);

    // Changing track saves the text of the one before.
    loaded = notes.Load(b, QStringLiteral("Réclame\nzwei\ndrei"));
    EXPECT_TRUE(loaded.SaveError.isEmpty());
    EXPECT_FALSE(loaded.Exists);
    loaded = notes.Load(a, QString());
    ASSERT_TRUE(loaded.Exists);
    EXPECT_EQ(loaded.Text, QStringLiteral("Réclame\nzwei\ndrei"));
    // Emptied, then the track changes: the file goes.
    notes.Load(b, QString());
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(notes.TxFile(), b);
}

TEST_F(TrackNotesFolder, TypingSavesAtMostEveryTenSeconds)
{
    const QString a = NoteFileName(FData, track(QStringLiteral("a.mp3")));
    TTrackNotes notes(FData, FClock);
    notes.Load(a, QString());
    QString error;
    const struct
    {
        qint64 At;
        const char *Text;
        bool Saves;
        const char *OnDisk; // nullptr: no file
    } steps[] = {
        {1000, "h", false, nullptr},
        {11000, "he", false, nullptr}, // exactly 10 s: not more than
        {11001, "hel", true, "hel"},
        {15000, "hell", false, "hel"},
        {21001, "hello", false, "hel"},
        {21002, "hello!", true, "hello!"},
    };
    for (const auto &s : steps) {
        FNow = s.At;
        EXPECT_EQ(notes.TextChanged(QString::fromLatin1(s.Text), error), s.Saves) << s.At;
        if (!s.OnDisk) {
            EXPECT_FALSE(QFile::exists(a)) << s.At;
        } else {
            const QByteArray data = bytes(a);
            EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(data.constData() + 2), (data.size() - 2) / 2),
                      QString::fromLatin1(s.OnDisk) + QStringLiteral("\r\n"))
                << s.At;
        }
    }
}

TEST_F(TrackNotesFolder, UnreadableOrUnwritableNoteReportsItsError)
{
    // A folder where the note should be cannot be read, and a save into it fails without losing it.
    const QString a = NoteFileName(FData, track(QStringLiteral("a.mp3")));
    ASSERT_TRUE(QDir().mkpath(a));
    TTrackNotes notes(FData, FClock);
    const TTrackNotes::TLoaded loaded = notes.Load(a, QString());
    EXPECT_TRUE(loaded.Exists);
    EXPECT_FALSE(loaded.ReadError.isEmpty());
    QString error;
    EXPECT_FALSE(notes.Save(QStringLiteral("text"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(a).isDir());
    // Without a current note nothing is written.
    TTrackNotes none(FData, FClock);
    EXPECT_TRUE(none.Save(QStringLiteral("text"), error));
}

} // namespace
