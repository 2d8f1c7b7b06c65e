#include "services/mainwindow/after_exec.h"

#include "core/items/ov_filetypes.h"
#include "services/mainwindow/confined_file.h"

#include <QFileInfo>

namespace orvanta {

namespace {

enum : int {
    kCmdProfile = 4,
    kCmdSetVol = 5,
    kCmdSetOption = 7,
    kCmdLoad = 8,
    kCmdConnect = 18,
    kCmdDisconnect = 19,
    kCmdStreamArchive = 22,
    kCmdSilenceDetector = 28,
    kCmdPlaylist = 44,
    kCmdResetPlayedState = 45,
};

// Not a number gives ADefault.
int numberOr(const QString &AText, int ADefault)
{
    bool ok = false;
    const int v = AText.toInt(&ok);
    return ok ? v : ADefault;
}

// A profile or schedule named by a command, kept inside its folder of the data folder; a name that leads
// out of it is refused with a message for the command's caller.
TAfterExecReaction confinedReaction(TAfterExecKind AKind, const QString &AName, const QString &ADataFolder)
{
    const bool profile = AKind == TAfterExecKind::LoadProfile;
    const QString folder = ADataFolder + (profile ? QStringLiteral("Profile") : QStringLiteral("Presets/Schedule"));
    const QString file = ConfinedFileName(folder, AName, profile ? QStringLiteral("prf") : QStringLiteral("sdl"));
    if (!file.isEmpty())
        return {AKind, file};
    return {TAfterExecKind::Refused, profile ? QStringLiteral("The profile \"%1\" is not in the profile folder.").arg(AName)
                                             : QStringLiteral("The schedule \"%1\" is not in the schedule folder.").arg(AName)};
}

TAfterExecReaction loadReaction(const QString &ACmd, const QString &L, const QString &ADataFolder)
{
    const QString ext = QFileInfo(L).suffix().toLower();
    if (IsM3UFile(L))
        return {TAfterExecKind::AddRecentPlaylist, L};
    if (ext == QLatin1String("prf"))
        return confinedReaction(TAfterExecKind::LoadProfile, L, ADataFolder);
    if (ext == QLatin1String("sdl"))
        return confinedReaction(TAfterExecKind::LoadSchedule, L, ADataFolder);
    if (L.startsWith(QLatin1String("text "), Qt::CaseInsensitive))
        return {TAfterExecKind::NotepadCommand, ACmd};
    return {};
}

} // namespace

TAfterExecReaction AfterExecReaction(const QString &ACmd, int ACode, const QString &ADataFolder)
{
    switch (ACode) {
    case kCmdProfile:
        return confinedReaction(TAfterExecKind::LoadProfile, ACmd.mid(8), ADataFolder);
    case kCmdSetVol: {
        const QString rest = ACmd.mid(7).trimmed();
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        if (blank < 0)
            return {TAfterExecKind::SetVolume, {}, numberOr(rest, 100) * 10};
        return {TAfterExecKind::SlideVolume, {}, numberOr(rest.left(blank), 100) * 10,
                numberOr(rest.mid(blank + 1).trimmed(), 0)};
    }
    case kCmdSetOption:
        return {TAfterExecKind::ShowOptions};
    case kCmdLoad:
        return loadReaction(ACmd, ACmd.mid(5), ADataFolder);
    case kCmdConnect:
        return {TAfterExecKind::BroadcastDown};
    case kCmdDisconnect:
        // A command that names encoders leaves the button as it is.
        return ACmd.mid(11).isEmpty() ? TAfterExecReaction{TAfterExecKind::BroadcastUp} : TAfterExecReaction{};
    case kCmdStreamArchive:
        return {TAfterExecKind::StreamArchiveButton};
    case kCmdSilenceDetector:
        return {TAfterExecKind::UpdateCaption};
    case kCmdPlaylist:
        return {TAfterExecKind::ActivatePlaylist, ACmd.mid(9)};
    case kCmdResetPlayedState:
        return {TAfterExecKind::RepaintPlaying};
    default:
        return {};
    }
}

} // namespace orvanta
