/*
 * Maps an executed command, given by its code and text, to what the main window must do next; a
 * default-constructed reaction means nothing to do. Arguments are read from the command text after
 * a fixed number of characters for each code. Load and profile names are resolved under the data
 * folder; Load does this only when the name has no folder part.
 */
#include "mainwindow/services/after_exec.h"

#include "core/items/ov_filetypes.h"

#include <QFileInfo>

namespace orvanta {

namespace {

// The command codes this mapping reacts to; AfterExecReaction's default branch gives the empty
// reaction for any other code.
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

bool holdsNoPath(const QString &AName)
{
    // True when AName has no folder part, e.g. show.prf. Such a name is then looked up under the
    // data folder.
    return QFileInfo(AName).fileName() == AName;
}

TAfterExecReaction loadReaction(const QString &ACmd, const QString &L, const QString &ADataFolder)
{
    const QString ext = QFileInfo(L).suffix().toLower();
    // Playlist files are tested first, so they win over the prf and sdl extension tests.
    if (IsM3UFile(L))
        return {TAfterExecKind::AddRecentPlaylist, L};
    if (ext == QLatin1String("prf"))
        return {TAfterExecKind::LoadProfile, holdsNoPath(L) ? ADataFolder + QStringLiteral("Profile/") + L : L};
    if (ext == QLatin1String("sdl"))
        return {TAfterExecKind::LoadSchedule, holdsNoPath(L) ? ADataFolder + QStringLiteral("Presets/Schedule/") + L : L};
    // For text starting with "text ", the whole command is handed on, not just the loaded name L.
    if (L.startsWith(QLatin1String("text "), Qt::CaseInsensitive))
        return {TAfterExecKind::NotepadCommand, ACmd};
    return {};
}

} // namespace

TAfterExecReaction AfterExecReaction(const QString &ACmd, int ACode, const QString &ADataFolder)
{
    switch (ACode) {
    case kCmdProfile: {
        // A name without the prf extension gets it, e.g. abc becomes abc.prf. Unlike Load, the
        // name is put under Profile/ even when it holds a path.
        QString name = ACmd.mid(8);
        if (QFileInfo(name).suffix().toLower() != QLatin1String("prf"))
            name += QStringLiteral(".prf");
        return {TAfterExecKind::LoadProfile, ADataFolder + QStringLiteral("Profile/") + name};
    }
    case kCmdSetVol: {
        // One number sets the volume, two numbers slide to it, and the volume is scaled by ten.
        // Example: "50 3" gives SlideVolume with 500 and 3. A volume that is not a number gives
        // 1000, and a missing or bad second number gives 0.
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
