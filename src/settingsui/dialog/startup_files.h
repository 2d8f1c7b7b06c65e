#pragma once

// The files the settings dialog keeps besides the settings objects: the start-up command file's two
// playlist lines and the desktop's autostart entry. Both are written through a temporary file and a rename.

#include <QString>
#include <QStringList>

struct TAutoexecFlags
{
    bool StartPlaylist = false;
    bool ResumePlaylist = false;
};

// The two lines' presence (case-insensitive); a missing or unreadable file gives neither.
TAutoexecFlags ReadAutoexecFlags(const QString &AFileName);
// The lines with "startplaylist" and "resumeplaylist" kept or removed as AFlags say (resuming wins when both
// are set); other lines keep their order.
QStringList MaintainAutoexecLines(QStringList ALines, TAutoexecFlags AFlags);
// Reads (unreadable: empty), maintains and saves the file; an error text, empty on success.
QString WriteAutoexecFile(const QString &AFileName, TAutoexecFlags AFlags);

// The autostart entry's file name in AFolder ("<folder>/orvanta_<id>.desktop"); the id may be empty.
QString AutostartFileName(const QString &AFolder, const QString &AInstallationId);
// The desktop's autostart folder ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart).
QString AutostartFolder();
// The entry that starts AProgram after ADelaySeconds.
QString AutostartFileText(const QString &AProgram, int ADelaySeconds);
bool AutostartEnabled(const QString &AFolder, const QString &AInstallationId);
// Writes (AOn) or removes this installation's entry; entries of this program under other names (older
// forms) are removed. An error text, empty on success.
QString WriteAutostart(const QString &AFolder, const QString &AInstallationId, bool AOn, const QString &AProgram,
                       int ADelaySeconds);
