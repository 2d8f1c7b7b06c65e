#pragma once

// The general utility unit: text, date-time, file and system helpers in one include for callers that use
// several of them. Include the narrower headers where one is enough.
#include "core/util/mz_datetime.h"
#include "core/util/mz_files.h"
#include "core/util/mz_system.h"
#include "core/util/mz_text.h"
