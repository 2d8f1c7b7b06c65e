#pragma once

// The globals through which the program reaches the engine. All are touched on the main thread only, and
// are nullptr outside the data module's lifetime: code that may run during shutdown tests them.

#include "core/settings/com_fxparams.h"

#include <QString>

#include <atomic>
#include <cstdint>

class IPlayerForm;
class TAudio;
class TdmPlayer;
class TMicrophone;
class TOVWndProc;
class TPlayback;
class TPlaybackControl;
class TSilenceDetector;

extern TdmPlayer *dmPlayer;
extern TPlaybackControl *PlaybackControl;
extern TPlayback *MainPlayer;
extern TAudio *Audio;
extern TOVWndProc *OVWndProc;
extern TMicrophone *Microphone;
extern TSilenceDetector *SilenceDetector;
// The main window; nullptr until its show handler sets it. Not owned.
extern IPlayerForm *PlayerForm;
extern TFXParams AutoAmpParams;
// 1: closing without confirmation (ExitProgram); 2: the tray menu's Exit.
extern int ExitMode;
extern std::uint32_t GuardProcessId;
extern std::int64_t LastStatsErrorTick;
// Set once ResumeFromLastFile ran; the resume-point writer checks it.
extern bool ResumeActive;
// Consumed by the first output connection; re-armed when broadcasting is switched off entirely.
extern bool StartOnConnectArmed;
// The answer to the guard's liveness query; 0 asks it to restart the program.
extern std::atomic<int> GuardAliveReply;
extern QString ProductTitle;
extern QString LastCastTitle;
extern int CastTitleFormatIndex;

void SetPlayerForm(IPlayerForm *AForm);
// ReportPlaybackText, or an error line of the event log while no report window exists.
void ReportPlaybackSafe(const QString &AText);
IPlayerForm *GetPlayerForm();
