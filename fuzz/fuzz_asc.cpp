// libFuzzer entry point for the .asc reader and the whole load path behind it.
#include "reader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckReader(CountAsc, ParseAsc, data, size);
    return CheckLoadPath(data, size);
}
