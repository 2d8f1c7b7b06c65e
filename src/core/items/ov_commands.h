#pragma once

#include <QString>

// Command lines parsed once where they enter: the keyword gives the kind, the rest of the line its
// arguments, and whether it is a system command is decided here and nowhere else. The parser looks at the
// start of a line only; the executor reads the arguments. Pure functions, safe on any thread.

// Removes one pair of enclosing apostrophes or double quotes; mixed or lone quotes stay.
void StripQuotes(QString &S);

// The kinds of command; the values are the command codes that results, logs and the main window carry.
enum TCommandKind : int {
    ckNone = 0, // no command
    ckStop = 1,
    ckNext = 2,
    ckProfile = 4,
    ckSetVol = 5,
    ckPlay = 6,
    ckOptionSwitch = 7, // "set ..." and "clr ..."
    ckLoad = 8,
    ckPowerOff = 9,
    ckReboot = 10,
    ckClearPlaylist = 12,
    ckGetRandomPlaylist = 13,
    ckFadeOut = 14,
    ckGenerate = 16,
    ckPause = 17,
    ckConnect = 18,
    ckDisconnect = 19,
    ckScheduler = 20,
    ckRun = 21,
    ckStreamArchive = 22,
    ckMakeLibrary = 23,
    ckAdsUpdate = 24,
    ckCreateBackup = 25,
    ckDownload = 26,
    ckSetEncoderSource = 27,
    ckSilenceDetector = 28,
    ckPlayRequestedSong = 29,
    ckGetFile = 30,
    ckWeather = 31,
    ckSeries = 32,
    ckSend = 33,
    ckSetDtmfSource = 34,
    ckStopOverlays = 35,
    ckEnableGroup = 36,
    ckDisableGroup = 37,
    ckEnableVo = 38,
    ckDisableVo = 39,
    ckAutoIntro = 40,
    ckRelayStart = 41,
    ckRelayStop = 42,
    ckEqPreset = 43,
    ckPlaylist = 44,
    ckResetPlayedState = 45,
    ckAdsRemote = 46,
    ckEnableEvent = 47,
    ckDisableEvent = 48,
    ckPrev = 49,
};

// One command line, parsed.
struct TCommandLine
{
    QString Raw;   // the line as it came
    QString Text;  // one pair of enclosing quotes removed, case kept
    QString Lower; // Text lower-cased
    TCommandKind Kind = ckNone;
    // Starts programs, writes to devices or files, deletes files or powers off (see IsSystemCommand).
    bool System = false;
    qsizetype ArgsAt = 0; // where the arguments start: after the keyword and one blank

    bool IsCommand() const { return Kind != ckNone; }
    // The arguments as written, and lower-cased.
    QString Args() const { return Text.mid(ArgsAt); }
    QString LowerArgs() const { return Lower.mid(ArgsAt); }
    // The first word, for error texts.
    QString Keyword() const;
};

TCommandLine ParseCommandLine(const QString &ALine);

int ParseCommandKind(const QString &Cmd);
bool IsKnownCommand(const QString &Cmd);

// Commands that the executor answers with a file name to play instead of acting themselves.
bool CommandKindReturnsFile(int Code);
bool CommandReturnsFile(const QString &Cmd);

// Commands that start programs (run, generate, adsupdate, adsremote), write to devices (send, set/clr com...) or
// files (download), delete files (getfile with /delete) or power the computer off (poweroff, reboot). The
// same answer as ParseCommandLine(Cmd).System.
bool IsSystemCommand(const QString &Cmd);
// The rule for command lines from outside the operator's hands (playlist items, the remote interface, other
// programs' messages): a system command runs only when the setting that allows it is on (off by default:
// TPlayerIni::AllowPlaylistSystemCommands for playlist items, AllowRemoteSystemCommands for the others).
// The command executor asks this first.
bool OutsideCommandAllowed(const QString &Cmd, bool AllowSystemCommands);
