#pragma once

// TBOListeners is declared with the shared records.
#include "core/basetype.h"
