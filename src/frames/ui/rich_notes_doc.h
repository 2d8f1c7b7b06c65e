#pragma once

// The notepad's rich text between the editor's document and the RTF model it is stored as.

#include "frames/tabs/rich_notes.h"

class QTextDocument;

TRichDocument RichFromTextDocument(const QTextDocument &ADoc);
// Replaces ADoc's contents.
void RichToTextDocument(const TRichDocument &ARich, QTextDocument &ADoc);
