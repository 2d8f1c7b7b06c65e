/*
 * Implements broadcast output items, their collections and the single process-wide recursive lock
 * that every TBroadcastSettingsCS shares. An output created inside a collection draws random
 * four-letter EncoderIDs until none of the other items holds it. UpdateEncoderStatusOf walks a
 * collection under that lock and sets each output's Status.
 */
#include "core/settings/broadcast_outputs.h"

#include "core/util/random_letters.h"

#include <QMutex>

namespace {

QRecursiveMutex &broadcastLock()
{
    // A function-local static, made on first use and shared by every settings object. Because it
    // is recursive, a thread that already holds it can lock it again.
    static QRecursiveMutex lock;
    return lock;
}

bool idTaken(const TCollection *Collection, const TCollectionItem *Self, const QString &Id)
{
    for (int i = 0; i < Collection->Count(); ++i) {
        auto *other = static_cast<const TBroadcastOutput *>(Collection->Items(i));
        // Skips Self, so an item's own earlier draw never counts as a clash.
        if (other != Self && other->EncoderID == Id)
            return true;
    }
    return false;
}

} // namespace

TBroadcastOutput::TBroadcastOutput(TCollection *Collection)
    : TCollectionItem(Collection)
    , EncNotifyObj(std::make_unique<TEncoderNotifyData>())
    , Q(std::make_unique<TMzQueue<TBOListeners>>())
{
    Q->SetSize(60);
    if (Collection) {
        // Draws again on every clash with another item of the same collection.
        do
            EncoderID = RandomUpperLetters(4);
        while (idTaken(Collection, this, EncoderID));
    }
}

TBroadcastOutput::~TBroadcastOutput() = default;

bool TBroadcastOutput::IsWMA() const
{
    // A case-sensitive prefix test: "WMA:host" counts as WMA, "wma:host" does not.
    return sServer.left(3) == QLatin1String("WMA");
}

bool TBroadcastOutput::StatsOnly() const
{
    // Trimmed like the rest of the settings code: every code up to the blank counts as space.
    for (QChar c : sServer)
        if (c.unicode() > 32)
            return false;
    return true;
}

TBroadcastOutputs::TBroadcastOutputs(QObject *parent)
    : TCollection(&TBroadcastOutput::staticMetaObject, parent)
{
}

TCustomEncoder::TCustomEncoder(TCollection *Collection)
    : TCollectionItem(Collection)
{
}

TCustomEncoders::TCustomEncoders(QObject *parent)
    : TCollection(&TCustomEncoder::staticMetaObject, parent)
{
}

TBroadcastSettingsCS::TBroadcastSettingsCS(QObject *parent)
    : TComponent(parent)
{
}

void TBroadcastSettingsCS::EnterCS()
{
    broadcastLock().lock();
}

void TBroadcastSettingsCS::LeaveCS()
{
    broadcastLock().unlock();
}

void TBroadcastSettingsCS::UpdateEncoderStatusOf(TBroadcastOutputs *Outputs, bool EnableBroadcast)
{
    // Held for the whole walk, so no other holder of the lock sees a half-updated set of statuses.
    orvanta::BroadcastLocker lock;
    if (!Outputs)
        return;
    for (int i = 0; i < Outputs->Count(); ++i) {
        TBroadcastOutput *o = Outputs->Items(i);
        // The broadcast switch is checked for each output. With bEnabled true but EnableBroadcast
        // false, the output gets "off" even while its reader thread is set.
        if (!o->bEnabled || !EnableBroadcast)
            o->Status = QStringLiteral("off");
        else if (o->ReaderThrd)
            o->Status = QStringLiteral("active");
        else
            o->Status = QStringLiteral("idle");
    }
}
