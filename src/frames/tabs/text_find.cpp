/*
 * Finds and replaces text in the notepad, and turns the save dialog's name and the size box's text
 * into values. Whole-word matching rejects a hit that has a letter, a digit or an underscore on
 * either side.
 */
#include "frames/tabs/text_find.h"

#include <QFileInfo>

namespace {

bool IsWordChar(QChar AChar)
{
    return AChar.isLetterOrNumber() || AChar == u'_';
}

} // namespace

int FindStartPos(int ASelStart, int ASelLength)
{
    return ASelLength > 0 ? ASelStart + ASelLength : 0;
}

int FindTextFrom(const QString &AText, const QString &AWhat, int AFrom, const TFindOptions &AOptions)
{
    if (AWhat.isEmpty())
        return -1;
    const Qt::CaseSensitivity cs = AOptions.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // A negative start counts as 0.
    qsizetype from = qMax(AFrom, 0);
    while (from <= AText.size()) {
        const qsizetype hit = AText.indexOf(AWhat, from, cs);
        if (hit < 0)
            return -1;
        const qsizetype end = hit + AWhat.size();
        const bool wordOk = !AOptions.WholeWord
                            || ((hit == 0 || !IsWordChar(AText.at(hit - 1)))
                                && (end >= AText.size() || !IsWordChar(AText.at(end))));
        if (wordOk)
            return int(hit);
        // A rejected hit retries one character further on. For "an" as a whole word in "banana
        // an", the hits at 1 and 3 are rejected, and the one at 7 is returned.
        from = hit + 1;
    }
    return -1;
}

QList<int> ReplaceAllHits(const QString &AText, const QString &AWhat, const TFindOptions &AOptions)
{
    QList<int> hits;
    int from = 0;
    for (;;) {
        const int hit = FindTextFrom(AText, AWhat, from, AOptions);
        if (hit < 0)
            break;
        hits << hit;
        // The next search starts after the hit, so hits never overlap; "aa" in "aaa" yields only
        // 0.
        from = hit + int(AWhat.size());
    }
    return hits;
}

QString ReplaceAllText(const QString &AText, const QString &AWhat, const QString &AWith,
                       const TFindOptions &AOptions)
{
    QString out = AText;
    const QList<int> hits = ReplaceAllHits(AText, AWhat, AOptions);
    // Replacing from the last hit backwards keeps the earlier offsets valid when the replacement
    // has a different length.
    for (auto it = hits.crbegin(); it != hits.crend(); ++it)
        out.replace(*it, AWhat.size(), AWith);
    return out;
}

QString NotesSaveName(const QString &AName, int AFilterIndex)
{
    if (!QFileInfo(AName).suffix().isEmpty())
        return AName;
    return AName + (AFilterIndex == 1 ? QStringLiteral(".txt") : QStringLiteral(".rtf"));
}

int NotesFontSize(const QString &AText)
{
    bool ok = false;
    const int size = AText.trimmed().toInt(&ok);
    // Only values from 1 to 1638 points are accepted; anything else gives 10.
    return ok && size > 0 && size <= 1638 ? size : 10;
}
