/*
 * Keeps one process-wide table of tag-library operations and sends the reads, batch reads, writes
 * and audio-property reads below through it while holding TagLibLock, so one tag-library call runs
 * at a time. InitTagLibLoader builds either the helper-backed table or the in-process one and
 * swaps it in. GetTagLibLoader hands out the current table. The batch paths fall back step by step
 * (TakeTags, then ReadTags, then ReadTag per file) and report -5 for a file when no operation
 * exists. The tagger classes copy a successful answer into their fields, and TOggVorbis also
 * unpacks a base64 picture block into raw picture bytes.
 */
#include "library/info/tagger.h"

#include "core/items/ov_specialitems.h"
#include "library/info/helper_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QtEndian>

#include <stdexcept>

namespace orvanta::library {

namespace {

// Guards g_loader, g_useHelper and g_helperProgram only; TagLibLock separately keeps calls into
// the table apart.
QMutex g_stateLock;
std::unique_ptr<TTagLibLoaderBase> g_loader;
bool g_useHelper = false;
QString g_helperProgram;

} // namespace

TTagLibLoader::TTagLibLoader()
{
    // ReadTags, SendTags and TakeTags stay unset here, so the batch paths read file by file and
    // SendTagsLocked returns false.
    ReadTag = taglib::ReadTag;
    WriteTag = taglib::WriteTag;
    ReadAudioProperties = taglib::ReadAudioProperties;
    SetCodePage = taglib::SetTagCodePage;
}

void SetUseTagReadHelper(bool AValue)
{
    QMutexLocker lock(&g_stateLock);
    g_useHelper = AValue;
}

bool UseTagReadHelper()
{
    QMutexLocker lock(&g_stateLock);
    return g_useHelper;
}

void SetTagHelperProgram(const QString &AProgram)
{
    QMutexLocker lock(&g_stateLock);
    g_helperProgram = AProgram;
}

QString TagHelperProgram()
{
    QMutexLocker lock(&g_stateLock);
    if (!g_helperProgram.isEmpty())
        return g_helperProgram;
    // An empty setting means the default program in the running program's folder.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("orvanta_taghelper"));
}

QString PictureHelperProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("orvanta_helper"));
}

QMutex &TagLibLock()
{
    static QMutex lock;
    return lock;
}

void InitTagLibLoader()
{
    // Built before any lock is held: UseTagReadHelper and TagHelperProgram lock g_stateLock
    // themselves, and QMutex would deadlock if it were already held here.
    std::unique_ptr<TTagLibLoaderBase> next;
    if (UseTagReadHelper())
        next = std::make_unique<TTagLibExternal>(TagHelperProgram());
    else
        next = std::make_unique<TTagLibLoader>();
    // No call runs through the old table while it is replaced.
    QMutexLocker calls(&TagLibLock());
    // Lock order is TagLibLock, then g_stateLock; GetTagLibLoader releases g_stateLock before its
    // callers take TagLibLock, so the reverse order never arises.
    QMutexLocker lock(&g_stateLock);
    g_loader = std::move(next);
}

TTagLibLoaderBase &GetTagLibLoader()
{
    QMutexLocker lock(&g_stateLock);
    if (!g_loader)
        throw std::runtime_error("Tag loader not initialized.");
    return *g_loader;
}

int ReadTagFromFileName(const QString &AFileName, bool, TTagLibTags &ATags)
{
    // Reset first, so no field from an earlier read survives; the file name is the only source,
    // and the picture flag is ignored.
    ATags = TTagLibTags();
    SplitArtistTitle(AFileName, ATags.Artist, ATags.Title);
    return 0;
}

int ReadAudioPropertiesLocked(const QString &AFileName, TAudioProperties &AProps)
{
    TTagLibLoaderBase &l = GetTagLibLoader();
    QMutexLocker lock(&TagLibLock());
    // -5 is the code used throughout for an operation the loader lacks.
    if (!l.ReadAudioProperties)
        return -5;
    return l.ReadAudioProperties(AFileName, AProps);
}

QString GetChannelsText(int AChannels)
{
    if (AChannels == 1)
        return QStringLiteral("Mono");
    if (AChannels == 2)
        return QStringLiteral("Stereo");
    return QStringLiteral("%1 ch").arg(AChannels);
}

QString GetAudioPropertiesText(const QString &AFileName)
{
    TAudioProperties p;
    // The return code is ignored, so a failed read shows the default property values. Example: 2
    // channels, 320, 44100 gives "Stereo 320kbps 44.1kHz".
    ReadAudioPropertiesLocked(AFileName, p);
    return QStringLiteral("%1 %2kbps %3kHz")
        .arg(GetChannelsText(p.Channels))
        .arg(p.Bitrate)
        .arg(QString::number(p.SampleRate / 1000.0, 'f', 1));
}

void ReadTagsLocked(const QStringList &AFiles, QList<int> &AResults, QList<TTagLibTags> &ATags)
{
    TTagLibLoaderBase &l = GetTagLibLoader();
    QMutexLocker lock(&TagLibLock());
    if (l.ReadTags) {
        l.ReadTags(AFiles, AResults, ATags);
        return;
    }
    // fill(-5, n) also resizes AResults to n, so every file keeps -5 when ReadTag is unset and the
    // loop does not run.
    AResults.fill(-5, AFiles.size());
    ATags.resize(AFiles.size());
    for (qsizetype k = 0; k < AFiles.size() && l.ReadTag; ++k)
        AResults[k] = l.ReadTag(AFiles[k], false, ATags[k]);
}

bool SendTagsLocked(const QStringList &AFiles, TTagRequests &ARequests)
{
    TTagLibLoaderBase &l = GetTagLibLoader();
    QMutexLocker lock(&TagLibLock());
    // Both halves are required; a loader without them answers false, and the caller reads with
    // ReadTagsLocked.
    if (!l.SendTags || !l.TakeTags)
        return false;
    ARequests = l.SendTags(AFiles);
    return true;
}

void TakeTagsLocked(TTagRequests &ARequests, QList<int> &AResults, QList<TTagLibTags> &ATags)
{
    TTagLibLoaderBase &l = GetTagLibLoader();
    QMutexLocker lock(&TagLibLock());
    if (l.TakeTags) {
        l.TakeTags(ARequests, AResults, ATags);
        return;
    }
    // The loader was replaced since the files were asked for: read them with this one.
    if (l.ReadTags) {
        l.ReadTags(ARequests.Files, AResults, ATags);
        return;
    }
    // Same last resort as ReadTagsLocked, sized by the requested files.
    AResults.fill(-5, ARequests.Files.size());
    ATags.resize(ARequests.Files.size());
    for (qsizetype k = 0; k < ARequests.Files.size() && l.ReadTag; ++k)
        AResults[k] = l.ReadTag(ARequests.Files[k], false, ATags[k]);
}

bool TTagLibTagger::ReadFromFile(const QString &AFileName)
{
    TTagLibLoaderBase &l = GetTagLibLoader();
    TTagLibTags t;
    // Stays -5 when ReadTag is unset, which makes Take return false.
    int rc = -5;
    {
        // The scope ends the call lock before Take, so copying into the fields does not hold up
        // other tag calls.
        QMutexLocker lock(&TagLibLock());
        if (l.ReadTag)
            rc = l.ReadTag(AFileName, NeedPicture, t);
    }
    return Take(rc, t);
}

bool TTagLibTagger::Take(int AResult, const TTagLibTags &ATags)
{
    // Any non-zero result leaves every field as it was, Exists included.
    if (AResult != 0)
        return false;
    Exists = true;
    Artist = ATags.Artist;
    Album = ATags.Album;
    Title = ATags.Title;
    Genre = ATags.Genre;
    Comment = ATags.Comment;
    ReplayGain_T = ATags.ReplayGain_T;
    ReplayGain_A = ATags.ReplayGain_A;
    // A year of 0 means none and becomes an empty string.
    Year = ATags.Year == 0 ? QString() : QString::number(ATags.Year);
    if (NeedPicture) {
        Picture = std::make_unique<QByteArray>(ATags.Picture);
        // Picture text ending in "==" is also kept as Latin-1 text, which TOggVorbis decodes from
        // base64.
        if (ATags.Picture.endsWith("=="))
            Base64Picture = QString::fromLatin1(ATags.Picture);
    }
    return true;
}

bool TTagLibTagger::SaveToFile(const QString &AFileName)
{
    TTagLibLoaderBase &l = GetTagLibLoader();
    bool ok = false;
    // A year that does not parse is written as 0.
    const int year = Year.trimmed().toInt(&ok);
    QMutexLocker lock(&TagLibLock());
    if (!l.WriteTag)
        return false;
    return l.WriteTag(AFileName, Artist, Album, Title, Genre, Comment, ok ? year : 0) == 0;
}

QByteArray PictureFromFlacBlock(const QByteArray &ABlock)
{
    // Starts after the 4-byte picture type. Example: MIME "image/jpeg" (10 bytes), empty
    // description: the MIME length is read at 4 (pos 8), +10 gives 18, the description length is
    // read (pos 22), +20 gives 42, and the data starts at byte 42.
    qint64 pos = 4;
    auto be32 = [&](qint64 &APos, quint32 &AOut) {
        if (APos + 4 > ABlock.size())
            return false;
        AOut = qFromBigEndian<quint32>(ABlock.constData() + APos);
        APos += 4;
        return true;
    };
    quint32 len = 0;
    // Rejecting a length larger than the block keeps pos from running far past the end; the next
    // bounds check catches the rest.
    if (!be32(pos, len) || len > static_cast<quint32>(ABlock.size()))
        return {};
    pos += len;
    if (!be32(pos, len) || len > static_cast<quint32>(ABlock.size()))
        return {};
    // 20 bytes cover width, height, colour depth, colour count and the data length; the stored
    // data length is skipped, and all remaining bytes are returned.
    pos += static_cast<qint64>(len) + 20;
    if (pos > ABlock.size())
        return {};
    return ABlock.mid(pos);
}

bool TOggVorbis::ReadFromFile(const QString &AFileName)
{
    const bool result = TTagLibTagger::ReadFromFile(AFileName);
    // The read's result is returned unchanged; the picture is only replaced when decoding the
    // block yields bytes.
    if (!NeedPicture || !Picture)
        return result;
    const QByteArray block = QByteArray::fromBase64(Base64Picture.toLatin1());
    if (block.isEmpty())
        return result;
    const QByteArray picture = PictureFromFlacBlock(block);
    if (!picture.isEmpty())
        *Picture = picture;
    return result;
}

} // namespace orvanta::library
