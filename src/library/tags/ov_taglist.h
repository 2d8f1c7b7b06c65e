#pragma once

// The installation's list of user tags, "tagslist.lst" in the data folder: an INI text with one section per
// tag in tag order, each with the key "Color", the tag's colour as a decimal 24-bit BGR number (red in the
// low byte). Nothing sorts the tags: the order of the sections is the order shown everywhere.

#include "core/settings/com_colors.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct TOVTrackTag
{
    QString Name;
    TColor Color = 0xFFFFFF;
};
using TOVTrackTags = QList<TOVTrackTag>;

namespace orvanta::library {

inline constexpr TColor kTagWhite = 0xFFFFFF;

// The tags of AFileName in file order; a missing file gives none. What cannot be taken is left out and
// named in ASkipped: a section met again (letter case ignored) is skipped, a "Color" that is not a number in
// 0 .. 0xFFFFFF leaves the tag white. A section without "Color" is white without a note.
TOVTrackTags LoadOVTrackTags(const QString &AFileName, QStringList *ASkipped = nullptr);

// Rewrites AFileName with exactly ATags in order (names lose "[" and "]"), through a flushed temporary file
// renamed over it. False with AError when it could not be written; the old file is then unchanged.
bool SaveOVTrackTags(const QString &AFileName, const TOVTrackTags &ATags, QString *AError = nullptr);

// Tag name (letter case ignored) to colour.
class TTagColors
{
public:
    TTagColors() = default;
    explicit TTagColors(const TOVTrackTags &ATags);
    bool Contains(const QString &AName) const { return FColors.contains(AName.toCaseFolded()); }
    // ADefault for a tag that is not in the list.
    TColor Color(const QString &AName, TColor ADefault) const { return FColors.value(AName.toCaseFolded(), ADefault); }
    bool IsEmpty() const { return FColors.isEmpty(); }

private:
    QHash<QString, TColor> FColors;
};

// White text on a chip whose luminance is below 150, else black.
TColor GetTrackTagFontColor(TColor ABackColor);

// A name as it may stand in the file: without "[" and "]".
QString CleanTagName(const QString &AName);

// The tags of a track's tag text (tab-separated) without parts that are blank after trimming.
QStringList SplitTrackTags(const QString &ATags);

} // namespace orvanta::library
