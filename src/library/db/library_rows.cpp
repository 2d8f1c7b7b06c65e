/*
 * Fills library rows and converts and checks their texts. TLibraryRowHolder keeps each converted
 * text in its own std::string and points the row's string_view at it, so a row built from a
 * TPlaylistEntry reads like one whose views point at database bytes. AppendUtf8 does the UTF-16 to
 * UTF-8 step for those texts. IsPlainUtf8 tells whether UTF-8 bytes pass SQLite's UTF-16
 * conversion unchanged.
 */
#include "library/db/library_rows.h"

#include <cstring>
#include <utility>

void TLibraryRowHolder::SetText(TLibraryRow::TText AText, QStringView AValue)
{
    // The view is reset after every write because clearing or assigning the string may move its
    // buffer. A view stays valid until the next SetText of the same field. Copying is deleted
    // because a copy's views would still point into this holder's store.
    std::string &s = FStore[std::size_t(AText)];
    s.clear();
    orvanta::library::AppendUtf8(s, AValue);
    Row.Text[std::size_t(AText)] = s;
}

void TLibraryRowHolder::SetText(TLibraryRow::TText AText, std::string_view AUtf8)
{
    std::string &s = FStore[std::size_t(AText)];
    s.assign(AUtf8);
    Row.Text[std::size_t(AText)] = s;
}

void TLibraryRowHolder::SetEntry(const TPlaylistEntry &E)
{
    Row.TrackId = E.TrackId;
    Row.Duration = E.Duration;
    Row.Rating = E.Rating;
    Row.Gender = E.Gender;
    Row.PlayCount = E.PlayCount;
    Row.CueIn = E.CueIn;
    Row.CueOut = E.CueOut;
    using T = TLibraryRow;
    const std::pair<T::TText, const QString *> texts[] = {
        {T::Filename, &E.Filename}, {T::Title, &E.Title}, {T::Artist, &E.Artist}, {T::Album, &E.Album},
        {T::Year, &E.Year}, {T::Comment, &E.Comment}, {T::Genre, &E.Genre}, {T::DateAdded, &E.DateAdded},
        {T::BPM, &E.BPM}, {T::Language, &E.Language}, {T::DateLastPlayed, &E.DateLastPlayed},
        {T::Identifier, &E.Identifier}, {T::StartDate, &E.StartDate}, {T::EndDate, &E.EndDate},
        {T::TagsList, &E.TagsList}};
    for (const auto &[field, value] : texts)
        SetText(field, QStringView(*value));
}

namespace orvanta::library {

void AppendUtf8(std::string &AOut, QStringView AText)
{
    const char16_t *s = AText.utf16();
    const qsizetype n = AText.size();
    const std::size_t start = AOut.size();
    // The worst case is reserved up front and trimmed at the end. A surrogate pair is two units
    // but only four bytes, so three bytes per unit is always enough.
    AOut.resize(start + std::size_t(n) * 3); // at most three bytes per UTF-16 unit
    char *d = AOut.data() + start;
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = s[i];
        if (c < 0x80) {
            *d++ = char(c);
            continue;
        }
        // A high surrogate followed by a low one becomes one code point. For example, D83D DE00
        // gives 0x1F600 and the bytes F0 9F 98 80. A lone surrogate stays below 0x10000 and takes
        // the three-byte branch.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x800) {
            *d++ = char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *d++ = char(0xE0 | (c >> 12));
            *d++ = char(0x80 | ((c >> 6) & 0x3F));
        } else {
            *d++ = char(0xF0 | (c >> 18));
            *d++ = char(0x80 | ((c >> 12) & 0x3F));
            *d++ = char(0x80 | ((c >> 6) & 0x3F));
        }
        *d++ = char(0x80 | (c & 0x3F));
    }
    AOut.resize(std::size_t(d - AOut.data()));
}

bool IsPlainUtf8(const char *AText, std::size_t ALength)
{
    const auto *p = reinterpret_cast<const unsigned char *>(AText);
    const unsigned char *const end = p + ALength;
    while (p < end) {
        // Eight ASCII bytes at a time: most texts are ASCII.
        if (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if ((w & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        const auto cont = [&](std::ptrdiff_t AAt) { return p + AAt < end && (p[AAt] & 0xC0) == 0x80; };
        // C0 and C1 are refused as lead bytes because they could only encode code points below
        // 0x80.
        if (b >= 0xC2 && b <= 0xDF) {
            if (!cont(1))
                return false;
            p += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            if (!cont(1) || !cont(2))
                return false;
            const unsigned c = ((b & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            // Refuses overlong forms, surrogates and U+FFFE/U+FFFF. For example, EF BF BF decodes
            // to 0xFFFF and fails.
            if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) || c >= 0xFFFE)
                return false;
            p += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            if (!cont(1) || !cont(2) || !cont(3))
                return false;
            const unsigned c = ((b & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
            if (c < 0x10000 || c > 0x10FFFF)
                return false;
            p += 4;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace orvanta::library
