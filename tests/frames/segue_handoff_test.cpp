// The segue editor's argument list from the playlist, its result record (only 1884 bytes with two or three
// files) and the record applied to every run of its files in the list.

#include "audio/playlist/playlist.h"
#include "core/settings/com_filetypes.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "frames/playlist/segue_handoff.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace orvanta::playlistview;

namespace {

// Installs its own profile as the global Profile while it lives. The expected defaults come from
// the second file type, with seconds shown as milliseconds (1.5 → 1500, 3.0009 → 3000) and the
// disabled mix shown as 0.
struct SegueProfile
{
    TProfileStd prof;
    SegueProfile()
    {
        prof.FileTypes->Clear();
        prof.FileTypes->Add();
        TPlFileType *general = prof.FileTypes->Add();
        general->FadeIn = 1.5;
        general->IsFadeIn = true;
        general->Mix = 2.25;
        general->IsMix = false;
        general->FadeOut = 3.0009;
        general->IsFadeOut = true;
        // Found through the identifier "JNG" given to the second row below; its seconds become
        // milliseconds, so 0.5 → 500 and 0.8 → 800.
        TPlFileType *jingle = prof.FileTypes->Add();
        jingle->Name = QStringLiteral("Jingle");
        jingle->Id = QStringLiteral("JNG");
        jingle->FadeIn = 0.5;
        jingle->Mix = 1.2;
        jingle->FadeOut = 0.8;
        Profile = &prof;
    }
    // Clears the global before prof is destroyed, so nothing reads a pointer to a dead profile
    // afterwards.
    ~SegueProfile() { Profile = nullptr; }
};

// Builds a two-file record whose values differ between slots, so a check can tell which slot
// reached which row; the third slot stays zero.
TSegueRecord pairRecord(const QString &A, const QString &B)
{
    TSegueRecord r;
    r.Count = 2;
    r.Names[0] = A;
    r.Names[1] = B;
    // Slot 0's cue-in of -5 is applied as -1, and slot 1's fade-in of -1 stays -1.
    const int cueIn[3] = {-5, 300, 0}, fadeIn[3] = {1000, -1, 0}, fadeOut[3] = {3000, 4000, 0},
              cueOut[3] = {45000, 15000, 0}, mix[3] = {5000, 6000, 0};
    for (int k = 0; k < 3; ++k) {
        r.CueIn[k] = cueIn[k];
        r.FadeIn[k] = fadeIn[k];
        r.FadeOut[k] = fadeOut[k];
        r.CueOut[k] = cueOut[k];
        r.Mix[k] = mix[k];
    }
    r.Level[0] = -2.5f;
    r.Level[1] = 1.5f;
    return r;
}

// Lists the rows' file names in order, to show that applying a record changes neither the rows nor
// their order.
QStringList names(const TPlaylist &APlaylist)
{
    QStringList out;
    for (int i = 0; i < APlaylist.Count(); ++i)
        out << APlaylist.GetPlaylistItem(i)->FN;
    return out;
}

} // namespace

TEST(SegueHandoff, ArgumentListFromTheRows)
{
    SegueProfile profile;
    TPlaylist pl;
    for (const char *n : {"/m/a b.mp3", "/m/jingle.mp3", "/m/c.mp3", "/m/d.mp3"})
        pl.AddTrack(QString::fromLatin1(n), TPlaylistAddParams());
    TPlaylistItem &a = *pl.GetPlaylistItem(0);
    a.FadeIn = 700;
    a.CueIn = 1200;
    a.CueOut = -1;
    // The level is sent in hundredths and rounded, so -3.456 → -345.6 → -346.
    a.Level = -3.456;
    pl.GetPlaylistItem(1)->T.Identifier = QStringLiteral("JNG");
    pl.GetPlaylistItem(1)->Mix = 900;
    const QString defaults = QStringLiteral("-deffi=1500|-defmx=0|-deffo=3000|-handle=/run/x/v.wnd");
    const QString item0 = QStringLiteral("-fi0=700|-mx0=-1|-fo0=-1|-ci0=1200|-co0=-1|-lv0=-346");
    // The jingle's unset fades come from its type, its own mix stays.
    const QString item1 = QStringLiteral("-fi1=500|-mx1=900|-fo1=800|-ci1=-1|-co1=-1|-lv1=0");
    const QString item2 = QStringLiteral("-fi2=-1|-mx2=-1|-fo2=-1|-ci2=-1|-co2=-1|-lv2=0");
    // Row is the first row of the pair; Three asks for a third file name as well.
    struct Case
    {
        int Row;
        bool Three;
        QString Expected;
    } cases[] = {
        // The file name with a blank stays one argument; the third item's values come also for two files.
        {0, false, "/prog/xfedit|-fn0=/m/a b.mp3|-fn1=/m/jingle.mp3|" + defaults + "|" + item0 + "|" + item1 + "|" + item2},
        {0, true, "/prog/xfedit|-fn0=/m/a b.mp3|-fn1=/m/jingle.mp3|-fn2=/m/c.mp3|" + defaults + "|" + item0 + "|" + item1 + "|" + item2},
        // On the second-to-last row: no third item, and for three files an empty third name.
        {2, true, "/prog/xfedit|-fn0=/m/c.mp3|-fn1=/m/d.mp3|-fn2=|" + defaults + "|"
                      + QString(item2).replace(QLatin1Char('2'), QLatin1Char('0')) + "|"
                      + QString(item2).replace(QLatin1Char('2'), QLatin1Char('1'))},
        {3, false, QString()},
    };
    // Row 2 pairs c and d, whose unset value blocks are item2 with its digit replaced by 0 and 1.
    // Row 3 has no next row, so it gives an empty list, which joins to an empty string.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Row);
        // The program path is the given folder followed by "xfedit".
        EXPECT_EQ(SegueEditorCommand(pl, c.Row, c.Three, QStringLiteral("/prog/"), QStringLiteral("/run/x/v.wnd")).join('|'),
                  c.Expected);
    }
}

TEST(SegueHandoff, OnlyAWholeRecordOfTwoOrThreeFilesIsTaken)
{
    const TSegueRecord sent = pairRecord(QStringLiteral("/m/é.mp3"), QString(400, QLatin1Char('x')));
    const QByteArray bytes = EncodeSegueRecord(sent);
    // The encoded size is the same whatever the names' lengths.
    ASSERT_EQ(bytes.size(), SegueRecordSize);
    const std::optional<TSegueRecord> back = ParseSegueRecord(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Count, 2);
    EXPECT_EQ(back->Names[0], QStringLiteral("/m/é.mp3"));
    // A name fills at most its 301 characters; the last one need not be zero.
    EXPECT_EQ(back->Names[1].size(), 300);
    EXPECT_EQ(back->CueIn[0], -5);
    EXPECT_EQ(back->CueOut[1], 15000);
    EXPECT_EQ(back->Level[0], -2.5f);

    QByteArray full = bytes;
    for (int c = 0; c < SegueNameChars; ++c)
        qToLittleEndian<quint16>(u'y', full.data() + 76 + 2 * SegueNameChars + 2 * c);
    ASSERT_TRUE(ParseSegueRecord(full));
    EXPECT_EQ(ParseSegueRecord(full)->Names[1], QString(SegueNameChars, QLatin1Char('y')));

    // Copies the valid record and overwrites its first four bytes, the file count as a
    // little-endian qint32.
    auto withCount = [&bytes](qint32 AN) {
        QByteArray b = bytes;
        qToLittleEndian<qint32>(AN, b.data());
        return b;
    };
    struct Bad
    {
        const char *Why;
        QByteArray Data;
    } bad[] = {
        {"one byte short", bytes.left(SegueRecordSize - 1)},
        {"one byte over", bytes + '\0'},
        {"empty", QByteArray()},
        {"one file", withCount(1)},
        {"four files", withCount(4)},
        {"negative count", withCount(-2)},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.Why);
        QString error;
        EXPECT_FALSE(ParseSegueRecord(b.Data, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // A count of three is accepted even though the third name is empty.
    EXPECT_TRUE(ParseSegueRecord(withCount(3)));
}

// ApplySegueRecord returns the rows it changed. It finds runs of the record's names from left to
// right without overlap, so A A A changes only 0 and 1. Names match after trimming and ignoring
// case.
TEST(SegueHandoff, EveryRunOfTheFilesTakesTheValues)
{
    const QString A = QStringLiteral("/M/A.mp3"), B = QStringLiteral("/M/B.mp3"), C = QStringLiteral("/M/C.mp3");
    struct Case
    {
        const char *Why;
        QStringList List;
        TSegueRecord Record;
        QVector<int> Changed;
    } cases[] = {
        {"a pair further down changes too", {A, B, C, A, B}, pairRecord(A, B), {0, 1, 3, 4}},
        {"A B A B: the pairs at 0 and 2", {A, B, A, B}, pairRecord(A, B), {0, 1, 2, 3}},
        {"runs do not overlap", {A, A, A}, pairRecord(A, A), {0, 1}},
        {"names in another case and padded", {A, B}, pairRecord(QStringLiteral(" /m/a.MP3\t"), QStringLiteral("/m/b.mp3\r\n")), {0, 1}},
        {"files no longer in that order", {B, A, C}, pairRecord(A, B), {}},
        {"too few items", {A}, pairRecord(A, B), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Why);
        TPlaylist pl;
        for (const QString &n : c.List)
            pl.AddTrack(n, TPlaylistAddParams());
        // Unchanged rows keep these marks; changed rows get the record's values and have
        // InfoLoaded cleared.
        for (int i = 0; i < pl.Count(); ++i) {
            pl.GetPlaylistItem(i)->CueIn = 77;
            pl.GetPlaylistItem(i)->InfoLoaded = true;
        }
        EXPECT_EQ(ApplySegueRecord(pl, c.Record), c.Changed);
        EXPECT_EQ(names(pl), c.List);
        for (int i = 0; i < pl.Count(); ++i) {
            const TPlaylistItem &it = *pl.GetPlaylistItem(i);
            if (!c.Changed.contains(i)) {
                EXPECT_EQ(it.CueIn, 77) << i;
                EXPECT_TRUE(it.InfoLoaded) << i;
                continue;
            }
            // Changed rows come in pairs, so the position in Changed modulo 2 picks the slot: in
            // {0, 1, 3, 4}, row 3 is at position 2, which gives slot 0.
            const int k = c.Changed.indexOf(i) % 2;
            EXPECT_EQ(it.CueIn, k == 0 ? -1 : 300) << i; // -5 means no override
            EXPECT_EQ(it.FadeIn, k == 0 ? 1000 : -1) << i;
            EXPECT_EQ(it.FadeOut, k == 0 ? 3000 : 4000) << i;
            EXPECT_EQ(it.CueOut, k == 0 ? 45000 : 15000) << i;
            EXPECT_EQ(it.Mix, k == 0 ? 5000 : 6000) << i;
            EXPECT_EQ(it.Level, k == 0 ? -2.5 : 1.5) << i;
            EXPECT_FALSE(it.InfoLoaded) << i;
        }
    }
}
