#pragma once

// The enumerations stored by name in the settings files are declared with the shared records.
#include "core/basetype.h"
