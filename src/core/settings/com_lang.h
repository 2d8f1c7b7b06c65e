#pragma once

#include "core/util/ini_file.h"

#include <QString>

#include <array>

// Language files: one "lang.ini" per language folder under the program folder's "Lang/". Windows translate
// their controls from it when shown (core/ui/com_translate.h); code takes shared texts from LangStrings.

// An in-memory INI file whose ReadString drops a leading single quote and then a trailing one. A value
// that does not begin with a quote is returned as written, even when it ends with one.
class TMzMemIniFile : public orvanta::IniFile
{
public:
    QString ReadString(const QString &Section, const QString &Key, const QString &Default) const;
};

constexpr int LangStringCount = 72;

// The shared UI texts "s0".."s71": built-in defaults, replaced from [Strings] by LoadLangStrings.
// Written once at start-up on the main thread, read afterwards.
extern std::array<QString, LangStringCount> LangStrings;

// The language file and help file of the system setting LangDir.
QString GetLangFileName();
QString GetHelpFileName();
// Once at start-up: LangStrings from the [Strings] section of the language file.
void LoadLangStrings();

namespace orvanta {

// ProgramFolder + "Lang/" + LangDir + "/" + LangFileName, and the help file of the same folder.
QString langFileNameFor(const QString &LangDir);
QString helpFileNameFor(const QString &LangDir);

// Fills LangStrings from the [Strings] section of FileName over the current values; a missing file or
// key keeps them. TAB characters become CR LF, so a value can hold line breaks.
void loadLangStringsFrom(const QString &FileName);

// Resets LangStrings to the built-in defaults.
void resetLangStrings();

// A captions value written in single quotes loses them, and each doubled quote inside becomes one.
QString dequoteCaption(const QString &Value);

} // namespace orvanta
