/*
 * Scans the language root's subfolders in name order and keeps those whose name has at least two
 * characters and whose display name is not empty. It builds the menu list by insertion. Each
 * entry's tag packs the first two UTF-16 units of its folder name, and UnpackLangTag turns a tag
 * back into those two characters.
 */
#include "mainwindow/lang/lang_menu.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace orvanta::lang {

namespace {

// The first line of the folder's "name" file; empty when the file is missing, unreadable or empty.
QString displayNameOf(const QString &AFolderPath)
{
    QFile f(AFolderPath + QStringLiteral("/name"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&f);
    // UTF-8 unless the file starts with another byte-order mark.
    in.setAutoDetectUnicode(true);
    // Only the first line counts, with surrounding whitespace trimmed, so a name file of blanks
    // counts as empty and its folder is skipped.
    return in.readLine().trimmed();
}

} // namespace

QList<TLanguageEntry> ListLanguages(const QString &ALangRoot)
{
    QList<TLanguageEntry> out;
    const QDir root(ALangRoot);
    for (const QFileInfo &dir : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = dir.fileName();
        if (folder.size() < 2)
            continue;
        const QString name = displayNameOf(dir.absoluteFilePath());
        if (name.isEmpty())
            continue;
        TLanguageEntry e{folder, name, PackLangTag(folder)};
        qsizetype at = 0;
        // The scan stops at the first greater name, so an equal name goes after the existing ones;
        // since folders arrive in name order, ties keep the folder order.
        while (at < out.size() && out.at(at).DisplayName.compare(name, Qt::CaseSensitive) <= 0)
            ++at;
        out.insert(at, e);
    }
    return out;
}

int PackLangTag(const QString &AFolder)
{
    const quint32 lo = AFolder.size() > 0 ? AFolder.at(0).unicode() : 0;
    const quint32 hi = AFolder.size() > 1 ? AFolder.at(1).unicode() : 0;
    // For example, "pt" gives lo 0x70 and hi 0x74, so the tag is 0x00740070; any later characters
    // of the folder name are dropped.
    return static_cast<int>(lo | (hi << 16));
}

QString UnpackLangTag(int ATag)
{
    const auto v = static_cast<quint32>(ATag);
    QString s;
    // The low half comes first, mirroring PackLangTag, so UnpackLangTag(PackLangTag("pt-BR"))
    // gives "pt".
    s.append(QChar(char16_t(v & 0xFFFF)));
    s.append(QChar(char16_t(v >> 16)));
    return s;
}

} // namespace orvanta::lang
