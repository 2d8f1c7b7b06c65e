// libFuzzer entry of one target (ORVANTA_FUZZ_TARGET).

#include "fuzz_targets.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
const orvanta::fuzz::Target *gTarget = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Some readers ask the application for its folder or name.
    static std::unique_ptr<QCoreApplication> app = std::make_unique<QCoreApplication>(*argc, *argv);
    gTarget = orvanta::fuzz::findTarget(ORVANTA_FUZZ_TARGET);
    if (!gTarget) {
        std::fprintf(stderr, "unknown fuzz target %s\n", ORVANTA_FUZZ_TARGET);
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    gTarget->Run(Data, Size);
    return 0;
}
