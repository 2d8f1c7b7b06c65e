#pragma once

// How a playlist row is painted: its background, font and colour, the star rating, the tag chips and the
// frame that marks duplicate and missing files. Main thread only.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>

class TPlaylistItemModel;

namespace orvanta::playlistview {
class TPlaylistSearch;
}

struct TPlaylistRowLook
{
    QColor Background; // invalid: the list's own
    QColor Text;
    QFont Font;
    QColor Frame; // invalid: no mark
};

// User tag name to chip colour, shared by every playlist view.
QHash<QString, QColor> &PlaylistTagColors();
// The chip colour of ATag: its colour in PlaylistTagColors (letter case ignored), else the plain chip face.
QColor PlaylistTagColor(const QString &ATag);

class TPlaylistRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TPlaylistRowDelegate(const TPlaylistItemModel &AModel, const orvanta::playlistview::TPlaylistSearch &ASearch,
                         QObject *AParent);

    TPlaylistRowLook RowLook(int ARow, int AColumn, bool ASelected, bool AHovered, const QFont &ABase) const;

    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;

    // Five stars, grey, then as many half stars in AColor as ARating says (0 or less: nothing); the rating
    // as a number when the cell is narrower than the stars.
    static void DrawRatingStars(QPainter &APainter, const QRect &ARect, const QFont &AFont, const QColor &AColor,
                                int ARating);
    // One rounded chip per tab-separated tag.
    static void PaintTagChips(QPainter &APainter, const QRect &ARect, const QFont &AFont, const QString &ATags);

    // The profile's look, set by the view.
    QColor FocusedSelection = QColor(0x91, 0xC2, 0xEA);
    QColor UnfocusedSelection = QColor(0xCC, 0xCC, 0xCC);
    bool SelectionSystem = true;
    // Pixels; 0: the style's.
    int RowHeight = 0;

private:
    const TPlaylistItemModel &FModel;
    const orvanta::playlistview::TPlaylistSearch &FSearch;
};
