/*
 * Lists the advanced settings and moves their values between the two settings objects and an
 * editable text table, using Qt's property system. Target turns a row's internal name into an
 * object and property name. Read fetches each property and formats it as text. Apply parses every
 * text by the property's type and only then writes them all. Both use FLocale, so a number Read
 * shows parses back unchanged in Apply.
 */
#include "settingsui/advanced/advanced_settings.h"

#include <QMetaProperty>
#include <QObject>
#include <QVariant>

#include <cmath>
#include <limits>
#include <optional>

namespace orvanta {

namespace {

// One table row: the caption the operator sees and the internal name, which is "PlayerIni." or
// "SystemIni." followed by the property name.
struct TAdvancedRowDef
{
    const char *Caption;
    const char *Name;
};

// The position of an entry is its row index: Read returns rows in this order and Apply reads
// AValues at the same index. Every Name starts with one of the two prefixes Target knows.
constexpr TAdvancedRowDef kAdvancedRows[TAdvancedSettings::kRowCount] = {
    {"Event editor - File browser starts in event directory", "PlayerIni.EventDirFromFilename"},
    {"Events - Legacy behavior for \"Do not action event when playlist is stopped\" option", "PlayerIni.DoNotActionWhenStoppedLegacy"},
    {"Events - Delete confirmation box: include event name", "PlayerIni.DeleteEventShowName"},
    {"Playlist Text - Track List", "PlayerIni.StrTrackList"},
    {"Playlist Text - Time Announcement", "PlayerIni.StrTimeAnnouncement"},
    {"Playlist Text - Playlist item", "PlayerIni.StrPlaylist"},
    {"Playlist Text - Teaser", "PlayerIni.StrTeaser"},
    {"Text - Nowplaying text when stopped", "PlayerIni.StrNowPlayingEmpty"},
    {"Text - Additional text for system tray icon", "PlayerIni.UserTrayText"},
    {"Text - Stream name when URL hidden", "PlayerIni.StrStreamHideURL"},
    {"Playlist - Start Time calculation track limit", "PlayerIni.CountStartTimeFor"},
    {"Playlist - Open playlist: store file name for playlist tab", "PlayerIni.OpenPlaylistChangeTabFilename"},
    {"Playlist - Confirm \"Delete all\" operation", "PlayerIni.ConfirmPlaylistDeleteAll"},
    {"Playlist - Search always visible", "PlayerIni.SearchAlwaysVisible"},
    {"Playlist - Enable next track preload", "PlayerIni.Preload"},
    {"Playlist - Preload next track buffer (ms)", "PlayerIni.PreloadTime"},
    {"Playlist - Preload network streams only", "PlayerIni.PreloadNetworkOnly"},
    {"Drag-n-Drop - Sort tracks alphabetically", "PlayerIni.DragNDropSort"},
    {"Logging - Create Teaser log", "PlayerIni.TeaserLog"},
    {"Logging - Playback debug log", "PlayerIni.PlaybackDebugLog"},
    {"Logging - Sweeper debug log", "PlayerIni.SweeperDebugLog"},
    {"Audio - Disable tag reading", "SystemIni.DisableTags"},
    {"Audio - Skip cache validation when reading tags", "SystemIni.SkipCacheValidation"},
    {"Audio - Code page for non-unicode tags (0 - use system default)", "SystemIni.AnsiCodePage"},
    {"Audio - Read tags in a separate process", "SystemIni.TagReadHelper"},
    {"Audio - Improve seeking, gap killer and mix point precision for MP3 and chained OGG tracks (slows down track start)", "PlayerIni.PrescanMP3"},
    {"Audio - Process 0-9 jingles with main DSP (only when played on the main device)", "PlayerIni.ProcessJingles"},
    {"Audio - Do not use Media Foundation codecs", "SystemIni.DisableMFCodecs"},
    {"Audio - Device stall check", "SystemIni.DeviceStallCheck"},
    {"Mic - DirectSound Prebuffer (sec)", "PlayerIni.MicPrebuffer"},
    {"Mic - WASAPI Prebuffer (ms)", "SystemIni.InputWasapiBufSize"},
    {"Video - Log playback events", "PlayerIni.VideoLog"},
    {"Fading - fade out on pause (ms)", "PlayerIni.PauseFadeOut"},
    {"Fading - Auto Intro fade in (ms)", "PlayerIni.AutoIntroFadeIn"},
    {"Fading - Auto Intro fade out (ms)", "PlayerIni.AutoIntroFadeOut"},
    {"Fading - Mic Bed fade in (ms)", "SystemIni.MicBedFadeIn"},
    {"Fading - Mic Bed fade out (ms)", "SystemIni.MicBedFadeOut"},
    {"Disable screensaver", "SystemIni.DisableScreensaver"},
    {"Smooth level meter", "PlayerIni.SmoothLevelGraph"},
    {"Turn off visualization and level display", "SystemIni.DisableVisThread"},
    {"Broadcast - Internal server buffer size (ms)", "PlayerIni.InternalServerBufferSizeMs"},
    {"Broadcast - Do not send empty title when playback stopped", "PlayerIni.DoNotSendEmptyTitleWhenStopped"},
    {"Broadcast - Keep broadcast state (on/of) after restart", "PlayerIni.KeepBroadcastStateOnRestart"},
    {"Track List - Track selection timeout (ms)", "PlayerIni.TrackListSelectTimeout"},
    {"Stream playback - Disable title sync", "PlayerIni.DisableTitleSync"},
    {"Stream playback - Network connect attempts", "PlayerIni.StreamRestartAttempts"},
    {"Stream playback - Delay between connect attempts (ms)", "PlayerIni.StreamRestartTimeoutMS"},
    {"Stream playback - Stream stall timeout (ms)", "PlayerIni.StreamStallTimeout"},
    {"Stream playback - Proxy server", "SystemIni.InetStreamProxy"},
    {"Stream playback - User Agent", "SystemIni.StreamUserAgent"},
    {"getfile command - delete files to recycle bin", "PlayerIni.GetFileDeleteToRecycleBin"},
    {"Album Cover - image size for saving and export (px)", "PlayerIni.ArtworkSize"},
    {"Album Cover - try reading cover art from folder", "SystemIni.ReadCoverArtFromFolder"},
    {"Accessibility - Use text UI for VST plugins", "SystemIni.ScreenReaderVSTTextUI"},
    {"Weather - data expiration (hours)", "PlayerIni.WeatherValidPeriod"},
    {"Search - Search delay (ms)", "PlayerIni.SearchDelay"},
    {"Search - Maximum number of returned items", "PlayerIni.SearchMaxResults"},
    {"Relay - check for silence when relaying a network stream", "PlayerIni.RelayStreamCheckSilence"},
    {"Notification - Filter encoder connection errors", "PlayerIni.NotifyFilterEncoderErrors"},
    {"Sweeper - Minimum time to sweep (ms)", "PlayerIni.SweeperMinTime"},
    {"UI - Additional Zone stays when main window minimized, add icon on taskbar", "PlayerIni.AdditionalZoneOnTaskbar"},
    {"UI - Use Edge engine for web browser", "PlayerIni.UseEdgeBrowser"},
    {"UI - Confirmation when broadcasting is turned on", "PlayerIni.BroadcastOnConfirm"},
    {"UI - Confirmation when broadcasting is turned off", "PlayerIni.BroadcastOffConfirm"},
    {"UI - Mark played files in the playlist", "PlayerIni.MarkPlayedFiles"},
    {"Legacy - Use APEv2 tag for FLAC", "SystemIni.UseAPEv2TagForFlac"},
};

// Code pages are unsigned 32-bit numbers, held in a wider property.
bool advancedUnsigned32(const QString &AInternalName)
{
    // Only this one setting gets the 0..4294967295 range check in Apply; any other LongLong
    // property accepts the full signed 64-bit range.
    return AInternalName == QLatin1String("SystemIni.AnsiCodePage");
}

// Builds the operator message, e.g. "Search - Search delay (ms)", "abc" and "integer value" give:
// "Search - Search delay (ms)": 'abc' is not a valid integer value.
QString advancedInvalid(const TAdvancedRowDef &ARow, const QString &AText, const char *AKind)
{
    return QStringLiteral("\"%1\": '%2' is not a valid %3.").arg(QString::fromUtf8(ARow.Caption), AText,
                                                                  QString::fromLatin1(AKind));
}

} // namespace

TAdvancedSettings::TAdvancedSettings(QObject *APlayerIni, QObject *ASystemIni, const QLocale &ALocale)
    : FPlayerIni(APlayerIni)
    , FSystemIni(ASystemIni)
    , FLocale(ALocale)
{
    // OmitGroupSeparator keeps Read from writing 1500.5 as "1,500.5" in an English locale.
    // RejectGroupSeparator makes Apply refuse such text, so a separator can't be mistaken for a
    // decimal point.
    FLocale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
}

QObject *TAdvancedSettings::Target(const QString &AInternalName, QString *AProperty) const
{
    static const QString player = QStringLiteral("PlayerIni.");
    static const QString system = QStringLiteral("SystemIni.");
    // Strips the prefix, e.g. "PlayerIni.Preload" gives property "Preload" on FPlayerIni.
    // AProperty is left untouched when neither prefix matches, and the result is then nullptr.
    if (AInternalName.startsWith(player)) {
        *AProperty = AInternalName.mid(player.size());
        return FPlayerIni;
    }
    if (AInternalName.startsWith(system)) {
        *AProperty = AInternalName.mid(system.size());
        return FSystemIni;
    }
    return nullptr;
}

QList<TAdvancedRow> TAdvancedSettings::Read() const
{
    QList<TAdvancedRow> rows;
    for (const TAdvancedRowDef &def : kAdvancedRows) {
        TAdvancedRow row;
        row.Caption = QString::fromUtf8(def.Caption);
        row.InternalName = QString::fromLatin1(def.Name);
        QString prop;
        // A row whose name has no known prefix keeps an empty Value, so it is not shown as a
        // choice either.
        if (QObject *o = Target(row.InternalName, &prop)) {
            const QVariant v = o->property(prop.toLatin1().constData());
            // Booleans become "True"/"False", the two words Apply parses back. Doubles use the
            // shortest text that round-trips in FLocale, e.g. 0.1 gives "0.1", or "0,1" in a comma
            // locale. Any other type uses QVariant's text conversion.
            switch (v.metaType().id()) {
            case QMetaType::Bool:
                row.Value = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
                break;
            case QMetaType::Double:
                row.Value = FLocale.toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
                break;
            default:
                row.Value = v.toString();
                break;
            }
        }
        // Decided from the text, not the property type, so a string setting that currently reads
        // exactly "True" or "False" is also offered as a choice.
        row.Choice = row.Value == QLatin1String("True") || row.Value == QLatin1String("False");
        rows << row;
    }
    return rows;
}

TAdvancedSettings::TApplyResult TAdvancedSettings::Apply(const QStringList &AValues) const
{
    // A converted value waiting to be written. Collecting these first means a failing row leaves
    // every setting unchanged.
    struct TWrite
    {
        QObject *Object;
        QMetaProperty Property;
        QVariant Value;
    };
    QList<TWrite> writes;
    for (int i = 0; i < kRowCount; ++i) {
        const TAdvancedRowDef &def = kAdvancedRows[i];
        const QString name = QString::fromLatin1(def.Name);
        // A missing entry counts as empty text: a string setting is then cleared, while any
        // numeric or Boolean setting reports an error. Entries past kRowCount are ignored.
        const QString text = i < AValues.size() ? AValues.at(i) : QString();
        QString propName;
        QObject *o = Target(name, &propName);
        if (!o)
            continue;
        const QMetaObject *mo = o->metaObject();
        const int index = mo->indexOfProperty(propName.toLatin1().constData());
        // The name matched a prefix, but the object has no property of that name. This stops the
        // whole apply like a conversion error.
        if (index < 0)
            return {i, QStringLiteral("\"%1\": no setting %2.").arg(QString::fromUtf8(def.Caption), name)};
        const QMetaProperty p = mo->property(index);
        const QString t = text.trimmed();
        bool ok = false;
        QVariant value;
        switch (p.metaType().id()) {
        // Accepts True/False in any letter case. Otherwise any integer is accepted, with 0 as
        // false and every other number as true, e.g. "2" is true. Text such as "yes" or an empty
        // entry is refused.
        case QMetaType::Bool:
            if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
                value = true;
            } else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
                value = false;
            } else {
                const qlonglong n = t.toLongLong(&ok);
                if (!ok)
                    return {i, advancedInvalid(def, text, "Boolean value")};
                value = n != 0;
            }
            break;
        case QMetaType::Int: {
            // toInt fails for text outside the int range as well as for non-numbers.
            const int n = t.toInt(&ok);
            if (!ok)
                return {i, advancedInvalid(def, text, "integer value")};
            value = n;
            break;
        }
        case QMetaType::LongLong: {
            const qlonglong n = t.toLongLong(&ok);
            // For the code page, "-1" and "4294967296" parse but are refused, while "65001"
            // passes. For other LongLong settings, only parsing matters.
            const bool inRange = !advancedUnsigned32(name) || (n >= 0 && n <= qlonglong(std::numeric_limits<quint32>::max()));
            if (!ok || !inRange)
                return {i, advancedInvalid(def, text, advancedUnsigned32(name) ? "number from 0 to 4294967295" : "integer value")};
            value = n;
            break;
        }
        case QMetaType::Double: {
            // Parsed with FLocale, the format Read used. Infinite or NaN results are refused so
            // that only real numbers are written.
            const double d = FLocale.toDouble(t, &ok);
            if (!ok || !std::isfinite(d))
                return {i, advancedInvalid(def, text, "floating point value")};
            value = d;
            break;
        }
        case QMetaType::QString:
            // The untrimmed text is stored, so leading and trailing spaces in a string setting are
            // kept.
            value = text;
            break;
        default:
            // Any other property type has no text conversion here and stops the apply.
            return {i, QStringLiteral("\"%1\": the setting cannot be edited as text.").arg(QString::fromUtf8(def.Caption))};
        }
        writes << TWrite{o, p, value};
    }
    // Reached only when every row converted. The writes follow table order.
    for (const TWrite &w : writes)
        w.Property.write(w.Object, w.Value);
    return {};
}

} // namespace orvanta
