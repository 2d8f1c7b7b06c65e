/*
 * Lists media extensions, classifies file names by their extension, builds a file-dialog filter
 * from the playable types and picks the profile file type of a playlist item. The lists are
 * function-local statics built once on first use. PlayableTypes joins the audio and video lists
 * and keeps their repeated entries. GetFileTypeIndex reads the current profile's type table and
 * passes it to fileTypeIndexIn, which tries folder rules first and otherwise keeps the longest
 * matching identifier.
 */
#include "core/items/ov_filetypes.h"

#include "core/settings/com_filetypes.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_files.h"
#include "core/items/ov_macros.h"
#include "core/items/ov_specialitems.h"

#include <QFileInfo>

namespace {

QStringList fromList(std::initializer_list<const char *> Items)
{
    QStringList out;
    for (const char *s : Items)
        out << QString::fromLatin1(s);
    return out;
}

// itemExtension returns the extension with its dot, so each Ext here carries one, as ".m3u" does.
bool hasExtension(const QString &FileName, QLatin1StringView Ext)
{
    return orvanta::itemExtension(FileName).compare(Ext, Qt::CaseInsensitive) == 0;
}

// Items whose own text names what they are: their identifiers ("://", "tts=", ...) are searched in the
// item text.
bool isSelfDescribingItem(const QString &FN)
{
    return IsURL(FN) || IsTTSItem(FN) || IsSayTimeItem(FN) || IsTeaserItem(FN) || IsDTMFItem(FN) || IsMicIn(FN);
}

} // namespace

const QStringList &AudioExtensions()
{
    // "mp3" stands twice and "wmv" and "mp4" are also video: the order and the entries are kept as
    // filters and folder scans have always listed them.
    static const QStringList list = fromList({
        "wav", "mp3", "ogg",  "wma",  "wmv", "cda", "spx", "aac", "mp4", "ac3", "alac", "mpc", "ofr",
        "tta", "wv",  "mp2",  "m4a",  "m4b", "flac", "mp3", "ape", "mac", "mp+", "mpp",  "ofs", "fla",
        "oga", "midi", "mid", "rmi",  "kar", "opus", "aif", "aiff", "aifc", "dff", "dsf",
    });
    return list;
}

const QStringList &VideoExtensions()
{
    static const QStringList list = fromList({
        "3gp", "avi", "divx", "flv", "mkv", "mov", "mpeg", "mpg", "vob", "wmv", "mp4", "m2ts", "m2v", "ogm", "webm",
    });
    return list;
}

const QStringList &PlayableTypes()
{
    // Built from the two lists as they stand, so "mp3", "wmv" and "mp4" occur more than once;
    // contains lookups are unaffected, but the dialog filter lists them twice.
    static const QStringList list = AudioExtensions() + VideoExtensions() + QStringList{QStringLiteral("cmd")};
    return list;
}

bool IsExtInList(const QString &Ext, const QStringList &List)
{
    // Example: ".MP3" becomes "mp3", which is found.
    return List.contains(Ext.toLower().mid(1), Qt::CaseInsensitive);
}

bool IsPlayableExt(const QString &Ext)
{
    return IsExtInList(Ext, PlayableTypes());
}

bool IsPlayableSearchRec(const QFileInfo &Entry)
{
    return IsPlayableExt(orvanta::itemExtension(Entry.fileName()));
}

bool IsVideoFile(const QString &FileName)
{
    // The dot from itemExtension is dropped: ".mkv" is looked up as "mkv".
    return VideoExtensions().contains(orvanta::itemExtension(FileName).mid(1), Qt::CaseInsensitive);
}

bool IsM3UFile(const QString &FileName)
{
    return hasExtension(FileName, QLatin1StringView(".m3u")) || hasExtension(FileName, QLatin1StringView(".m3u8"));
}

bool IsCDAudioTrack(const QString &FileName)
{
    return hasExtension(FileName, QLatin1StringView(".cda"));
}

QString BuildPlayableFileFilter()
{
    const QStringList &types = PlayableTypes();
    QStringList patterns;
    for (const QString &t : types)
        patterns << QStringLiteral("*.") + t;
    return types.join(u'/') + u'|' + patterns.join(u';');
}

bool IsFullPath(const QString &S)
{
    // A lone "/" is not a full path. For the other forms at least three characters are needed, as
    // "C:\" passes and "C:" fails, and that size test also makes S[1] a valid index.
    if (S.startsWith(u'/'))
        return S.size() >= 2;
    return S.size() >= 3 && (S.startsWith(QLatin1StringView("\\\\")) || S[1] == u':');
}

int GetFileTypeIndex(const QString &FileName, const QString &Title, const QString &Identifier, int Default)
{
    return Profile ? orvanta::fileTypeIndexIn(*Profile->FileTypes, FileName, Title, Identifier, Default) : Default;
}

namespace orvanta {

int fileTypeIndexIn(const TFileTypesArray &Types, const QString &FileName, const QString &Title,
                    const QString &Identifier, int Default)
{
    int result = Default;
    const QString fn = FileName.toLower();
    const QString ident = TrimAtNull(Identifier);
    const bool byIdentifier = !ident.isEmpty();
    // The key is the identifier when there is one, else the title; files ending in .command or
    // .comment are keyed by their lower-cased name instead.
    QString key = byIdentifier ? ident.toLower() : Title.toLower();
    if (hasExtension(fn, QLatin1StringView(".command")) || hasExtension(fn, QLatin1StringView(".comment")))
        key = fn;
    // A track-list item is placed in its track-list path, any other item in its own folder.
    const QString folder = IsTrackListItem(FileName) ? GetTrackListPath(FileName) : itemFolderPart(FileName);

    int best = -1;
    for (int i = 2; i < Types.Count(); ++i) {
        const TPlFileType &t = *Types.Items(i);
        const QString typeFolder = TrimAtNull(t.FileTypeFolders);
        // Only a real folder can lie inside another: a URL's or a bare name's "folder" would be resolved
        // against the working directory.
        if (IsFullPath(typeFolder) && IsFullPath(folder) && !IsURL(FileName) && IsPathInside(folder, typeFolder))
            return i;
        // Types without an Id never match by identifier, and with IdentSearch 1 they match only
        // items that carry an identifier.
        if (t.Id.isEmpty() || (!byIdentifier && t.IdentSearch == 1))
            continue;
        const QString id = t.Id.toLower();
        // The key must contain the Id unless the item is a URL; self-describing items match when
        // their text contains it.
        const bool match = (key.contains(id) && !IsURL(fn)) || (isSelfDescribingItem(fn) && fn.contains(id));
        // Longest Id wins: for title "news local 9", Ids "news" (4) and "news local" (10) both
        // match and the second is kept. With equal lengths the earlier index stays, since the test
        // is strict.
        if (match && id.size() > best) {
            result = i;
            best = int(id.size());
        }
    }
    return result;
}

} // namespace orvanta
