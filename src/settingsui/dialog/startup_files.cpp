/*
 * Keeps two files beside the settings objects: the start-up command file, whose two playlist lines
 * are read as flags and set from them, and a desktop autostart entry named after the installation.
 * Reading goes through ReadLines, which gives an empty list for a file it cannot open, and both
 * writers go through SaveText, which reports failure as text. ExecLine feeds both the entry's text
 * and WriteAutostart's search for other entries of the same program, so the two stay matched.
 */
#include "settingsui/dialog/startup_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace {

const QString kStart = QStringLiteral("startplaylist");
const QString kResume = QStringLiteral("resumeplaylist");

// The first line equal to ALine ignoring case, else -1; only whole lines match, so a line with a
// leading space is not found.
int IndexOfLine(const QStringList &ALines, const QString &ALine)
{
    for (int i = 0; i < ALines.size(); ++i)
        if (ALines[i].compare(ALine, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Appends at the end when AOn and absent, removes when off and present; only the first match is
// removed, so a second copy of the line stays.
void Maintain(QStringList &ALines, const QString &ALine, bool AOn)
{
    const int at = IndexOfLine(ALines, ALine);
    if (!AOn && at >= 0)
        ALines.removeAt(at);
    else if (AOn && at < 0)
        ALines << ALine;
}

QStringList ReadLines(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    QTextStream in(&f);
    while (!in.atEnd())
        lines << in.readLine();
    return lines;
}

// QSaveFile writes a temporary file that commit renames over AFileName, so a failed write leaves
// the old file as it was; the error text comes back, empty on success.
QString SaveText(const QString &AFileName, const QString &AText)
{
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return f.errorString();
    f.write(AText.toUtf8());
    if (!f.commit())
        return f.errorString();
    return {};
}

QString ExecLine(const QString &AProgram)
{
    return QStringLiteral("Exec=\"%1\" --delay=").arg(AProgram);
}

} // namespace

TAutoexecFlags ReadAutoexecFlags(const QString &AFileName)
{
    const QStringList lines = ReadLines(AFileName);
    return {IndexOfLine(lines, kStart) >= 0, IndexOfLine(lines, kResume) >= 0};
}

QStringList MaintainAutoexecLines(QStringList ALines, TAutoexecFlags AFlags)
{
    // With both set, start is dropped, so the start line is removed below and only the resume line
    // stays.
    if (AFlags.StartPlaylist && AFlags.ResumePlaylist)
        AFlags.StartPlaylist = false;
    Maintain(ALines, kStart, AFlags.StartPlaylist);
    Maintain(ALines, kResume, AFlags.ResumePlaylist);
    return ALines;
}

QString WriteAutoexecFile(const QString &AFileName, TAutoexecFlags AFlags)
{
    const QStringList lines = MaintainAutoexecLines(ReadLines(AFileName), AFlags);
    QString text;
    // Every line gets its newline, the last one too.
    for (const QString &l : lines)
        text += l + QLatin1Char('\n');
    return SaveText(AFileName, text);
}

QString AutostartFileName(const QString &AFolder, const QString &AInstallationId)
{
    return QDir(AFolder).filePath(QStringLiteral("orvanta_%1.desktop").arg(AInstallationId));
}

QString AutostartFolder()
{
    // An unset and an empty variable both fall back to ~/.config.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral(".config"));
    return QDir(base).filePath(QStringLiteral("autostart"));
}

// Example: program /usr/bin/orvanta with delay 10 gives the line Exec="/usr/bin/orvanta"
// --delay=10.
QString AutostartFileText(const QString &AProgram, int ADelaySeconds)
{
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=Orvanta\n%1%2\nX-GNOME-Autostart-enabled=true\n")
        .arg(ExecLine(AProgram))
        .arg(ADelaySeconds);
}

bool AutostartEnabled(const QString &AFolder, const QString &AInstallationId)
{
    return QFileInfo::exists(AutostartFileName(AFolder, AInstallationId));
}

QString WriteAutostart(const QString &AFolder, const QString &AInstallationId, bool AOn, const QString &AProgram,
                       int ADelaySeconds)
{
    const QString own = AutostartFileName(AFolder, AInstallationId);
    const QDir dir(AFolder);
    // Older entries: any other file that starts this program.
    for (const QFileInfo &fi : dir.entryInfoList({QStringLiteral("*.desktop")}, QDir::Files)) {
        // Absolute paths are compared, so this installation's own file is skipped here and
        // rewritten or removed below.
        if (fi.absoluteFilePath() == QFileInfo(own).absoluteFilePath())
            continue;
        // Any entry whose text contains the same Exec prefix is deleted, whatever its name.
        if (ReadLines(fi.absoluteFilePath()).join(QLatin1Char('\n')).contains(ExecLine(AProgram)))
            QFile::remove(fi.absoluteFilePath());
    }
    if (!AOn) {
        if (QFileInfo::exists(own) && !QFile::remove(own))
            return QStringLiteral("Cannot remove %1").arg(own);
        return {};
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(AFolder))
        return QStringLiteral("Cannot create %1").arg(AFolder);
    return SaveText(own, AutostartFileText(AProgram, ADelaySeconds));
}
