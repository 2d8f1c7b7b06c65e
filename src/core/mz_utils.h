#pragma once

// The general utility unit: text, date-time, file and system helpers in one include for callers that use
// several of them. Include the narrower headers where one is enough.
#include "core/mz_datetime.h"
#include "core/mz_files.h"
#include "core/mz_system.h"
#include "core/mz_text.h"
