/*
 * Paints the cells of a playlist view. RowLook works out each row's background, text colour, font
 * and frame colour from the current profile, the item's file type, whether the item is playing or
 * marked played, and whether it matches the search. paint then fills the background and draws, by
 * column, tag chips, the model's icon, rating stars or elided text. Tag colours come from one
 * shared name-to-colour table, which other code fills through PlaylistTagColors.
 */
#include "frames/ui/playlist_row_delegate.h"

#include "audio/playlist/playlist.h"
#include "controls/color_ref.h"
#include "core/items/ov_specialitems.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "frames/playlist/playlist_columns.h"
#include "frames/playlist/playlist_search.h"
#include "frames/ui/playlist_item_model.h"

#include <QPainter>

using namespace orvanta::playlistview;

namespace {

// Turns a profile TColor into a QColor through ColorRef.
QColor colorOf(TColor AColor)
{
    return orvanta::toQColor(orvanta::ColorRef(AColor));
}

// clNone marks a colour as unset, so the rules below skip it.
bool isSet(TColor AColor)
{
    return AColor != clNone;
}

double luminance(const QColor &AColor)
{
    // Weighted brightness on the 0..255 scale; pure blue gives 0.0722*255, about 18, so white text
    // is chosen on it.
    return 0.2126 * AColor.red() + 0.7152 * AColor.green() + 0.0722 * AColor.blue();
}

// The profile font's name, size and styles added to AFont.
void takeFont(QFont &AFont, const TFont &AFrom, bool AStyles, bool AReplaceStyles)
{
    // Family and pixel size are always taken. AReplaceStyles copies the four styles exactly;
    // otherwise AStyles only adds the profile's styles to those already set, and with both false
    // the styles stay as they are.
    const QFont f = orvanta::toQFont(AFrom);
    AFont.setFamily(f.family());
    AFont.setPixelSize(f.pixelSize());
    if (AReplaceStyles) {
        AFont.setBold(f.bold());
        AFont.setItalic(f.italic());
        AFont.setUnderline(f.underline());
        AFont.setStrikeOut(f.strikeOut());
    } else if (AStyles) {
        AFont.setBold(AFont.bold() || f.bold());
        AFont.setItalic(AFont.italic() || f.italic());
        AFont.setUnderline(AFont.underline() || f.underline());
        AFont.setStrikeOut(AFont.strikeOut() || f.strikeOut());
    }
}

// A filled star; five of them make up the rating scale.
const QString kStar = QStringLiteral("\u2605");

} // namespace

QHash<QString, QColor> &PlaylistTagColors()
{
    // A single table shared by every view and filled elsewhere through this reference; while it is
    // empty, every tag gets the default colour.
    static QHash<QString, QColor> colors;
    return colors;
}

QColor PlaylistTagColor(const QString &ATag)
{
    const QHash<QString, QColor> &colors = PlaylistTagColors();
    const auto exact = colors.constFind(ATag);
    if (exact != colors.constEnd())
        return exact.value();
    // Tracks keep the tag text they were given; the list file may spell it in another case.
    for (auto it = colors.constBegin(); it != colors.constEnd(); ++it)
        if (it.key().compare(ATag, Qt::CaseInsensitive) == 0)
            return it.value();
    // A tag with no entry, in any letter case, gets a fixed light blue.
    return QColor(0xD6, 0xE4, 0xF5);
}

TPlaylistRowDelegate::TPlaylistRowDelegate(const TPlaylistItemModel &AModel, const TPlaylistSearch &ASearch,
                                           QObject *AParent)
    : QStyledItemDelegate(AParent), FModel(AModel), FSearch(ASearch)
{
}

TPlaylistRowLook TPlaylistRowDelegate::RowLook(int ARow, int AColumn, bool ASelected, bool AHovered,
                                               const QFont &ABase) const
{
    TPlaylistRowLook look;
    look.Font = ABase;
    const TPlaylist &pl = FModel.Playlist();
    // A row outside the playlist gets the base font and invalid colours, which paint treats as no
    // background fill.
    if (ARow < 0 || ARow >= pl.Count())
        return look;
    const TPlaylistItem &it = *pl.GetPlaylistItem(ARow);
    const bool current = IsCurrentTrack(pl, it);
    const bool markPlayed = PlayerIni && PlayerIni->MarkPlayedFiles && it.Played;
    const int ft = ItemFileType(it);
    // Only file types above 1 give a type record, and with it type colours.
    const TPlFileType *type = ft > 1 ? Profile->FileTypes->Items(ft) : nullptr;
    const bool matches = FSearch.ItemMatchesSearch(it, false);

    // Background: later rules override earlier ones.
    if (!SelectionSystem && AHovered && !ASelected)
        look.Background = UnfocusedSelection;
    // Without the system selection look, a hovered unselected row first takes the inactive
    // selection colour; a file type's own background then replaces it.
    if (type && isSet(type->BackColor))
        look.Background = colorOf(type->BackColor);
    // The playing and played backgrounds apply only when no earlier rule set a background. The
    // played one also applies only when it differs from the plain playlist background.
    if (Profile) {
        if (current) {
            if (isSet(Profile->PlayingBg) && !look.Background.isValid())
                look.Background = colorOf(Profile->PlayingBg);
        } else if (markPlayed && isSet(Profile->PlayedBg) && Profile->PlayedBg != Profile->PlaylistBg
                   && !look.Background.isValid()) {
            look.Background = colorOf(Profile->PlayedBg);
        }
    }
    // A search match always ends up yellow, over every earlier rule, and its text is set to black
    // further down.
    if (matches)
        look.Background = QColor(0xFF, 0xFF, 0x00);

    // Font.
    look.Text = Profile ? colorOf(Profile->MainFont->Color) : QColor(Qt::black);
    // On a dark selection or hover colour (luminance below 100), text turns white; a file type's
    // text colour still replaces it.
    if (!SelectionSystem && (ASelected || AHovered) && luminance(FocusedSelection) < 100)
        look.Text = Qt::white;
    if (type && isSet(type->Color))
        look.Text = colorOf(type->Color);
    const bool voice = IsVoiceTrack(it.FN, &it.T);
    // Voice tracks stay italic. takeFont only adds styles for the playing row, and replaces styles
    // for played rows only when the row is not a voice track.
    if (voice)
        look.Font.setItalic(true);
    // The playing row takes the playing font's colour only when no file type is set, and it adds
    // that font's styles.
    if (Profile && current) {
        if (!type)
            look.Text = colorOf(Profile->PlayingFont->Color);
        takeFont(look.Font, *Profile->PlayingFont, true, false);
    } else if (Profile && markPlayed) {
        const TFont &played = *Profile->PlayedFont;
        if (played.Color != Profile->MainFont->Color && isSet(played.Color))
            look.Text = colorOf(played.Color);
        // Played rows change styles only when the played font's style differs from the main font's
        // and the row is not a voice track; the styles are then replaced, not added.
        takeFont(look.Font, played, false, !voice && played.Style != Profile->MainFont->Style);
    }
    if (matches)
        look.Text = Qt::black;

    // A duplicate gets a red frame colour in preference to the magenta used for a missing file.
    if (it.ItemFlags & ifDuplicate)
        look.Frame = QColor(0xFF, 0x00, 0x00);
    else if (it.ItemFlags & ifNonExistent)
        look.Frame = QColor(217, 19, 211);
    Q_UNUSED(AColumn);
    return look;
}

void TPlaylistRowDelegate::DrawRatingStars(QPainter &APainter, const QRect &ARect, const QFont &AFont,
                                           const QColor &AColor, int ARating)
{
    // A rating of 0 or less draws nothing.
    if (ARating <= 0)
        return;
    QFont starFont = AFont;
    starFont.setBold(false);
    starFont.setItalic(false);
    starFont.setUnderline(false);
    starFont.setStrikeOut(false);
    // The stars are drawn larger than the text: 3 more pixels when the font has a pixel size,
    // otherwise 2 more points.
    if (starFont.pixelSize() > 0)
        starFont.setPixelSize(starFont.pixelSize() + 3);
    else
        starFont.setPointSizeF(starFont.pointSizeF() + 2);
    const QString stars = kStar.repeated(5);
    const QFontMetrics fm(starFont);
    const int width = fm.horizontalAdvance(stars);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    APainter.save();
    // A cell too narrow for five stars shows the rating as a number in the row font instead.
    if (ARect.width() < width) {
        APainter.setFont(AFont);
        APainter.setPen(AColor);
        APainter.drawText(ARect, flags, QString::number(ARating));
        APainter.restore();
        return;
    }
    // Five grey stars are drawn first, then the same text again in the row colour, clipped to the
    // filled width.
    APainter.setFont(starFont);
    APainter.setPen(QColor(0xB4, 0xB4, 0xB4));
    APainter.drawText(ARect, flags, stars);
    QRect filled = ARect;
    // The rating counts half stars: width = rating * star advance / 2 + 1. With a 14-pixel star,
    // rating 3 fills 22 pixels (one and a half stars), and rating 10 fills all five.
    filled.setWidth(ARating * fm.horizontalAdvance(kStar) / 2 + 1);
    APainter.setClipRect(filled);
    APainter.setPen(AColor);
    APainter.drawText(ARect, flags, stars);
    APainter.restore();
}

void TPlaylistRowDelegate::PaintTagChips(QPainter &APainter, const QRect &ARect, const QFont &AFont,
                                         const QString &ATags)
{
    APainter.save();
    // Clipped to the cell, so a chip running past its edge is cut off.
    APainter.setClipRect(ARect);
    APainter.setFont(AFont);
    APainter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm(AFont);
    // Each chip is one text line plus 2 pixels high, but at least 2 pixels shorter than the cell,
    // and centred vertically.
    const int h = std::min(ARect.height() - 2, fm.height() + 2);
    int x = ARect.left() + 1;
    const int y = ARect.top() + (ARect.height() - h) / 2;
    // Tags are separated by tabs; empty pieces from doubled tabs are skipped.
    for (const QString &tag : ATags.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const QColor face = PlaylistTagColor(tag);
        const int w = fm.horizontalAdvance(tag) + 10;
        // The half-pixel offset places the one-pixel outline on pixel centres.
        const QRectF chip(x + 0.5, y + 0.5, w, h - 1);
        APainter.setPen(face.darker(130));
        APainter.setBrush(face);
        APainter.drawRoundedRect(chip, 4, 4);
        APainter.setPen(orvanta::readableOn(face));
        APainter.drawText(chip, Qt::AlignCenter | Qt::TextSingleLine, tag);
        // Each chip is its text width plus 10, followed by a 3-pixel gap. Drawing stops once the
        // next chip would start at or past the cell's right edge.
        x += w + 3;
        if (x >= ARect.right())
            break;
    }
    APainter.restore();
}

void TPlaylistRowDelegate::paint(QPainter *APainter, const QStyleOptionViewItem &AOption,
                                 const QModelIndex &AIndex) const
{
    const bool selected = AOption.state & QStyle::State_Selected;
    const bool hovered = AOption.state & QStyle::State_MouseOver;
    const int row = AIndex.row();
    const int column = AIndex.column();
    const TPlaylistRowLook look = RowLook(row, column, selected, hovered, AOption.font);
    // The selection colour wins over the row look's background; the focused colour is used only
    // while the view's window is active.
    if (selected)
        APainter->fillRect(AOption.rect, AOption.state & QStyle::State_Active ? FocusedSelection : UnfocusedSelection);
    else if (look.Background.isValid())
        APainter->fillRect(AOption.rect, look.Background);

    // Leaves two pixels of padding at each side.
    QRect r = AOption.rect.adjusted(2, 0, -2, 0);
    const TPlaylist &pl = FModel.Playlist();
    // A row past the playlist's end keeps only its background.
    if (row >= pl.Count())
        return;
    const TPlaylistItem &it = *pl.GetPlaylistItem(row);
    // Tags of playable items are drawn as chips instead of an icon and text.
    if (column == colTags && it.Playable()) {
        PaintTagChips(*APainter, r, look.Font, it.T.TagsList);
        return;
    }
    const QVariant icon = AIndex.data(Qt::DecorationRole);
    if (icon.canConvert<QIcon>()) {
        // Icons are at most 16 pixels and vertically centred, and they push the following content
        // right by their size plus 3.
        const int size = std::min(16, r.height());
        const QRect at(r.left(), r.top() + (r.height() - size) / 2, size, size);
        icon.value<QIcon>().paint(APainter, at);
        r.setLeft(r.left() + size + 3);
    }
    // Playable items show their rating as stars, and the rating column's text is then not drawn.
    if (column == colRating && it.Playable()) {
        DrawRatingStars(*APainter, r, look.Font, look.Text, it.T.Rating);
        return;
    }
    const QString text = AIndex.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    APainter->save();
    APainter->setFont(look.Font);
    APainter->setPen(look.Text);
    const QFontMetrics fm(look.Font);
    // Text too wide for the cell ends in an ellipsis.
    APainter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       fm.elidedText(text, Qt::ElideRight, r.width()));
    APainter->restore();
}

QSize TPlaylistRowDelegate::sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const
{
    QSize size = QStyledItemDelegate::sizeHint(AOption, AIndex);
    // A positive RowHeight fixes the height of every row; 0 or less keeps the style's height.
    if (RowHeight > 0)
        size.setHeight(RowHeight);
    return size;
}
