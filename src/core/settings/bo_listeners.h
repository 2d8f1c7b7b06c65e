#pragma once

// One sample of a broadcast output's listener count and when it was taken: declared with the shared records.
#include "core/items/basetype.h"
