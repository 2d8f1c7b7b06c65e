/*
 * A state machine driven by the helper's progress messages. wParam 2 ends one file and advances
 * curfile, then answers Start for the next file or Close when the list is done or a stop was
 * asked. CloseRequested only sets the stop flag. The next position message then answers 1, and the
 * next end message closes.
 */
#include "frames/convert/enc_progress.h"

#include "core/settings/com_profile.h"

namespace orvanta::convert {

TEncProgress::TReply TEncProgress::Message(qint64 AWParam, qint64 ALParam, const TProfileStd &AProfile, const QString &AText)
{
    TReply r;
    switch (AWParam) {
    case 0:
        // The value is clamped so a negative or oversized lParam stays inside int.
        BarMax = int(std::clamp<qint64>(ALParam, 0, INT_MAX));
        break;
    case 1:
        BarPos = int(std::clamp<qint64>(ALParam, 0, INT_MAX));
        if (EncStopFlag) {
            Interrupted = true;
            r.Result = 1;
        }
        break;
    case 2:
        // At curfile 0 the message only starts the first file, so no failure is recorded.
        // Otherwise FN still names the file that just ended.
        if (ALParam == ceFailed && curfile > 0)
            Failed << QStringLiteral("%1: %2").arg(FN, AText);
        // Once interrupted, no further file starts.
        if (Interrupted) {
            r.Close = true;
            break;
        }
        BarMax = 10;
        BarPos = 0;
        ++curfile;
        // With 3 files the fourth end message makes curfile 4 > 3. Interrupted is set even though
        // every file ran.
        if (curfile > FilesList.size()) {
            Interrupted = true;
            r.Close = true;
            break;
        }
        // The settings are read afresh for each file.
        cmd = AProfile.enc_command;
        outdir = AProfile.enc_outdir;
        preset = AProfile.enc_prsname;
        ext = AProfile.enc_ext;
        if (EncStopFlag)
            Interrupted = true;
        // curfile is at most the list size here, so curfile - 1 is a valid index.
        FN = FilesList[curfile - 1];
        if (Interrupted)
            r.Close = true;
        else
            r.Start = true;
        break;
    default:
        break;
    }
    return r;
}

bool TEncProgress::CloseRequested()
{
    EncStopFlag = true;
    // Interrupted already set means no helper runs, so the window may be freed now.
    return Interrupted;
}

QString TEncProgress::Caption() const
{
    // curfile is 0 until the first file starts.
    return QStringLiteral("Encoding file %1 of %2...").arg(curfile).arg(maxfile)
           + (EncStopFlag ? QStringLiteral(" [terminating]") : QString());
}

} // namespace orvanta::convert
