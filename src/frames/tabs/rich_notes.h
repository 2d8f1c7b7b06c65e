#pragma once

// The notes of a notepad tab as rich text: the little of RTF that the notepad's toolbar makes (bold,
// italic, underline, bullets, alignment, font, size), read and written without a window. Other groups are
// skipped, other control words ignored; a damaged text gives what could be read.

#include <QList>
#include <QString>

struct TRichRun
{
    QString Text; // tabs as '\t', line breaks inside a paragraph as U+2028
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    QString Font;       // empty: the editor's font
    int HalfPoints = 0; // size in half points; 0: the editor's size
    bool SameFormat(const TRichRun &AOther) const
    {
        return Bold == AOther.Bold && Italic == AOther.Italic && Underline == AOther.Underline
               && Font == AOther.Font && HalfPoints == AOther.HalfPoints;
    }
};

enum TRichAlign { raLeft, raCenter, raRight, raJustify };

struct TRichParagraph
{
    QList<TRichRun> Runs;
    TRichAlign Align = raLeft;
    bool Bullet = false;
};

// Always at least one paragraph.
struct TRichDocument
{
    QList<TRichParagraph> Paragraphs{TRichParagraph()};
    QString PlainText() const;
};

// Whether the text is RTF (begins, after white space, with "{\rtf").
bool IsRtfText(const QString &AText);
// The RTF text as a document; a text that is not RTF becomes plain paragraphs, one per line.
TRichDocument ReadRichNotes(const QString &AText);
QString WriteRichNotes(const TRichDocument &ADocument);
