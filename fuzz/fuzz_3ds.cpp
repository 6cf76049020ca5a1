// libFuzzer entry point for the .3ds reader and the whole load path behind it.
#include "reader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckReader(Count3ds, Parse3ds, data, size);
    return CheckLoadPath(data, size);
}
