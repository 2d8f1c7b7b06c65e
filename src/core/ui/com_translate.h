#pragma once

#include <QString>

class QFont;
class QObject;
class QWidget;
class TFont;

// Run-time translation of a window from a language file. Controls are found by their objectName (the
// component names the language file uses as keys). The file's property names are mapped onto Qt's:
// "Caption" is a window's title, a menu's or group box's title, or the text of any other control or
// action; "Hint" is the tool tip. A control whose class has no such string property is skipped.
//
// A frame (a reusable panel embedded in windows) is a direct child widget whose dynamic property
// "orvantaFrame" is true; its own controls are found through it, not through the window.

// Section keys in file order: "@" sets the window title as written; any other key sets PropName of the
// control of that name (and of the same name in each frame when IncludeFrames), de-quoted. Then the
// [TranslationStrings] of the file are applied to the window and its frames.
void TranslateProperty(QWidget *Form, const QString &LangFile, const QString &Section, const QString &PropName,
                       bool IncludeFrames);

// Every control, action and menu item of Container whose PropName text is a key of Strings ("design
// text=translation" lines, keys compared ignoring case) gets the translation; an empty one changes nothing.
void TranslateByStrings(QObject *Container, const QString &PropName, const QStringList &Strings);

// TranslateProperty of Caption from the current language file; windows call it when shown.
void TranslateCaptions(QWidget *Form, const QString &Section, bool IncludeFrames);

// The profile's auxiliary font for a dialog (nothing without a profile), and the standard dialog font.
void ApplyAuxFont(QWidget *Form);
void ApplyStandardFont(QWidget *Form);

namespace orvanta {

// A settings font as a widget font: negative heights are pixel heights, positive ones cell heights.
QFont toQFont(const TFont &Font);

// The name of the Qt property that stands for PropName on Object; empty when it has none.
QByteArray translatablePropertyName(const QObject *Object, const QString &PropName);

// The frames among Form's direct children.
QList<QObject *> framesOf(const QObject *Form);

// The component called Name inside Container, searching its controls but not the insides of frames.
QObject *findComponent(QObject *Container, const QString &Name);

} // namespace orvanta
