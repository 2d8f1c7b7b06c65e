#pragma once

// What the settings objects need from the windowing side and the data folder, as hooks the higher layers
// install at start-up. Headless (tests, tools) they fall back to 96 pixels per inch and a 1920x1080 screen.
#include <QString>

#include <initializer_list>

class TFont;
struct QMetaObject;

namespace orvanta {

struct ScreenMetrics
{
    int ppi = 96;    // pixels per inch of the main window's monitor
    int width = 1920;
    int height = 1080;
};

using ScreenMetricsProvider = ScreenMetrics (*)();
void setScreenMetricsProvider(ScreenMetricsProvider provider);
ScreenMetrics screenMetrics();
int mainFormPPI();

// A length at 96 pixels per inch scaled to the main window's resolution (integer multiply-divide).
int scaleToDPI(int px);
// Font heights made for fromPPI scaled to the current resolution; nothing changes when they are equal.
void scaleFontsToDPI(std::initializer_list<TFont *> fonts, int fromPPI);

// Save errors of settings files end in a message box (caption "Error", error icon), never in an exception.
// A reporter installed here replaces the box, for tools and tests.
using SettingsErrorReporter = void (*)(const QString &caption, const QString &text);
void setSettingsErrorReporter(SettingsErrorReporter reporter);
void reportSettingsError(const QString &text);

// Keys holding passwords or keys sent to servers: named like one (ending in Password, Pass, ApiKey or
// ServiceKey) or listed by their class (or a base) as Q_CLASSINFO("SecretKeys", "A,B"). Such values are
// never logged or shown in full.
bool isSecretSettingsKey(const QMetaObject &mo, const char *key);
// A form safe to show or log: asterisks of a fixed length, empty for an empty value.
QString maskedSecret(const QString &value);

} // namespace orvanta
