/*
 * Reads, writes and converts the 128-byte ID3v1 block kept at the end of a file, and maps it to
 * and from a playlist entry's text fields and genre. Text goes through the code page stored by
 * SetID3v1CodePage, which applies to every later conversion in both directions. ReadID3v1Tag and
 * SaveID3v1Tag touch only the last 128 bytes of the file. ID3v1ToEntry and MakeID3v1Record use the
 * same fixed offsets: title at 3, artist at 33, album at 63, year at 93, comment at 97, and the
 * genre byte at 127.
 */
#include "library/info/id3v1.h"
#include "library/info/tag_text.h"

#include "platform/taglib/taglib_bridge.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstring>

namespace orvanta::library {

namespace {

// Atomic so that a code page change from one thread is seen by conversions running on others; it
// is read on each field conversion.
std::atomic<unsigned> g_codePage{0};

// A field may fill its whole width with no terminator, or stop at the first NUL: "Abc" followed by
// 27 zero bytes gives "Abc", while 30 letters with no NUL keep all 30.
QString field(const TID3v1Block &ATag, int AOffset, int AWidth)
{
    QByteArray b(ATag.data() + AOffset, AWidth);
    const qsizetype zero = b.indexOf('\0');
    if (zero >= 0)
        b.truncate(zero);
    return TrimTagText(orvanta::taglib::FromCodePage(b, g_codePage.load()));
}

// Text longer than the field is cut to AWidth bytes after conversion. Shorter text leaves the zero
// bytes that MakeID3v1Record's value-initialised block already holds, and field() later stops at
// them.
void putField(TID3v1Block &ATag, int AOffset, int AWidth, const QString &AText)
{
    const QByteArray b = orvanta::taglib::ToCodePage(AText, g_codePage.load());
    std::memcpy(ATag.data() + AOffset, b.constData(), static_cast<size_t>(qMin<qsizetype>(b.size(), AWidth)));
}

} // namespace

const QStringList &ID3v1Genres()
{
    static const QStringList genres{
        "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal", "New Age",
        "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial", "Alternative", "Ska",
        "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion",
        "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock",
        "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic",
        "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy",
        "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave",
        "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro",
        "Musical", "Rock & Roll", "Hard Rock", "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob",
        "Latin", "Revival", "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progessive Rock", "Psychedelic Rock",
        "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech",
        "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire",
        "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle",
        "Duet", "Punk Rock", "Drum Solo", "A capella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House",
        "Hardcore", "Terror", "Indie", "BritPop", "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta Rap",
        "Heavy Metal", "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
        "Trash Metal", "Anime", "JPop", "Synthpop"};
    return genres;
}

void SetID3v1CodePage(unsigned ACodePage) { g_codePage = ACodePage; }

bool ReadID3v1Tag(const QString &AFileName, TID3v1Block &ATag, QString *AError)
{
    // Zeroed first, so every early failure leaves an all-zero block.
    ATag.fill(0);
    QFile f(AFileName);
    if (!f.exists())
        return false;
    if (!f.open(QIODevice::ReadOnly)) {
        if (AError)
            *AError = f.errorString();
        return false;
    }
    // Files under 128 bytes fail without setting AError.
    if (f.size() < 128 || !f.seek(f.size() - 128))
        return false;
    if (f.read(ATag.data(), 128) != 128) {
        if (AError)
            *AError = f.errorString();
        return false;
    }
    // The block is read either way; only the "TAG" magic decides the result.
    return std::memcmp(ATag.data(), "TAG", 3) == 0;
}

bool SaveID3v1Tag(const QString &AFileName, const TID3v1Block &ATag, QString *AError)
{
    const QFileInfo fi(AFileName);
    if (!fi.exists()) {
        if (AError)
            *AError = QStringLiteral("Error: file %1 not found!").arg(AFileName);
        return false;
    }
    if (!fi.isWritable()) {
        if (AError)
            *AError = QStringLiteral("Access denied: %1").arg(AFileName);
        return false;
    }
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    bool old = false;
    // old tells whether the file already ends in a tag. For a 1000-byte tagged file, a new tag is
    // written at 872 and the size stays 1000; an untagged one is appended and grows to 1128.
    if (f.size() >= 128 && f.seek(f.size() - 128))
        old = f.read(3) == "TAG";
    const bool isTag = std::memcmp(ATag.data(), "TAG", 3) == 0;
    if (isTag) {
        if (!f.seek(old ? f.size() - 128 : f.size()) || f.write(ATag.data(), 128) != 128)
            return false;
    } else if (old && !f.resize(f.size() - 128)) {
        return false;
    }
    return f.flush();
}

void ID3v1ToEntry(const TID3v1Block &ATag, TPlaylistEntry &T)
{
    T.Title = field(ATag, 3, 30);
    T.Artist = field(ATag, 33, 30);
    T.Album = field(ATag, 63, 30);
    T.Year = field(ATag, 93, 4);
    T.Comment = field(ATag, 97, 30);
    // Read as unsigned so bytes above 127 index upward instead of going negative. A value past the
    // end of the genre list, such as 255, leaves T.Genre unchanged.
    const int genre = static_cast<unsigned char>(ATag[127]);
    if (genre < ID3v1Genres().size())
        T.Genre = ID3v1Genres()[genre];
}

TID3v1Block MakeID3v1Record(const TPlaylistEntry &T)
{
    TID3v1Block tag{};
    std::memcpy(tag.data(), "TAG", 3);
    putField(tag, 3, 30, T.Title);
    putField(tag, 33, 30, T.Artist);
    putField(tag, 63, 30, T.Album);
    putField(tag, 93, 4, T.Year);
    putField(tag, 97, 30, T.Comment);
    // Default for a genre not in the list; it is past the list's end, so ID3v1ToEntry ignores it
    // on reading back.
    tag[127] = static_cast<char>(255);
    // The match is case-insensitive after trimming, so " rock " stores the index of "Rock".
    const QString genre = TrimTagText(T.Genre).toLower();
    const QStringList &genres = ID3v1Genres();
    for (int i = 0; i < genres.size(); ++i) {
        if (genres[i].toLower() == genre) {
            tag[127] = static_cast<char>(i);
            break;
        }
    }
    return tag;
}

} // namespace orvanta::library
