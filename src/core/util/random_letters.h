#pragma once

#include <QString>

// Count uniformly random capital letters A..Z from the program-wide generator.
QString RandomUpperLetters(int Count);
