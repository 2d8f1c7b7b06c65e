/*
 * Holds an INI file as its raw lines. load splits the file into lines. value and setValue find a
 * section header by name, ignoring case, and scan its key lines up to the next header. save joins
 * the lines with CR LF and writes them atomically. Only a line that setValue touches is changed,
 * so comments, order and unknown entries stay as they were. Call load first, because setValue and
 * save work on whatever lines are held.
 */
#include "controls/ini_profile.h"

#include "core/util/ini_file.h"

#include <QFile>

#include <optional>

namespace orvanta {

namespace {

QByteArray sectionName(const QByteArray &line)
{
    const QByteArray t = line.trimmed();
    // Both brackets are needed: "[ Main ]" yields "Main", and any other line yields an empty name.
    if (t.size() >= 2 && t.startsWith('[') && t.endsWith(']'))
        return t.mid(1, t.size() - 2).trimmed();
    return {};
}

bool isSectionLine(const QByteArray &line)
{
    const QByteArray t = line.trimmed();
    return t.startsWith('[') && t.endsWith(']');
}

bool sameName(const QByteArray &a, const QString &b)
{
    return QString::fromUtf8(a).compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniProfile::IniProfile(QString path)
    : FPath(std::move(path))
{
}

bool IniProfile::load()
{
    FLines.clear();
    QFile f(FPath);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        FError = f.errorString();
        return false;
    }
    QByteArray data = f.readAll();
    // A UTF-8 byte order mark is dropped so that the first line can still match as a section
    // header.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    FLines = data.split('\n');
    for (QByteArray &l : FLines)
        if (l.endsWith('\r'))
            l.chop(1);
    // The newline that ends the file leaves an empty last piece. Removing it keeps each save from
    // adding one more blank line.
    if (!FLines.isEmpty() && FLines.last().isEmpty())
        FLines.removeLast();
    return true;
}

int IniProfile::findSection(const QString &section) const
{
    for (int i = 0; i < FLines.size(); ++i)
        if (isSectionLine(FLines.at(i)) && sameName(sectionName(FLines.at(i)), section))
            return i;
    return -1;
}

std::optional<QString> IniProfile::value(const QString &section, const QString &key) const
{
    const int s = findSection(section);
    if (s < 0)
        return std::nullopt;
    for (int i = s + 1; i < FLines.size() && !isSectionLine(FLines.at(i)); ++i) {
        const QByteArray &l = FLines.at(i);
        const int eq = int(l.indexOf('='));
        // eq > 0 skips lines with no "=" and lines that start with one. The first matching key in
        // the section wins.
        if (eq > 0 && sameName(l.left(eq).trimmed(), key))
            return QString::fromUtf8(l.mid(eq + 1).trimmed());
    }
    return std::nullopt;
}

void IniProfile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QByteArray line = key.toUtf8() + '=' + value.toUtf8();
    int s = findSection(section);
    if (s < 0) {
        // A missing section is added at the end of the file, with this key as its only line.
        FLines.append('[' + section.toUtf8() + ']');
        FLines.append(line);
        return;
    }
    int end = s + 1;
    for (; end < FLines.size() && !isSectionLine(FLines.at(end)); ++end) {
        const QByteArray &l = FLines.at(end);
        const int eq = int(l.indexOf('='));
        if (eq > 0 && sameName(l.left(eq).trimmed(), key)) {
            FLines[end] = line;
            return;
        }
    }
    // After the section's last key, before any blank lines that separate it from the next one.
    while (end > s + 1 && FLines.at(end - 1).trimmed().isEmpty())
        --end;
    FLines.insert(end, line);
}

bool IniProfile::save()
{
    QByteArray data;
    for (const QByteArray &l : std::as_const(FLines))
        data += l + "\r\n";
    return saveFileAtomically(FPath, data, &FError);
}

} // namespace orvanta
