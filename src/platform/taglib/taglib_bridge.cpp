/*
 * Wraps TagLib for reading and writing tags, cover pictures and audio properties; each call opens
 * the file through a FileRef, which closes it on return. ID3v1 text goes through CodePageHandler,
 * which SetTagCodePage installs. The handler converts with iconv in the code page held in
 * g_codePage, using the same convert routine as ToCodePage and FromCodePage. Those two fall back
 * to Latin-1 when iconv cannot open the code page. ReadTag fills a WAV file's empty fields from
 * its RIFF INFO tag and picks a front cover or else the first picture, according to the container.
 * WriteTag handles MPEG, WAV and all other formats in different ways.
 */
#include "platform/taglib/taglib_bridge.h"

#include <QFile>

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <vector>

namespace orvanta::taglib {

namespace {

// Atomic, so SetTagCodePage may change it from any thread while the handler reads it; 0 stands for
// Windows-1252.
std::atomic<unsigned> g_codePage{0};

// Turns the number into an iconv name: 0 and 65001 are special cases, and any other, such as 1251,
// becomes CP1251. Whether iconv knows that name decides whether convert can open it.
QByteArray codePageName(unsigned ACodePage)
{
    if (ACodePage == 0)
        return "WINDOWS-1252";
    if (ACodePage == 65001)
        return "UTF-8";
    return "CP" + QByteArray::number(ACodePage);
}

// One iconv pass; false when the converter cannot be opened. Unconvertible input bytes become ASubstitute.
bool convert(const QByteArray &AFrom, const QByteArray &ATo, const QByteArray &AIn, const QByteArray &ASubstitute,
             QByteArray &AOut)
{
    iconv_t cd = iconv_open(ATo.constData(), AFrom.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    AOut.clear();
    // Allows up to 4 output bytes per input byte, plus slack. If a pass still fills it, E2BIG
    // makes the loop keep what was produced and continue with the rest.
    std::vector<char> buf(static_cast<size_t>(AIn.size()) * 4 + 16);
    char *in = const_cast<char *>(AIn.constData());
    size_t inLeft = static_cast<size_t>(AIn.size());
    while (inLeft > 0) {
        char *out = buf.data();
        size_t outLeft = buf.size();
        const size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
        // Keeps whatever this pass produced before looking at errors, so text converted before a
        // bad unit is not lost.
        AOut.append(buf.data(), static_cast<qsizetype>(buf.size() - outLeft));
        if (r != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: one unit of input cannot be converted; skip it (a UTF-16 unit in, a byte out).
        const size_t skip = AFrom == "UTF-16LE" ? 2 : 1;
        AOut.append(ASubstitute);
        // A truncated unit at the end, such as one byte left of a UTF-16 pair, gets one substitute
        // and ends the conversion.
        if (inLeft < skip)
            break;
        in += skip;
        inLeft -= skip;
    }
    iconv_close(cd);
    return true;
}

// Plugs the code page into TagLib's ID3v1 reading and writing. Both directions read g_codePage at
// each call, so a new code page applies to the next tag processed.
class CodePageHandler : public TagLib::ID3v1::StringHandler
{
public:
    TagLib::String parse(const TagLib::ByteVector &AData) const override
    {
        const QByteArray bytes(AData.data(), static_cast<qsizetype>(AData.size()));
        // ID3v1 fields are fixed-width and padded with zero bytes, so only the bytes before the
        // first zero are converted.
        const QString s = FromCodePage(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0')),
                                       g_codePage.load());
        // The text is handed to TagLib as UTF-8, so no character is lost between QString and
        // TagLib::String.
        return TagLib::String(s.toStdString(), TagLib::String::UTF8);
    }
    TagLib::ByteVector render(const TagLib::String &AText) const override
    {
        // to8Bit(true) yields UTF-8, which QString::fromStdString reads as UTF-8, before the text
        // is turned into code-page bytes.
        const QByteArray b = ToCodePage(QString::fromStdString(AText.to8Bit(true)), g_codePage.load());
        return TagLib::ByteVector(b.constData(), static_cast<unsigned>(b.size()));
    }
};

// Both helpers convert through UTF-8 in std::string.
QString qs(const TagLib::String &S) { return QString::fromStdString(S.to8Bit(true)); }
TagLib::String ts(const QString &S) { return TagLib::String(S.toStdString(), TagLib::String::UTF8); }

QByteArray bytes(const TagLib::ByteVector &V) { return QByteArray(V.data(), static_cast<qsizetype>(V.size())); }

// Returns the first APIC frame typed as front cover, or else the first non-empty picture. Frames
// that are not attached-picture frames are skipped, and the result is empty without a tag or
// pictures.
QByteArray id3v2Picture(TagLib::ID3v2::Tag *ATag)
{
    if (!ATag)
        return {};
    QByteArray first;
    for (TagLib::ID3v2::Frame *f : ATag->frameList("APIC")) {
        auto *p = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(f);
        if (!p)
            continue;
        if (p->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover)
            return bytes(p->picture());
        if (first.isEmpty())
            first = bytes(p->picture());
    }
    return first;
}

// Returns the first METADATA_BLOCK_PICTURE value as its stored text, without decoding it.
QByteArray xiphPicture(TagLib::Ogg::XiphComment *ATag)
{
    if (!ATag)
        return {};
    const TagLib::Ogg::FieldListMap &m = ATag->fieldListMap();
    const auto it = m.find("METADATA_BLOCK_PICTURE");
    if (it == m.end() || it->second.isEmpty())
        return {};
    return QByteArray::fromStdString(it->second.front().to8Bit(true));
}

// Chooses by the concrete file type. MPEG passes false, so reading never creates an ID3v2 tag. MP4
// takes the first cover whatever its kind, and any format not listed yields no picture.
QByteArray pictureOf(TagLib::File *AFile)
{
    if (auto *f = dynamic_cast<TagLib::MPEG::File *>(AFile))
        return id3v2Picture(f->ID3v2Tag(false));
    if (auto *f = dynamic_cast<TagLib::RIFF::WAV::File *>(AFile))
        return id3v2Picture(f->ID3v2Tag());
    if (auto *f = dynamic_cast<TagLib::FLAC::File *>(AFile)) {
        QByteArray first;
        for (TagLib::FLAC::Picture *p : f->pictureList()) {
            if (p->type() == TagLib::FLAC::Picture::FrontCover)
                return bytes(p->data());
            if (first.isEmpty())
                first = bytes(p->data());
        }
        return first;
    }
    if (auto *f = dynamic_cast<TagLib::MP4::File *>(AFile)) {
        if (f->tag() && f->tag()->contains("covr")) {
            const TagLib::MP4::CoverArtList covers = f->tag()->item("covr").toCoverArtList();
            if (!covers.isEmpty())
                return bytes(covers.front().data());
        }
        return {};
    }
    if (auto *f = dynamic_cast<TagLib::Ogg::Vorbis::File *>(AFile))
        return xiphPicture(f->tag());
    if (auto *f = dynamic_cast<TagLib::Ogg::Opus::File *>(AFile))
        return xiphPicture(f->tag());
    return {};
}

// The first value stored under the key, or an empty string when the key is absent or has no
// values.
QString property(const TagLib::PropertyMap &AMap, const char *AKey)
{
    const auto it = AMap.find(AKey);
    return it == AMap.end() || it->second.isEmpty() ? QString() : qs(it->second.front());
}

// The name is passed in the local 8-bit file-name encoding. With AProperties false, audio
// properties are not parsed; when they are wanted, Fast limits how much of the file TagLib
// examines.
TagLib::FileRef open(const QString &AFileName, bool AProperties)
{
    return TagLib::FileRef(QFile::encodeName(AFileName).constData(), AProperties, TagLib::AudioProperties::Fast);
}

} // namespace

// The input is the QString's UTF-16 storage taken as little-endian bytes. If iconv cannot open the
// code page, the text is converted as Latin-1 instead.
QByteArray ToCodePage(const QString &AText, unsigned ACodePage)
{
    QByteArray out;
    const QByteArray in(reinterpret_cast<const char *>(AText.utf16()), AText.size() * 2);
    if (!convert("UTF-16LE", codePageName(ACodePage), in, "?", out))
        return AText.toLatin1();
    return out;
}

QString FromCodePage(const QByteArray &ABytes, unsigned ACodePage)
{
    QByteArray out;
    if (!convert(codePageName(ACodePage), "UTF-8", ABytes, "?", out))
        return QString::fromLatin1(ABytes);
    return QString::fromUtf8(out);
}

// The handler is static because TagLib keeps the pointer after this call returns. Later calls
// install the same object again and change only the code page.
void SetTagCodePage(unsigned ACodePage)
{
    static CodePageHandler handler;
    g_codePage = ACodePage;
    TagLib::ID3v1::Tag::setStringHandler(&handler);
}

int ReadTag(const QString &AFileName, bool ANeedPicture, TTagLibTags &ATags)
{
    // Opened without audio properties, since only tags are read.
    TagLib::FileRef f = open(AFileName, false);
    if (f.isNull())
        return -1;
    TagLib::Tag *tag = f.tag();
    if (!tag)
        return -2;
    // Clears every field, so nothing from an earlier use of ATags survives, Picture included when
    // it is not wanted.
    ATags = TTagLibTags();
    // A WAV file's own RIFF INFO fields count where its ID3v2 tag has none.
    auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(f.file());
    TagLib::Tag *info = wav && wav->hasInfoTag() ? wav->InfoTag() : nullptr;
    // Takes the getter as a member pointer. The INFO tag is consulted only when the main tag's
    // value for that field is empty.
    auto pick = [&](TagLib::String (TagLib::Tag::*AGet)() const) {
        const TagLib::String v = (tag->*AGet)();
        return qs(v.isEmpty() && info ? (info->*AGet)() : v);
    };
    ATags.Artist = pick(&TagLib::Tag::artist);
    ATags.Album = pick(&TagLib::Tag::album);
    ATags.Title = pick(&TagLib::Tag::title);
    ATags.Genre = pick(&TagLib::Tag::genre);
    ATags.Comment = pick(&TagLib::Tag::comment);
    // A year of 0 counts as missing in the same way.
    ATags.Year = tag->year() == 0 && info ? info->year() : tag->year();
    // ReplayGain values come from the file's property map by key, the first value of each, not
    // from the common Tag interface.
    const TagLib::PropertyMap props = f.file()->properties();
    ATags.ReplayGain_T = property(props, "REPLAYGAIN_TRACK_GAIN");
    ATags.ReplayGain_A = property(props, "REPLAYGAIN_ALBUM_GAIN");
    if (ANeedPicture)
        ATags.Picture = pictureOf(f.file());
    return 0;
}

int WriteTag(const QString &AFileName, const QString &AArtist, const QString &AAlbum, const QString &ATitle,
             const QString &AGenre, const QString &AComment, int AYear)
{
    TagLib::FileRef f = open(AFileName, false);
    if (f.isNull())
        return -1;
    // Returns -3 when the file opened but cannot be written, before any tag is changed.
    if (f.file()->readOnly())
        return -3;
    auto fill = [&](TagLib::Tag *T) {
        T->setArtist(ts(AArtist));
        T->setAlbum(ts(AAlbum));
        T->setTitle(ts(ATitle));
        T->setGenre(ts(AGenre));
        T->setComment(ts(AComment));
        T->setYear(AYear > 0 ? static_cast<unsigned>(AYear) : 0);
    };
    if (auto *mp3 = dynamic_cast<TagLib::MPEG::File *>(f.file())) {
        // Only the ID3 tags: an APEv2 tag at the end holds the additional information and stays as it is.
        fill(mp3->ID3v2Tag(true));
        // An ID3v1 tag is updated only when one is already present; none is added.
        int tags = TagLib::MPEG::File::ID3v2;
        if (mp3->hasID3v1Tag()) {
            fill(mp3->ID3v1Tag(false));
            tags |= TagLib::MPEG::File::ID3v1;
        }
        // Saves ID3v2 as version 2.4 with StripNone, so tags not being written stay in the file.
        return mp3->save(tags, TagLib::File::StripNone, TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate) ? 0 : -4;
    }
    if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(f.file())) {
        // Both: other programs read one or the other.
        fill(wav->ID3v2Tag());
        fill(wav->InfoTag());
        return wav->save() ? 0 : -4;
    }
    // Reached for formats other than MPEG and WAV; -2 when TagLib offers no tag for the file.
    TagLib::Tag *tag = f.tag();
    if (!tag)
        return -2;
    fill(tag);
    return f.save() ? 0 : -4;
}

int ReadAudioProperties(const QString &AFileName, TAudioProperties &AProps)
{
    // Opened with audio properties; -1 covers both a file that cannot be opened and one without
    // properties.
    TagLib::FileRef f = open(AFileName, true);
    if (f.isNull() || !f.audioProperties())
        return -1;
    const TagLib::AudioProperties *p = f.audioProperties();
    AProps.LengthMs = p->lengthInMilliseconds();
    AProps.Bitrate = p->bitrate();
    AProps.SampleRate = p->sampleRate();
    AProps.Channels = p->channels();
    return 0;
}

} // namespace orvanta::taglib
