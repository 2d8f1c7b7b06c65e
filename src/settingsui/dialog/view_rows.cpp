/*
 * Builds the binding rows of the View category's page 5: the general view rows and the two rows of
 * its Style inner page. ViewRow gives every row page 5 and inner page 0, converts the Latin-1
 * control and property names and the UTF-8 caption and items, and sets the upper bound. The
 * callers then patch the fields ViewRow does not take: which check box enables a row, the theme
 * list, the unit and the inner page.
 */
#include "settingsui/dialog/view_rows.h"

#include "settingsui/style/window_styles.h"

namespace {

using K = TBindKind;
using T = TBindTarget;

// AItems and AMax default to no list and 0, which rows without a list or upper bound keep.
TBinding ViewRow(const char *AControl, T ATarget, const char *AProperty, K AKind, const char *ACaption,
                 std::initializer_list<const char *> AItems = {}, double AMax = 0)
{
    TBinding b;
    b.Control = QString::fromLatin1(AControl);
    b.Page = 5;
    b.InnerPage = 0;
    b.Target = ATarget;
    b.Property = QString::fromLatin1(AProperty);
    b.Kind = AKind;
    b.Caption = QString::fromUtf8(ACaption);
    b.Max = AMax;
    for (const char *item : AItems)
        b.Items << QString::fromUtf8(item);
    return b;
}

} // namespace

QList<TBinding> ViewSettingsRows()
{
    // Order matters: the EnabledBy lines below address rows by their position in this list.
    QList<TBinding> r{
        ViewRow("cbNPVis", T::Player, "NowPlayingVis", K::Index, "\"On Air\" visualization:",
                {"None", "Track Waveform", "Spectrum (bars)"}),
        ViewRow("chIncludeStreamName", T::Profile, "IncludeStreamNameInTitle", K::Check, "Include stream name in title"),
        ViewRow("edPlaylistTitleFormat", T::Profile, "TitleFormat", K::Text, "Title format:"),
        ViewRow("chChangeStreamUrlDisplay", T::Profile, "HideStreamURL", K::Check,
                "Substitute network stream URL for notifications and streaming title"),
        ViewRow("edStrStreamHideURL", T::Player, "StrStreamHideURL", K::Text, ""),
        ViewRow("cbTimeZone", T::Player, "TimeZoneS", K::Choice, "Change time zone (hours)",
                {"-12:00", "-11:00", "-10:00", "-9:00", "-8:00", "-7:00", "-6:00", "-5:00", "-4:30",
                 "-4:00",  "-3:30",  "-3:00",  "-2:00", "-1:00", "0",     "+1:00", "+2:00", "+3:00",
                 "+3:30",  "+4:00",  "+4:30",  "+5:00", "+5:30", "+5:45", "+6:00", "+6:30", "+7:00",
                 "+8:00",  "+9:00",  "+9:30",  "+10:00", "+11:00", "+12:00", "+13:00"}),
        ViewRow("chForce24h", T::Profile, "ForceClock24h", K::Check, "Force 24h clock"),
        ViewRow("uPlaylistSpacing", T::Profile, "PlaylistItemSpacing", K::Int, "Playlist items spacing", {}, 50),
        ViewRow("uSearchSpacing", T::Profile, "SearchItemSpacing", K::Int, "Search list items spacing", {}, 50),
        ViewRow("cbFNColumn", T::Profile, "FnPlaylistColType", K::Index, "Filename column",
                {"Full path", "File name (full path)", "File name"}),
        ViewRow("chPlaylistGrid", T::Profile, "PlaylistGrid", K::Check, "Grid lines in a playlist"),
        ViewRow("chPlaylistGridHorizontal", T::Profile, "PlaylistGridHorz", K::Check, "Horizontal grid lines only"),
        ViewRow("chShowWeather", T::Profile, "MainWindowInfo", K::OneOrZero,
                "Show weather and humidity in the main window"),
        ViewRow("cbWaveformType", T::System, "WaveformPaintAlgo", K::Index, "Waveform type", {"Peak", "Average"}),
        ViewRow("chFileExplorerTree", T::Player, "UseExplorerTree", K::Check, "Tree View in File Explorer tabs"),
        ViewRow("cbNPBarTrackTitle", T::Profile, "NowPlayingBarTrackTitle", K::Index, "Nowplaying bar track title",
                {"Playlist title", "Broadcast title"}),
    };
    // Index 4 is edStrStreamHideURL, enabled by the substitution check box at index 3; index 11 is
    // chPlaylistGridHorizontal, enabled by chPlaylistGrid at index 10. Inserting or removing a row
    // before them shifts these indices.
    r[4].EnabledBy = QStringLiteral("chChangeStreamUrlDisplay");
    r[11].EnabledBy = QStringLiteral("chPlaylistGrid");
    return r;
}

QList<TBinding> StyleRows()
{
    // Built with no items; UIStyleNames then supplies the list, so the choice follows the styles
    // that exist.
    TBinding theme = ViewRow("cbControlsStyle", T::Profile, "WindowStyle", K::KnownChoice, "UI Theme:");
    theme.Items = UIStyleNames();
    TBinding icons = ViewRow("cbIconSize", T::Profile, "IconScalePercent", K::KnownChoice, "Icon size",
                             {"100%", "110%", "125%", "150%", "175%", "200%", "225%"});
    icons.Unit = QStringLiteral("%");
    // Both rows keep page 5 from ViewRow but move to inner page 1, the Style page.
    for (TBinding *b : {&theme, &icons})
        b->InnerPage = 1;
    return {theme, icons};
}
