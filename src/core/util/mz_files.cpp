/*
 * Wraps Qt file APIs in path helpers that give neutral results for empty or missing input. They
 * map shell folder identifiers to XDG locations, read modification times and sizes, list, delete
 * and copy trees, and check whether one path lies inside another. withTrailingSlash and
 * resolvedPath are shared building blocks. CopyDirectory appends entry names to trailing-slash
 * forms and recurses into subfolders. IsPathInside compares two resolvedPath results by whole
 * components. QtNameFilter rewrites pipe-separated filters into Qt's double-semicolon form.
 */
#include "core/util/mz_files.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

namespace orvanta {

QString QtNameFilter(const QString &AFilter)
{
    if (!AFilter.contains(u'|'))
        return AFilter;
    const QStringList parts = AFilter.split(u'|');
    QStringList filters;
    // Parts are read as description/pattern pairs; a trailing description without a pattern part
    // is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts.at(i).trimmed();
        const QStringList patterns = parts.at(i + 1).split(u';', Qt::SkipEmptyParts);
        if (patterns.isEmpty())
            continue;
        QStringList trimmed;
        for (const QString &p : patterns)
            trimmed << p.trimmed();
        const QString list = trimmed.join(u' ');
        // Qt shows the description and reads the patterns from the last parentheses: a description that
        // already names its patterns there would show them twice.
        if (desc.endsWith(u')'))
            if (const qsizetype open = desc.lastIndexOf(u'('); open > 0) {
                // The text between the last "(" and the final ")". Example: "Audio
                // (*.mp3)|*.mp3;*.ogg" finds "*" there and becomes "Audio (*.mp3 *.ogg)".
                QString inner = desc.mid(open + 1, desc.size() - open - 2);
                inner.replace(u';', u' ');
                if (inner.contains(u'*') || inner.simplified() == list)
                    desc = desc.left(open).trimmed();
            }
        filters << QStringLiteral("%1 (%2)").arg(desc, list);
    }
    return filters.join(QStringLiteral(";;"));
}

QString withTrailingSlash(const QString &Path)
{
    if (Path.isEmpty() || Path.endsWith(QLatin1Char('/')))
        return Path;
    return Path + QLatin1Char('/');
}

QString resolvedPath(const QString &Path)
{
    // A relative path is resolved against the process's current directory.
    QString abs = QDir::cleanPath(QDir::current().absoluteFilePath(Path));
    // Resolve links of the part that exists; the rest cannot be a link yet.
    QString head = abs;
    QString tail;
    // Strips trailing components until the head exists. Example: with only /music present,
    // "/music/new/a.mp3" gives head "/music" and tail "/new/a.mp3".
    while (!head.isEmpty() && !QFileInfo::exists(head)) {
        const qsizetype slash = head.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            break;
        tail = head.mid(slash) + tail;
        head = head.left(slash);
    }
    // Stripping a path down to the root leaves an empty head, because the root slash sits at index
    // 0.
    if (head.isEmpty())
        head = QStringLiteral("/");
    const QString canon = QFileInfo(head).canonicalFilePath();
    // When the existing part cannot be canonicalized, the unresolved absolute path is returned.
    if (canon.isEmpty())
        return abs;
    return QDir::cleanPath(canon + tail);
}

} // namespace orvanta

QString GetSpecialFolderPath(int Csidl)
{
    QString path;
    switch (Csidl) {
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
        // Both per-user identifiers map to the same folder.
        path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        break;
    case CSIDL_COMMON_APPDATA:
        path = QStringLiteral("/var/lib");
        break;
    case CSIDL_PERSONAL:
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        break;
    case CSIDL_MYMUSIC:
        path = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
        break;
    case CSIDL_DESKTOPDIRECTORY:
        path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        break;
    default:
        break;
    }
    // An unknown identifier leaves path empty, and an empty path stays without a slash.
    return orvanta::withTrailingSlash(path);
}

TDateTime GetFileModifiedTime(const QString &FileName)
{
    const QFileInfo fi(FileName);
    if (FileName.isEmpty() || !fi.exists())
        return 0;
    // Converted to local time, then its fields are stored naively.
    return DateTimeFromQt(fi.lastModified().toLocalTime());
}

qint64 GetFileSizeByName(const QString &FileName)
{
    QFile f(FileName);
    // Existing files that cannot be opened for reading also count as 0.
    if (FileName.isEmpty() || !f.open(QIODevice::ReadOnly))
        return 0;
    return f.size();
}

QStringList GetFilesInFolder(const QString &Folder, bool Recursive, const TFileFilter &Filter)
{
    QStringList out;
    if (Folder.isEmpty() || !QFileInfo(Folder).isDir())
        return out;
    QDirIterator it(Folder, QDir::Files | QDir::Hidden | QDir::System,
                    Recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString name = it.next();
        if (!Filter || Filter(name))
            out.append(name);
    }
    return out;
}

bool DeleteDirectory(const QString &Folder)
{
    if (Folder.isEmpty())
        return false;
    const QFileInfo fi(Folder);
    // A dangling link reports exists() as false but is still removed below rather than treated as
    // already gone.
    if (!fi.exists() && !fi.isSymLink())
        return true;
    if (fi.isSymLink())
        return QFile::remove(Folder);
    // The result of removeRecursively is not used; success is judged by whether the folder is gone
    // afterwards.
    QDir(Folder).removeRecursively();
    return !QFileInfo::exists(Folder);
}

EDirCopyException::EDirCopyException(int Code, const QString &Message)
    : std::runtime_error(Message.toStdString()), FCode(Code)
{
}

namespace {
[[noreturn]] void raiseCopy(int code, const QString &src, const QString &dst)
{
    throw EDirCopyException(code, QStringLiteral("Code %1. Cannot copy \"%2\" to \"%3\"").arg(code).arg(src, dst));
}

// QFile reports no errno; take the one of the last failed call, or EIO when there is none.
int lastErrno()
{
    return errno != 0 ? errno : EIO;
}
} // namespace

void CopyDirectory(const QString &Source, const QString &Target, bool Overwrite, bool RaiseOnError)
{
    const QString src = orvanta::withTrailingSlash(Source);
    const QString dst = orvanta::withTrailingSlash(Target);
    // mkpath creates the whole target chain; its failure ends the copy without raising.
    if (src.isEmpty() || dst.isEmpty() || !QFileInfo(src).isDir() || !QDir().mkpath(dst))
        return;
    const QFileInfoList entries =
        QDir(src).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        const QString from = src + e.fileName();
        const QString to = dst + e.fileName();
        if (e.isDir()) {
            // A linked folder is copied like any other, unless it points back up the tree (a loop).
            const QString linkTarget = e.canonicalFilePath();
            const QString here = QFileInfo(src).canonicalFilePath();
            // Example: for a link at /a/b/l pointing to /a, "here" is /a/b, which starts with
            // "/a/", so the link is not followed.
            if (!e.isSymLink() || !(here == linkTarget || here.startsWith(linkTarget + QLatin1Char('/'))))
                CopyDirectory(from, to, Overwrite, RaiseOnError);
            continue;
        }
        const QFileInfo target(to);
        if (target.exists() || target.isSymLink()) {
            if (!Overwrite)
                continue;
            // Adds owner read and write bits so that a read-only target can be replaced.
            QFile::setPermissions(to, QFile::permissions(to) | QFile::WriteOwner | QFile::ReadOwner);
            // errno is cleared so lastErrno reports this call's failure, or EIO when the call set
            // none.
            errno = 0;
            if (!QFile::remove(to)) {
                if (RaiseOnError)
                    raiseCopy(lastErrno(), from, to);
                continue;
            }
        }
        errno = 0;
        // Without RaiseOnError a failed copy is skipped silently and the loop goes on.
        if (!QFile::copy(from, to) && RaiseOnError)
            raiseCopy(lastErrno(), from, to);
    }
}

QString CanonicalizePath(const QString &Path)
{
    if (Path.isEmpty())
        return Path;
    // Unlike resolvedPath, symbolic links are left unresolved here.
    return QDir::cleanPath(QDir::current().absoluteFilePath(Path));
}

bool IsPathInside(const QString &Path, const QString &Folder)
{
    if (Path.isEmpty() || Folder.isEmpty())
        return false;
    const QString p = orvanta::resolvedPath(Path);
    const QString f = orvanta::resolvedPath(Folder);
    // The root contains every path; appending "/" to it would give "//" and match nothing.
    if (f == QLatin1String("/"))
        return true;
    // Comparing against f + "/" keeps "/music2" out of "/music".
    return p == f || p.startsWith(f + QLatin1Char('/'));
}

QString GetFileVersionStr(const QString &)
{
    // The build-time version macro; the argument is never read.
    return QStringLiteral(ORVANTA_VERSION_STRING);
}
