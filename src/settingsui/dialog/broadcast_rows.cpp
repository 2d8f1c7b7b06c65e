/*
 * Declares the settings rows of four dialog pages as one table of TRowDef entries and turns it
 * into bindings. It also formats the Broadcast page's output list cells and the silence interval
 * label. Each row gives a control name, page number, settings target, key, binding kind and label.
 * Some rows add a range, a unit, a list of choices, another row's control name (chExportTitle on
 * the export rows) and an inner page, with 1 for the metadata rows. Rows whose label is empty show
 * their control without a text label.
 */
#include "settingsui/dialog/broadcast_rows.h"

#include "core/items/ov_serverforms.h"
#include "core/settings/broadcast_outputs.h"
#include "core/settings/com_lang.h"
#include "settingsui/dialog/row_table.h"

namespace {

using K = TBindKind;
using T = TBindTarget;

// The iFormat value for which OutputRowText leaves out the bitrate.
constexpr int kFlacFormat = 4;

// Pages: 6 Silence Detector, 7 Broadcast (inner 0 outputs, 1 metadata), 8 Log Files, 9 Video.
const TRowDef kBroadcastRows[] = {
    {"cbQuiet", 6, T::Profile, "QOn", K::Check, "Вкл"},
    {"tbTime", 6, T::Profile, "QInterval", K::Bar, "Интервал", 1, 600},
    {"uQThreshold", 6, T::Profile, "QThreshold", K::DbLinear, "Silence Threshold:", -90, 100, "dB"},
    {"edList", 6, T::Profile, "QList", K::Text, "Auxiliary playlist:"},
    {"chLoadAuxWhenEmpty", 6, T::Profile, "QLoadAuxWhenEmpty", K::Check,
     "Always load auxiliary playlist if main playlist is empty"},
    {"chShuffleAuxList", 6, T::Profile, "QShuffleAux", K::Check, "Shuffle the auxiliary playlist before inserting"},

    {"cbBroadcast", 7, T::Player, "bEnableBroadcast", K::Check, "Broadcasting enabled"},
    {"cbEncSrc", 7, T::Player, "BroadcastSource", K::Index, "Source:", 0, 0, "",
     {"Audio mix", "Input 1", "Input 2", "Input 3"}},
    {"chBroadcastIntro", 7, T::Player, "PlayIntro", K::Check, "Play intro file on connection"},
    {"edBroadcastIntro", 7, T::Player, "IntroFile", K::Text, ""},
    {"chShowOnAir", 7, T::Player, "ShowOnAir", K::Check, "Show ON AIR when broadcasting is turned on"},
    {"edBroadcastProxy", 7, T::System, "BroadcastProxy", K::Text, "Proxy server:"},
    {"chStartPlaybackOnConnect", 7, T::Player, "StartPlaybackOnConnect", K::Check,
     "Start playback after connected to a server"},
    {"chReconnectImmFirstTime", 7, T::Player, "ReconnectImmediatelyFirstTime", K::Check,
     "Immediately reconnect when disconnected the first time"},

    // The metadata page (inner page 1).
    {"edTitleFormat", 7, T::Player, "BroadcastTitleFormat", K::Text, "Title", 0, 0, "", {}, "", 1},
    {"ed_title", 7, T::Player, "sStreamTitle", K::Text, "Name:", 0, 0, "", {}, "", 1},
    {"ed_url", 7, T::Player, "sStreamUrl", K::Text, "URL:", 0, 0, "", {}, "", 1},
    {"ed_desc", 7, T::Player, "sStreamDescription", K::Text, "Description:", 0, 0, "", {}, "", 1},
    {"ed_genre", 7, T::Player, "sStreamGenre", K::Text, "Genre:", 0, 0, "", {}, "", 1},
    {"ed_ICQ", 7, T::Player, "sBroadcastICQ", K::Text, "ICQ", 0, 0, "", {}, "", 1},
    {"ed_AIM", 7, T::Player, "sBroadcastAIM", K::Text, "AIM", 0, 0, "", {}, "", 1},
    {"ed_IRC", 7, T::Player, "sBroadcastIRC", K::Text, "IRC", 0, 0, "", {}, "", 1},
    {"edStationLogo", 7, T::Player, "StationLogo", K::Text, "Station Logo:", 0, 0, "", {}, "", 1},
    {"chSendTrackArtwork", 7, T::Player, "SendTrackArtwork", K::Check, "Send playing track artwork", 0, 0, "", {}, "",
     1},
    {"cbTitleUpdatePeriod", 7, T::Player, "BroadcastTitleUpdateType", K::Index, "Update title", 0, 0, "",
     {"On track start", "Periodically"}, "", 1},
    {"nbMetaUpdatePeriod", 7, T::Player, "BroadcastTitleUpdatePeriod", K::Int, "", 1, 600, "sec", {}, "", 1},

    {"cbReport", 8, T::Player, "MakeReport", K::Check, "Создавать файл отчета"},
    {"cbReportSaveTrackNum", 8, T::Player, "ShowTrackNumberInReport", K::Check, "Сохранять номер трека в отчете"},
    {"edSaveLogTo", 8, T::Player, "sReportFolder", K::DataPath, "Папка для сохранения:"},
    {"chStoreAddInfo", 8, T::Player, "StoreTrackInfoInReport", K::Check,
     "Store track information in report (required for Log Lens)"},
    {"cbUseHttp", 8, T::Player, "bHTTPOn", K::Check,
     "Use HTTP Request (send artist/title/duration info to specified URL)"},
    {"chExportTitle", 8, T::Player, "bEnableExport", K::Check, "Save playing track title to file"},
    {"edExportFile", 8, T::Player, "XMLExportFileName", K::DataPath, "", 0, 0, "", {}, "chExportTitle"},
    {"rgExportFormat", 8, T::Player, "iExportFormat", K::Radio, "", 0, 0, "", {"XML", "TXT", "TXT UTF8", "Template"},
     "chExportTitle"},
    {"chIncludeNextTrack", 8, T::Player, "IncludeNextTrack", K::Check, "Include next track info", 0, 0, "", {},
     "chExportTitle"},
    {"chExportArtwork", 8, T::Player, "ArtworkExport", K::Check, "Save artwork", 0, 0, "", {}, "chExportTitle"},
    {"edArtworkFN", 8, T::Player, "ArtworkExportFileName", K::DataPath, "", 0, 0, "", {}, "chExportTitle"},
    {"cbFTPOn", 8, T::Player, "bFTPOn", K::Check, "Copy to FTP", 0, 0, "", {}, "chExportTitle"},

    {"cbShowVideoWindow", 9, T::Player, "bShowVideoWindow", K::Check,
     "Display the video window when video playback begins"},
    {"chVideoFullscreen", 9, T::Player, "bVideoGoFullscreen", K::Check, "Show video in fullscreen on monitor:"},
    {"chVideoWindowTop", 9, T::Player, "bVideoWindowAlwaysTop", K::Check, "Video window always on top"},
    {"chhideVideoOnAudioTrack", 9, T::Player, "HideVideoWindowOnAudioTrack", K::Check,
     "Hide video window when audio track is played"},
    {"chEnableVideo", 9, T::System, "EnableVideo", K::Check, "Enable video playback support"},
};

} // namespace

QList<TBinding> BroadcastPagesRows()
{
    return BindingsFromTable(kBroadcastRows);
}

QString OutputRowText(const TBroadcastOutput &AOutput, int AIndex)
{
    // A display name that is more than spaces wins and is shown untrimmed: index 1 with "Main"
    // gives "2. Main".
    if (!AOutput.sDisplayName.trimmed().isEmpty())
        return QStringLiteral("%1. %2").arg(AIndex + 1).arg(AOutput.sDisplayName);
    // WMA outputs show "WMA" whatever iFormat maps to.
    const QString format = AOutput.IsWMA() ? QStringLiteral("WMA") : GetEncoderFormatName(AOutput.iFormat);
    // With iBitrate 128 at index 0, the cell reads "1. <format> 128k (<server>)". For FLAC the
    // rate is empty, which leaves two spaces before the parenthesis.
    const QString rate = AOutput.iFormat == kFlacFormat ? QString() : QString::number(AOutput.iBitrate) + QLatin1Char('k');
    return QStringLiteral("%1. %2 %3 (%4)").arg(AIndex + 1).arg(format, rate, AOutput.sServer);
}

QString OutputStatusText(const QString &AStatus)
{
    // Only the exact status "idle" is replaced; every other status passes through unchanged.
    return AStatus == QLatin1String("idle") ? QStringLiteral("connecting") : AStatus;
}

QString SilenceIntervalText(int ASeconds)
{
    // %.2d pads the seconds to two digits: 125 seconds gives "2", LangStrings[53], "05", then
    // LangStrings[66], separated by spaces.
    return QString::asprintf("%d %s %.2d %s", ASeconds / 60, qUtf8Printable(LangStrings[53]), ASeconds % 60,
                             qUtf8Printable(LangStrings[66]));
}
