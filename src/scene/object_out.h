// Where the object writers put their bytes: counted only, to size the file first; into an array
// taken at the file's exact size; or to a file in pieces through a buffer, so that a save holds no
// more of the file than that buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "scene/scene.h"

struct ObjectOutput {
    enum Kind { COUNT, ARRAY, PENDING };
    Kind kind = COUNT;
    std::vector<uint8_t> bytes;  // ARRAY: the file; PENDING: the buffer
    size_t count = 0;  // bytes put so far
    uint8_t counted = 0;  // COUNT: the last byte, which back() may change
    PendingFile* pending = nullptr;  // PENDING: the file, once begun
    int error = 0;  // the errno of a failed write; the bytes after it go nowhere

    void push_back(uint8_t c)
    {
        ++count;
        if (kind == COUNT) {
            counted = c;
            return;
        }
        // The buffer is emptied before a byte that finds it full, never after one, so the last
        // byte put is always at hand for back().
        if (kind == PENDING && bytes.size() == bytes.capacity()) Flush();
        bytes.push_back(c);
    }
    bool empty() const { return count == 0; }
    uint8_t& back() { return kind == COUNT ? counted : bytes.back(); }
    // PENDING: writes the buffer to the file and empties it.
    void Flush();
};

// Readies out for a file of size bytes: ARRAY takes the array at that size; PENDING takes a
// buffer of at most 1 MiB and begins the file at path. WRITE_NO_MEMORY when memory fails; a file
// that cannot be begun leaves WRITE_DONE with out.error set.
WriteFault OpenObjectOutput(ObjectOutput& out, size_t size, const char* path);

template <class Text>
void PutText(Text& out, std::string_view text)
{
    for (char c : text) out.push_back(uint8_t(c));
}

// Little-endian numbers of the binary formats.
template <class Out>
void PutU16(Out& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

template <class Out>
void PutU32(Out& out, uint64_t value)
{
    PutU16(out, uint32_t(value & 0xFFFF));
    PutU16(out, uint32_t(value >> 16));
}

template <class Out>
void PutF32(Out& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(out, bits);
}

// Digits of an integer of up to 128 bits, most significant first.
template <class Text>
void PutDigits(unsigned __int128 value, Text& out)
{
    char digits[40];
    int n = 0;
    do {
        digits[n++] = char('0' + int(value % 10));
        value /= 10;
    } while (value != 0);
    while (n > 0) out.push_back(uint8_t(digits[--n]));
}

// A text format's whole file: put runs once over a count, to size the file, and once into it.
template <class Put>
WriteFault PutMeasuredText(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                           ObjectOutput& out, const char* path, Put put)
{
    const WriteFault fault = CheckWritable(positions, vertexCount, faces, faceCount);
    if (fault != WRITE_DONE) return fault;
    ObjectOutput measure;
    put(measure);
    const WriteFault opened = OpenObjectOutput(out, measure.count, path);
    if (opened != WRITE_DONE || out.error != 0) return opened;
    put(out);
    return WRITE_DONE;
}
