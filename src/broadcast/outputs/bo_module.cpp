/*
 * Holds the broadcasting module's single state record and gives indexed access to the outputs of
 * its settings. InitBroadcasting fills the record under the broadcast lock and refreshes the
 * enabled state. DoneBroadcasting stops every output, waits for the feed threads, removes the
 * copying DSP and resets the record. Each output also gets a lasting ID keyed by its notification
 * record.
 */
#include "broadcast/outputs/bo_module.h"

#include "broadcast/outputs/bo_connect.h"
#include "broadcast/outputs/bo_encoders.h"
#include "core/settings/basetype_settings.h"

#include <QHash>
#include <QThread>

#include <vector>

void InitBroadcasting(TBroadcastSettings *ASettings, TBroadcastMessageSink ASink, const QString &AProgramFolder,
                      const QString &ADataFolder, std::function<bool()> AMicLocalMute, QObject *APlayerWindow)
{
    orvanta::BroadcastLocker lock;
    auto &m = orvanta::broadcast::Module();
    m.Settings = ASettings;
    m.Sink = std::move(ASink);
    m.ProgramFolder = AProgramFolder;
    m.DataFolder = ADataFolder;
    m.MicLocalMute = std::move(AMicLocalMute);
    m.PlayerWindow = APlayerWindow;
    RefreshBroadcastEnabled();
}

void DoneBroadcasting()
{
    auto &m = orvanta::broadcast::Module();
    // The feed threads free themselves through the event loop, which does not run again at the program's end:
    // they are waited for and freed here.
    std::vector<QThread *> feeds;
    {
        orvanta::BroadcastLocker lock;
        for (int i = 0; i < orvanta::broadcast::OutputCount(); ++i) {
            if (TBroadcastOutput *o = orvanta::broadcast::OutputAt(i); o && o->ReaderThrd)
                feeds.push_back(o->ReaderThrd);
            StopEncoder(i);
        }
    }
    // Their last step takes the broadcast lock: waited for outside it.
    for (QThread *t : feeds)
        if (t->wait(5000))
            delete t; // with its pending self-deletion
    KillReconnectTimer(-1);
    RemoveBroadcastSourceDSP();
    orvanta::BroadcastLocker lock;
    // Resetting the record clears Settings, so OutputCount returns 0 and OutputAt nullptr
    // afterwards.
    m = {};
}

namespace orvanta::broadcast {

namespace {
// IDs start at 1 and grow by one per new notification record; entries are never removed here.
QHash<const TEncoderNotifyData *, int> gIds;
int gNextId = 1;
} // namespace

TModule &Module()
{
    static TModule m;
    return m;
}

void Report(const QString &AText)
{
    TBroadcastMessageSink sink;
    {
        BroadcastLocker lock;
        sink = Module().Sink;
    }
    if (sink)
        sink(AText);
}

int OutputCount()
{
    const TBroadcastSettings *s = Module().Settings;
    return s ? s->BOutputs->Count() : 0;
}

TBroadcastOutput *OutputAt(int AIndex)
{
    if (AIndex < 0 || AIndex >= OutputCount())
        return nullptr;
    return Module().Settings->BOutputs->Items(AIndex);
}

int OutputId(const TBroadcastOutput *AOutput)
{
    // The ID follows the notification record rather than the index, so a moved output keeps it,
    // and a record not seen before draws the next ID.
    auto it = gIds.find(AOutput->EncNotifyObj.get());
    if (it == gIds.end())
        it = gIds.insert(AOutput->EncNotifyObj.get(), gNextId++);
    return it.value();
}

int IndexOfId(int AId)
{
    // Linear search, and OutputId draws IDs on the way for outputs not yet seen.
    for (int i = 0; i < OutputCount(); ++i) {
        if (OutputId(OutputAt(i)) == AId)
            return i;
    }
    return -1;
}

int IndexOfNotify(const TEncoderNotifyData *ANotify)
{
    for (int i = 0; i < OutputCount(); ++i) {
        TBroadcastOutput *o = OutputAt(i);
        if (o->EncNotifyObj.get() == ANotify) {
            // Stores the current index on the record, so after reordering the record learns its
            // new position whenever it is looked up.
            o->EncNotifyObj->FiOutIdx = i;
            return i;
        }
    }
    return -1;
}

} // namespace orvanta::broadcast
