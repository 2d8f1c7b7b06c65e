/*
 * Opens the output slots of secondary players and gives each slot one mixer. InitOutputDevice
 * checks the slot against the system settings. It reuses the slot's recorded mixer while the
 * slot's output still runs on it; otherwise it creates a decoding float mixer at the main mixer's
 * rate and channels, opens the slot on it and records it in gSlotMixers. odFail frees a mixer only
 * when the current call created it, and marks the caller's value as failed.
 */
#include "player/core/output_device.h"

#include "audio/device/audio_device.h"
#include "audio/playback/eventlog_hook.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_utils_msgbox.h"
#include "platform/soundlib/soundlib.h"
#include "player/core/player_globals.h"

#include <array>

namespace {

// One mixer per output slot, shared by every player on it (a slot plays one source).
std::array<std::uint32_t, 8> gSlotMixers{};

void odFail(std::uint32_t &AMixer, bool ACreated, bool ASilent)
{
    // A mixer that came from the caller is not freed here, only one created in this call.
    if (ACreated && AMixer && AMixer != kFailedMixer)
        sl::channelFree(AMixer);
    AMixer = kFailedMixer;
    if (!ASilent)
        MyMessageBox(QStringLiteral("Incorrect playback device selected. Please check settings."),
                     QStringLiteral("Playback error"), orvanta::MB_ICONERROR);
}

} // namespace

void InitOutputDevice(std::uint32_t &AMixer, std::uintptr_t, int ASlot, bool ASilent)
{
    TSystemIni *ini = SystemIni;
    if (!ini || ASlot < 0 || ASlot >= ini->OutputDevice->Count()) {
        odFail(AMixer, false, ASilent);
        return;
    }
    // A slot without a regular device releases the caller's mixer and gives 0, which is not a
    // failure.
    if (ini->OutputDevice->Items(ASlot)->DevType != TSoundDevice::odRegular) {
        if (AMixer && AMixer != kFailedMixer)
            sl::channelFree(AMixer);
        AMixer = 0;
        return;
    }
    if (!Audio) {
        odFail(AMixer, false, ASilent);
        return;
    }
    bool created = false;
    try {
        const TSplitterArray was = Audio->Outputs();
        const std::uint32_t shared = std::size_t(ASlot) < gSlotMixers.size() ? gSlotMixers[std::size_t(ASlot)] : 0;
        // The recorded mixer is reused only when the caller has none and the slot's output is
        // still open with that mixer as its source.
        if ((AMixer == 0 || AMixer == kFailedMixer) && shared && ASlot < was.size() && was[ASlot].Handle &&
            was[ASlot].Source == shared)
            AMixer = shared;
        if (AMixer == 0 || AMixer == kFailedMixer) {
            sl::ChannelInfo info;
            if (!sl::channelInfo(Audio->MainMixer(), info))
                throw EAudioException(int(sl::lastError()));
            AMixer = sl::mixerCreate(info.rate, info.channels,
                                     sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::MixerNonStop);
            if (!AMixer)
                throw EAudioException(int(sl::lastError()));
            created = true;
        }
        const TSplitterArray outs = Audio->Outputs();
        // An output already open on this mixer is not opened again.
        const bool open = ASlot < outs.size() && outs[ASlot].Handle && outs[ASlot].Source == AMixer;
        if (!open) {
            Audio->InitOutput(ASlot, AMixer);
            const TSplitterArray now = Audio->Outputs();
            if (ASlot >= now.size() || now[ASlot].InitResult != 0) {
                odFail(AMixer, created, ASilent);
                return;
            }
        }
        // A slot beyond the table's size still works but its mixer is not recorded for sharing.
        if (std::size_t(ASlot) < gSlotMixers.size())
            gSlotMixers[std::size_t(ASlot)] = AMixer;
    } catch (const EAudioException &e) {
        // A failed info read or mixer creation frees the mixer made here, marks failure and only
        // logs it; no message box is shown.
        if (created && AMixer && AMixer != kFailedMixer)
            sl::channelFree(AMixer);
        AMixer = kFailedMixer;
        WriteLog(QStringLiteral("%1 device init error: %2").arg(OutputSlotName(ASlot), QString::fromUtf8(e.what())),
                 rtError);
    }
}
