#pragma once

// The broadcasting module's state, set once by InitBroadcasting: the settings, the message sink, the
// folders, the microphone query, the player window and the broadcast source.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class TBroadcastSettings;
class TBroadcastOutput;
class TAudio;
struct TEncoderNotifyData;

using TBroadcastMessageSink = std::function<void(const QString &)>;

// AProgramFolder and ADataFolder end with "/". AMicLocalMute answers whether each output must receive the
// microphone itself. APlayerWindow receives a player::TOutputConnected notice per
// connection attempt (may be nullptr).
void InitBroadcasting(TBroadcastSettings *ASettings, TBroadcastMessageSink ASink, const QString &AProgramFolder,
                      const QString &ADataFolder, std::function<bool()> AMicLocalMute, QObject *APlayerWindow);
// Stops every output, cancels every reconnect timer, removes the copying DSP and forgets the module state.
void DoneBroadcasting();

namespace orvanta::broadcast {

struct TModule {
    TBroadcastSettings *Settings = nullptr;
    TBroadcastMessageSink Sink;
    QString ProgramFolder;
    QString DataFolder;
    std::function<bool()> MicLocalMute;
    QPointer<QObject> PlayerWindow;
    quint32 SourceChan = 0;
    quint32 SourceDSP = 0;
    quint32 MicMixer = 0;
    bool SourceIsLine = false; // the source is a line-input channel made for broadcasting
};

TModule &Module();
// Sends a text to the message sink (any thread).
void Report(const QString &AText);
// The output at AIndex, nullptr when out of range or the module has no settings. Under the broadcast lock.
TBroadcastOutput *OutputAt(int AIndex);
int OutputCount();
// The output's collection ID, which survives reordering (drawn on first use). Under the broadcast lock.
int OutputId(const TBroadcastOutput *AOutput);
// The index of the output with collection ID AId; -1 when gone. Under the broadcast lock.
int IndexOfId(int AId);
// The index of the output whose notification record is ANotify (FiOutIdx refreshed); -1 when gone.
int IndexOfNotify(const TEncoderNotifyData *ANotify);

} // namespace orvanta::broadcast
