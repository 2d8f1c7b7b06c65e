#pragma once

// Small audio files made by ffmpeg for the track-information tests, and the outside tools that check them.

#include <QByteArray>
#include <QString>
#include <QStringList>

// One second of a tone in the format of AExt (mp3, flac, ogg, opus, m4a, wav), tagged with title and artist.
// Empty on failure. An MP3 without title and artist carries no tag or encoder header at all.
QString MakeAudioFile(const QString &ADir, const QString &AName, const QString &ATitle, const QString &AArtist);
// Stdout of a program; AOk false when it did not run or failed.
QByteArray RunTool(const QString &AProgram, const QStringList &AArgs, bool *AOk = nullptr);
QByteArray ReadAll(const QString &AFile);
void WriteAll(const QString &AFile, const QByteArray &AData);
// The system's python3 (the one with python3-mutagen).
QString SystemPython();
// The value of the attribute as getfattr prints it (empty when missing).
QByteArray AttributeByGetfattr(const QString &AFile, const char *AName);
