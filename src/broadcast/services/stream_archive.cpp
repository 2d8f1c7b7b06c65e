/*
 * Defines the default virtual destructor of the stream archive interface.
 */
#include "broadcast/services/stream_archive.h"

IStreamArchive::~IStreamArchive() = default;
