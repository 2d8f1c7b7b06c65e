#pragma once

// The broadcast and stream-archive switches of the main window's tool bar, without the window: the
// questions go through a callback, the outputs through the broadcasting services, the archive through its
// service. Main thread only.

#include <QString>

#include <functional>

class IBroadcastServices;
class IStreamArchive;
class TPlayerIni;

// Asks AText with Yes and No; true for Yes.
using TAskYesNo = std::function<bool(const QString &AText)>;

// The broadcast button: turns broadcasting off (stopping every output) or on (starting every output
// whose encoder is not running), after the question unless the settings switch it off. AOffQuestion and
// AOnQuestion are the translated questions. Returns true when the state changed; false on No.
// The outputs are started and stopped under the broadcast settings lock, released also when one raises.
bool ToggleBroadcasting(TPlayerIni &AIni, IBroadcastServices *AServices, const TAskYesNo &AAsk,
                        const QString &AOffQuestion, const QString &AOnQuestion);

// Runs the stream-archive settings dialog (AOverride: opened from the tool button, recording preset on);
// true on OK.
using TRunArchiveDialog = std::function<bool(bool AOverride)>;

// The stream-archive tool button. AShowsRecording: the button shows the recording image. Recording is
// switched off at once; otherwise the dialog opens and, after OK, the archive follows the settings.
void StreamArchiveButtonClick(bool AShowsRecording, TPlayerIni &AIni, IStreamArchive *AArchive,
                              const TRunArchiveDialog &ADialog);
// Tools > "Stream archive": the dialog without the preset, then the same.
void StreamArchiveMenuClick(TPlayerIni &AIni, IStreamArchive *AArchive, const TRunArchiveDialog &ADialog);
