// OBJ of triangles, read in the program's own process: "v" lines of three coordinates (or four,
// the last a weight that divides them), "f" lines of three corners in any of the forms i, i/t,
// i//n and i/t/n, counted from 1 or back from the last vertex, and the lines the mesh does not
// need (comments, texture coordinates, normals, smoothing, and before the first face the names
// of groups, objects and materials). Anything else is the library's: it cuts polygons its own
// way, splits the faces by group and material, and has its own answers to odd lines.
#include <assimp/fast_atof.h>

#include <cstring>
#include <string_view>

#include "scene/library_files.h"
#include "scene/position_weld.h"

namespace {

// The number reader the library uses on these files, so that every decimal becomes the float
// it becomes there (its result is not always the nearest float). The words it is given here
// always read to their end, so it never has a fault to report.
struct NumberFault {
    template <class... T>
    explicit NumberFault(T&&...)
    {
    }
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Longer words are cut by the library's word buffer or read with digits it drops; those are
// left to it.
constexpr size_t MAX_NUMBER_CHARS = 64;
constexpr int MAX_WHOLE_DIGITS = 19;  // below the overflow of the library's 64-bit digit reader
constexpr int MAX_EXPONENT_DIGITS = 4;

// A sign, digits with an optional point and more digits (or a point and digits after a sign),
// an optional exponent: the words the library counts as numbers (they begin with a digit or a
// sign) and reads whole.
bool IsPlainNumber(std::string_view word)
{
    if (word.empty() || word.size() > MAX_NUMBER_CHARS) return false;
    size_t i = 0;
    const bool hasSign = word[0] == '-' || word[0] == '+';
    if (hasSign) ++i;
    size_t whole = 0;
    while (i < word.size() && IsDigit(word[i])) ++i, ++whole;
    if (!hasSign && whole == 0) return false;
    if (whole > size_t(MAX_WHOLE_DIGITS)) return false;
    size_t fraction = 0;
    if (i < word.size() && word[i] == '.') {
        ++i;
        while (i < word.size() && IsDigit(word[i])) ++i, ++fraction;
    }
    if (whole == 0 && fraction == 0) return false;
    if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
        ++i;
        if (i < word.size() && (word[i] == '-' || word[i] == '+')) ++i;
        size_t exponent = 0;
        while (i < word.size() && IsDigit(word[i])) ++i, ++exponent;
        if (exponent == 0 || exponent > size_t(MAX_EXPONENT_DIGITS)) return false;
    }
    return i == word.size();
}

// The float the library makes of a plain number; false if its reader stops short of the end.
bool ReadNumber(std::string_view word, float* value)
{
    char text[MAX_NUMBER_CHARS + 1];
    std::memcpy(text, word.data(), word.size());
    text[word.size()] = '\0';
    const char* end = Assimp::fast_atoreal_move<float, NumberFault>(text, *value);
    return end == text + word.size();
}

// The words of a line, between runs of blanks.
struct Words {
    std::string_view line;
    size_t pos = 0;
    bool Next(std::string_view* word)
    {
        while (pos < line.size() && IsBlank(line[pos])) ++pos;
        if (pos == line.size()) return false;
        const size_t start = pos;
        while (pos < line.size() && !IsBlank(line[pos])) ++pos;
        *word = line.substr(start, pos - start);
        return true;
    }
};

// The plain numbers after a line's keyword, how many there are (up to capacity + 1); false if a
// word is not one.
bool CountNumbers(Words words, int capacity, int* count)
{
    *count = 0;
    std::string_view word;
    while (words.Next(&word)) {
        if (!IsPlainNumber(word) || ++*count > capacity) return false;
    }
    return true;
}

// An index as the library's integer reader takes it whole: an optional minus, then digits
// without a leading zero (it would count the digits of the value, not of the word), and few
// enough of them for an int.
bool ReadIndex(std::string_view text, int64_t* value)
{
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    if (i == text.size() || text[i] < '1' || text[i] > '9' || text.size() - i > 9) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i])) return false;
        v = v * 10 + (text[i] - '0');
    }
    *value = negative ? -v : v;
    return true;
}

// What the file holds so far: the positions, each face's corners as indices into them, and the
// counts and largest indices of texture coordinates and normals, which faces may name though
// the mesh leaves them aside.
struct ObjRead {
    std::vector<Vec3f> positions;
    std::vector<uint32_t> corners;
    uint64_t textureCount = 0, normalCount = 0;
    int64_t largestTexture = 0, largestNormal = 0;
    int64_t largestCorner = 0;
};

// An index counted from 1, or back from the count so far, as an index from 0; false where it
// would fall before the first. Indices past the count are checked at the end, since a face may
// name an element that comes after it.
bool Resolve(int64_t index, uint64_t countSoFar, int64_t* largest, int64_t* resolved)
{
    if (index > 0) {
        *resolved = index - 1;
        if (index > *largest) *largest = index;
        return true;
    }
    *resolved = int64_t(countSoFar) + index;
    return *resolved >= 0;
}

// One corner "i", "i/t", "i//n" or "i/t/n"; every corner of a face must have the same form.
bool ReadCorner(std::string_view word, ObjRead* read, int* form)
{
    std::string_view part[3];
    int parts = 0;
    size_t start = 0;
    for (size_t i = 0; i <= word.size(); ++i) {
        if (i < word.size() && word[i] != '/') continue;
        if (parts == 3) return false;
        part[parts++] = word.substr(start, i - start);
        start = i + 1;
    }
    if (parts == 2 && part[1].empty()) return false;  // "i/": a separator with nothing after it
    const bool hasTexture = parts >= 2 && !part[1].empty(), hasNormal = parts == 3;
    const int thisForm = int(hasTexture) | int(hasNormal) << 1;
    if (*form >= 0 && *form != thisForm) return false;
    *form = thisForm;
    int64_t index = 0, resolved = 0;
    if (!ReadIndex(part[0], &index) || !Resolve(index, read->positions.size(), &read->largestCorner, &resolved))
        return false;
    const int64_t corner = resolved;
    // The library takes an index after one slash for a normal while there are normals but no
    // texture coordinates yet; faces that name elements not there yet are left to it.
    if (hasTexture && (read->textureCount == 0 || !ReadIndex(part[1], &index) ||
                       !Resolve(index, read->textureCount, &read->largestTexture, &resolved)))
        return false;
    if (hasNormal && (read->normalCount == 0 || !ReadIndex(part[2], &index) ||
                      !Resolve(index, read->normalCount, &read->largestNormal, &resolved)))
        return false;
    read->corners.push_back(uint32_t(corner));
    return true;
}

enum class LineRead { TAKEN, TO_LIBRARY };

LineRead ReadLine(std::string_view line, ObjRead* read)
{
    for (char c : line)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || static_cast<unsigned char>(c) >= 0x7F ||
            c == '\\')
            return LineRead::TO_LIBRARY;
    Words words{line};
    std::string_view keyword;
    if (!words.Next(&keyword)) return LineRead::TAKEN;  // blank
    // A line that starts with a blank the library skips whatever follows; those are its own.
    if (IsBlank(line[0])) return LineRead::TO_LIBRARY;
    int count = 0;
    if (keyword == "v") {
        if (!CountNumbers(words, 4, &count) || count < 3) return LineRead::TO_LIBRARY;
        float c[4] = {0, 0, 0, 1};
        std::string_view word;
        for (int k = 0; k < count; ++k)
            if (!words.Next(&word) || !ReadNumber(word, &c[k])) return LineRead::TO_LIBRARY;
        // A weight divides the coordinates in float, as there; a zero weight is refused there.
        if (count == 4) {
            if (c[3] == 0.0f) return LineRead::TO_LIBRARY;
            c[0] /= c[3], c[1] /= c[3], c[2] /= c[3];
        }
        read->positions.push_back({c[0], c[1], c[2]});
        return LineRead::TAKEN;
    }
    if (keyword == "vt") {
        if (!CountNumbers(words, 3, &count) || count < 2) return LineRead::TO_LIBRARY;
        ++read->textureCount;
        return LineRead::TAKEN;
    }
    if (keyword == "vn") {
        if (!CountNumbers(words, 3, &count) || count != 3) return LineRead::TO_LIBRARY;
        ++read->normalCount;
        return LineRead::TAKEN;
    }
    if (keyword == "f") {
        std::string_view word;
        int form = -1, corners = 0;
        while (words.Next(&word))
            if (++corners > 3 || !ReadCorner(word, read, &form)) return LineRead::TO_LIBRARY;
        return corners == 3 ? LineRead::TAKEN : LineRead::TO_LIBRARY;
    }
    if (keyword == "s") return LineRead::TAKEN;
    // Names of groups, objects and materials start a new part of the library's scene once faces
    // have come; before them the faces all go to the one part named last.
    if ((keyword == "g" || keyword == "o" || keyword == "usemtl" || keyword == "mtllib") && read->corners.empty() &&
        words.Next(&keyword))
        return LineRead::TAKEN;
    return LineRead::TO_LIBRARY;
}

// The library refuses files smaller than this.
constexpr size_t LIBRARY_MIN_OBJ_BYTES = 16;

}  // namespace

OwnRead ReadObj(const uint8_t* image, size_t size, std::vector<Vec3f>* vertices, std::vector<Face>* faces,
                std::string* reason)
{
    vertices->clear();
    faces->clear();
    const std::string_view text(reinterpret_cast<const char*>(image), size);
    if (size < LIBRARY_MIN_OBJ_BYTES) return OwnRead::TO_LIBRARY;
    return ReadWithinMemory(vertices, faces, reason, [&] {
        ObjRead read;
        for (size_t pos = 0; pos < size;) {
            size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) end = size;
            std::string_view line = text.substr(pos, end - pos);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            pos = end + 1;
            // A comment is skipped to its line's end whatever it holds, but for a backslash,
            // which joins the next line to it, and the characters the library also ends a line at.
            if (!line.empty() && line[0] == '#') {
                if (line.find_first_of(std::string_view("\\\r\f\0", 4)) != std::string_view::npos)
                    return OwnRead::TO_LIBRARY;
                continue;
            }
            if (ReadLine(line, &read) == LineRead::TO_LIBRARY) return OwnRead::TO_LIBRARY;
        }
        // Every corner counted back from the end lies within the positions before it.
        const uint64_t positionCount = read.positions.size();
        if (read.corners.empty() || uint64_t(read.largestCorner) > positionCount ||
            uint64_t(read.largestTexture) > read.textureCount || uint64_t(read.largestNormal) > read.normalCount)
            return OwnRead::TO_LIBRARY;
        // The library gives every corner a vertex of its own and welds them by position in the
        // order they come; welding each position of the file when a corner first names it gives
        // the same vertices in the same order.
        PositionWeld weld;
        StartWeld(&weld, size_t(positionCount));
        std::vector<uint32_t> vertexOf(size_t(positionCount), UINT32_MAX);
        faces->resize(read.corners.size() / 3);
        const uint32_t* corner = read.corners.data();
        for (Face& face : *faces) {
            int32_t* ends[3] = {&face.a, &face.b, &face.c};
            for (int k = 0; k < 3; ++k, ++corner) {
                uint32_t& vertex = vertexOf[*corner];
                if (vertex == UINT32_MAX) vertex = WeldPosition(&weld, read.positions[*corner]);
                *ends[k] = int32_t(vertex);
            }
        }
        return TakeWeldedMesh(weld, vertices, faces);
    });
}
