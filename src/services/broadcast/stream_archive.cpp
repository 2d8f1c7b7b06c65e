/*
 * Gives the interface's virtual destructor its one out-of-line definition.
 */
#include "services/broadcast/stream_archive.h"

IStreamArchive::~IStreamArchive() = default;
