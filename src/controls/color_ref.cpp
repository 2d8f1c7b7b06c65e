/*
 * Converts between the stored 0x00BBGGRR colour numbers and QColor, mapping desktop colour numbers
 * to palette roles. It also picks readable text colours by luminance and contrast ratio.
 * PickColorWithCustoms carries the colour dialog's custom slots to and from the stored
 * "ColorX=hex" lines.
 */
#include "controls/color_ref.h"

#include <QColorDialog>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

// Desktop colour numbers as the stored values use them, mapped onto the nearest palette role.
QColor systemColor(quint32 index, const QPalette &p)
{
    // The index has the system marker already stripped; unlisted numbers, such as 25, fall back to
    // the window colour.
    switch (index) {
    case 0: // scroll bar
    case 15: // button face
    case 4: // menu
    case 30: // menu bar
        return p.color(QPalette::Button);
    case 1: // desktop
        return p.color(QPalette::Dark);
    case 2: case 27: // active caption
    case 13: // highlight
    case 29: // menu highlight
        return p.color(QPalette::Highlight);
    case 3: case 28: // inactive caption
        return p.color(QPalette::Inactive, QPalette::Highlight);
    case 5: // window
        return p.color(QPalette::Base);
    case 6: // window frame
    case 16: // button shadow
        return p.color(QPalette::Mid);
    case 7: // menu text
    case 8: // window text
    case 9: // caption text
    case 18: // button text
        return p.color(QPalette::WindowText);
    case 10: case 11: // borders
    case 22: // 3D light
        return p.color(QPalette::Light);
    case 12: // application workspace
        return p.color(QPalette::Window);
    case 14: // highlight text
        return p.color(QPalette::HighlightedText);
    case 17: // grey text
        return p.color(QPalette::Disabled, QPalette::Text);
    case 19: // inactive caption text
        return p.color(QPalette::Inactive, QPalette::HighlightedText);
    case 20: // button highlight
        return p.color(QPalette::Midlight);
    case 21: // 3D dark shadow
        return p.color(QPalette::Shadow);
    case 23: // tooltip text
        return p.color(QPalette::ToolTipText);
    case 24: // tooltip background
        return p.color(QPalette::ToolTipBase);
    case 26: // hot light
        return p.color(QPalette::Link);
    default:
        return p.color(QPalette::Window);
    }
}

} // namespace

QColor toQColor(ColorRef c, const QPalette *palette)
{
    if (c == kNoColor)
        return QColor(Qt::transparent);
    // The top byte marks a system colour, e.g. kSystemColorBase + 13 takes the palette's
    // Highlight; with any other top byte only the low three bytes are read.
    if ((c & 0xFF000000u) == kSystemColorBase)
        return systemColor(c & 0x00FFFFFFu, palette ? *palette : QGuiApplication::palette());
    // Red is the lowest byte: 0x0000FF gives full red, 0xFF0000 full blue.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QColor readableOn(const QColor &face)
{
    // Weights the gamma-encoded channels directly: a grey of 0.5 on each channel gives 0.5, which
    // is not below 0.5, so black is chosen.
    const double luminance = 0.2126 * face.redF() + 0.7152 * face.greenF() + 0.0722 * face.blueF();
    return luminance < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
}

QColor readableTextOn(const QColor &text, const QColor &face)
{
    const auto luminance = [](const QColor &AColor) {
        const auto channel = [](double AValue) {
            // Unlike readableOn, each channel is first linearised by the sRGB curve before
            // weighting.
            return AValue <= 0.03928 ? AValue / 12.92 : std::pow((AValue + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(AColor.redF()) + 0.7152 * channel(AColor.greenF()) + 0.0722 * channel(AColor.blueF());
    };
    const double a = luminance(text), b = luminance(face);
    // Black on white gives (1 + 0.05) / (0 + 0.05) = 21, which keeps `text`; below 4.5 the
    // black-or-white choice of readableOn is used.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 4.5 ? text : readableOn(face);
}

QColor colorOrReadable(ColorRef c, const QColor &face, const QPalette *palette)
{
    return c == kNoColor ? readableOn(face) : toQColor(c, palette);
}

ColorRef fromQColor(const QColor &c)
{
    // Invalid and fully transparent colours become kNoColor; any other alpha is dropped.
    if (!c.isValid() || c.alpha() == 0)
        return kNoColor;
    return rgbToColorRef(c.red(), c.green(), c.blue());
}

bool PickColorWithCustoms(QColor &AColor, QStringList &ACustomColors, QWidget *AParent)
{
    // Loads only as many slots as both the list and the dialog have; a line whose hex after '='
    // fails to parse leaves that slot as it was.
    for (int i = 0; i < ACustomColors.size() && i < QColorDialog::customCount(); ++i) {
        bool ok = false;
        const uint value = ACustomColors[i].section(QLatin1Char('='), 1).toUInt(&ok, 16);
        if (ok)
            QColorDialog::setCustomColor(i, toQColor(value));
    }
    const QColor chosen = QColorDialog::getColor(AColor, AParent);
    if (!chosen.isValid())
        return false;
    AColor = chosen;
    // The list is rewritten from every dialog slot only after a choice; on cancel both arguments
    // stay untouched.
    ACustomColors.clear();
    // Slot 0 holding full red is written as ColorA=0000FF; the letter counts up from A per slot.
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        ACustomColors << QStringLiteral("Color%1=%2")
                             .arg(QChar(char16_t(u'A' + i)))
                             .arg(QString::number(fromQColor(QColorDialog::customColor(i)), 16)
                                      .toUpper()
                                      .rightJustified(6, QLatin1Char('0')));
    return true;
}

} // namespace orvanta
