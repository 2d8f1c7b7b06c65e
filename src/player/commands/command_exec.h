#pragma once

// The command executor: carries out one line of the command language against the main player, its
// controller, the settings and the neighbouring subsystems' services, and tells the main window. Main
// thread only; callers on other threads marshal to it first.

#include "player/core/command_executor.h"

#include <QString>
#include <QStringList>

#include <functional>

// The playlist generator run that "generate" asks for: the program and its arguments, the preset as
// written (untrimmed), the number of the playlist file it writes, and the originating event (-1 none).
struct TPlaylistGeneratorJob
{
    QString Program;
    QStringList Args;
    QString Preset;
    int Number = 0;
    QString OutFile;
    int EventIdx = -1;
    bool Remote = false; // asked for by the remote interface: the playlist's items are its own
};

class TCommandExecutor : public ICommandExecutor
{
public:
    TCommandExecutor();

    TScheduleCmdRes Exec(const TCommand &ACmd) override;

    // The bodies of "connect" and "disconnect"; L is the whole lower-cased command.
    void ConnectEncoders(const QString &L);
    void DisconnectEncoders(const QString &L);

    // The main window's message endpoint, handed to sibling tools as "-player=".
    QString MainWindowHandle = QStringLiteral("0");

    // Units built elsewhere. A command whose unit is not installed answers "<keyword>: not available".
    // Runs the generator on a worker, waits for it and inserts the playlist it wrote; returns at once.
    std::function<void(const TPlaylistGeneratorJob &AJob)> StartPlaylistGenerator;
    // Writes the settings backup archive without any window; false with AError when it could not.
    std::function<bool(const QString &AFileName, QString &AError)> CreateSettingsBackup;
    // Starts a download thread for the whole "download" command line.
    std::function<void(const QString &ACmd)> StartDownload;

    // Power-off and restart through the desktop's login service; a test replaces it.
    std::function<bool(bool AReboot, QString *AError)> PowerOff;
    // Starts a program with an argument list; an empty text on success, else the error.
    std::function<QString(const QString &AProgram, const QStringList &AArgs)> RunProgram;

private:
    struct TCmd;
    void Run(TCmd &X);
    void RunPlayback(TCmd &X);
    void RunOptionSwitch(TCmd &X);
    void RunBroadcast(TCmd &X);
    void RunScheduler(TCmd &X);
    void RunSystem(TCmd &X);
    void LoadPlaylist(TCmd &X);
    void StreamArchiveCmd(TCmd &X);
    void SetEncoderSource(TCmd &X);
    void SilenceDetectorCmd(TCmd &X);
    void Generate(TCmd &X);
    void MakeLibrary(TCmd &X);
    void CreateBackup(TCmd &X);
    void Download(TCmd &X);
    void StartSiblingTool(TCmd &X, bool ARemote);
    void RelayStart(TCmd &X);
};
