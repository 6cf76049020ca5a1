// Text files built at their exact size: the writer runs once over a measure that only counts the
// bytes, then once more into an array taken at that size, so a save never holds more than the
// file and never grows an array while it writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "scene/scene.h"

struct TextMeasure {
    size_t size = 0;
    uint8_t last = 0;
    void push_back(uint8_t c)
    {
        ++size;
        last = c;
    }
    bool empty() const { return size == 0; }
    uint8_t& back() { return last; }
};

template <class Text>
void PutText(Text& out, std::string_view text)
{
    for (char c : text) out.push_back(uint8_t(c));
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

// The text that put(out) writes, where put is called once with a TextMeasure and once with the
// byte array; empty with *fault set when the mesh cannot be written or memory fails.
template <class Put>
std::vector<uint8_t> BuildText(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                               WriteFault* fault, Put put)
{
    WriteFault unused;
    if (fault == nullptr) fault = &unused;
    *fault = CheckWritable(positions, vertexCount, faces, faceCount);
    if (*fault != WRITE_DONE) return {};
    TextMeasure measure;
    put(measure);
    std::vector<uint8_t> out;
    if (!PlatformReserve(out, measure.size)) {
        *fault = WRITE_NO_MEMORY;
        return {};
    }
    put(out);
    return out;
}
