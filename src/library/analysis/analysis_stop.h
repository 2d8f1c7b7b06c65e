#pragma once

// How a caller stops a file analysis: a function of one context pointer that answers true to stop, asked
// between decoded blocks on the analysing thread.

struct TAnalysisStopQuery
{
    bool (*Func)(void *AContext) = nullptr;
    void *Context = nullptr;

    bool operator()() const { return Func && Func(Context); }
};
