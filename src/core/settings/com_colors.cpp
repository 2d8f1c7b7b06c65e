/*
 * Maps colour names to TColor values through one static table that serves three functions.
 * RegisterColorIdents registers every name as an integer ident under the type name "TColor".
 * ColorFromIdent looks up a colour by name, and ColorToIdent looks up a name by colour. Both
 * lookups scan the table in order and leave their out-parameter untouched when nothing matches.
 */
#include "core/settings/com_colors.h"

#include "core/components/component_stream.h"

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <iterator>

namespace {

// Values are kept unsigned so that system colours can be written in hex; each use casts them to
// TColor.
struct Named
{
    const char *Name;
    std::uint32_t Value;
};
// System colours by their index; 25 has no name.
const Named table[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000}, {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
    {"clActiveBorder", 0xFF00000A}, {"clActiveCaption", 0xFF000002}, {"clAppWorkSpace", 0xFF00000C},
    {"clBackground", 0xFF000001}, {"clBtnFace", 0xFF00000F}, {"clBtnHighlight", 0xFF000014},
    {"clBtnShadow", 0xFF000010}, {"clBtnText", 0xFF000012}, {"clCaptionText", 0xFF000009},
    {"clDefault", 0x20000000}, {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C}, {"clGrayText", 0xFF000011}, {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E}, {"clHotLight", 0xFF00001A}, {"clInactiveBorder", 0xFF00000B},
    {"clInactiveCaption", 0xFF000003}, {"clInactiveCaptionText", 0xFF000013}, {"clInfoBk", 0xFF000018},
    {"clInfoText", 0xFF000017}, {"clMenu", 0xFF000004}, {"clMenuBar", 0xFF00001E},
    {"clMenuHighlight", 0xFF00001D}, {"clMenuText", 0xFF000007}, {"clNone", 0x1FFFFFFF},
    {"clScrollBar", 0xFF000000}, {"cl3DDkShadow", 0xFF000015}, {"cl3DLight", 0xFF000016},
    {"clWindow", 0xFF000005}, {"clWindowFrame", 0xFF000006}, {"clWindowText", 0xFF000008},
};
} // namespace

namespace orvanta {

void RegisterColorIdents()
{
    QList<QPair<QString, qint64>> idents;
    // One ident per table entry, so the list is sized once up front.
    idents.reserve(std::size(table));
    // As the keys hold them: TColor is a signed 32-bit value, so system colours are negative.
    for (const Named &n : table)
        idents.append({QString::fromLatin1(n.Name), qint64(static_cast<TColor>(n.Value))});
    RegisterIntegerIdents(QStringLiteral("TColor"), idents);
}

bool ColorFromIdent(const QString &Ident, TColor &Color)
{
    for (const Named &n : table) {
        // Case is ignored, so "CLRED", "clred" and "clRed" all give the same colour. The first
        // matching entry wins.
        if (Ident.compare(QLatin1String(n.Name), Qt::CaseInsensitive) == 0) {
            Color = static_cast<TColor>(n.Value);
            return true;
        }
    }
    return false;
}

bool ColorToIdent(TColor Color, QString &Ident)
{
    for (const Named &n : table) {
        // Exact value comparison after the same signed cast, so negative system colours match
        // their table entries. The first entry in table order with that value supplies the name.
        if (static_cast<TColor>(n.Value) == Color) {
            Ident = QString::fromLatin1(n.Name);
            return true;
        }
    }
    // Covers any colour not in the table, for example an arbitrary mixed RGB value.
    return false;
}

} // namespace orvanta
