/*
 * Converts tag lists to and from tab-joined text and draws them as a row of coloured chips, with
 * add and delete buttons on the right. Chip colours come from the tag file named by SetTagsFN,
 * which is reloaded when its modification time changes. The add button runs the tag list editor
 * and merges or replaces the tags with its choice; the delete button runs the delete dialog or
 * OnDelButtonClick.
 */
#include "library/ui/mz_tags_list.h"

#include "controls/color_ref.h"
#include "library/ui/frm_tagdelete.h"
#include "library/ui/frm_taglist.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <stdexcept>

namespace orvanta::library {

QString JoinTagText(const QStringList &ATags)
{
    QStringList parts;
    for (const QString &t : ATags) {
        if (t.trimmed().isEmpty())
            continue;
        // Example: a"b becomes "a""b", which SplitTagText turns back into a"b.
        if (t.contains(QLatin1Char('"')))
            parts << QLatin1Char('"') + QString(t).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
        else
            parts << t;
    }
    return parts.join(QLatin1Char('\t'));
}

QStringList SplitTagText(const QString &AText)
{
    QStringList out;
    if (AText.isEmpty())
        return out;
    for (QString p : AText.split(QLatin1Char('\t'))) {
        // The size check keeps a lone '"' as it is; quotes are stripped only in pairs, one at each
        // end.
        if (p.size() >= 2 && p.startsWith(QLatin1Char('"')) && p.endsWith(QLatin1Char('"')))
            p = p.mid(1, p.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
        out << p;
    }
    return out;
}

} // namespace orvanta::library

using namespace orvanta::library;

namespace {
constexpr int kTagButtonWidth = 22;
} // namespace

// Starts with no frame and the palette's Base colour as background; the buttons are laid out here
// and again on each resize.
TTagsList::TTagsList(QWidget *AParent)
    : QWidget(AParent),
      FAddBtn(new QToolButton(this)),
      FDelBtn(new QToolButton(this)),
      FFrameColor(orvanta::kNoColor),
      FColor(TColor(orvanta::fromQColor(palette().color(QPalette::Base))))
{
    setObjectName(QStringLiteral("TagsList1"));
    setFixedHeight(21);
    FAddBtn->setObjectName(QStringLiteral("AddBtn"));
    FDelBtn->setObjectName(QStringLiteral("DelBtn"));
    FAddBtn->setText(QStringLiteral("+"));
    FDelBtn->setText(QStringLiteral("\u2013"));
    setTabOrder(FAddBtn, FDelBtn);
    connect(FAddBtn, &QToolButton::clicked, this, [this] { AddBtnClick(); });
    connect(FDelBtn, &QToolButton::clicked, this, [this] { DelBtnClick(); });
    LayoutButtons();
}

void TTagsList::SetTagsFN(const QString &AFileName)
{
    FTagsFN = AFileName;
    LoadTagColors();
}

void TTagsList::LoadTagColors()
{
    if (FTagsFN.isEmpty())
        throw std::runtime_error("Tags list source is not set");
    // The stored time is what SetTagsString compares against to decide on a reload.
    FTagsFileChanged = QFileInfo(FTagsFN).lastModified();
    FLoadNotes.clear();
    FTagColors = TTagColors(LoadOVTrackTags(FTagsFN, &FLoadNotes));
    update();
}

QString TTagsList::TagsString() const
{
    return JoinTagText(FTags);
}

void TTagsList::SetTagsString(const QString &AValue)
{
    // Skipped without a file name, so setting tags before SetTagsFN does not throw.
    if (!FTagsFN.isEmpty() && QFileInfo(FTagsFN).lastModified() != FTagsFileChanged)
        LoadTagColors();
    FTags = SplitTagText(AValue);
    UpdateAccessibleText();
    update();
}

void TTagsList::UpdateAccessibleText()
{
    QString text;
    for (const QString &t : FTags)
        text += QString(t).remove(QLatin1Char('\t')) + QLatin1Char(' ');
    setAccessibleName(text);
    setToolTip(text);
}

void TTagsList::SetHideDelButton(bool AValue)
{
    FHideDelButton = AValue;
    FDelBtn->setVisible(!AValue);
    LayoutButtons();
}

void TTagsList::SetAddButtonCaption(const QString &AText)
{
    FAddBtn->setText(AText);
}

void TTagsList::SetDelButtonCaption(const QString &AText)
{
    FDelBtn->setText(AText);
}

void TTagsList::SetFrameColor(quint32 AColor)
{
    FFrameColor = AColor;
    update();
}

void TTagsList::SetColor(TColor AColor)
{
    FColor = AColor;
    update();
}

void TTagsList::ShowButtons(bool AShow)
{
    FDelBtn->setVisible(AShow && !FHideDelButton);
    FAddBtn->setVisible(AShow);
    LayoutButtons();
    update();
}

void TTagsList::LayoutButtons()
{
    int right = width();
    // Laid out from the right edge: the delete button rightmost, the add button to its left;
    // hidden buttons take no room.
    for (QToolButton *b : {FDelBtn, FAddBtn}) {
        if (b->isHidden())
            continue;
        QFont f(QStringLiteral("Tahoma"));
        // Half the widget height, e.g. 10 px for the fixed height of 21 px.
        f.setPixelSize(std::max(1, height() / 2));
        b->setFont(f);
        // Never narrower than its caption needs (a style's margins at a higher pixel ratio).
        const int w = std::max(kTagButtonWidth, b->minimumSizeHint().width());
        right -= w;
        b->setGeometry(right, 0, w, height());
    }
}

void TTagsList::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    LayoutButtons();
}

void TTagsList::changeEvent(QEvent *AEvent)
{
    QWidget::changeEvent(AEvent);
    if (AEvent->type() == QEvent::EnabledChange) {
        FAddBtn->setEnabled(isEnabled());
        FDelBtn->setEnabled(isEnabled());
    }
}

void TTagsList::mousePressEvent(QMouseEvent *AEvent)
{
    // Any press on the widget reveals both buttons, the delete one unless SetHideDelButton hid it.
    ShowButtons(true);
    QWidget::mousePressEvent(AEvent);
}

void TTagsList::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    const QColor back = orvanta::toQColor(orvanta::ColorRef(FColor));
    // The tag area stops at the add button while it shows, so the frame and chips stay clear of
    // the buttons.
    QRect r(0, 0, FAddBtn->isVisible() ? FAddBtn->x() : width(), height());
    p.fillRect(rect(), back);
    if (FFrameColor != orvanta::kNoColor) {
        p.setPen(orvanta::toQColor(FFrameColor));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    const QFontMetrics fm(font());
    r.adjust(3, 2, -3, -2);
    // Room for the whole " ... " mark, so it never hides under the buttons.
    r.setRight(r.right() - fm.horizontalAdvance(QStringLiteral(" ... ")));
    const int textTop = r.top() + (r.height() - fm.height()) / 2;
    int x = r.left();
    for (const QString &tag : FTags) {
        const QString s = QStringLiteral(" %1 ").arg(tag.trimmed());
        const int w = fm.horizontalAdvance(s);
        // Example: with the area's right edge 100 px past its left and chips 40 px wide, two fit
        // (x reaches 90) and the third is replaced by " ... ".
        if (x + w > r.right()) {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(QPoint(x, textTop + fm.ascent()), QStringLiteral(" ... "));
            break;
        }
        // Colours are looked up by the trimmed name.
        const TColor chip = FTagColors.Color(tag.trimmed(), FColor);
        p.fillRect(QRect(QPoint(x, 3), QPoint(x + w, r.bottom())), orvanta::toQColor(orvanta::ColorRef(chip)));
        p.setPen(orvanta::toQColor(orvanta::ColorRef(GetTrackTagFontColor(chip))));
        p.drawText(QPoint(x, textTop + fm.ascent()), s);
        x += w + 5;
    }
}

void TTagsList::AddBtnClick()
{
    TTagListEditFrm editor(this);
    editor.setFont(font());
    editor.SetTagsFN(FTagsFN);
    editor.SetSelectedTags(TagsString());
    // SelectedTags is read only after OK; on Cancel the tags stay unchanged.
    if (editor.exec() == QDialog::Accepted) {
        QStringList chosen;
        auto addTag = [&chosen](const QString &ATag) {
            // Case-insensitive duplicates keep the first spelling, so the editor's spelling wins
            // over the one already shown.
            const bool dup = std::any_of(chosen.begin(), chosen.end(), [&](const QString &c) {
                return c.compare(ATag, Qt::CaseInsensitive) == 0;
            });
            if (!dup)
                chosen << ATag;
        };
        for (const QString &t : SplitTagText(editor.SelectedTags()))
            addTag(t);
        // Unless FReplaceOnSelect is set, tags already shown but left unchecked in the editor are
        // kept.
        if (!FReplaceOnSelect)
            for (const QString &t : FTags)
                addTag(t);
        std::sort(chosen.begin(), chosen.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        // Reloaded here because OK rewrote the file, which may have changed colours or names;
        // SetTagsString reloads only when the modification time differs.
        LoadTagColors();
        SetTagsString(JoinTagText(chosen));
        Q_EMIT TagsChanged();
    }
    Q_EMIT AddButtonClicked();
}

void TTagsList::DelBtnClick()
{
    if (OnDelButtonClick) {
        OnDelButtonClick();
        return;
    }
    TTagDeleteFrm dlg(this);
    dlg.setFont(font());
    dlg.SetTags(FTags);
    dlg.SetTagColors(FTagColors);
    if (dlg.exec() != QDialog::Accepted)
        return;
    for (const QString &gone : dlg.SelectedTags()) {
        // Each selected tag removes the first case-insensitive match, so a tag listed twice needs
        // two selected rows to go fully.
        const auto it = std::find_if(FTags.begin(), FTags.end(),
                                     [&](const QString &t) { return t.compare(gone, Qt::CaseInsensitive) == 0; });
        if (it != FTags.end())
            FTags.erase(it);
    }
    UpdateAccessibleText();
    // Emitted even when OK was pressed with no row selected.
    Q_EMIT TagsChanged();
    update();
}
