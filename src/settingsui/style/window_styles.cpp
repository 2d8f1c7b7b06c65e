/*
 * Keeps the built-in window styles in one static list and answers name queries against it.
 * UIStyleNames puts the system style first, then the built-in names in list order.
 * FindBuiltInUIStyle and ResolveStyleName compare names with letter case ignored.
 */
#include "settingsui/style/window_styles.h"

#include <QStringList>

const QList<TUIStyle> &BuiltInUIStyles()
{
    // Window, WindowText, Base, AlternateBase, Text, Button, ButtonText, Highlight, HighlightedText,
    // ToolTipBase, ToolTipText, Link, DisabledText.
    static const QList<TUIStyle> styles{
        {QStringLiteral("Graphite"),
         {0x2d2f33, 0xe6e6e6, 0x1f2124, 0x2a2c30, 0xe6e6e6, 0x3a3d42, 0xe6e6e6, 0x3d7fd6, 0xffffff, 0x1f2124,
          0xe6e6e6, 0x6aa7ff, 0x7d8086}},
        {QStringLiteral("Midnight"),
         {0x1b2433, 0xdfe7f2, 0x111827, 0x1a2232, 0xdfe7f2, 0x263349, 0xdfe7f2, 0x2f8f83, 0xffffff, 0x111827,
          0xdfe7f2, 0x5cc8bb, 0x6c7a90}},
        {QStringLiteral("Daylight"),
         {0xf3f1ec, 0x202020, 0xffffff, 0xf7f5f0, 0x202020, 0xe8e5de, 0x202020, 0xd97a1e, 0xffffff, 0xfffbe6,
          0x202020, 0x1d5fb0, 0x9a968e}},
    };
    return styles;
}

QStringList UIStyleNames()
{
    QStringList names{kSystemStyleName};
    for (const TUIStyle &s : BuiltInUIStyles())
        names << s.Name;
    return names;
}

const TUIStyle *FindBuiltInUIStyle(const QString &AName)
{
    for (const TUIStyle &s : BuiltInUIStyles())
        if (s.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

QString ResolveStyleName(const QString &AName)
{
    // A match comes back as the caller spelled it, so "midnight" returns "midnight", not
    // "Midnight".
    if (AName.compare(kSystemStyleName, Qt::CaseInsensitive) == 0 || FindBuiltInUIStyle(AName))
        return AName;
    return kSystemStyleName;
}
