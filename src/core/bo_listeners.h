#pragma once

// One sample of a broadcast output's listener count and when it was taken (date-time: days since
// 30 December 1899).
struct TBOListeners
{
    int L = 0;
    double TS = 0;
};
