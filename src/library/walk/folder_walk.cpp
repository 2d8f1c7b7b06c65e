/*
 * Walks a folder tree depth first with opendir and readdir. Regular files go to the file callback,
 * and folders found by stat are entered recursively. A set of device and inode pairs, shared
 * across the recursion, prevents re-entering a folder. Listing failures are collected in Result
 * and do not end the walk. The stop callback is polled before each folder and after each entry.
 */
#include "library/walk/folder_walk.h"

#include <QFile>
#include <QtGlobal>

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

namespace {

class TWalk
{
public:
    TWalk(const std::function<void(const QString &)> &AOnFile, const std::function<bool()> &AStop)
        : FOnFile(AOnFile), FStop(AStop)
    {
    }

    // False once stopped.
    bool Folder(const QString &APath, const struct stat &AStat)
    {
        if (FStop())
            return false;
        // A false insert means this folder was entered before, for example through a link loop; it
        // counts as done, not as stopped.
        if (!FVisited.insert({AStat.st_dev, AStat.st_ino}).second)
            return true;
        const QByteArray native = QFile::encodeName(APath);
        DIR *dir = ::opendir(native.constData());
        if (!dir) {
            Result.Unreadable << QStringLiteral("%1 (%2)").arg(APath, qt_error_string(errno));
            return true;
        }
        bool go = true;
        const QString prefix = APath.endsWith(QLatin1Char('/')) ? APath : APath + QLatin1Char('/');
        for (;;) {
            // errno is cleared first because readdir returns null both at the end of the list and
            // on error; only a nonzero errno marks an error.
            errno = 0;
            const dirent *e = ::readdir(dir);
            if (!e) {
                if (errno != 0)
                    Result.Unreadable << QStringLiteral("%1 (%2)").arg(APath, qt_error_string(errno));
                break;
            }
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                continue;
            const QString path = prefix + QFile::decodeName(e->d_name);
            struct stat st;
            // stat, unlike lstat, follows symbolic links. Entries that stat cannot read are
            // skipped without a report.
            if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
                if (S_ISDIR(st.st_mode))
                    go = Folder(path, st);
                else if (S_ISREG(st.st_mode))
                    FOnFile(path);
            }
            if (!go || FStop()) {
                go = false;
                break;
            }
        }
        ::closedir(dir);
        return go;
    }

    TFolderWalkResult Result;

private:
    // These are references to the caller's callbacks, so a TWalk must not outlive the WalkFolder
    // call that received them.
    const std::function<void(const QString &)> &FOnFile;
    const std::function<bool()> &FStop;
    std::set<std::pair<dev_t, ino_t>> FVisited;
};

} // namespace

TFolderWalkResult WalkFolder(const QString &ARoot, const std::function<void(const QString &)> &AOnFile,
                             const std::function<bool()> &AStop)
{
    TWalk walk(AOnFile, AStop);
    struct stat st;
    if (::stat(QFile::encodeName(ARoot).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        walk.Result.Unreadable << QStringLiteral("%1 (%2)").arg(ARoot, QStringLiteral("not a folder"));
        return walk.Result;
    }
    walk.Result.Stopped = !walk.Folder(ARoot, st);
    return walk.Result;
}
