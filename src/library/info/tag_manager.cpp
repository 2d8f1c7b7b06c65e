/*
 * Reads and writes track tags and additional information for the library. A reader is chosen by
 * file extension, and line inputs keep their tags in a separate ID3v1 file. All file work is
 * serialised through g_tagEditLock, and g_tagLockTurns counts each time the lock is taken. The
 * main thread never waits for the lock: it falls back to what the cache and database hold. Bulk
 * reads run in shares of 64 files. Each share does its cache lookups in one database round trip
 * and sends its tag-library reads to the helper. The next share is looked up and sent before the
 * current one is stored, then reused only if no other lock holder came between.
 */
#include "library/info/tag_manager.h"

#include "audio/device/audio_devlists.h"
#include "audio/playlist/trackinfoloader.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_specialitems.h"
#include "core/settings/com_datafolder.h"
#include "core/util/mz_files.h"
#include "core/util/mz_utils_thread.h"
#include "library/db/dm_sqlite.h"
#include "library/info/add_info.h"
#include "library/info/ape_tag.h"
#include "library/info/id3v1.h"
#include "library/info/tag_text.h"
#include "library/info/tagger.h"
#include "library/library_storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace orvanta::library {

namespace {

// Taken by every tag read, every write, and GetAudioInfo. The main thread only tries it, and only
// when no picture is wanted.
QMutex g_tagEditLock;
// Times the tag lock was taken: a share looked up ahead is used only when nobody else held the lock since.
quint64 g_tagLockTurns = 0;
// Guards g_editorParams alone; getters hand out a copy.
QMutex g_editorParamsLock;
TTagEditorParams g_editorParams;

const char *const TagLibSet[] = {".mp3", ".tta", ".wav", ".wave", ".wma", ".flac", ".m4a",
                                 ".m4b", ".m4p", ".mp4", ".dff", ".dsf", ".opus"};
const char *const ApeSet[] = {".ape", ".mpc", ".mp+", ".mpp"};

// LineIn: tags live in the line.in-style ID3v1 file. None: there is no tag reader for the file.
enum class TReader { TagLib, Ogg, Ape, LineIn, None };

// Only the part after the last slash counts, so a dot in a folder name is ignored. "/a.b/track"
// gives an empty extension, and "Song.MP3" gives ".mp3".
QString extOf(const QString &AFileName)
{
    const QString name = AFileName.mid(AFileName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

bool inSet(const QString &AExt, std::initializer_list<const char *> ASet)
{
    for (const char *e : ASet)
        if (AExt == QLatin1String(e))
            return true;
    return false;
}

bool isTagLibExt(const QString &E)
{
    for (const char *e : TagLibSet)
        if (E == QLatin1String(e))
            return true;
    return false;
}

bool isApeExt(const QString &E)
{
    for (const char *e : ApeSet)
        if (E == QLatin1String(e))
            return true;
    return false;
}

// The order matters: extensions are checked first, and the line-input index only for names that
// match none of them.
TReader readerFor(const QString &AFileName)
{
    const QString e = extOf(AFileName);
    if (isTagLibExt(e))
        return TReader::TagLib;
    if (e == QLatin1String(".ogg"))
        return TReader::Ogg;
    if (isApeExt(e))
        return TReader::Ape;
    if (GetLineInIndex(AFileName) >= 1 && GetLineInIndex(AFileName) <= 3)
        return TReader::LineIn;
    return TReader::None;
}

// Everything except Ogg gets the TagLib tagger; in this file it is only ever called with TagLib or
// Ogg.
std::unique_ptr<TTagger> makeTagger(TReader AReader)
{
    if (AReader == TReader::Ogg)
        return std::make_unique<TOggVorbis>();
    return std::make_unique<TTagLibTagger>();
}

// Throws before any lock is taken or any file is touched, so an unconfigured storage fails the
// call outright.
TAddInfoStorageType checkedStorage()
{
    const TAddInfoStorageType s = configuredStorage();
    if (s == aiNotSet)
        throw std::runtime_error("AdditionalInfoStorage is not set.");
    return s;
}

// What a reader kept of the file's tags, into T.
void takeTags(const TTagger &ATagger, TPlaylistEntry &T, QByteArray *APicture)
{
    // With no tag in the file, T keeps what resetFor left, which is the old entry under
    // rfKeepEntry.
    if (!ATagger.Exists)
        return;
    T.Title = TrimTagText(ATagger.Title);
    T.Artist = TrimTagText(ATagger.Artist);
    T.Album = TrimTagText(ATagger.Album);
    T.Year = TrimTagText(ATagger.Year);
    T.Genre = TrimTagText(ATagger.Genre);
    T.Comment = TrimTagText(ATagger.Comment);
    T.ReplayGain_T = ATagger.ReplayGain_T;
    T.ReplayGain_A = ATagger.ReplayGain_A;
    // Appended, so a picture already in the buffer stays in front of it.
    if (APicture && ATagger.Picture)
        APicture->append(*ATagger.Picture);
}

bool taggerRead(TReader AReader, TPlaylistEntry &T, QByteArray *APicture)
{
    std::unique_ptr<TTagger> t = makeTagger(AReader);
    t->NeedPicture = APicture != nullptr;
    const bool read = t->ReadFromFile(T.Filename);
    takeTags(*t, T, APicture);
    return read;
}

// The folder's picture for a track: its own name.jpg, albumartsmall.jpg, the folder's name, folder.jpg, then
// a picture whose name holds "cover" or "front"; the no-cover picture last.
void folderCover(const QString &AFileName, QByteArray &APicture)
{
    const TTagEditorParams params = GetTagEditorParams();
    const QFileInfo fi(AFileName);
    const QString folder = fi.path() + QLatin1Char('/');
    const QString own = GetTitleFromFileName(AFileName) + QStringLiteral(".jpg");
    const QString folderName = QFileInfo(fi.path()).fileName();
    QString found;
    int priority = 0;
    // A name equal to the track's own .jpg ends the search at once. Otherwise albumartsmall.jpg
    // always takes over, and the other kinds win only over lower priorities, so the first one
    // listed of each kind wins. With "folder.jpg" listed before "front.png", folder.jpg is kept,
    // at priority 4 over 3. The "cover"/"front" match is case-sensitive, and the folder-name match
    // compares whole file names.
    if (params.ReadCoverFromFolder && !IsURL(AFileName)) {
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
        for (const QString &n : names) {
            if (n.compare(own, Qt::CaseInsensitive) == 0) {
                found = n;
                break;
            }
            if (n.compare(QLatin1String("albumartsmall.jpg"), Qt::CaseInsensitive) == 0) {
                found = n;
                priority = 6;
            } else if (n.compare(folderName, Qt::CaseInsensitive) == 0 && priority < 5) {
                found = n;
                priority = 5;
            } else if (n.compare(QLatin1String("folder.jpg"), Qt::CaseInsensitive) == 0 && priority < 4) {
                found = n;
                priority = 4;
            } else if ((n.contains(QLatin1String("cover")) || n.contains(QLatin1String("front"))) && priority < 3
                       && inSet(extOf(n), {".jpg", ".png", ".gif"})) {
                found = n;
                priority = 3;
            }
        }
    }
    QString file;
    if (!found.isEmpty())
        file = folder + found;
    else if (!params.NoCoverFN.isEmpty() && QFile::exists(params.NoCoverFN))
        file = params.NoCoverFN;
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = f.readAll();
    // The buffer is replaced only by a complete read.
    if (f.error() == QFileDevice::NoError)
        APicture = data;
}

bool readAddInfo(const QString &AFileName, qint64 ATrackId, TPlaylistEntry &T, bool AFromDatabase)
{
    if (IsLineIn(AFileName))
        return false;
    const TAddInfoStorageType storage = checkedStorage();
    // The database is used unless storage is APE and the caller did not ask for the database. In
    // APE mode the file's values are copied into the database after reading. Video files have no
    // APE block, so they give false.
    if (storage != aiAPE || AFromDatabase) {
        bool valid = false;
        return dmSQLite && dmSQLite->GetTrackParams(ATrackId, T, valid);
    }
    if (IsVideoFile(AFileName))
        return false;
    if (!ReadAddInfoFromApe(AFileName, T))
        return false;
    if (dmSQLite)
        dmSQLite->SetTrackParams(ATrackId, T);
    return true;
}

bool writeAddInfo(const QString &AFileName, qint64 ATrackId, const TPlaylistEntry &T)
{
    if (IsLineIn(AFileName) || !QFile::exists(AFileName))
        return false;
    // The file is written before the database; in non-APE mode, and for video, only the database
    // is written.
    if (checkedStorage() == aiAPE && !IsVideoFile(AFileName)) {
        TAPETag tag;
        const QString where = AddInfoStreamName(AFileName);
        if (!tag.ReadFromFile(where))
            return false;
        WriteAddInfoToApe(tag, T);
        // A failed file write fails the whole write: the database must not claim what the file lacks.
        if (!tag.WriteToFile(where))
            return false;
    }
    return dmSQLite && dmSQLite->SetTrackParams(ATrackId, T);
}

bool deleteAddInfo(const QString &AFileName)
{
    if (IsLineIn(AFileName))
        return false;
    // APE mode clears only the file's block; otherwise only the database rows for the name are
    // deleted.
    if (checkedStorage() == aiAPE) {
        if (IsVideoFile(AFileName))
            return false;
        TAPETag tag;
        const QString where = AddInfoStreamName(AFileName);
        if (!tag.ReadFromFile(where))
            return false;
        DeleteAddInfoFromApe(tag);
        return tag.WriteToFile(where);
    }
    return dmSQLite && dmSQLite->DelTrackParams(AFileName);
}

qint64 trackIdOf(const QString &AFileName, qint64 ATrackId)
{
    // -1 means unknown. The lookup gives -1 when there is no database.
    if (ATrackId != -1)
        return ATrackId;
    return dmSQLite ? dmSQLite->GetTrackId(AFileName, true) : -1;
}

// The main thread never waits behind another thread's slow file: while a read runs elsewhere it gets what
// the cache and the database hold.
int readCachedOnly(const QString &AFileName, qint64 ATrackId, TPlaylistEntry &T, int AFlags)
{
    // Result bits come only from what the cache and the parameters table report; no file is
    // opened.
    int result = 0;
    if (!dmSQLite)
        return result;
    const qint64 id = trackIdOf(AFileName, ATrackId);
    T.TrackId = id;
    if (!(AFlags & rfAddInfoOnly)) {
        const TCacheItem c = dmSQLite->CacheGet(AFileName, id, T);
        if (c & crTag)
            result |= trTag;
        if (c & crLength)
            result |= trLength;
    }
    if ((AFlags & (rfAddInfo | rfAddInfoOnly)) && !IsLineIn(AFileName)) {
        bool valid = false;
        if (dmSQLite->GetTrackParams(id, T, valid))
            result |= trAdd;
    }
    return result;
}

// A file's tags through its reader (a line input's from its ID3v1 file); ACached: the cache gave them.
bool readTags(const QString &AFileName, TPlaylistEntry &T, bool ACached, QByteArray *APicture)
{
    const TReader reader = readerFor(AFileName);
    // A line input's ID3v1 file is read even when the cache has tags, because the line input
    // itself is not a file.
    if (reader == TReader::LineIn) {
        TID3v1Block tag;
        if (!ReadID3v1Tag(LineInTagFile(AFileName), tag))
            return false;
        ID3v1ToEntry(tag, T);
        return true;
    }
    // With cached tags, any known reader counts as read without touching the file; None stays
    // false.
    if (ACached)
        return reader != TReader::None;
    if (reader == TReader::TagLib || reader == TReader::Ogg)
        return taggerRead(reader, T, APicture);
    if (reader == TReader::Ape)
        return ReadApeTags(AFileName, T, APicture);
    return false;
}

int readLocked(const QString &AFileName, qint64 ATrackId, TPlaylistEntry &T, int AFlags, QByteArray *APicture)
{
    int result = 0;
    const bool lineIn = IsLineIn(AFileName);
    // When the database skips cache validation, a missing file still goes on to the cache. Line
    // inputs are never checked for existence.
    if (!(dmSQLite && dmSQLite->SkipCacheValidation()) && !lineIn && !QFile::exists(AFileName))
        return result;
    // Only the add-info-only path needs the id up front; otherwise the cache lookup or store
    // supplies it.
    qint64 id = (AFlags & rfAddInfoOnly) ? trackIdOf(AFileName, ATrackId) : ATrackId;
    bool cached = false, read = false;
    if (!(AFlags & rfAddInfoOnly)) {
        // Two round trips to the database: the cache (and the id) before the read, the row and the read tags
        // after it.
        if (dmSQLite && !APicture) {
            const TCacheItem c = dmSQLite->CacheLookup(AFileName, id, T);
            cached = c & crTag;
            if (c & crLength)
                result |= trLength;
        }
        read = readTags(AFileName, T, cached, APicture);
        if (read)
            result |= trTag;
        // A store is made to obtain an id, or to save tags freshly read from the file. crTag is
        // passed only in the second case.
        if (dmSQLite && (id == -1 || (!cached && read)))
            id = dmSQLite->CacheStore(AFileName, id, T, !cached && read ? TCacheItem(crTag) : TCacheItem());
    }
    T.TrackId = id;
    if (APicture && APicture->isEmpty() && !IsURL(AFileName))
        folderCover(AFileName, *APicture);
    if ((AFlags & (rfAddInfo | rfAddInfoOnly)) && readAddInfo(AFileName, id, T, AFlags & rfAddInfoFromDatabase))
        result |= trAdd;
    return result;
}

void resetFor(const QString &AFileName, TPlaylistEntry &T, int AFlags)
{
    // A copy first: callers may pass the entry's own file name, which the reset clears.
    const QString name = AFileName;
    // rfKeepEntry keeps the old fields; tags read later overwrite only what they carry.
    if (!(AFlags & rfKeepEntry))
        T.Reset();
    T.Filename = name;
}

int readInfo(const QString &AFileName, qint64 ATrackId, TPlaylistEntry &T, int AFlags, QByteArray *APicture)
{
    checkedStorage();
    resetFor(AFileName, T, AFlags);
    // The main thread asking for no picture never blocks. If another thread holds the lock, it
    // gets cached values.
    if (IsMainThread() && !APicture) {
        if (!g_tagEditLock.tryLock())
            return readCachedOnly(AFileName, ATrackId, T, AFlags);
    } else {
        g_tagEditLock.lock();
    }
    // Every holder bumps the counter, which invalidates any share that ReadTrackInfoMany looked up
    // ahead.
    ++g_tagLockTurns;
    try {
        const int r = readLocked(AFileName, ATrackId, T, AFlags, APicture);
        g_tagEditLock.unlock();
        return r;
    } catch (...) {
        g_tagEditLock.unlock();
        throw;
    }
}

// One share of a read of many: its cache lookup done, its tag reads asked for (or to be read).
struct TShare
{
    // From/To: this share's range in the input lists. At: each item's index in them. ReadAt: each
    // item's slot in the batch replies.
    qsizetype From = 0, To = 0;
    bool AddFromDb = false;
    QList<TTrackReadItem> Items;
    QList<qsizetype> At;
    QList<qsizetype> ReadAt; // index into Requests.Files, -1: not read by the tag library
    TTagRequests Requests;
    bool Sent = false; // Requests went to the helper
};

// The first half of a share, under the tag lock: what readLocked does for each file up to the tag reads,
// with the lookups of all of them in one round trip.
void lookupShare(const QStringList &AFiles, qsizetype AFrom, qsizetype ATo, QList<TPlaylistEntry> &AEntries,
                 QList<int> &AResults, int AFlags, TShare &S)
{
    S.From = AFrom;
    S.To = ATo;
    // Parameters come back with the cache lookup unless storage is APE and the caller did not ask
    // for the database.
    S.AddFromDb = (AFlags & rfAddInfo) && (checkedStorage() != aiAPE || (AFlags & rfAddInfoFromDatabase));
    for (qsizetype k = AFrom; k < ATo; ++k) {
        const QString &fn = AFiles[k];
        TPlaylistEntry &T = AEntries[k];
        resetFor(fn, T, AFlags);
        // Files that cannot join the batch are finished here one by one: line inputs,
        // add-info-only reads, or no database. Non-file items and missing files get 0.
        if (IsNonFileItem(fn) && !IsLineIn(fn)) {
            AResults[k] = 0;
        } else if (!dmSQLite || IsLineIn(fn) || (AFlags & rfAddInfoOnly)) {
            AResults[k] = readLocked(fn, -1, T, AFlags, nullptr);
        } else if (!dmSQLite->SkipCacheValidation() && !QFile::exists(fn)) {
            AResults[k] = 0;
        } else {
            TTrackReadItem i;
            i.FN = fn;
            i.Entry = &T;
            i.FileTime = GetFileModifiedTime(fn);
            i.WithParams = S.AddFromDb;
            S.Items << i;
            S.At << k;
        }
    }
    if (S.Items.isEmpty())
        return;
    dmSQLite->CacheLookupMany(S.Items);
    // The tag library reads the files the cache does not answer in one call (through the helper: the
    // requests go out together).
    S.ReadAt.fill(-1, S.Items.size());
    for (qsizetype n = 0; n < S.Items.size(); ++n) {
        const TReader reader = readerFor(S.Items[n].FN);
        if (!(S.Items[n].Cached & crTag) && (reader == TReader::TagLib || reader == TReader::Ogg)) {
            S.ReadAt[n] = S.Requests.Files.size();
            S.Requests.Files << S.Items[n].FN;
        }
    }
}

// The second half, under the tag lock: the tags taken, the cache and the parameters.
void finishShare(TShare &S, QList<int> &AResults, int AFlags)
{
    if (S.Items.isEmpty())
        return;
    QList<int> codes;
    QList<TTagLibTags> tags;
    // Replies are taken only for a batch the helper accepted; otherwise the same files are read in
    // this process.
    if (S.Sent)
        TakeTagsLocked(S.Requests, codes, tags);
    else if (!S.Requests.Files.isEmpty())
        ReadTagsLocked(S.Requests.Files, codes, tags);
    // Cleared so that a later discard does not try to take the same replies again.
    S.Sent = false;
    for (qsizetype n = 0; n < S.Items.size(); ++n) {
        TTrackReadItem &i = S.Items[n];
        const bool cached = i.Cached & crTag;
        bool read = false;
        // Items outside the batch are those with cached tags or read by APE/other readers. They go
        // through readTags, which for cached ones returns true without reading.
        if (S.ReadAt[n] >= 0) {
            TTagLibTagger tagger;
            read = tagger.Take(codes[S.ReadAt[n]], tags[S.ReadAt[n]]);
            takeTags(tagger, *i.Entry, nullptr);
        } else {
            read = readTags(i.FN, *i.Entry, cached, nullptr);
        }
        i.Store = !cached && read ? TCacheItem(crTag) : TCacheItem();
        // trLength comes only from the cache lookup, never from the tag read.
        AResults[S.At[n]] = (read ? trTag : 0) | ((i.Cached & crLength) ? trLength : 0);
    }
    dmSQLite->CacheStoreMany(S.Items);
    // The store has run, so each item's TrackId is final and can be copied into its entry.
    for (qsizetype n = 0; n < S.Items.size(); ++n) {
        TTrackReadItem &i = S.Items[n];
        i.Entry->TrackId = i.TrackId;
        if (!(AFlags & rfAddInfo))
            continue;
        // With AddFromDb, the parameters were already read in the lookup; otherwise they come from
        // the APE block, one file at a time.
        if (S.AddFromDb ? i.ParamsRead : readAddInfo(i.FN, i.TrackId, *i.Entry, false))
            AResults[S.At[n]] |= trAdd;
    }
}

// Asks the helper for the share's tags; false when the reads run in this process.
void sendShare(TShare &S)
{
    // When the send fails, Sent stays false and finishShare reads the files itself.
    if (!S.Requests.Files.isEmpty())
        S.Sent = SendTagsLocked(S.Requests.Files, S.Requests);
}

// Whether a file of ANext may be one of ACurrent's (by name, case aside): its lookup must then wait for
// ACurrent's store, or it would be read and stored twice.
bool sharesFiles(const TShare &ACurrent, const QStringList &AFiles, qsizetype AFrom, qsizetype ATo)
{
    // Names are compared lowercased, so "A.mp3" and "a.MP3" count as the same file.
    QSet<QString> names;
    for (const TTrackReadItem &i : ACurrent.Items)
        names.insert(i.FN.toLower());
    for (qsizetype k = AFrom; k < ATo; ++k)
        if (names.contains(AFiles[k].toLower()))
            return true;
    return false;
}

} // namespace

TTagEditorParams TTagEditorParams::Create(const QString &ANoCoverFN, bool AApeForFlac, bool AReadCoverFromFolder)
{
    return {ANoCoverFN, AApeForFlac, AReadCoverFromFolder};
}

void SetTagEditorParams(const TTagEditorParams &AParams)
{
    QMutexLocker lock(&g_editorParamsLock);
    g_editorParams = AParams;
    // ApeForFlac is passed on under the same lock, so the two settings change together.
    SetApeForFlac(AParams.ApeForFlac);
}

TTagEditorParams GetTagEditorParams()
{
    QMutexLocker lock(&g_editorParamsLock);
    return g_editorParams;
}

QString LineInTagFile(const QString &AItem)
{
    static const char *const names[] = {"line.in", "line2.in", "line3.in"};
    const int index = GetLineInIndex(AItem);
    // The index is clamped to 1..3: index 0 gives line.in and index 5 gives line3.in. An item
    // "/x/y/item" with index 2 gives "/x/y/line2.in"; an item with no slash uses the data folder.
    const QString name = QLatin1String(names[qBound(1, index, 3) - 1]);
    const qsizetype slash = AItem.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QDir(DataFolder).filePath(name);
    return AItem.left(slash + 1) + name;
}

int ReadTrackInfo(const QString &AFileName, TPlaylistEntry &T, int AFlags, QByteArray *APicture)
{
    // Non-file items other than line inputs are reset and return 0 without taking the lock.
    if (IsNonFileItem(AFileName) && !IsLineIn(AFileName)) {
        resetFor(AFileName, T, AFlags);
        return 0;
    }
    return readInfo(AFileName, -1, T, AFlags, APicture);
}

void ReadTrackInfoMany(const QStringList &AFileNames, QList<TPlaylistEntry> &AEntries, QList<int> &AResults, int AFlags)
{
    checkedStorage();
    // Entries are resized and results zeroed, so a skipped or failed file reads as 0.
    AEntries.resize(AFileNames.size());
    AResults.fill(0, AFileNames.size());
    if (IsMainThread()) { // never waits for the tag lock: file by file, as ReadTrackInfo does
        for (qsizetype k = 0; k < AFileNames.size(); ++k)
            AResults[k] = ReadTrackInfo(AFileNames[k], AEntries[k], AFlags);
        return;
    }
    // Other readers wait for one share at most. Through the helper the next share is looked up and asked for
    // before this one is stored, so the helper reads while the database works; it is used in the next turn
    // only if nobody else took the lock in between (a write may have changed its files), else read again.
    constexpr qsizetype Share = 64;
    const qsizetype count = AFileNames.size();
    std::unique_ptr<TShare> ahead;
    quint64 aheadTurn = 0;
    // Replies of a share sent ahead must be taken even when unused, or they would stay queued on
    // the helper connection.
    const auto discard = [](std::unique_ptr<TShare> &AShare) {
        if (AShare && AShare->Sent) {
            QList<int> codes;
            QList<TTagLibTags> tags;
            TakeTagsLocked(AShare->Requests, codes, tags); // keeps the helper's connection in step
        }
        AShare.reset();
    };
    try {
        for (qsizetype from = 0; from < count; from += Share) {
            const QMutexLocker lock(&g_tagEditLock);
            // The counter still equals what it was when this loop last released the lock, so no
            // other holder came between.
            const bool aheadValid = ahead && g_tagLockTurns == aheadTurn;
            ++g_tagLockTurns;
            const qsizetype to = std::min(from + Share, count);
            std::unique_ptr<TShare> current;
            if (aheadValid) {
                current = std::move(ahead);
            } else {
                discard(ahead);
                current = std::make_unique<TShare>();
                lookupShare(AFileNames, from, to, AEntries, AResults, AFlags, *current);
                sendShare(*current);
            }
            const qsizetype nextTo = std::min(to + Share, count);
            // A look-ahead is made only when the current share reached the helper, there is a next
            // share, and the next share shares no file with the current one.
            if (current->Sent && to < count && !sharesFiles(*current, AFileNames, to, nextTo)) {
                ahead = std::make_unique<TShare>();
                lookupShare(AFileNames, to, nextTo, AEntries, AResults, AFlags, *ahead);
                sendShare(*ahead);
            }
            finishShare(*current, AResults, AFlags);
            // Saved after this turn's increment, so the next turn can detect any other holder.
            aheadTurn = g_tagLockTurns;
        }
    } catch (...) {
        // The loop's locker has already been released by unwinding; the lock is taken again to
        // take the look-ahead's replies.
        const QMutexLocker lock(&g_tagEditLock);
        discard(ahead);
        throw;
    }
}

int ReadTrackInfoById(qint64 ATrackId, TPlaylistEntry &T, int AFlags, QByteArray *APicture)
{
    // A copy: the read resets T, and with it T.Filename.
    const QString fileName = T.Filename;
    return readInfo(fileName, ATrackId, T, AFlags, APicture);
}

int WriteTrackInfo(const QString &AFileName, const TPlaylistEntry &T, int AFlags, QString *AError)
{
    checkedStorage();
    QMutexLocker lock(&g_tagEditLock);
    ++g_tagLockTurns;
    const TReader reader = readerFor(AFileName);
    // APE files and files with no reader cannot be saved; the error text says so only when
    // wfShowErrors is set.
    const bool savable = reader == TReader::TagLib || reader == TReader::Ogg || reader == TReader::LineIn;
    // Looked up before any write, and used for both the cache and the additional info.
    const qint64 id = trackIdOf(AFileName, -1);
    int result = 0;
    if (!(AFlags & (wfAddInfoOnly | wfDeleteAddInfo))) {
        bool written = false;
        QString err;
        if (reader == TReader::TagLib || reader == TReader::Ogg) {
            std::unique_ptr<TTagger> t = makeTagger(reader);
            t->Title = T.Title;
            t->Artist = T.Artist;
            t->Album = T.Album;
            t->Year = T.Year;
            t->Genre = T.Genre;
            t->Comment = T.Comment;
            written = t->SaveToFile(AFileName);
        } else if (reader == TReader::LineIn) {
            written = SaveID3v1Tag(LineInTagFile(AFileName), MakeID3v1Record(T), &err);
        }
        if (written) {
            // The cache gets the written values, so the next read need not reopen the file.
            if (dmSQLite)
                dmSQLite->CacheSet(AFileName, id, T, crTag);
            result |= trTag;
        }
        if ((AFlags & wfShowErrors) && AError) {
            if (!savable)
                *AError = QStringLiteral("Saving tags for this type of file is not supported.");
            else if (!written)
                *AError = err.isEmpty() ? QStringLiteral("An error occured while saving tag information.") : err;
        }
    }
    // Writing and deleting additional info are exclusive, and both report success as trAdd.
    if (AFlags & (wfAddInfo | wfAddInfoOnly)) {
        if (writeAddInfo(AFileName, id, T))
            result |= trAdd;
    } else if (AFlags & wfDeleteAddInfo) {
        if (deleteAddInfo(AFileName))
            result |= trAdd;
    }
    return result;
}

QString GetAudioInfo(const QString &AFileName)
{
    checkedStorage();
    QMutexLocker lock(&g_tagEditLock);
    ++g_tagLockTurns;
    // A line input passes this check but has no audio properties, so it still gets an empty
    // string.
    if (!QFile::exists(AFileName) && !IsLineIn(AFileName))
        return {};
    const TReader r = readerFor(AFileName);
    if (r == TReader::TagLib || r == TReader::Ogg || r == TReader::Ape)
        return GetAudioPropertiesText(AFileName);
    return {};
}

bool LoadNoCoverImage(QByteArray &AOut)
{
    const QString fn = GetTagEditorParams().NoCoverFN;
    if (fn.isEmpty())
        return false;
    QFile f(fn);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    AOut = f.readAll();
    return f.error() == QFileDevice::NoError;
}

void InstallTrackInfoReaders()
{
    orvanta::setTrackInfoReaders(
        [](const QString &AFileName, TPlaylistEntry &AEntry) { return ReadTrackInfo(AFileName, AEntry, rfAddInfo); },
        [](const QString &AFileName, int64_t ATrackId) {
            qint64 id = ATrackId;
            // The id pointer is passed only for a known, non-negative id.
            return static_cast<int64_t>(GetTrackDuration(AFileName, ATrackId >= 0 ? &id : nullptr));
        });
    orvanta::setTrackInfoWriter([](const QString &AFileName, const TPlaylistEntry &AEntry) {
        // The writer stores only additional info, and reports success only when trAdd came back.
        return (WriteTrackInfo(AFileName, AEntry, wfAddInfoOnly) & trAdd) != 0;
    });
}

} // namespace orvanta::library
