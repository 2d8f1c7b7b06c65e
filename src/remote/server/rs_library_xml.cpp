#include "remote/server/rs_library_xml.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

namespace orvanta::remote {

namespace {

enum TByteKind : unsigned char { bkCopy, bkEntity, bkDrop, bkLeadED, bkLeadEF };

constexpr std::array<TByteKind, 256> makeKinds()
{
    std::array<TByteKind, 256> k{};
    for (int b = 0; b < 0x20; ++b)
        k[std::size_t(b)] = bkDrop;
    for (const unsigned char b : {'&', '<', '>', '"', '\'', '\r', '\n', '\t'})
        k[b] = bkEntity;
    k[0xED] = bkLeadED;
    k[0xEF] = bkLeadEF;
    return k;
}

constexpr std::array<TByteKind, 256> kKinds = makeKinds();

std::string_view entityOf(unsigned char AByte)
{
    switch (AByte) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&#39;";
    case '\r': return "&#13;";
    case '\n': return "&#10;";
    default: return "&#09;";
    }
}

constexpr std::size_t kLongestEntity = 6;

char *put(char *ADest, std::string_view AText)
{
    std::memcpy(ADest, AText.data(), AText.size());
    return ADest + AText.size();
}

// The text escaped. The input is UTF-8 in which unpaired surrogates may stand in their three-byte form
// (ED A0..BF xx): those, U+FFFE and U+FFFF (EF BF BE/BF) and the controls other than CR, LF and TAB are
// left out, as EscapeXml leaves them out of the UTF-16 form.
char *escape(char *ADest, std::string_view AText)
{
    const auto *p = reinterpret_cast<const unsigned char *>(AText.data());
    const unsigned char *const end = p + AText.size();
    while (p < end) {
        const unsigned char *run = p;
        while (p < end && kKinds[*p] == bkCopy)
            ++p;
        if (p != run) {
            std::memcpy(ADest, run, std::size_t(p - run));
            ADest += p - run;
            if (p == end)
                break;
        }
        const unsigned char b = *p;
        std::ptrdiff_t skip = 0; // bytes left out
        switch (kKinds[b]) {
        case bkEntity:
            ADest = put(ADest, entityOf(b));
            ++p;
            continue;
        case bkDrop:
            skip = 1;
            break;
        case bkLeadED:
            skip = end - p >= 2 && p[1] >= 0xA0 ? 3 : 0;
            break;
        case bkLeadEF:
            skip = end - p >= 3 && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF) ? 3 : 0;
            break;
        default:
            break;
        }
        if (skip == 0) {
            *ADest++ = char(b);
            ++p;
        } else {
            p += std::min(skip, end - p);
        }
    }
    return ADest;
}

char *attr(char *ADest, std::string_view AName, std::string_view AValue)
{
    ADest = put(ADest, AName);
    ADest = put(ADest, "=\"");
    ADest = escape(ADest, AValue);
    return put(ADest, "\" ");
}

char *attr(char *ADest, std::string_view AName, qint64 AValue)
{
    ADest = put(ADest, AName);
    ADest = put(ADest, "=\"");
    ADest = std::to_chars(ADest, ADest + 20, AValue).ptr;
    return put(ADest, "\" ");
}

// Every name, quote and blank of the line, and the numbers at their longest, with room to spare.
constexpr std::size_t kLineFrame = 512;

} // namespace

std::size_t LibraryTrackXmlBound(const TLibraryRow &ARow)
{
    std::size_t n = kLineFrame;
    for (const std::string_view t : ARow.Text)
        n += t.size() * kLongestEntity;
    return n;
}

char *WriteLibraryTrackXml(char *ADest, const TLibraryRow &R)
{
    using T = TLibraryRow;
    char *d = put(ADest, "<Track ");
    d = attr(d, "title", R.Text[T::Title]);
    d = attr(d, "artist", R.Text[T::Artist]);
    d = attr(d, "album", R.Text[T::Album]);
    d = attr(d, "year", R.Text[T::Year]);
    d = attr(d, "comment", R.Text[T::Comment]);
    d = attr(d, "genre", R.Text[T::Genre]);
    d = attr(d, "filename", R.Text[T::Filename]);
    d = attr(d, "duration", R.Duration);
    d = attr(d, "DateAdded", R.Text[T::DateAdded]);
    d = attr(d, "BPM", R.Text[T::BPM]);
    d = attr(d, "Rating", R.Rating);
    d = attr(d, "Language", R.Text[T::Language]);
    d = attr(d, "Gender", R.Gender);
    d = attr(d, "PlayCount", R.PlayCount);
    d = attr(d, "DateLastPlayed", R.Text[T::DateLastPlayed]);
    d = attr(d, "Identifier", R.Text[T::Identifier]);
    d = attr(d, "StartDate", R.Text[T::StartDate]);
    d = attr(d, "EndDate", R.Text[T::EndDate]);
    d = attr(d, "TagsList", R.Text[T::TagsList]);
    d = attr(d, "CueIn", R.CueIn);
    d = attr(d, "CueOut", R.CueOut);
    // The library select reads no custom fields: they stay empty, as they always were in this reply.
    return put(d, "OVField1=\"\" OVField2=\"\" OVField3=\"\" OVField4=\"\" OVField5=\"\" />");
}

} // namespace orvanta::remote
