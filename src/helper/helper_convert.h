#pragma once

// The helper's conversion role: one file decoded by the sound library into 16-bit stereo PCM, fed on
// standard input to the encoder that a preset's command line names (started with an argument list, never
// a shell), written beside the output under a private name and renamed into place only when the encoder
// succeeded. Progress goes to the converting window as window messages 0x806C (wParam 0: maximum, 1:
// position, answered 1 to stop; 2: the file has ended, lParam telling how, with the reason of a failure as
// the record's text).

#include "frames/convert/enc_progress.h"

#include <QString>

namespace orvanta::helper {


struct TConvertJob
{
    QString Window;  // the converting window's socket
    QString File;    // the file to convert
    QString OutDir;  // the output folder
    QString Ext;     // the output extension, without the dot
    QString Command; // the encoder's command line ("::s" stands for the output file)
};

// The output file of AJob: the source's base name with the new extension in the output folder.
QString ConvertOutputFile(const TConvertJob &AJob);

// Converts the file and reports the end to the window in any case. 0 on success; 1 with a message on
// standard error otherwise (also when the window asked to stop or has gone).
int ConvertFile(const TConvertJob &AJob);

} // namespace orvanta::helper
