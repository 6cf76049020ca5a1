// libFuzzer entry point for the .asc reader.
#include "reader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return CheckReader(CountAsc, ParseAsc, data, size);
}
