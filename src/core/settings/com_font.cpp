/*
 * Copies and compares only the four stored font fields; the QObject parent takes no part.
 */
#include "core/settings/com_font.h"

TFont::TFont(QObject *parent) : QObject(parent) {}

void TFont::Assign(const TFont &src)
{
    Color = src.Color;
    Height = src.Height;
    Name = src.Name;
    Style = src.Style;
}

bool TFont::operator==(const TFont &o) const
{
    return Color == o.Color && Height == o.Height && Name == o.Name && Style == o.Style;
}
