#pragma once

// The stream archive (recording of the station output) as the command language drives it. Broadcasting
// installs the one archive; until then the executor answers its command with an error. Main thread only.

#include "core/util/service_slot.h"

#include <QString>

class IStreamArchive
{
public:
    virtual ~IStreamArchive();
    // Starts (ARecord) or stops the recording; AResetErrCnt clears the error count; ASplit starts a new file.
    virtual void SetArchiveMode(bool ARecord, bool AResetErrCnt, bool ASplit) = 0;
    // The file-name template and length (-1: none) of the next recording started by command.
    virtual void SetStreamArchiveParams(const QString &AFileName, int ADurationMs) = 0;
    // True while it records.
    virtual bool GetArchiveState() const { return false; }
    // The tick (TickCount64) at which the current recording started.
    virtual qint64 GetRecordingStarted() const { return 0; }
};

namespace orvanta {
// Not owned; nullptr removes it.
inline void SetStreamArchive(IStreamArchive *AArchive)
{
    ServiceSlot<IStreamArchive>() = AArchive;
}
inline IStreamArchive *StreamArchive()
{
    return ServiceSlot<IStreamArchive>();
}
} // namespace orvanta
