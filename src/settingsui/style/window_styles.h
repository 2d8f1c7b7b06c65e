#pragma once

// The window styles the program offers: "Windows", the desktop's own style, and three built-in ones, each
// Qt's Fusion style with colours of our own.

#include <QList>
#include <QString>

#include <cstdint>

// The colours of a built-in style, as 0xRRGGBB.
struct TUIStyleColors
{
    std::uint32_t Window, WindowText, Base, AlternateBase, Text, Button, ButtonText, Highlight, HighlightedText,
        ToolTipBase, ToolTipText, Link, DisabledText;
};

struct TUIStyle
{
    QString Name;
    TUIStyleColors Colors;
};

inline const QString kSystemStyleName = QStringLiteral("Windows");

const QList<TUIStyle> &BuiltInUIStyles();
// "Windows" and the built-in names, in the order a list shows them.
QStringList UIStyleNames();
// An empty name, or one the program does not offer (letter case ignored), gives "Windows"; a name found
// comes back as it was given.
QString ResolveStyleName(const QString &AName);
// The built-in style of that name (letter case ignored), nullptr for the system style or an unknown name.
const TUIStyle *FindBuiltInUIStyle(const QString &AName);
