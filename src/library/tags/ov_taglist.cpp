/*
 * Reads and writes the tag list file and answers questions about tags. Loading parses the INI text
 * into sections, keeps the first of each name (letter case ignored) and checks each colour, noting
 * each skipped entry for the caller. Saving writes the list back in the given order. TTagColors
 * indexes a loaded list by case-folded name for colour lookups, and the small helpers clean tag
 * names, split a track's tag text and choose a chip's text colour.
 */
#include "library/tags/ov_taglist.h"

#include "core/util/ini_file.h"
#include "core/util/mz_color.h"

#include <QFile>
#include <QSet>

namespace orvanta::library {

namespace {

// The highest colour a tag may hold: 24 bits, so anything above it is refused on load and masked
// off on save.
constexpr TColor kMaxTagColor = 0xFFFFFF;

// One section as read, before duplicate and colour checks; HasColor tells an empty "Color" value
// apart from a missing key.
struct TTagSection
{
    QString Name;
    QString Color;
    bool HasColor = false;
};

// Sections in file order with their first "Color"; duplicates are kept here so the caller can name them.
QList<TTagSection> ReadTagSections(const QString &AText)
{
    // Comment lines start with ";". Key lines before the first section are dropped, and only the
    // first "Color" key of a section counts, matched in any letter case.
    QList<TTagSection> out;
    for (QString line : AText.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // The brackets are cut off but the name is kept untrimmed inside them, so "[ Rock ]"
            // gives " Rock ".
            out.append({line.mid(1, line.size() - 2), QString(), false});
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (out.isEmpty() || eq < 0 || out.last().HasColor)
            continue;
        if (line.left(eq).trimmed().compare(QLatin1String("Color"), Qt::CaseInsensitive) == 0) {
            out.last().Color = line.mid(eq + 1).trimmed();
            out.last().HasColor = true;
        }
    }
    return out;
}

} // namespace

TOVTrackTags LoadOVTrackTags(const QString &AFileName, QStringList *ASkipped)
{
    TOVTrackTags tags;
    QFile f(AFileName);
    // An empty name or a file that cannot be opened gives an empty list, not an error.
    if (AFileName.isEmpty() || !f.open(QIODevice::ReadOnly))
        return tags;
    QSet<QString> seen;
    for (const TTagSection &s : ReadTagSections(decodeTextFile(f.readAll()))) {
        // Case folding makes "Rock" and "ROCK" the same tag, so the later one is reported and
        // dropped.
        const QString key = s.Name.toCaseFolded();
        if (seen.contains(key)) {
            if (ASkipped)
                ASkipped->append(QStringLiteral("Tag \"%1\" is listed twice; the second entry was skipped.").arg(s.Name));
            continue;
        }
        seen.insert(key);
        TOVTrackTag t{s.Name, kTagWhite};
        if (s.HasColor) {
            bool ok = false;
            // Decimal only: "255" is taken, while "0xFF", "-1" or "16777216" leave the tag white
            // and add a note.
            const qlonglong v = s.Color.toLongLong(&ok);
            if (ok && v >= 0 && v <= kMaxTagColor)
                t.Color = TColor(v);
            else if (ASkipped)
                ASkipped->append(QStringLiteral("Tag \"%1\" has an invalid colour \"%2\"; white is used.").arg(s.Name, s.Color));
        }
        tags.append(t);
    }
    return tags;
}

bool SaveOVTrackTags(const QString &AFileName, const TOVTrackTags &ATags, QString *AError)
{
    IniFile ini;
    for (const TOVTrackTag &t : ATags)
        ini.writeInt64(CleanTagName(t.Name), QStringLiteral("Color"), qint64(t.Color) & kMaxTagColor);
    return saveFileAtomically(AFileName, ini.toBytes(), AError);
}

TTagColors::TTagColors(const TOVTrackTags &ATags)
{
    // QHash::insert replaces an existing key, so for two names that differ only in letter case,
    // the later tag's colour wins.
    for (const TOVTrackTag &t : ATags)
        FColors.insert(t.Name.toCaseFolded(), t.Color);
}

TColor GetTrackTagFontColor(TColor ABackColor)
{
    // The result is 0 (black) when the luminance is 150 or more, otherwise white.
    return GetColorLuminance(ABackColor) < 150 ? kTagWhite : 0;
}

QString CleanTagName(const QString &AName)
{
    QString s = AName;
    // Brackets are removed wherever they stand: "a[b]" becomes "ab".
    s.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    return s;
}

QStringList SplitTrackTags(const QString &ATags)
{
    QStringList out;
    // Kept parts are not trimmed: "a\t \t b" gives "a" and " b", and the blank middle part is
    // dropped.
    for (const QString &t : ATags.split(QLatin1Char('\t')))
        if (!t.trimmed().isEmpty())
            out.append(t);
    return out;
}

} // namespace orvanta::library
