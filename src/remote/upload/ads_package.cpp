/*
 * Unpacks an uploaded ads package. ReadUploadHead splits the body into a password, a 32-bit type
 * and the offset where the ZIP begins. ExtractAdsPackage checks every entry's name, kind, size and
 * encryption before writing any file, then counts the inflated bytes again while writing.
 * MoveIntoFolder and the two Rewrite functions point the events and playlist entries at bare names
 * inside the package folder, which GetFreePackageFolder picks. Each failure throws
 * std::runtime_error carrying a readable message.
 */
#include "remote/upload/ads_package.h"

#include "audio/playlist/m3u.h"
#include "core/items/ov_commands.h"
#include "core/items/ov_specialitems.h"
#include "core/util/control_chars.h"
#include "core/util/ini_file.h"
#include "core/util/mz_files.h"
#include "player/core/command_executor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <sys/stat.h>

#include <memory>
#include <stdexcept>

namespace orvanta::remote {

namespace {

[[noreturn]] void fail(const QString &AMessage)
{
    throw std::runtime_error(AMessage.toStdString());
}

// An entry's name as a relative path of whole, ordinary components ("/" separated); empty when the name
// is hostile. A trailing "/" (a folder entry) is kept.
QString safeEntryName(const QString &AName)
{
    QString n = AName;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // After backslashes become slashes, empty names, rooted names ("/x") and drive names ("C:x")
    // are refused.
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')) || (n.size() >= 2 && n[1] == QLatin1Char(':')))
        return {};
    for (const QChar c : n)
        if (c.unicode() < 0x20 || c == QChar(0x7F))
            return {};
    const bool folder = n.endsWith(QLatin1Char('/'));
    const QStringList parts = (folder ? n.chopped(1) : n).split(QLatin1Char('/'));
    // Each component must be a plain name: "a/../b", "./a" and "a//b" are refused, while "ads/" is
    // kept as a folder.
    for (const QString &p : parts)
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String(".."))
            return {};
    return n;
}

struct ZipCloser
{
    void operator()(zip_t *z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser
{
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

ZipPtr openArchive(QByteArrayView AZip)
{
    // libzip reads no bytes as an archive without entries.
    if (AZip.isEmpty())
        fail(QStringLiteral("the package is empty: no ZIP archive"));
    zip_error_t err;
    zip_error_init(&err);
    // The source borrows AZip's bytes without taking them over, so those bytes must outlive the
    // returned archive.
    zip_source_t *src = zip_source_buffer_create(AZip.data(), zip_uint64_t(AZip.size()), 0, &err);
    zip_t *z = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err) : nullptr;
    if (!z) {
        const QString msg = QString::fromUtf8(zip_error_strerror(&err));
        // The source is freed here only because the open failed; an opened archive owns its
        // source.
        if (src)
            zip_source_free(src);
        zip_error_fini(&err);
        fail(QStringLiteral("the package is not a readable ZIP archive: ") + msg);
    }
    zip_error_fini(&err);
    return ZipPtr(z);
}

struct TEntry
{
    zip_uint64_t Index = 0;
    QString Name;
    bool Folder = false;
    zip_uint64_t Size = 0;
};

QString fileNamePart(const QString &APath)
{
    // Both separators count: "C:\ads\spot.mp3" gives "spot.mp3". A name with no separator is kept
    // whole, since -1 + 1 is 0.
    const qsizetype p = std::max(APath.lastIndexOf(QLatin1Char('/')), APath.lastIndexOf(QLatin1Char('\\')));
    return APath.mid(p + 1);
}

bool isPlaylistName(const QString &AName)
{
    const QString ext = orvanta::itemExtension(AName).toLower();
    return ext == QLatin1String(".m3u") || ext == QLatin1String(".m3u8");
}

void writeFile(const QString &AFileName, const QByteArray &ABytes)
{
    QString error;
    if (!saveFileAtomically(AFileName, ABytes, &error))
        fail(QStringLiteral("cannot write ") + AFileName + QStringLiteral(": ") + error);
}

} // namespace

TUploadHead ReadUploadHead(QByteArrayView ABody)
{
    TUploadHead h;
    quint64 len = 0;
    qsizetype pos = 0;
    // The length is base-128, low seven bits first, and a high bit means another byte follows.
    // Bytes 0x90 0x01 give 16 + (1 << 7) = 144, which is 144 password bytes or 72 UTF-16 units.
    for (int shift = 0;; shift += 7) {
        if (pos >= ABody.size())
            fail(QStringLiteral("the upload ends inside its password length"));
        if (pos == 5)
            fail(QStringLiteral("the upload's password length is longer than five bytes"));
        const quint8 b = quint8(ABody[pos++]);
        len |= quint64(b & 0x7F) << shift;
        if (!(b & 0x80))
            break;
    }
    if (len > quint64(std::numeric_limits<qint32>::max()))
        fail(QStringLiteral("the upload's password length is too large"));
    if (len % 2 != 0)
        fail(QStringLiteral("the upload's password length is odd (UTF-16 expected)"));
    // The rest of the body must hold the password plus the four-byte type: with len 10, at least
    // 14 bytes must follow the length.
    if (quint64(ABody.size() - pos) < len + 4)
        fail(QStringLiteral("the upload is shorter than its head"));
    h.Password = QString::fromUtf16(reinterpret_cast<const char16_t *>(ABody.data() + pos), qsizetype(len / 2));
    pos += qsizetype(len);
    const auto *t = reinterpret_cast<const quint8 *>(ABody.data() + pos);
    // The type is a little-endian 32-bit value, and the package starts right after it.
    h.Type = qint32(quint32(t[0]) | quint32(t[1]) << 8 | quint32(t[2]) << 16 | quint32(t[3]) << 24);
    h.PackageOffset = pos + 4;
    return h;
}

TAdsPackageInfo ExtractAdsPackage(QByteArrayView AZip, const QString &AFolder, const TAdsPackageLimits &ALimits)
{
    ZipPtr z = openArchive(AZip);
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    // A negative count is libzip's error result, and it is refused with the same message.
    if (count < 0 || count > ALimits.MaxEntries)
        fail(QStringLiteral("the package holds more than %1 files").arg(ALimits.MaxEntries));

    TAdsPackageInfo info;
    std::vector<TEntry> entries;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_uint64_t idx = zip_uint64_t(i);
        const char *raw = zip_get_name(z.get(), idx, ZIP_FL_ENC_GUESS);
        const QString original = raw ? QString::fromUtf8(raw) : QString();
        TEntry e;
        e.Index = idx;
        e.Name = safeEntryName(original);
        if (e.Name.isEmpty())
            fail(QStringLiteral("the package holds an entry outside its folder: \"%1\"").arg(original));
        // A stored name must never read as a stream address, nor hold a line break.
        if (e.Name.contains(QLatin1Char(':')) || HasControlCharacter(e.Name))
            fail(QStringLiteral("the package holds a name with a colon or a control character: \"%1\"")
                     .arg(original.simplified()));
        e.Folder = e.Name.endsWith(QLatin1Char('/'));
        zip_uint8_t opsys = ZIP_OPSYS_DEFAULT;
        zip_uint32_t attr = 0;
        // Only entries made on Unix carry a file mode, in the high 16 bits. A type of 0 is taken
        // as none given; anything but a plain file or a folder is refused.
        if (zip_file_get_external_attributes(z.get(), idx, 0, &opsys, &attr) == 0 && opsys == ZIP_OPSYS_UNIX) {
            const mode_t type = mode_t(attr >> 16) & S_IFMT;
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                fail(QStringLiteral("the package holds a link or special file: \"%1\"").arg(original));
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), idx, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            fail(QStringLiteral("the package's entry \"%1\" cannot be read").arg(original));
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            fail(QStringLiteral("the package's entry \"%1\" is encrypted").arg(original));
        e.Size = st.size;
        // The single size is checked before it is added, so a huge unsigned size cannot wrap when
        // converted to qint64. The running total catches many smaller entries.
        if (e.Size > quint64(ALimits.MaxTotalBytes) || (total += qint64(e.Size)) > ALimits.MaxTotalBytes)
            fail(QStringLiteral("the package inflates to more than %1 bytes").arg(ALimits.MaxTotalBytes));
        // Only a top-level entry with exactly this name sets Clear, and it is still extracted like
        // any other file.
        if (e.Name == QLatin1String("tmp_clear_events"))
            info.Clear = true;
        entries.push_back(e);
    }

    const QString root = withTrailingSlash(AFolder);
    std::vector<char> buf(1 << 20);
    qint64 written = 0;
    for (const TEntry &e : entries) {
        const QString target = root + (e.Folder ? e.Name.chopped(1) : e.Name);
        // The joined path is checked against the folder again, in addition to the name rules.
        if (!IsPathInside(target, root))
            fail(QStringLiteral("the package's entry \"%1\" leaves its folder").arg(e.Name));
        if (e.Folder) {
            if (!QDir().mkpath(target))
                fail(QStringLiteral("cannot create the folder ") + target);
            continue;
        }
        if (!QDir().mkpath(QFileInfo(target).path()))
            fail(QStringLiteral("cannot create the folder of ") + target);
        QFile out(target);
        // NewOnly fails when the file already exists, so an entry repeated in the package stops
        // the extraction.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            fail(QStringLiteral("cannot create %1 (is the entry there twice?)").arg(target));
        std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(z.get(), e.Index, 0));
        if (!in)
            fail(QStringLiteral("cannot open the entry \"%1\": %2").arg(e.Name, QString::fromUtf8(zip_strerror(z.get()))));
        zip_uint64_t got = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buf.data(), buf.size());
            if (n < 0)
                fail(QStringLiteral("the entry \"%1\" is damaged: %2")
                         .arg(e.Name, QString::fromUtf8(zip_file_strerror(in.get()))));
            if (n == 0)
                break;
            got += zip_uint64_t(n);
            written += n;
            // The declared sizes were checked; the data may still claim less than it inflates to.
            if (got > e.Size || written > ALimits.MaxTotalBytes)
                fail(QStringLiteral("the entry \"%1\" inflates beyond its declared size").arg(e.Name));
            if (out.write(buf.data(), n) != n)
                fail(QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
        }
        // A short entry fails too, so every written file has exactly its declared size.
        if (got != e.Size)
            fail(QStringLiteral("the entry \"%1\" is shorter than declared").arg(e.Name));
        if (!out.flush())
            fail(QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
    }
    info.Entries = int(entries.size());
    return info;
}

QString MoveIntoFolder(const QString &APath, const QString &AFolder)
{
    // Only the last path component is kept, so any folders the path named are dropped:
    // "ads\spot.mp3" with folder "/p/00" gives "/p/00/spot.mp3".
    const QString name = fileNamePart(APath);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        fail(QStringLiteral("the package names no file in \"%1\"").arg(APath));
    if (HasControlCharacter(name))
        fail(QStringLiteral("the package names a file with a control character: \"%1\"").arg(APath.simplified()));
    if (name.contains(QLatin1Char(':')))
        fail(QStringLiteral("the package names a file with a colon: \"%1\"").arg(APath));
    // A command file passes only when its command, the name without its last extension, may be run
    // from the remote interface.
    if (IsCommandFile(name)) {
        const QString cmd = QFileInfo(name).completeBaseName();
        if (!CommandAllowedFrom(cmd, coRemote))
            fail(QStringLiteral("the package holds a command the remote interface may not run: \"%1\"").arg(cmd));
    }
    return withTrailingSlash(AFolder) + name;
}

void RewritePlaylistFile(const QString &AFileName, const QString &AFolder)
{
    QVector<M3UItem> items;
    // A missing file, or one that does not read as M3U, becomes a playlist holding only the header
    // line.
    if (QFileInfo(AFileName).isFile() && readM3UFile(AFileName, items) != M3U_OK)
        items.clear();
    QString text = QStringLiteral("#EXTM3U\r\n");
    for (const M3UItem &i : items)
        text += MoveIntoFolder(i.Filename, AFolder) + QStringLiteral("\r\n");
    writeFile(AFileName, encodeM3UText(text, AFileName, false));
}

void RewriteEventsFile(const QString &AFileName, const QString &AFolder)
{
    IniFile ini;
    QString error;
    if (!ini.load(AFileName, &error))
        fail(error);
    const QString here = QFileInfo(AFileName).absolutePath() + QLatin1Char('/');
    for (const QString &section : ini.sections()) {
        const QString fn = MoveIntoFolder(ini.readString(section, QStringLiteral("FileName")), AFolder);
        ini.writeString(section, QStringLiteral("FileName"), fn);
        const QString name = fileNamePart(fn);
        // Playlists are looked for beside the events file, under their bare name, and a folder of
        // that name is skipped.
        if (isPlaylistName(name) && !QFileInfo(here + name).isDir())
            RewritePlaylistFile(here + name, AFolder);
    }
    // The file is written back only when it exists, beginning with the UTF-8 byte order mark.
    if (QFileInfo::exists(AFileName))
        writeFile(AFileName, QByteArray("\xEF\xBB\xBF") + ini.toBytes());
}

QString GetFreePackageFolder(const QString &ABase)
{
    const QString base = withTrailingSlash(ABase);
    for (int n = 0; n < 100000; ++n) {
        // Numbers have at least two digits: "AdsRemote/00/", "AdsRemote/07/", and after 99
        // "AdsRemote/100/". The first folder that does not exist is returned.
        const QString f = base + QStringLiteral("AdsRemote/") + QString::asprintf("%.2d", n) + QLatin1Char('/');
        if (!QFileInfo::exists(f))
            return f;
    }
    fail(QStringLiteral("no free package folder under ") + base);
}

} // namespace orvanta::remote
