/*
 * Turns an executed command into the main window's reaction. The command's kind chooses the
 * reaction, and profile and schedule names are resolved inside their folders of the data folder or
 * refused with a message. Volume values are the command's number times ten. Load commands are
 * sorted by file type in a fixed order, and any kind not handled gives None.
 */
#include "services/mainwindow/after_exec.h"

#include "core/items/ov_filetypes.h"
#include "services/mainwindow/confined_file.h"

#include <QFileInfo>

namespace orvanta {

namespace {

// Not a number gives ADefault.
int numberOr(const QString &AText, int ADefault)
{
    // For example, "35" gives 35, and "loud" with ADefault 100 gives 100.
    bool ok = false;
    const int v = AText.toInt(&ok);
    return ok ? v : ADefault;
}

// A profile or schedule named by a command, kept inside its folder of the data folder; a name that leads
// out of it is refused with a message for the command's caller.
TAfterExecReaction confinedReaction(TAfterExecKind AKind, const QString &AName, const QString &ADataFolder)
{
    const bool profile = AKind == TAfterExecKind::LoadProfile;
    // With data folder "/d/", a profile resolves under "/d/Profile" with extension prf, and a
    // schedule under "/d/Presets/Schedule" with sdl.
    const QString folder = ADataFolder + (profile ? QStringLiteral("Profile") : QStringLiteral("Presets/Schedule"));
    const QString file = ConfinedFileName(folder, AName, profile ? QStringLiteral("prf") : QStringLiteral("sdl"));
    if (!file.isEmpty())
        return {AKind, file};
    // An empty name or one leading out of the folder becomes Refused, with a message quoting the
    // name as the command wrote it.
    return {TAfterExecKind::Refused, profile ? QStringLiteral("The profile \"%1\" is not in the profile folder.").arg(AName)
                                             : QStringLiteral("The schedule \"%1\" is not in the schedule folder.").arg(AName)};
}

TAfterExecReaction loadReaction(const TCommandLine &ACmd, const QString &ADataFolder)
{
    const QString L = ACmd.Args();
    const QString ext = QFileInfo(L).suffix().toLower();
    // Playlists are tested first; then the lower-cased suffix is compared, so "Show.PRF" loads as
    // a profile.
    if (IsM3UFile(L))
        return {TAfterExecKind::AddRecentPlaylist, L};
    if (ext == QLatin1String("prf"))
        return confinedReaction(TAfterExecKind::LoadProfile, L, ADataFolder);
    if (ext == QLatin1String("sdl"))
        return confinedReaction(TAfterExecKind::LoadSchedule, L, ADataFolder);
    // A "text " prefix in any case passes on the whole command text, not just its arguments; any
    // other load gives None.
    if (L.startsWith(QLatin1String("text "), Qt::CaseInsensitive))
        return {TAfterExecKind::NotepadCommand, ACmd.Text};
    return {};
}

} // namespace

TAfterExecReaction AfterExecReaction(const TCommandLine &ACmd, const QString &ADataFolder)
{
    switch (ACmd.Kind) {
    case ckProfile:
        return confinedReaction(TAfterExecKind::LoadProfile, ACmd.Args(), ADataFolder);
    case ckSetVol: {
        // Only the first blank splits the arguments: "80" sets 800 at once, and "80 3000" slides
        // to 800 over 3000 ms. An unreadable volume becomes 1000 and an unreadable ramp 0.
        const QString rest = ACmd.Args().trimmed();
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        if (blank < 0)
            return {TAfterExecKind::SetVolume, {}, numberOr(rest, 100) * 10};
        return {TAfterExecKind::SlideVolume, {}, numberOr(rest.left(blank), 100) * 10,
                numberOr(rest.mid(blank + 1).trimmed(), 0)};
    }
    case ckOptionSwitch:
        return {TAfterExecKind::ShowOptions};
    case ckLoad:
        return loadReaction(ACmd, ADataFolder);
    case ckConnect:
        return {TAfterExecKind::BroadcastDown};
    case ckDisconnect:
        // A command that names encoders leaves the button as it is.
        return ACmd.Args().isEmpty() ? TAfterExecReaction{TAfterExecKind::BroadcastUp} : TAfterExecReaction{};
    case ckStreamArchive:
        return {TAfterExecKind::StreamArchiveButton};
    case ckSilenceDetector:
        return {TAfterExecKind::UpdateCaption};
    case ckPlaylist:
        return {TAfterExecKind::ActivatePlaylist, ACmd.Args()};
    case ckResetPlayedState:
        return {TAfterExecKind::RepaintPlaying};
    // Every other command kind gives None.
    default:
        return {};
    }
}

} // namespace orvanta
