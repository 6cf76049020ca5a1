// libFuzzer entry point for the .3ds reader.
#include "reader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return CheckReader(Count3ds, Parse3ds, data, size);
}
