/*
 * Builds the command line for the external segue editor from two or three consecutive playlist
 * rows. It converts the fixed 1884-byte little-endian record the editor returns to and from
 * TSegueRecord, then writes the record's times and levels into each matching run of rows. Parsing
 * and encoding walk the same offsets from kTimes: the count at 0, the five time arrays from 4 to
 * 63, the float levels at 64, and the three UTF-16 names from 76, each 602 bytes apart.
 */
#include "frames/playlist/segue_handoff.h"

#include "audio/playlist/playlist.h"
#include "core/items/ov_filetypes.h"
#include "core/settings/com_filetypes.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"

#include <QtEndian>

#include <cstring>

namespace orvanta::playlistview {

namespace {

// The names start right after the three 4-byte levels at 64.
constexpr int kNamesOffset = 76;

const TPlFileType *fileType(int AIndex)
{
    // Null without a profile or for an index out of range.
    if (!Profile || AIndex < 0 || AIndex >= Profile->FileTypes->Count())
        return nullptr;
    return Profile->FileTypes->Items(AIndex);
}

int ms(double ASeconds)
{
    // Truncates toward zero: 1.5 s gives 1500, 0.0019 s gives 1.
    return int(ASeconds * 1000);
}

// Blanks and control characters off both ends, as the editor may pad its names.
QString trimmedName(const QString &AName)
{
    // Only the ends are cut, blanks inside are kept. Every code point up to 0x20 counts, including
    // NUL.
    qsizetype from = 0, to = AName.size();
    while (from < to && AName.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && AName.at(to - 1).unicode() <= 0x20)
        --to;
    return AName.mid(from, to - from);
}

// The record's times: where each field's three values lie.
struct TTimeField
{
    int Offset;
    // A pointer to an int[3] member, so one loop can read or write any of the five time arrays.
    int (TSegueRecord::*Values)[3];
};
constexpr TTimeField kTimes[] = {{4, &TSegueRecord::CueIn},   {16, &TSegueRecord::FadeIn}, {28, &TSegueRecord::FadeOut},
                                 {40, &TSegueRecord::CueOut}, {52, &TSegueRecord::Mix}};

} // namespace

QString SegueEditorProgram()
{
    return QStringLiteral("xfedit");
}

QStringList SegueEditorCommand(const TPlaylist &APlaylist, int ARow, bool AThree, const QString &AProgramFolder,
                               const QString &ASocketName)
{
    // Needs rows ARow and ARow+1. With AThree but no third row, "-fn2=" is passed with an empty
    // name.
    if (ARow < 0 || ARow + 1 >= APlaylist.Count())
        return {};
    QStringList cmd{AProgramFolder + SegueEditorProgram(),
                    QStringLiteral("-fn0=") + APlaylist.GetPlaylistItem(ARow)->FN,
                    QStringLiteral("-fn1=") + APlaylist.GetPlaylistItem(ARow + 1)->FN};
    if (AThree)
        cmd << QStringLiteral("-fn2=")
                   + (ARow + 2 < APlaylist.Count() ? APlaylist.GetPlaylistItem(ARow + 2)->FN : QString());
    // The defaults come from file type 1 and are 0 where that type has the fade or mix switched
    // off, or when there is no such type.
    const TPlFileType *general = fileType(1);
    cmd << QStringLiteral("-deffi=%1").arg(general && general->IsFadeIn ? ms(general->FadeIn) : 0)
        << QStringLiteral("-defmx=%1").arg(general && general->IsMix ? ms(general->Mix) : 0)
        << QStringLiteral("-deffo=%1").arg(general && general->IsFadeOut ? ms(general->FadeOut) : 0)
        << QStringLiteral("-handle=") + ASocketName;
    for (int k = 0; k < 3 && ARow + k < APlaylist.Count(); ++k) {
        const TPlaylistItem &it = *APlaylist.GetPlaylistItem(ARow + k);
        // -1 means the item has no value of its own. Only file types above 1 fill it from the
        // type's seconds; otherwise -1 is passed on.
        int fadeIn = it.FadeIn, mix = it.Mix, fadeOut = it.FadeOut;
        const int typeIndex = ::GetFileTypeIndex(it.FN, it.TrackTitle, it.T.Identifier, 1);
        if (const TPlFileType *type = typeIndex > 1 ? fileType(typeIndex) : nullptr) {
            if (fadeIn == -1)
                fadeIn = ms(type->FadeIn);
            if (mix == -1)
                mix = ms(type->Mix);
            if (fadeOut == -1)
                fadeOut = ms(type->FadeOut);
        }
        // The level is passed as a rounded percent: 0.8 gives 80.
        cmd << QStringLiteral("-fi%1=%2").arg(k).arg(fadeIn) << QStringLiteral("-mx%1=%2").arg(k).arg(mix)
            << QStringLiteral("-fo%1=%2").arg(k).arg(fadeOut) << QStringLiteral("-ci%1=%2").arg(k).arg(it.CueIn)
            << QStringLiteral("-co%1=%2").arg(k).arg(it.CueOut)
            << QStringLiteral("-lv%1=%2").arg(k).arg(qRound(it.Level * 100));
    }
    return cmd;
}

std::optional<TSegueRecord> ParseSegueRecord(const QByteArray &AData, QString *AError)
{
    auto fail = [AError](const QString &AText) {
        if (AError)
            *AError = AText;
        return std::nullopt;
    };
    // The size is checked first, so every fixed offset read below lies inside the data.
    if (AData.size() != SegueRecordSize)
        return fail(QStringLiteral("A segue record has %1 bytes, not %2.").arg(AData.size()).arg(SegueRecordSize));
    TSegueRecord r;
    r.Count = qFromLittleEndian<qint32>(AData.constData());
    if (r.Count != 2 && r.Count != 3)
        return fail(QStringLiteral("A segue record names %1 files, not 2 or 3.").arg(r.Count));
    // Example: FadeIn[2] is read from bytes 28..31? No: from 16 + 4*2, bytes 24..27.
    for (const TTimeField &f : kTimes)
        for (int k = 0; k < 3; ++k)
            (r.*f.Values)[k] = qFromLittleEndian<qint32>(AData.constData() + f.Offset + 4 * k);
    for (int k = 0; k < 3; ++k) {
        r.Level[k] = qFromLittleEndian<float>(AData.constData() + 64 + 4 * k);
        const char *at = AData.constData() + kNamesOffset + 2 * SegueNameChars * k;
        QString name;
        // A name ends at its first zero unit, or after 301 units.
        for (int c = 0; c < SegueNameChars; ++c) {
            const char16_t ch = qFromLittleEndian<quint16>(at + 2 * c);
            if (ch == 0)
                break;
            name.append(QChar(ch));
        }
        r.Names[k] = name;
    }
    return r;
}

QByteArray EncodeSegueRecord(const TSegueRecord &ARecord)
{
    QByteArray out(SegueRecordSize, '\0');
    qToLittleEndian<qint32>(ARecord.Count, out.data());
    for (const TTimeField &f : kTimes)
        for (int k = 0; k < 3; ++k)
            qToLittleEndian<qint32>((ARecord.*f.Values)[k], out.data() + f.Offset + 4 * k);
    for (int k = 0; k < 3; ++k) {
        qToLittleEndian<float>(ARecord.Level[k], out.data() + 64 + 4 * k);
        // Names are cut to 300 units, so the zero-filled buffer leaves at least one zero unit
        // ending each name.
        const QString name = ARecord.Names[k].left(SegueNameChars - 1);
        for (int c = 0; c < name.size(); ++c)
            qToLittleEndian<quint16>(name.at(c).unicode(), out.data() + kNamesOffset + 2 * SegueNameChars * k + 2 * c);
    }
    return out;
}

QVector<int> ApplySegueRecord(TPlaylist &APlaylist, const TSegueRecord &ARecord)
{
    QVector<int> changed;
    const int n = ARecord.Count;
    if (n < 2 || n > 3)
        return changed;
    QString names[3];
    for (int k = 0; k < n; ++k)
        names[k] = trimmedName(ARecord.Names[k]);
    auto same = [&](int ARow, int AK) {
        return APlaylist.GetPlaylistItem(ARow)->FN.compare(names[AK], Qt::CaseInsensitive) == 0;
    };
    // Any negative time is stored as -1.
    auto time = [](int AValue) { return AValue < 0 ? -1 : AValue; };
    // A run is n consecutive rows whose names match the record's names in order.
    for (int i = 0; i + n <= APlaylist.Count(); ++i) {
        bool match = true;
        for (int k = 0; k < n && match; ++k)
            match = same(i + k, k);
        if (!match)
            continue;
        for (int k = 0; k < n; ++k) {
            TPlaylistItem &it = *APlaylist.GetPlaylistItem(i + k);
            it.CueIn = time(ARecord.CueIn[k]);
            it.CueOut = time(ARecord.CueOut[k]);
            it.FadeIn = time(ARecord.FadeIn[k]);
            it.FadeOut = time(ARecord.FadeOut[k]);
            it.Mix = time(ARecord.Mix[k]);
            it.Level = ARecord.Level[k];
            it.InfoLoaded = false;
            changed << i + k;
        }
        // Runs do not overlap: the next one starts after this one's last file.
        i += n - 1;
    }
    return changed;
}

} // namespace orvanta::playlistview
