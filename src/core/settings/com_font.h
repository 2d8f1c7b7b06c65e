#pragma once

#include "core/settings/com_colors.h"

#include <QObject>
#include <QString>

// A font as the settings files keep it: a nested object written with dotted keys (MainFont.Name = ...).
class TFont : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("IdentKeys", "Color:TColor")
    Q_PROPERTY(TColor Color MEMBER Color)
    Q_PROPERTY(int Height MEMBER Height)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(TFontStyles Style READ GetStyle WRITE SetStyle)
public:
    enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)

    Q_INVOKABLE explicit TFont(QObject *parent = nullptr);

    void Assign(const TFont &src);
    bool operator==(const TFont &o) const;

    TFontStyles GetStyle() const { return Style; }
    void SetStyle(TFontStyles Value) { Style = Value; }

    TColor Color = clWindowText;
    // Negative: character height in pixels; positive: cell height.
    int Height = -11;
    QString Name = QStringLiteral("Tahoma");
    TFontStyles Style;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TFont::TFontStyles)
