// libFuzzer entry point for the program's own OBJ reader, whose meshes must be the library's.
#include "own_read_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return CheckOwnReader(ReadObj, "fuzz.obj", data, size, true);
}
