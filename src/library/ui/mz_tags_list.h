#pragma once

// A line of user tags drawn as coloured chips, with an add button that opens the tag list editor and a
// delete button that removes tags (or does what its owner decides). The search page's tag filter and the
// track information panel's tag field. Main thread only.

#include "core/settings/com_colors.h"
#include "library/tags/ov_taglist.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <functional>

class QToolButton;

class TTagsList : public QWidget
{
    Q_OBJECT
public:
    explicit TTagsList(QWidget *AParent = nullptr);

    QString TagsFN() const { return FTagsFN; }
    // Stores the file and loads its colours; throws std::runtime_error "Tags list source is not set" for "".
    void SetTagsFN(const QString &AFileName);
    // Tags without blank ones, joined by tabs (a tag holding '"' is quoted with its quotes doubled).
    QString TagsString() const;
    // Does not sort; reloads the colours when the file changed since they were read.
    void SetTagsString(const QString &AValue);
    QStringList Tags() const { return FTags; }

    bool ReplaceOnSelect() const { return FReplaceOnSelect; }
    void SetReplaceOnSelect(bool AValue) { FReplaceOnSelect = AValue; }
    bool HideDelButton() const { return FHideDelButton; }
    void SetHideDelButton(bool AValue);
    void SetAddButtonCaption(const QString &AText);
    void SetDelButtonCaption(const QString &AText);
    // The tag area's frame; kNoColor (orvanta::ColorRef) for none.
    void SetFrameColor(quint32 AColor);
    // The area's colour, also the chip colour of a tag that is not in the file.
    void SetColor(TColor AColor);
    TColor Color() const { return FColor; }
    void ShowButtons(bool AShow);

    QToolButton *AddButton() const { return FAddBtn; }
    QToolButton *DelButton() const { return FDelBtn; }
    // What the last load of the file left out (duplicate sections, bad colours).
    QStringList LoadNotes() const { return FLoadNotes; }

    // When set, the delete button only calls it.
    std::function<void()> OnDelButtonClick;

Q_SIGNALS:
    // After the editor or the delete dialog changed the tags with OK.
    void TagsChanged();
    // After the tag list editor closed, whatever its result.
    void AddButtonClicked();

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    void changeEvent(QEvent *AEvent) override;

private:
    void LoadTagColors();
    void AddBtnClick();
    void DelBtnClick();
    void UpdateAccessibleText();
    void LayoutButtons();

    QStringList FTags;
    orvanta::library::TTagColors FTagColors;
    QString FTagsFN;
    QDateTime FTagsFileChanged;
    QStringList FLoadNotes;
    QToolButton *FAddBtn;
    QToolButton *FDelBtn;
    bool FHideDelButton = false;
    bool FReplaceOnSelect = false;
    quint32 FFrameColor;
    TColor FColor;
};

namespace orvanta::library {
// A tag text in the form TagsString gives (tab-joined, quoted where needed) and back.
QString JoinTagText(const QStringList &ATags);
QStringList SplitTagText(const QString &AText);
} // namespace orvanta::library
