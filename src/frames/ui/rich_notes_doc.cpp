/*
 * Converts between QTextDocument blocks and TRichDocument paragraphs made of formatted runs.
 * Reading walks each block's fragments and keeps alignment, bullet, bold, italic, underline, the
 * first font family and the size in half points. Writing clears the document and rebuilds it block
 * by block with the same attributes.
 */
#include "frames/ui/rich_notes_doc.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {

TRichAlign AlignOf(Qt::Alignment AAlign)
{
    const Qt::Alignment h = AAlign & Qt::AlignHorizontal_Mask;
    // Centre is tested before right and justify; anything else, including no horizontal flag at
    // all, reads as left.
    if (h & Qt::AlignHCenter)
        return raCenter;
    if (h & Qt::AlignRight)
        return raRight;
    if (h & Qt::AlignJustify)
        return raJustify;
    return raLeft;
}

Qt::Alignment QtAlign(TRichAlign AAlign)
{
    switch (AAlign) {
    case raCenter:
        return Qt::AlignHCenter;
    case raRight:
        return Qt::AlignRight;
    case raJustify:
        return Qt::AlignJustify;
    case raLeft:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace

TRichDocument RichFromTextDocument(const QTextDocument &ADoc)
{
    TRichDocument rich;
    rich.Paragraphs.clear();
    for (QTextBlock block = ADoc.begin(); block.isValid(); block = block.next()) {
        TRichParagraph p;
        p.Align = AlignOf(block.blockFormat().alignment());
        p.Bullet = block.textList() != nullptr;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat cf = frag.charFormat();
            TRichRun run;
            run.Text = frag.text();
            // Any weight from bold upward counts as bold.
            run.Bold = cf.fontWeight() >= QFont::Bold;
            run.Italic = cf.fontItalic();
            run.Underline = cf.fontUnderline();
            // Font and size are taken only when the fragment sets them, so inherited formatting
            // leaves the run's defaults.
            if (cf.hasProperty(QTextFormat::FontFamilies))
                run.Font = cf.fontFamilies().toStringList().value(0);
            if (cf.hasProperty(QTextFormat::FontPointSize))
                run.HalfPoints = qRound(cf.fontPointSize() * 2);
            // Adjacent fragments with equal formatting merge into one run.
            if (!p.Runs.isEmpty() && p.Runs.last().SameFormat(run))
                p.Runs.last().Text += run.Text;
            else
                p.Runs << run;
        }
        rich.Paragraphs << p;
    }
    // The result holds at least one paragraph.
    if (rich.Paragraphs.isEmpty())
        rich.Paragraphs << TRichParagraph();
    return rich;
}

void RichToTextDocument(const TRichDocument &ARich, QTextDocument &ADoc)
{
    ADoc.clear();
    QTextCursor cur(&ADoc);
    QTextList *list = nullptr;
    for (int i = 0; i < ARich.Paragraphs.size(); ++i) {
        const TRichParagraph &p = ARich.Paragraphs[i];
        // The first paragraph uses the block that clear leaves; each later one gets a new block
        // with empty formats, so nothing carries over from the paragraph before.
        if (i > 0)
            cur.insertBlock(QTextBlockFormat(), QTextCharFormat());
        QTextBlockFormat bf;
        bf.setAlignment(QtAlign(p.Align));
        cur.setBlockFormat(bf);
        // Consecutive bullet paragraphs join one disc list; a plain paragraph ends it, so the next
        // bullet starts a new list.
        if (p.Bullet) {
            if (list)
                list->add(cur.block());
            else
                list = cur.createList(QTextListFormat::ListDisc);
        } else {
            list = nullptr;
        }
        for (const TRichRun &r : p.Runs) {
            QTextCharFormat cf;
            // Every attribute is set explicitly, so a run never inherits the previous run's
            // formatting.
            cf.setFontWeight(r.Bold ? QFont::Bold : QFont::Normal);
            cf.setFontItalic(r.Italic);
            cf.setFontUnderline(r.Underline);
            if (!r.Font.isEmpty())
                cf.setFontFamilies({r.Font});
            if (r.HalfPoints > 0)
                cf.setFontPointSize(r.HalfPoints / 2.0);
            cur.insertText(r.Text, cf);
        }
    }
}
