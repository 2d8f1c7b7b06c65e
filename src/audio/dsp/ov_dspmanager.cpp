/*
 * Runs the effects of one settings list on one work channel. StartDSP either creates a built-in
 * effect object or starts an LV2 plug-in through lv2_host, then records the item in FRunning
 * together with any parameter window. An item leaves the chain in one of two ways: Release, used
 * when it is stopped or restarted and when the chain is destroyed, also saves plug-in parameters
 * and removes the plug-in handle; Forget runs from the item's destroyed signal. Each chain sits in
 * a static registry for its lifetime, so commands can find chains by Name. Every start or stop
 * ends with Changed, which calls OnChange.
 */
#include "audio/dsp/ov_dspmanager.h"

#include "audio/dsp/lv2_host.h"
#include "audio/dsp/ov_intdsp.h"
#include "audio/dsp/ov_plugins.h"
#include "core/settings/basetype_settings.h"
#include "core/settings/com_dspitems.h"
#include "core/util/mz_utils_msgbox.h"

namespace {

QList<TDSPManager *> &managers()
{
    // A function-local static is built on first use, whatever order the chains are constructed in.
    static QList<TDSPManager *> list;
    return list;
}

bool pluginsAllowed()
{
    const TSystemIniBase *ini = GetPluginsSystemIni();
    return ini && ini->AllowVstPlugins;
}

bool isVst(const TDSPItemC *AItem)
{
    // Plug-in items of type ptVST are the ones this chain runs through the LV2 host.
    return AItem->T == TDSPItemC::dspPlugin && AItem->PluginType == TDSPItemC::ptVST;
}

} // namespace

const QList<TDSPManager *> &DSPManagers() { return managers(); }

TDSPManager::TDSPManager(const QString &AName, QObject *AParent) : QObject(AParent), Name(AName)
{
    managers().append(this);
}

TDSPManager::~TDSPManager()
{
    // The chain leaves the registry first; then each Release erases one FRunning entry, so the
    // loop ends with the map empty.
    managers().removeOne(this);
    // The chain's effects leave the channel with it.
    while (!FRunning.empty())
        Release(const_cast<TDSPItemC *>(FRunning.begin()->first));
}

TDSPItemC *TDSPManager::Item(int idx) const
{
    return DSPList && idx >= 0 && idx < DSPList->Count() ? DSPList->Items(idx) : nullptr;
}

void TDSPManager::StartAllDSPs()
{
    if (!DSPList)
        return;
    // Stopping every item before starting any re-adds the effects in list order, because equal
    // priorities on the channel keep the order in which effects were set.
    for (int i = 0; i < DSPList->Count(); ++i)
        StopDSP(i);
    for (int i = 0; i < DSPList->Count(); ++i)
        if (DSPList->Items(i)->State == TDSPItemC::psActive)
            StartDSP(i);
}

void TDSPManager::StartDSP(int idx)
{
    TDSPItemC *d = Item(idx);
    if (!d)
        return;
    // Starting twice would apply the effect twice.
    if (IsRunning(idx))
        Release(d);
    // State becomes active even when CreateIntegratedDSP returns nullptr for the kind, so such an
    // item is marked active without running.
    if (d->T == TDSPItemC::dspIntegrated) {
        d->State = TDSPItemC::psActive;
        if (auto fx = CreateIntegratedDSP(d->IntDSPKind, d, WorkChannel, GetPluginsSystemIni())) {
            fx->SetDSP(true);
            fx->UpdateDSP();
            // operator[] creates the entry, and the effect has already been applied and given the
            // item's Params before it is stored.
            FRunning[d].IntDsp = std::move(fx);
            // A deleted item takes its effects off the channel.
            connect(d, &QObject::destroyed, this, [this, d] { Forget(d); });
        }
    } else if (isVst(d) && pluginsAllowed()) {
        QString why;
        // A failed start leaves H at 0, which IsRunning and Release read as not running.
        d->H = lv2::ChannelSetDSP(WorkChannel, d->PluginPath, kDSPChainPriority, &why);
        if (!d->H) {
            MyMessageBox(QStringLiteral("Unable to start VST plugin (%1): %2").arg(d->PluginPath, why),
                         QStringLiteral("Error"), orvanta::MB_ICONERROR);
        } else {
            d->State = TDSPItemC::psActive;
            // An entry without an effect object still marks the plug-in as running, so a parameter
            // window can be attached to it.
            FRunning[d];
            // Channel and handle are copied by value because the item's own fields can no longer
            // be read by the time destroyed is emitted.
            const quint32 chan = WorkChannel, h = d->H;
            connect(d, &QObject::destroyed, this,
                    [this, d, chan, h] {
                        lv2::ChannelRemoveDSP(chan, h);
                        Forget(d);
                    });
            // The stored Params are pushed into the freshly started plug-in.
            LoadVSTParams(*d);
        }
    }
    Changed();
}

void TDSPManager::StopDSP(int idx)
{
    if (TDSPItemC *d = Item(idx)) {
        Release(d);
        Changed();
    }
}

void TDSPManager::Release(TDSPItemC *AItem)
{
    // Parameters are saved before removal, while the handle can still be queried.
    if (isVst(AItem) && AItem->H) {
        SaveVSTParams(*AItem);
        lv2::ChannelRemoveDSP(WorkChannel, AItem->H);
        AItem->H = 0;
    }
    const auto it = FRunning.find(AItem);
    if (it == FRunning.end())
        return;
    if (it->second.IntDsp)
        it->second.IntDsp->SetDSP(false);
    // QPointer reads null when the window was already deleted elsewhere, and deleting null does
    // nothing.
    delete it->second.Frm.data();
    FRunning.erase(it);
    // Drops every destroyed handler this chain connected for the item, so a later deletion neither
    // calls Forget nor removes the handle a second time.
    disconnect(AItem, &QObject::destroyed, this, nullptr);
}

void TDSPManager::Forget(const TDSPItemC *AItem)
{
    const auto it = FRunning.find(AItem);
    if (it != FRunning.end()) {
        // Erasing the entry destroys the built-in effect object, whose destructor removes its
        // channel handles.
        delete it->second.Frm.data();
        FRunning.erase(it);
    }
}

void TDSPManager::StopVST()
{
    if (!DSPList)
        return;
    for (int i = 0; i < DSPList->Count(); ++i)
        if (DSPList->Items(i)->PluginType == TDSPItemC::ptVST && DSPList->Items(i)->T == TDSPItemC::dspPlugin)
            StopDSP(i);
}

void TDSPManager::SaveAllVSTParams()
{
    if (!DSPList)
        return;
    for (int i = 0; i < DSPList->Count(); ++i)
        if (isVst(DSPList->Items(i)))
            SaveVSTParams(*DSPList->Items(i));
}

void TDSPManager::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TDSPManager::UpdateDSP(int idx)
{
    // A built-in effect copies Params itself; any other item goes to LoadVSTParams, which decides
    // whether anything applies.
    if (TIntegratedDSP *fx = IntDsp(idx))
        fx->UpdateDSP();
    else if (TDSPItemC *d = Item(idx))
        LoadVSTParams(*d);
}

bool TDSPManager::IsRunning(int idx) const
{
    const TDSPItemC *d = Item(idx);
    // H covers plug-ins, and the FRunning effect object covers built-in effects.
    return d && (d->H != 0 || IntDsp(idx) != nullptr);
}

TIntegratedDSP *TDSPManager::IntDsp(int idx) const
{
    const auto it = FRunning.find(Item(idx));
    return it == FRunning.end() ? nullptr : it->second.IntDsp.get();
}

void TDSPManager::SetParamWindow(int idx, QObject *AFrm)
{
    const auto it = FRunning.find(Item(idx));
    if (it == FRunning.end()) {
        // The chain owns the window even when it refuses it, so a window for an item that is not
        // running is deleted at once.
        delete AFrm;
        return;
    }
    // Passing in the window already stored keeps it alive.
    if (it->second.Frm != AFrm)
        delete it->second.Frm.data();
    it->second.Frm = AFrm;
}

QObject *TDSPManager::ParamWindow(int idx) const
{
    const auto it = FRunning.find(Item(idx));
    return it == FRunning.end() ? nullptr : it->second.Frm.data();
}

std::unique_ptr<TDSPItemsC> TDSPManager::CreateAvailableDSPList()
{
    auto list = std::make_unique<TDSPItemsC>();
    list->AddIntegratedItems();
    // The list is refreshed first so the plug-in items match the current allow setting; with
    // plug-ins off, only the built-in items are added.
    RefreshPluginList();
    if (const TPluginList *plugins = VSTPluginList()) {
        for (const TPluginItem &p : *plugins) {
            TDSPItemC *d = list->Add();
            d->T = TDSPItemC::dspPlugin;
            d->DispName = p.DisplayName;
            d->PluginType = p.T;
            d->PluginPath = p.Path;
            d->H = p.H;
        }
    }
    return list;
}

void LoadVSTParams(TDSPItemC &AItem)
{
    if (!isVst(&AItem) || !AItem.H || AItem.State != TDSPItemC::psActive)
        return;
    // A Params list of another length, such as an empty one on a new item, is not applied, and the
    // plug-in keeps its current values.
    if (lv2::GetParamCount(AItem.H) != AItem.Params.size())
        return;
    for (int i = 0; i < AItem.Params.size(); ++i)
        lv2::SetParam(AItem.H, i, float(ParamToFloat(AItem.Params.at(i))));
}

void SaveVSTParams(TDSPItemC &AItem)
{
    if (!isVst(&AItem) || !AItem.H || AItem.State != TDSPItemC::psActive)
        return;
    const int n = lv2::GetParamCount(AItem.H);
    // An unknown handle (-1) leaves the stored Params untouched.
    if (n < 0)
        return;
    AItem.Params.clear();
    for (int i = 0; i < n; ++i)
        AItem.Params << FloatToParam(lv2::GetParam(AItem.H, i));
}
