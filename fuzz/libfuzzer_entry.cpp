// The libFuzzer entry points of one harness; GLINTRA_FUZZ_BODY names its body.

#include "harnesses.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    glintra::fuzz::initialiseHarnesses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return glintra::fuzz::GLINTRA_FUZZ_BODY(data, size);
}
