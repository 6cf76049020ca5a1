// libFuzzer entry point for the program's own binary STL reader.
#include "own_read_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return CheckOwnReader(ReadBinaryStl, "fuzz.stl", data, size);
}
