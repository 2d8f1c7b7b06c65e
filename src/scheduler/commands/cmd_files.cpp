/*
 * Picks files for two scheduler commands. GetRandomFileFromFolder picks a playlist from a folder,
 * with a per-event shuffled order so that picks rotate. ProcessGetfileCommand picks a playable
 * file or playlist at random or by creation time and, with "/delete", lists it in FDeleteList as a
 * pair of name and played flag. The player's MarkGetfilePlayed callback sets the flag, and
 * DeleteUsedGetfileFiles, run at the start of each getfile command, deletes flagged files that
 * still lie inside a folder of GetfileDeleteFolders.
 */
#include "scheduler/commands/sched_commands.h"

#include "audio/playback/eventlog_hook.h"
#include "core/items/ov_filetypes.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_text.h"
#include "core/util/mz_utils_process.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace orvanta::scheduler {

namespace {

// The words of a command: blanks separate, double quotes hold blanks inside a word.
QStringList commandWords(const QString &ACmd)
{
    // Example: getfile "C:/My Music" /delete gives "getfile", "C:/My Music" and "/delete"; the
    // quotes are dropped, "" gives one empty word, and a run of blanks gives no empty words.
    QStringList words;
    QString cur;
    bool quoted = false, any = false;
    for (const QChar ch : ACmd) {
        if (ch == u'"') {
            quoted = !quoted;
            any = true;
        } else if (ch == u' ' && !quoted) {
            if (any || !cur.isEmpty())
                words << cur;
            cur.clear();
            any = false;
        } else {
            cur += ch;
        }
    }
    if (any || !cur.isEmpty())
        words << cur;
    return words;
}

// AFile (canonical) lies inside AFolder (canonical) by whole path components.
bool inside(const QString &AFile, const QString &AFolder)
{
    // canonicalFilePath is empty for a path that does not exist, so such a path is never inside.
    if (AFile.isEmpty() || AFolder.isEmpty())
        return false;
    // The slash makes the match whole components: "/a/bc" does not lie in "/a/b".
    const QString folder = AFolder.endsWith(u'/') ? AFolder : AFolder + u'/';
    return AFile.startsWith(folder);
}

QString extOf(const QString &AName)
{
    // The extension keeps its dot: "song.mp3" gives ".mp3", a name without a dot gives an empty
    // string.
    const qsizetype dot = AName.lastIndexOf(u'.');
    return dot < 0 ? QString() : AName.mid(dot);
}

QDateTime createdAt(const QFileInfo &AInfo)
{
    // Birth time is not available on every file system; the modification time stands in then.
    const QDateTime born = AInfo.birthTime();
    return born.isValid() ? born : AInfo.lastModified();
}

} // namespace

QString TSchedulerCommands::GetRandomFileFromFolder(const QString &ACmd, int AIdx)
{
    // The first 18 characters are skipped; the rest is the folder.
    const QString folder = ACmd.mid(18);
    const QDir dir(folder);
    QStringList names;
    for (const QString &n : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted))
        if (IsM3UFile(n))
            names << n;
    TSchedule *e = EventAt(AIdx);
    int choice = -1;
    // With no event there is nothing to remember, so a plain random pick is made.
    if (!e) {
        if (!names.isEmpty())
            choice = int(QRandomGenerator::global()->bounded(qint64(names.size())));
    } else {
        // The signature is the listed names joined by newlines; since the listing is unsorted, a
        // change in listing order also counts as a change.
        QString signature;
        for (const QString &n : names)
            signature += n + QLatin1Char('\n');
        QStringList *rnd = e->RndPlaylist.get();
        // RndPlaylist holds the shuffled names followed by the signature. It is reshuffled when
        // missing, when only the signature is left, or when the folder's names changed (compared
        // without case).
        if (!rnd || rnd->size() <= 1 || rnd->last().compare(signature, Qt::CaseInsensitive) != 0) {
            auto fresh = std::make_unique<QStringList>(names);
            ShuffleStrings(*fresh);
            fresh->append(signature);
            e->RndPlaylist = std::move(fresh);
            rnd = e->RndPlaylist.get();
        }
        // Each taken name is consumed. Example: [b, a, c, sig] with "b" played last takes b, then
        // a and stops, leaving [c, sig]. When only the signature remains the loop stops, even if
        // the last taken name equals the one played last.
        for (int tries = 0; tries < 3 && !names.isEmpty() && rnd->size() > 1; ++tries) {
            names = QStringList{rnd->takeFirst()};
            if (names.first().compare(e->LastRndPlaylist, Qt::CaseInsensitive) != 0)
                break;
        }
        choice = 0;
    }
    // An empty folder leaves names empty and choice out of range; the event's memory of its last
    // pick is cleared.
    if (choice < 0 || choice >= names.size()) {
        if (e)
            e->LastRndPlaylist.clear();
        return QString();
    }
    if (e)
        e->LastRndPlaylist = names.at(choice);
    // The folder is returned as written in the command, not made canonical.
    QString base = folder;
    if (!base.endsWith(u'/'))
        base += u'/';
    return base + names.at(choice);
}

bool TSchedulerCommands::DeleteAllowed(const QString &AFileName) const
{
    // Resolving links means a link inside an allowed folder that leads elsewhere is judged by its
    // target.
    const QString file = QFileInfo(AFileName).canonicalFilePath();
    if (!PlayerIni || file.isEmpty())
        return false;
    for (const QString &f : PlayerIni->GetfileDeleteFolders)
        if (inside(file, QFileInfo(f).canonicalFilePath()))
            return true;
    return false;
}

void TSchedulerCommands::MarkGetfilePlayed(const QString &AFileName)
{
    // Every entry with that name, compared without case, is marked played.
    for (auto &entry : FDeleteList)
        if (entry.first.compare(AFileName, Qt::CaseInsensitive) == 0)
            entry.second = true;
}

void TSchedulerCommands::DeleteUsedGetfileFiles()
{
    // Walking backward lets entries be erased without skipping the next one.
    for (int i = int(FDeleteList.size()) - 1; i >= 0; --i) {
        if (!FDeleteList[std::size_t(i)].second)
            continue;
        const QString fn = FDeleteList[std::size_t(i)].first;
        if (QFileInfo::exists(fn)) {
            // Checked again at deletion: the folder setting may have changed, or a link been put there.
            if (!DeleteAllowed(fn)) {
                WriteLog(QStringLiteral("getfile: \"%1\" is not deleted: it is outside the folders of the setting "
                                        "GetfileDeleteFolders")
                             .arg(fn),
                         rtError);
                FDeleteList.erase(FDeleteList.begin() + i);
                continue;
            }
            // Owner write permission is added first, so a read-only file can still be removed.
            QFile::setPermissions(fn, QFile::permissions(fn) | QFileDevice::WriteOwner);
            if (PlayerIni && PlayerIni->GetFileDeleteToRecycleBin)
                DeleteFileToRecycleBin(fn);
            else
                QFile::remove(fn);
        }
        // An entry stays listed only when its file still exists, so a failed deletion is tried
        // again at the next getfile command.
        if (!QFileInfo::exists(fn))
            FDeleteList.erase(FDeleteList.begin() + i);
    }
}

QString TSchedulerCommands::ProcessGetfileCommand(const QString &ACmd)
{
    DeleteUsedGetfileFiles();
    const QStringList words = commandWords(ACmd);
    // The command word, the folder and at least one more word are needed.
    if (words.size() < 3)
        return QString();
    QString folder = words.at(1);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    bool del = false, newest = false, oldest = false;
    // The switches are sought among all words, the folder word included, without case.
    for (const QString &w : words) {
        del = del || w.compare(QLatin1String("/delete"), Qt::CaseInsensitive) == 0;
        newest = newest || w.compare(QLatin1String("/newest"), Qt::CaseInsensitive) == 0;
        oldest = oldest || w.compare(QLatin1String("/oldest"), Qt::CaseInsensitive) == 0;
    }
    // An empty canonFolder, for a folder that does not exist, rejects every file.
    const QString canonFolder = QFileInfo(folder).canonicalFilePath();
    struct TCand
    {
        QString Name;
        QDateTime Created;
    };
    std::vector<TCand> cands;
    const QDir dir(folder);
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted)) {
        const QString ext = extOf(fi.fileName());
        if (!IsPlayableExt(ext) && !IsM3UFile(fi.fileName()))
            continue;
        // A link that leads out of the folder is no file of it.
        if (!inside(fi.canonicalFilePath(), canonFolder))
            continue;
        const QString full = folder + fi.fileName();
        // With "/delete", a file already played but not yet deleted is not offered again.
        if (del) {
            bool used = false;
            for (const auto &entry : FDeleteList)
                used = used || (entry.second && entry.first.compare(full, Qt::CaseInsensitive) == 0);
            if (used)
                continue;
        }
        cands.push_back({full, createdAt(fi)});
    }
    if (cands.empty())
        return QString();
    std::size_t pick = 0;
    // Ties keep the earlier candidate in listing order.
    if (newest || oldest) {
        // Both given: the newest.
        for (std::size_t i = 1; i < cands.size(); ++i)
            if (newest ? cands[i].Created > cands[pick].Created : cands[i].Created < cands[pick].Created)
                pick = i;
    } else {
        pick = std::size_t(QRandomGenerator::global()->bounded(qint64(cands.size())));
    }
    const QString result = cands[pick].Name;
    if (del) {
        // A file outside the allowed folders is still returned, only never listed for deletion.
        if (!DeleteAllowed(result)) {
            WriteLog(QStringLiteral("getfile: \"%1\" will not be deleted: the folder is not one of the setting "
                                    "GetfileDeleteFolders")
                         .arg(result),
                     rtError);
        } else {
            bool listed = false;
            for (const auto &entry : FDeleteList)
                listed = listed || entry.first.compare(result, Qt::CaseInsensitive) == 0;
            // A name already listed is not added again and keeps its played flag.
            if (!listed)
                FDeleteList.emplace_back(result, false);
        }
    }
    return result;
}

} // namespace orvanta::scheduler
