/*
 * Holds the program's user-interface texts. LangStrings starts from a built-in table, and
 * loadLangStringsFrom overlays entries from a language file's [Strings] section. The file path is
 * ProgramFolder + "Lang/" + language folder + language file name. The folder comes from the system
 * settings, or is "En" when they are absent. resetLangStrings brings back the built-in table, and
 * ReadString unwraps quoted values.
 */
#include "core/settings/com_lang.h"

#include "core/settings/com_datafolder.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"

namespace {

// Indexed by text number: entry i is read from key "s" + i. Empty entries still take up their
// slot, so later indices stay fixed.
const char *const BuiltInLangStrings[LangStringCount] = {
    "Ошибка: генератор не запущен!",
    "Сохранить текущий плейлист?",
    "Ошибка: база не запущена! Функция поиска в базе будет недоступна.",
    "Треков",
    "Nothing more found.",
    "Детектор тишины",
    "Приоритет",
    "Bкл",
    "Bыкл",
    "Настройки вступят в силу после перезапуска программы.",
    "Внимание! Удалятся файлы с диска. Продолжить?",
    "", // reserved
    "Ошибка: не введено имя файла или команды!",
    "Ошибка: плейлист не может быть запущен поверх эфира!",
    "", // reserved
    "", // reserved
    "", // reserved
    "",
    "Male",
    "Female",
    "Group",
    "Last repeat: ",
    "Playing time left:",
    "Male Group",
    "Female Group",
    "Duet",
    "(All)",
    "", // reserved
    "You don't have permission to perform this action.",
    "Error playing file (code %d: \"%s\"). Please check \"Prelisten\" device settings. Do you want to open "
    "Settings window now?",
    "Not found.",
    "Are you sure?",
    "Warning: expiration date is in the past. The event will not be removed. Proceed?",
    "The settings will take effect after the program is restarted. Restart now?",
    "S|M|T|W|T|F|S",
    "Unable to initialize playback device for preview (PFL). Please click the Help button for more "
    "information. ",
    "Please save the track library before using this feature.",
    "Please save preset before using this feature.",
    "File already exists. Overwrite?",
    "Current",
    "Peak",
    "Sorry, events in the list cannot be dragged when one or more groups are currently minimized or if the "
    "filter is active.",
    "Est. duration",
    "Virtual sound cards installed: %d",
    "Please wait...",
    "Main sound card cannot be initialized. Please check the sound card configuration.\r\nClick \"Yes\" to "
    "use the default sound card, \"No\" to open the settings window, or \"Cancel\" to do nothing.",
    "> right-click: seek \r\n> middle-click: switch mode",
    "Encoder settings have been changed. Reconnection required for the changes to take effect. Reconnect "
    "now?",
    "File type identifier can not be empty.",
    "Ads were changed but playlists and events were not updated. Update now?",
    "Rule condition value can not be empty.",
    "d",
    "h",
    "m",
    "", // reserved
    "The minutes string is incorrect.",
    "Save profile",
    "Profile name:",
    "Screen reader mode",
    "enabled",
    "disabled",
    "Please restart Orvanta.",
    "Orvanta needs to be closed in order to install an update. Proceed?",
    "Are you sure you want to turn off broadcasting?",
    "Range condition is not correctly defined.",
    "Add default file types to the list?",
    "s",
    "Playcount",
    "Played",
    "Played at",
    "Folder:",
    "Select...",
};

std::array<QString, LangStringCount> builtInLangStrings()
{
    std::array<QString, LangStringCount> out;
    for (int i = 0; i < LangStringCount; ++i)
        out[i] = QString::fromUtf8(BuiltInLangStrings[i]);
    return out;
}

} // namespace

// Filled during static initialisation, so every text exists before any language file is loaded.
std::array<QString, LangStringCount> LangStrings = builtInLangStrings();

QString TMzMemIniFile::ReadString(const QString &Section, const QString &Key, const QString &Default) const
{
    QString v = readString(Section, Key, Default);
    // Strips one leading quote and, only then, one trailing quote: 'abc' gives abc, 'abc gives
    // abc, and abc' stays abc'.
    if (v.startsWith(u'\'')) {
        v.remove(0, 1);
        if (v.endsWith(u'\''))
            v.chop(1);
    }
    return v;
}

namespace {

// Without system settings (tools, tests) the program's first language folder "En" serves.
QString currentLangDir()
{
    return SystemIni ? SystemIni->GetLangDir() : QStringLiteral("En");
}

} // namespace

QString GetLangFileName()
{
    return orvanta::langFileNameFor(currentLangDir());
}

QString GetHelpFileName()
{
    return orvanta::helpFileNameFor(currentLangDir());
}

void LoadLangStrings()
{
    orvanta::loadLangStringsFrom(GetLangFileName());
}

namespace orvanta {

QString langFileNameFor(const QString &LangDir)
{
    // An empty LangFileName falls back to lang.ini; for example, LangDir "En" gives ProgramFolder
    // + "Lang/En/lang.ini".
    const QString name = LangFileName.isEmpty() ? QStringLiteral("lang.ini") : LangFileName;
    return ProgramFolder + QStringLiteral("Lang/") + LangDir + u'/' + name;
}

QString helpFileNameFor(const QString &LangDir)
{
    return ProgramFolder + QStringLiteral("Lang/") + LangDir + QStringLiteral("/help.chm");
}

void loadLangStringsFrom(const QString &FileName)
{
    TMzMemIniFile ini;
    // An unreadable file is treated like a missing one: every text keeps its default.
    ini.load(FileName);
    for (int i = 0; i < LangStringCount; ++i) {
        // The default is the current text rather than the built-in one, so a key missing from this
        // file keeps what an earlier load set.
        QString v = ini.ReadString(QStringLiteral("Strings"), u's' + QString::number(i), LangStrings[i]);
        // A tab in the file stands for a line break: "a\tb" becomes "a\r\nb".
        v.replace(u'\t', QLatin1StringView("\r\n"));
        LangStrings[i] = v;
    }
}

void resetLangStrings()
{
    LangStrings = builtInLangStrings();
}

QString dequoteCaption(const QString &Value)
{
    // Only a value of two or more characters that both starts and ends with a quote is changed; a
    // lone "'" is returned as it is.
    if (Value.size() < 2 || !Value.startsWith(u'\'') || !Value.endsWith(u'\''))
        return Value;
    QString v = Value.mid(1, Value.size() - 2);
    // Doubled quotes inside become single quotes: 'It''s' gives It's.
    v.replace(QLatin1StringView("''"), QLatin1StringView("'"));
    return v;
}

} // namespace orvanta
