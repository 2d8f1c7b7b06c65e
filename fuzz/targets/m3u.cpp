// M3U and M3U8 playlist files, and playlist text given directly.

#include "fuzz_targets.h"

#include "audio/playlist/m3u.h"

namespace orvanta::fuzz {

void runM3U(const std::uint8_t *Data, std::size_t Size)
{
    // The same input is written and read once under each extension, and each item's file name is
    // then resolved against the list's own path.
    for (const char *name : {"list.m3u", "list.m3u8"}) {
        const QString file = scratchFile(QLatin1String(name));
        writeScratch(file, Data, Size);
        QVector<M3UItem> items;
        readM3UFile(file, items);
        for (M3UItem &item : items)
            ResolveRelativeTrackPath(item.Filename, file);
        M3UTotalSeconds(file);
    }
    QVector<M3UItem> direct;
    // The parser also gets the bytes directly as text, with no file in between.
    parseM3UItems(QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size)), direct, true);
}

QList<QByteArray> seedsM3U()
{
    const QString file = scratchFile(QStringLiteral("seed.m3u8"));
    const QVector<M3UWriteItem> items = {
        {file.section(u'/', 0, -2) + QStringLiteral("/a.mp3"), QStringLiteral("Artist - A"), 215000},
        {QStringLiteral("http://example.org/stream"), QStringLiteral("Stream"), 0},
        {QStringLiteral("TTS:Hello"), QString(), 3000},
        {QStringLiteral("\u00e9t\u00e9.flac"), QStringLiteral("\u00c9t\u00e9"), -1},
    };
    const QString text = buildM3UText(items, file, true);
    // The hand-written seed adds a backslash relative path and an EXTINF duration too long for a
    // 64-bit integer.
    return {encodeM3UText(text, file, true), encodeM3UText(text, QStringLiteral("x.m3u"), false),
            QByteArray("#EXTM3U\n#EXTINF:-1,x\n..\\music\\b.mp3\n#EXTINF:99999999999999999999,y\nc.mp3\n")};
}

} // namespace orvanta::fuzz
