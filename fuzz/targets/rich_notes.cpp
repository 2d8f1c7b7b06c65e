// A notepad tab's notes as stored in the profile: RTF from any editor, or plain text.

#include "fuzz_targets.h"

#include "frames/tabs/rich_notes.h"

namespace orvanta::fuzz {

void runRichNotes(const std::uint8_t *Data, std::size_t Size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
    const TRichDocument doc = ReadRichNotes(text);
    // What was read is written and read again as the next profile save and load would.
    ReadRichNotes(WriteRichNotes(doc));
}

QList<QByteArray> seedsRichNotes()
{
    TRichDocument doc;
    doc.Paragraphs.clear();
    TRichParagraph p;
    TRichRun r;
    r.Text = QStringLiteral("Bold \u00e9 {x}\t");
    r.Bold = true;
    r.Font = QStringLiteral("Tahoma");
    r.HalfPoints = 24;
    p.Runs << r;
    p.Align = raCenter;
    p.Bullet = true;
    doc.Paragraphs << p << TRichParagraph();
    return {WriteRichNotes(doc).toUtf8(),
            QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}"
                       "{\\*\\generator x;}\\pard\\qr\\cf1\\f0\\fs20 a\\'e9\\u8364?{\\*\\unknown y}\\par}"),
            QByteArray("plain notes\nline two")};
}

} // namespace orvanta::fuzz
