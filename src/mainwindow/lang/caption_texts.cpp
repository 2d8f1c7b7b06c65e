/*
 * Builds the main window's caption and its status-bar panel texts by plain concatenation, so no
 * piece is ever read as a format string. ComposeCaption's result is meant to pass through
 * CollapseCaptionBlanks afterwards.
 */
#include "mainwindow/lang/caption_texts.h"

#include "core/items/ov_specialitems.h"
#include "core/settings/com_lang.h"
#include "core/util/mz_text.h"

namespace orvanta::lang {

QString ComposeCaption(const TCaptionParts &AParts)
{
    QString bracket;
    if (!AParts.LastEventTitle.isEmpty()) {
        QString schedule;
        // The schedule file's name is added only when its title differs from the profile's, so a
        // schedule sharing the profile's title puts nothing before the event.
        if (GetTitleFromFileName(AParts.ScheduleFile) != GetTitleFromFileName(AParts.ProfileFile))
            schedule = itemNamePart(AParts.ScheduleFile) + u'/';
        bracket = u'[' + schedule + AParts.LastEventTitle + u']';
    }
    const bool playlist = !AParts.PlaylistFile.isEmpty();
    // Without a playlist file the three conditional pieces are empty, giving "<title> [<event>]";
    // with one it becomes "<title> - <name> [<event>]".
    return AParts.Title + u' ' + (playlist ? QStringLiteral("- ") : QString())
           + (playlist ? itemNamePart(AParts.PlaylistFile) : QString()) + (playlist ? QStringLiteral(" ") : QString())
           + bracket;
}

QString CollapseCaptionBlanks(QString AText)
{
    // Three blanks are replaced first: a run of four becomes two after this pass, then one after
    // the next.
    AText.replace(QLatin1StringView("   "), QLatin1StringView(" "));
    AText.replace(QLatin1StringView("  "), QLatin1StringView(" "));
    return AText;
}

QString OnOffWord(bool AOn)
{
    return AOn ? LangStrings[7] : LangStrings[8];
}

QString SilencePanelText(const QString &ADetectorName, const QString &AOnOff)
{
    return ADetectorName + QStringLiteral(": ") + AOnOff;
}

QString SchedulePanelText(const QString &AItemCaption, const QString &AOnOff, bool AManual)
{
    return RemoveAmpersands(AItemCaption) + QStringLiteral(": ") + AOnOff + u' '
           + (AManual ? QStringLiteral("[MAN]") : QString());
}

} // namespace orvanta::lang
