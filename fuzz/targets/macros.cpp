// Title and date macros of formats, event commands and file names; the weather file they read.

#include "fuzz_targets.h"

#include "core/items/basetype.h"
#include "core/items/ov_macros.h"

namespace orvanta::fuzz {

namespace {
// The clock is fixed, so date and time macros expand the same way on every run of one input.
const QDateTime kNow(QDate(2026, 12, 31), QTime(23, 59, 30));
}

// The first byte holds the flags; a "\n===\n" line splits the template from the weather file.
void runMacros(const std::uint8_t *Data, std::size_t Size)
{
    // An empty input has no flag byte to read.
    if (Size == 0)
        return;
    const int flags = Data[0];
    const QByteArray rest(reinterpret_cast<const char *>(Data + 1), qsizetype(Size - 1));
    // For the bytes A, newline, ===, newline, B, split is 1: the template is A, and mid(split + 5)
    // skips the five-byte separator, so the weather file gets B. With no separator, that file is
    // written empty.
    const qsizetype split = rest.indexOf("\n===\n");
    const QString text = QString::fromUtf8(split < 0 ? rest : rest.left(split));
    const QString weatherIni = scratchFile(QStringLiteral("weather.ini"));
    const QByteArray weather = split < 0 ? QByteArray() : rest.mid(split + 5);
    writeScratch(weatherIni, reinterpret_cast<const std::uint8_t *>(weather.constData()), std::size_t(weather.size()));

    TPlaylistEntry e;
    e.Title = QStringLiteral("Title %artist ?dd");
    e.Artist = QStringLiteral("Artist");
    e.Filename = QStringLiteral("/music/Artist - Title.mp3");
    e.Duration = 215000;
    // The entry and the callbacks are fixed, so only the template, the flags and the weather file
    // vary from input to input.
    TitleMacroContext title{kNow, weatherIni, [] { return QStringLiteral("Next %title"); }, [] { return 7; }};
    // The low four flag bits go to the title macros; bits 16 and 32 go to the date macros; bit 64
    // picks % over ? as the weather marker.
    expandTitleMacrosWith(text, e, flags & 15, title);
    DateMacroContext date{kNow, bool(flags & 16), weatherIni};
    expandDateMacrosWith(text, bool(flags & 32), date);
    expandWeatherPlaceholdersFrom(text, (flags & 64) ? QChar(u'%') : QChar(u'?'), weatherIni);
    TrimAtNull(text);
}

QList<QByteArray> seedsMacros()
{
    // The leading bytes 0x0f, 0x30 and 0x48 set the low four bits, then bits 16 and 32, then bits
    // 64 and 8.
    return {QByteArray("\x0f%artist - %title (%len) %yyyy-%mm-%dd %showname %nextsong %listeners %temp"),
            QByteArray("\x30news_?yyyy?mm?dd_?hh.mp3 ?-1d ?+2h ?any ?noeval ?dw ?temp\n===\n?temp=21\n?humidity=40"),
            QByteArray("\x48?temp_f ?wind_speed_tom_m ?wind_name\n===\n?temp_f=70\n?wind_name=N\ntoday_data_valid=1")};
}

} // namespace orvanta::fuzz
