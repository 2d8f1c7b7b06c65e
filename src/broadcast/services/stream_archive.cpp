#include "broadcast/services/stream_archive.h"

IStreamArchive::~IStreamArchive() = default;

namespace orvanta {

namespace {
IStreamArchive *gArchive = nullptr;
} // namespace

void SetStreamArchive(IStreamArchive *AArchive)
{
    gArchive = AArchive;
}

IStreamArchive *StreamArchive()
{
    return gArchive;
}

} // namespace orvanta
