/*
 * Builds the settings dialog's binding table from per-page row lists, and moves values between the
 * settings objects and the controls. The rows are assembled once, in page order, into a static
 * list. LoadBinding reads a row's property from its target object and converts it into what the
 * control shows; WriteBinding converts a control value back and sets the property. TBindingSession
 * records the loaded values, then compares the control values against them so that only changed
 * rows are written.
 */
#include "settingsui/dialog/settings_bindings.h"

#include "core/items/basetype.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_sounddevice.h"
#include "settingsui/dialog/broadcast_rows.h"
#include "settingsui/dialog/control_rows.h"
#include "settingsui/dialog/view_rows.h"

#include <QDir>
#include <QObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

using K = TBindKind;
using T = TBindTarget;

// Turns UTF-8 literals into a list of designed items, keeping their order.
QStringList Items(std::initializer_list<const char *> AItems)
{
    QStringList r;
    for (const char *s : AItems)
        r << QString::fromUtf8(s);
    return r;
}

// Builds a row with no items, no enabling check box and no Source; With, EnabledBy or a direct
// assignment add those. A row of the Int or seconds kinds left at the default 0..0 range loads
// every value as 0.
TBinding Row(const char *AControl, int APage, int AInner, T ATarget, const char *AProperty, K AKind,
             const char *ACaption, double AMin = 0, double AMax = 0, const char *AUnit = "")
{
    TBinding b;
    b.Control = QString::fromLatin1(AControl);
    b.Page = APage;
    b.InnerPage = AInner;
    b.Target = ATarget;
    b.Property = QString::fromLatin1(AProperty);
    b.Kind = AKind;
    b.Caption = QString::fromUtf8(ACaption);
    b.Min = AMin;
    b.Max = AMax;
    b.Unit = QString::fromUtf8(AUnit);
    return b;
}

// Returns a copy with the item list replaced; the list order is the index that Index and
// StorageChoice rows store.
TBinding With(TBinding ARow, QStringList AItems)
{
    ARow.Items = std::move(AItems);
    return ARow;
}

TBinding EnabledBy(TBinding ARow, const char *ACheck)
{
    ARow.EnabledBy = QString::fromLatin1(ACheck);
    return ARow;
}

// Page 0 rows, all on inner page 0.
QList<TBinding> GeneralRows()
{
    return {
        // Written first at OK: the storage choice decides where the rest of the track information goes.
        With(Row("cbAddInfoStorage", 0, 0, T::System, "AdditionalInfoStorage", K::StorageChoice,
                 "Additional track information storage location"),
             Items({"File tag (APEv2)", "Database (SQLite)", "Database (MySQL)"})),
        Row("cbAutoexec", 0, 0, T::Player, "AutostartCommandsEnabled", K::Check, "Execute a command"),
        Row("cbTaskbarBtn", 0, 0, T::Profile, "Taskbar_btn", K::Check, "Place button on the taskbar"),
        Row("cbSortList", 0, 0, T::Profile, "AllowSort", K::Check, "Column click sorts the playlist"),
        Row("chSortSchedule", 0, 0, T::Profile, "AllowScheduleSort", K::Check,
            "Sort scheduled events list by column click"),
        Row("chWatchdog", 0, 0, T::System, "IsWatchdog", K::Check, "Restart the program if it crashes or hangs"),
        Row("chAskOnclose", 0, 0, T::Player, "AskOnExit", K::Check, "Ask on close"),
        Row("edVTFolder", 0, 0, T::Player, "VoiceTracksFolder", K::DataPath, "Voice track folder:"),
        Row("chStorePlaylistFN", 0, 0, T::Profile, "RememberPlaylistFilenames", K::Check,
            "Remember playlist file names"),
        Row("chStoreScheduledTracks", 0, 0, T::Player, "StoreScheduledTracks", K::Check,
            "Do not remove scheduled tracks from the playlist on exit"),
        Row("chAutoRemoveStop", 0, 0, T::Profile, "AutoRemoveStop", K::Check,
            "Remove \"stop\" commands after execution"),
        With(Row("cbVolumeType", 0, 0, T::System, "Lg", K::Index, "Volume"), Items({"Linear", "Logarithmic"})),
        With(Row("cbClose", 0, 0, T::Profile, "CloseBtn", K::Index, "Close button function"),
             Items({"Minimize", "Close"})),
        With(Row("cbPriority", 0, 0, T::System, "Priority", K::Index, "Priority"), Items({"Idle", "Normal", "High"})),
    };
}

// Page 2 rows on inner pages 0 to 2. The two NotUsedSlot rows name output slots 3 and 4 through
// their Property text, which SlotOf parses as the slot index.
QList<TBinding> PlaybackRows()
{
    return {
        Row("chJinMixer", 2, 0, T::OutputSlot, "3", K::NotUsedSlot, "Jingles through the main soundcard"),
        Row("chCartMixer", 2, 0, T::OutputSlot, "4", K::NotUsedSlot, "Cart wall through the main soundcard"),
        Row("chProduceSilence", 2, 0, T::System, "ProduceSilence", K::Check,
            "Produce silent output when nothing is playing"),

        Row("cbCutSilence", 2, 1, T::Profile, "CutSilence", K::Check, "Cut silence at the start and end of a file"),
        Row("uThreshold", 2, 1, T::Player, "Threshold", K::DbLinear, "Threshold: start", -60, 100, "dB"),
        Row("uThresholdEnd", 2, 1, T::Player, "ThresholdEnd", K::DbLinear, "end", -60, 100, "dB"),
        Row("mutelev", 2, 1, T::Profile, "MuteLevel", K::Int, "Mute level:", -31, -1, "dB"),
        Row("edMuteFade", 2, 1, T::Profile, "MuteFadeTime", K::MsAsSeconds, "Fade in/out on mute and unmute:", 0,
            10, "sec"),
        Row("chLPF", 2, 1, T::Player, "UseLPF", K::Check, "Low-pass filter (LPF)"),
        EnabledBy(Row("udLPFCutOff", 2, 1, T::Player, "LPFCutOffFreq", K::Int, "Cut-off", 100, 20000, "Hz"), "chLPF"),
        Row("chHPF", 2, 1, T::Player, "UseHPF", K::Check, "High-pass filter (HPF)"),
        EnabledBy(Row("udHPFCutOff", 2, 1, T::Player, "HPFCutOffFreq", K::Int, "Cut-off", 0, 10000, "Hz"), "chHPF"),
        With(Row("cbReplayGain", 2, 1, T::Player, "ReplayGainType", K::Index, "ReplayGain"),
             Items({"Off", "Use Track replay gain", "Use Album replay gain"})),
        Row("PreampRG", 2, 1, T::Player, "ReplayGainPreampRG", K::Int, "Preamp for tracks with ReplayGain", -30, 30,
            "dB"),
        Row("PreampNoRG", 2, 1, T::Player, "ReplayGainPreampNoRG", K::Int, "Preamp for tracks w/o ReplayGain", -30,
            30, "dB"),
        Row("uNetBuffer", 2, 1, T::Player, "NetBuffer", K::Int, "Network playback buffer:", 1000, 200000, "ms"),
        Row("uNetReadTimeout", 2, 1, T::Player, "NetReadTimeout", K::Int, "Network read timeout:", 0, 600000,
            "ms (0=no timeout)"),
        Row("chSmoothSeeking", 2, 1, T::Player, "SmoothSeek", K::Check, "Smooth seeking"),
        With(Row("chResampleQuality", 2, 1, T::Player, "ResampleQuality", K::Index, "Resampling quality"),
             Items({"0", "1 (default)", "2", "3", "4"})),
        Row("uFlashFinishingTrack", 2, 1, T::Profile, "FlashFinishingTrackMs", K::WholeSeconds, "Flash ending track",
            0, 300, "sec"),
        Row("uFlashingExclude", 2, 1, T::Profile, "FlashFinishingExcludeMs", K::WholeSeconds,
            "Exclude tracks shorter than", 0, 300, "sec"),
        Row("chDSPMusicOnly", 2, 1, T::System, "SeparateMicAndMusicDSP", K::Check,
            "Apply main DSP to playback only (skip relay and microphone)"),
        Row("chMuteOnPrelistenSecondary", 2, 1, T::Player, "MutePlaybackOnPrelistenSecondary", K::Check,
            "Mute playlist on prelisten in secondary modules"),

        Row("uStopFadeOut", 2, 2, T::Profile, "StopFadeDuration", K::MsAsSeconds, "Fade out on stop", 0, 10, "sec"),
        Row("uNextFadeOut", 2, 2, T::Profile, "NextTrackFadeOut", K::MsAsSeconds, "Fade out on next track", 0, 10,
            "sec"),
        With(Row("cbCFShape", 2, 2, T::Player, "CrossfadeCurve", K::Index, "Crossfade curve shape"),
             Items({"Line", "Parabola Down", "Parabola Up"})),
        Row("chDoNotCrossfadeInManual", 2, 2, T::Profile, "DoNotCrossfadeInManual", K::Check,
            "Do not fade out tracks when playlist is in manual mode"),
        Row("chDoNotCrossfadeShort", 2, 2, T::Profile, "DoNotCrossfadeShortTracks", K::Check,
            "Do not crossfade short tracks"),
        EnabledBy(Row("uShortTrack", 2, 2, T::Profile, "ShortTrackDuration", K::Int, "", 0, 600, "seconds or less"),
                  "chDoNotCrossfadeShort"),
        Row("uCPPlFO", 2, 2, T::Profile, "CPPlaylistFadeOut", K::MsAsSeconds,
            "Playlist fade out time when starting a cart:", 0, 10, "sec"),
        Row("uCPPlFI", 2, 2, T::Profile, "CPPlaylistFadeIn", K::MsAsSeconds, "Playlist fade in time on cart stop:", 0,
            10, "sec"),
        Row("tbCPPlaylistVol", 2, 2, T::Profile, "CPPlaylistVol", K::Int, "Playlist volume when playing a cart:", 0,
            100),
        Row("chCPRemoveSilence", 2, 2, T::Profile, "CPGapKiller", K::Check,
            "Remove silence at the beginning and end of a track"),
        Row("uCPFI", 2, 2, T::Profile, "CPFadeIn", K::MsAsSeconds, "Cart fade in time:", 0, 10, "sec"),
        Row("uCPFO", 2, 2, T::Profile, "CPFadeOut", K::MsAsSeconds, "Cart fade out time:", 0, 10, "sec"),
        [] {
            TBinding b = Row("chCPDelayStart", 2, 2, T::Profile, "CPDelayStart", K::DelayAfter,
                             "Start cart after playlist fade out ends");
            // Checking this row stores the fade-out time of uCPPlFO in ms, and unchecking it
            // stores 0. Write also rewrites this row when only uCPPlFO changes while the box is
            // checked.
            b.Source = QStringLiteral("uCPPlFO");
            return b;
        }(),
        Row("uVTAtt", 2, 2, T::Player, "MusicAttForVT", K::Int,
            "Attenuate music while voice track is being played:", -30, 0, "dB"),
        Row("feVTAttFade", 2, 2, T::Player, "MusicAttForVTFade", K::MsAsSeconds, "fade:", 0, 5, "sec"),
        Row("mVTBed", 2, 2, T::Player, "VTBed", K::Lines, "Voice track bed:"),
        Row("uBedLevel", 2, 2, T::Player, "VTBedLevel", K::Int, "Bed level:", -40, 0, "dB"),
        Row("feVTMargin", 2, 2, T::Player, "VTMargin", K::MsAsSeconds, "Voice track margin:", 0, 5, "sec"),
    };
}

// Page 4 rows, all on inner page 0.
QList<TBinding> RecordingRows()
{
    return {
        Row("tbMicMusicLev", 4, 0, T::System, "MicMusicVol", K::Int, "Music level:", -50, 0, "dB"),
        Row("edMicFade", 4, 0, T::System, "MicMusicFadeOut", K::MsAsSeconds, "Fade out", 0, 10, "sec"),
        Row("edMicFadeIn", 4, 0, T::System, "MicMusicFade", K::MsAsSeconds, "Fade in", 0, 10, "sec"),
        Row("tbMicAmp2", 4, 0, T::System, "MicPreamp", K::Int, "Mic amplifier:", -30, 30, "dB"),
        Row("chPTT", 4, 0, T::Profile, "MicPushToTalk", K::Check, "Push-To-Talk"),
        Row("chMicLocalMute", 4, 0, T::System, "MicLocalMute", K::Check, "Disable local echo"),
        Row("chMuteMonitorWhenMic", 4, 0, T::Profile, "MuteMonitorWhenMicOn", K::Check,
            "Mute monitor sound card when the MIC is on"),
        Row("chSidechain", 4, 0, T::System, "MicSidechain", K::Check, "Voice activated (sidechain compression)"),
        Row("chMicBed", 4, 0, T::System, "MicUseBed", K::Check, "Use bed"),
    };
}

// OutputSlot rows resolve to the System object because SlotOf reads the slot list from its
// OutputDevice property. The final return covers an enum value outside the four listed.
QObject *TargetOf(T ATarget, const TSettingsTargets &A)
{
    switch (ATarget) {
    case T::Player:
        return A.Player;
    case T::Profile:
        return A.Profile;
    case T::System:
    case T::OutputSlot:
        return A.System;
    }
    return nullptr;
}

// Takes the slot numbered by the row's Property text. A missing System, a null list, or a slot
// outside 0..Count()-1 gives nullptr, and the row is then neither loaded nor written. Non-numeric
// Property text parses as 0.
TOutputDevice *SlotOf(const TBinding &ARow, const TSettingsTargets &A)
{
    if (!A.System)
        return nullptr;
    auto *list = qvariant_cast<TOutputDevicesList *>(A.System->property("OutputDevice"));
    const int slot = ARow.Property.toInt();
    if (!list || slot < 0 || slot >= list->Count())
        return nullptr;
    return list->Items(slot);
}

constexpr double kMinLinear = 0.0001; // -80 dB: a zero threshold has no decibel value
constexpr double kMaxLinear = 1000;   // +60 dB

} // namespace

// Built on the first call and kept for the program's lifetime, so pointers from FindBinding stay
// valid. The concatenation order is the order Write walks, so General's storage row is written
// first.
const QList<TBinding> &SettingsBindings()
{
    static const QList<TBinding> rows = [] {
        QList<TBinding> r = GeneralRows();
        r << PlaybackRows() << RecordingRows() << ViewSettingsRows() << StyleRows() << ControlPagesRows() << BroadcastPagesRows();
        return r;
    }();
    return rows;
}

// Linear search in table order: with duplicate Control names the first row wins, and an unknown
// name gives nullptr.
const TBinding *FindBinding(const QString &AControl)
{
    for (const TBinding &b : SettingsBindings())
        if (b.Control == AControl)
            return &b;
    return nullptr;
}

// An invalid QVariant means the row's object or slot is missing; Load leaves such rows out.
QVariant LoadBinding(const TBinding &ARow, const TSettingsTargets &ATargets)
{
    if (ARow.Kind == K::NotUsedSlot) {
        const TOutputDevice *dev = SlotOf(ARow, ATargets);
        return dev ? QVariant(dev->DevType == TSoundDevice::odNotUsed) : QVariant();
    }
    QObject *obj = TargetOf(ARow.Target, ATargets);
    if (!obj)
        return {};
    const QByteArray name = ARow.Property.toLatin1();
    const QVariant v = obj->property(name.constData());
    switch (ARow.Kind) {
    case K::Check:
        return v.toBool();
    case K::DelayAfter:
        return v.toInt() > 0;
    case K::Int:
    case K::Bar:
        // Clamping only changes what the control shows. A NetBuffer stored as 500 shows 1000 and
        // stays 500 in the settings object unless the row gets written.
        return std::clamp(v.toInt(), int(ARow.Min), int(ARow.Max));
    case K::Index:
        // For example, a Priority stored as 5 shows item 2.
        return std::clamp(v.toInt(), 0, int(ARow.Items.size()) - 1);
    case K::MsAsSeconds:
        // A stored 2500 ms shows as 2.5 s; values beyond the range show as Min or Max.
        return std::clamp(v.toInt() / 1000.0, ARow.Min, ARow.Max);
    case K::WholeSeconds:
        // Integer division truncates: 2999 ms shows as 2 s, and writing the row back stores 2000.
        return std::clamp(v.toInt() / 1000, int(ARow.Min), int(ARow.Max));
    case K::DbLinear: {
        // Mended before the logarithm, which has no value at zero. A stored 0 becomes 0.0001 (-80
        // dB), is written back at once, and then shows as Min (-60 for the thresholds). A stored
        // 0.5 shows about -6.02 dB.
        const double lin = std::clamp(v.toDouble(), kMinLinear, kMaxLinear);
        if (lin != v.toDouble())
            obj->setProperty(name.constData(), lin);
        return std::clamp(20.0 * std::log10(lin), ARow.Min, ARow.Max);
    }
    case K::Text:
        return v.toString();
    case K::Lines:
        // As the memo gives it back: one entry per line, CR LF between them.
        return v.toString().split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts).join(QStringLiteral("\r\n"));
    case K::DataPath:
        // WriteBinding stores the shown text as it is, without converting it back to the relative
        // form.
        return QDir::toNativeSeparators(ResolveDataFolderPath(v.toString()));
    case K::StorageChoice:
        // Stored values 1-3 show items 0-2; a stored 0 gives -1, which is clamped to item 0.
        return std::clamp(v.toInt() - 1, 0, int(ARow.Items.size()) - 1);
    case K::Real:
        return std::clamp(v.toDouble(), ARow.Min, ARow.Max);
    case K::Radio:
        // -1 leaves every button unchecked; WriteBinding then skips the row, so the out-of-range
        // stored value survives.
        return v.toInt() >= 0 && v.toInt() < ARow.Items.size() ? v.toInt() : -1;
    case K::OneOrZero:
        // Any other number is reset to 0 in the settings object. The shown value still comes from
        // v, read before the reset, so such a value shows unchecked.
        if (v.toInt() != 1 && v.toInt() != 0)
            obj->setProperty(name.constData(), 0);
        return v.toInt() == 1;
    case K::Choice:
        return v.toString();
    case K::KnownChoice: {
        // The items carry the unit, so the stored value joined to Unit is compared
        // case-insensitively. With no match the first item shows, or an empty string if there are
        // no items.
        const QString shown = v.toString() + ARow.Unit;
        for (const QString &item : ARow.Items)
            if (item.compare(shown, Qt::CaseInsensitive) == 0)
                return item;
        return ARow.Items.value(0);
    }
    case K::NotUsedSlot:
        break;
    }
    return {};
}

void WriteBinding(const TBinding &ARow, const QVariant &AValue, const TControlValues &AValues,
                  const TSettingsTargets &ATargets)
{
    // NotUsedSlot sets the slot's device type field directly, not a property: checked marks the
    // slot not used, unchecked marks it a regular device.
    if (ARow.Kind == K::NotUsedSlot) {
        if (TOutputDevice *dev = SlotOf(ARow, ATargets))
            dev->DevType = AValue.toBool() ? TSoundDevice::odNotUsed : TSoundDevice::odRegular;
        return;
    }
    QObject *obj = TargetOf(ARow.Target, ATargets);
    if (!obj)
        return;
    const QByteArray name = ARow.Property.toLatin1();
    QVariant out;
    switch (ARow.Kind) {
    case K::Check:
        out = AValue.toBool();
        break;
    case K::Int:
    case K::Bar:
    case K::Index:
        out = AValue.toInt();
        break;
    case K::MsAsSeconds:
        // Converts seconds to ms, rounding half away from zero: 2.5 s stores 2500, and 0.0004 s
        // stores 0.
        out = int(std::lround(AValue.toDouble() * 1000.0));
        break;
    case K::WholeSeconds:
        out = AValue.toInt() * 1000;
        break;
    case K::DbLinear:
        // Converts dB back to linear amplitude: -6 dB stores about 0.501, and 0 dB stores 1.
        out = std::pow(10.0, AValue.toDouble() / 20.0);
        break;
    case K::Text:
    case K::Lines:
    case K::DataPath:
        out = AValue.toString();
        break;
    case K::StorageChoice:
        // Undoes LoadBinding's shift of one, so item 0 stores 1. The value is wrapped as
        // TAddInfoStorageType so the property receives its enum type.
        out = QVariant::fromValue(TAddInfoStorageType(AValue.toInt() + 1));
        break;
    case K::Real:
        out = AValue.toDouble();
        break;
    case K::Radio:
        if (AValue.toInt() < 0)
            return;
        out = AValue.toInt();
        break;
    case K::OneOrZero:
        out = AValue.toBool() ? 1 : 0;
        break;
    case K::Choice:
        out = AValue.toString();
        break;
    case K::KnownChoice:
        if (ARow.Unit.isEmpty()) {
            out = AValue.toString();
        } else {
            bool ok = false;
            // Drops as many trailing characters as Unit has and parses the rest as a number; text
            // that fails to parse stores 100.
            const int n = AValue.toString().chopped(ARow.Unit.size()).toInt(&ok);
            out = ok ? n : 100;
        }
        break;
    case K::DelayAfter: {
        int ms = 0;
        if (AValue.toBool()) {
            // The Source control's value is read as seconds, so 1.5 stores 1500. A Source missing
            // from AValues converts to 0.
            ms = int(std::lround(AValues.value(ARow.Source).toDouble() * 1000.0));
        }
        out = ms;
        break;
    }
    case K::NotUsedSlot:
        return;
    }
    obj->setProperty(name.constData(), out);
}

TBindingSession::TBindingSession(TSettingsTargets ATargets)
    : FTargets(ATargets)
{
}

// Starts from an empty map each time, so a second Load discards an earlier SetShown.
TControlValues TBindingSession::Load()
{
    FLoaded.clear();
    for (const TBinding &b : SettingsBindings()) {
        const QVariant v = LoadBinding(b, FTargets);
        if (v.isValid())
            FLoaded.insert(b.Control, v);
    }
    return FLoaded;
}

// A row counts as changed only if it is present both in the loaded values and in AValues. Rows
// whose object was missing at Load, or whose control sent no value, are never written. Example:
// with chCPDelayStart checked and uCPPlFO moved from 1.0 to 2.0, the delay row is written with
// 2000 although its own value did not change.
QStringList TBindingSession::Write(const TControlValues &AValues) const
{
    QStringList written;
    const auto changed = [&](const QString &AControl) {
        return FLoaded.contains(AControl) && AValues.contains(AControl) && AValues.value(AControl) != FLoaded.value(AControl);
    };
    for (const TBinding &b : SettingsBindings()) {
        const bool touched = changed(b.Control) ||
                             (b.Kind == K::DelayAfter && AValues.value(b.Control).toBool() && changed(b.Source));
        if (!touched)
            continue;
        // Passes the whole AValues map so that a DelayAfter row can read its Source.
        WriteBinding(b, AValues.value(b.Control), AValues, FTargets);
        written << b.Control;
    }
    return written;
}
