#pragma once

// A library's tracks as the library reply needs them: texts as UTF-8 bytes straight from the database, no
// QString or QVariant per field.

#include "core/items/basetype.h"

#include <QStringView>

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

struct TLibraryRow
{
    enum TText {
        Filename, Title, Artist, Album, Year, Comment, Genre, DateAdded, BPM, Language, DateLastPlayed, Identifier,
        StartDate, EndDate, TagsList, TextCount
    };
    // UTF-8. A text whose UTF-16 form held an unpaired surrogate keeps it in the three-byte form (ED A0..BF xx),
    // so the text is exactly the one the Qt driver reads. Valid only during the callback.
    std::array<std::string_view, TextCount> Text;
    qint64 TrackId = -1;
    qint64 Duration = 0;
    int Rating = 0;
    int Gender = 0;
    int PlayCount = 0;
    int CueIn = -1;
    int CueOut = -1;
};

using TLibraryRowCallback = std::function<void(const TLibraryRow &)>;

// A row with texts of its own, for texts that had to be converted.
class TLibraryRowHolder
{
public:
    TLibraryRowHolder() = default;
    TLibraryRowHolder(const TLibraryRowHolder &) = delete;
    TLibraryRowHolder &operator=(const TLibraryRowHolder &) = delete;

    TLibraryRow Row;
    void SetText(TLibraryRow::TText AText, QStringView AValue);
    void SetText(TLibraryRow::TText AText, std::string_view AUtf8);
    // Every field from an entry (the Qt SQL path).
    void SetEntry(const TPlaylistEntry &E);

private:
    std::array<std::string, TLibraryRow::TextCount> FStore;
};

namespace orvanta::library {

// UTF-16 to UTF-8, unpaired surrogates in their three-byte form.
void AppendUtf8(std::string &AOut, QStringView AText);

// True when the bytes are UTF-8 that SQLite's UTF-16 conversion keeps as they are: well-formed, no U+FFFE or
// U+FFFF (which it turns into U+FFFD).
bool IsPlainUtf8(const char *AText, std::size_t ALength);

} // namespace orvanta::library
