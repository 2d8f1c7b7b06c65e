#pragma once

// A library's tracks as the library reply needs them: texts as UTF-8 bytes straight from the database, no
// QString or QVariant per field. Rows are read a page at a time into one buffer.

#include "core/items/basetype.h"

#include <QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TLibraryRow
{
    enum TText {
        Filename, Title, Artist, Album, Year, Comment, Genre, DateAdded, BPM, Language, DateLastPlayed, Identifier,
        StartDate, EndDate, TagsList, TextCount
    };
    // UTF-8. A text whose UTF-16 form held an unpaired surrogate keeps it in the three-byte form (ED A0..BF xx),
    // so the text is exactly the one the Qt driver reads.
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

// The rows of one page: texts appended in TText order for each row, then Finish makes the views.
class TLibraryRowPage
{
public:
    void Clear();
    // A new row; its texts follow with AddText.
    TLibraryRow &NewRow();
    void AddText(std::string_view AUtf8);
    void AddText(QStringView AText);
    // A whole row from an entry (the Qt SQL path).
    void AddEntry(const TPlaylistEntry &E);
    // Points the rows' texts into the buffer; call once after the last row.
    void Finish();
    std::size_t Size() const { return FRows.size(); }
    const TLibraryRow &Row(std::size_t AIndex) const { return FRows[AIndex]; }

private:
    std::string FBytes;
    std::vector<TLibraryRow> FRows;
    std::vector<std::uint32_t> FEnds; // end of each text in FBytes, TextCount per row
};

namespace orvanta::library {

// UTF-16 to UTF-8, unpaired surrogates in their three-byte form.
void AppendUtf8(std::string &AOut, QStringView AText);

// True when the bytes are UTF-8 that SQLite's UTF-16 conversion keeps as they are: well-formed, no U+FFFE or
// U+FFFF (which it turns into U+FFFD).
bool IsPlainUtf8(const char *AText, std::size_t ALength);

} // namespace orvanta::library
