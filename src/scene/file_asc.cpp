// The .asc object files: the keyword scanner that counts and parses, and the text writer.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/platform.h"
#include "scene/object_out.h"
#include "scene/object_walk.h"
#include "scene/scene.h"

constexpr size_t NOT_FOUND = std::string_view::npos;
// Runs of up to 9 digits are read exactly; a longer count or index is refused.
constexpr size_t MAX_INDEX_DIGITS = 9;
constexpr int MAX_FRACTION_DIGITS = 7;

static bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Every scan works on [from, end) and stops there: end is the image's end or a narrower bound.
static size_t FindWord(const uint8_t* image, size_t from, size_t end, std::string_view word)
{
    if (from >= end) return NOT_FOUND;
    const std::string_view text(reinterpret_cast<const char*>(image) + from, end - from);
    const size_t at = text.find(word);
    return at == NOT_FOUND ? NOT_FOUND : from + at;
}

template <typename Match>
static size_t FindByte(const uint8_t* image, size_t from, size_t end, Match match)
{
    for (size_t i = from; i < end; ++i)
        if (match(image[i])) return i;
    return NOT_FOUND;
}

// The end of the line each entry starts on, for entries met in increasing order. A line end found
// for one entry serves every later entry before it, so entries that share one long line (a
// listing without line ends) cost one scan of it, not one scan each.
struct LineEnds {
    const uint8_t* image;
    size_t regionEnd;
    size_t scannedFrom = NOT_FOUND;  // [scannedFrom, end) holds no line end
    size_t end = 0;  // a CR or LF, or regionEnd

    size_t Of(size_t entry)
    {
        if (entry >= scannedFrom && entry < end) return end;
        const size_t at = FindByte(image, entry, regionEnd, [](uint8_t c) { return c == '\r' || c == '\n'; });
        scannedFrom = entry;
        end = at == NOT_FOUND ? regionEnd : at;
        return end;
    }
};

// The digit run starting at pos; *next is the byte after it.
static bool ReadUnsigned(const uint8_t* image, size_t pos, size_t end, uint32_t* value, size_t* next)
{
    size_t last = pos;
    while (last < end && IsDigit(image[last])) ++last;
    if (last == pos || last - pos > MAX_INDEX_DIGITS) return false;
    uint32_t result = 0;
    for (size_t i = pos; i < last; ++i) result = result * 10 + uint32_t(image[i] - '0');
    *value = result;
    *next = last;
    return true;
}

// The next digit run in [from, end), skipping whatever comes before it.
static bool ScanUnsigned(const uint8_t* image, size_t from, size_t end, uint32_t* value, size_t* next)
{
    const size_t digit = FindByte(image, from, end, IsDigit);
    return digit != NOT_FOUND && ReadUnsigned(image, digit, end, value, next);
}

// Optional minus, integer digits, then at most seven fraction digits; no exponent, no plus.
// A value past the float range is refused rather than turned into an infinity.
static bool ReadDecimal(const uint8_t* image, size_t pos, size_t end, float* value, size_t* next)
{
    const bool negative = image[pos] == '-';
    if (negative) ++pos;
    long double integerPart = 0;
    while (pos < end && IsDigit(image[pos])) integerPart = integerPart * 10 + (image[pos++] - '0');
    long double fraction = 0;
    if (pos < end && image[pos] == '.') {
        ++pos;
        long double scale = 1;
        for (int k = 0; k < MAX_FRACTION_DIGITS && pos < end && IsDigit(image[pos]); ++k) {
            scale *= 10;
            fraction += (image[pos++] - '0') / scale;
        }
    }
    long double result = integerPart + fraction;
    if (negative) result = -result;
    if (!(std::fabs(result) <= FLT_MAX)) return false;
    *value = float(result);
    *next = pos;
    return true;
}

// One vertex entry: X, Y and Z each followed by a number, all on the entry's own line.
static bool ReadVertexEntry(const uint8_t* image, size_t from, size_t lineEnd, Vec3f* vertex, size_t* next)
{
    float coordinates[3];
    size_t pos = from;
    const uint8_t letters[3] = {'X', 'Y', 'Z'};
    for (int k = 0; k < 3; ++k) {
        const uint8_t letter = letters[k];
        const size_t at = FindByte(image, pos, lineEnd, [letter](uint8_t c) { return c == letter; });
        if (at == NOT_FOUND) return false;
        const size_t number =
            FindByte(image, at + 1, lineEnd, [](uint8_t c) { return c == '.' || c == '-' || IsDigit(c); });
        if (number == NOT_FOUND || !ReadDecimal(image, number, lineEnd, &coordinates[k], &pos)) return false;
    }
    *vertex = {coordinates[0], coordinates[1], coordinates[2]};
    *next = pos;
    return true;
}

// One face entry: the face number, then the three indices, all on the entry's own line, so a
// page line or the next entry can never lend a number to a short one.
static bool ReadFaceEntry(const uint8_t* image, size_t from, size_t lineEnd, uint32_t indices[3], size_t* next)
{
    // The face number is only a label: its run is stepped over whatever its length.
    size_t pos = FindByte(image, from, lineEnd, IsDigit);
    if (pos == NOT_FOUND) return false;
    while (pos < lineEnd && IsDigit(image[pos])) ++pos;
    for (int k = 0; k < 3; ++k)
        if (!ScanUnsigned(image, pos, lineEnd, &indices[k], &pos)) return false;
    *next = pos;
    return true;
}

// One "Tri-mesh" object, from its header at `header` up to regionEnd (the next object's header
// or the end of the image): its entries must all lie inside, so a short object is refused
// instead of taking the next object's entries.
static bool WalkAscObject(const uint8_t* image, size_t header, size_t regionEnd, ObjectWalk& walk, size_t* next)
{
    uint32_t vertexCount, faceCount;
    size_t pos;
    if (!ScanUnsigned(image, header + std::strlen("Vertices"), regionEnd, &vertexCount, &pos))
        return FaultAt(walk, header);
    const size_t faceWord = FindWord(image, pos, regionEnd, "Face");
    if (faceWord == NOT_FOUND || !ScanUnsigned(image, faceWord + 4, regionEnd, &faceCount, &pos))
        return FaultAt(walk, header);
    if (!ObjectFits(walk, vertexCount, faceCount)) return FaultAt(walk, header);

    // A missing entry is reported where the last good one ended.
    LineEnds lineEnds{image, regionEnd};
    if (vertexCount > 0) {
        const size_t heading = FindWord(image, pos, regionEnd, "Vert");
        if (heading == NOT_FOUND) return FaultAt(walk, pos);
        pos = heading + 4;
    }
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const size_t entry = FindWord(image, pos, regionEnd, "Vert");
        if (entry == NOT_FOUND) return FaultAt(walk, pos);
        Vec3f vertex;
        if (!ReadVertexEntry(image, entry + 4, lineEnds.Of(entry), &vertex, &pos)) return FaultAt(walk, entry);
        if (walk.vertices != nullptr) walk.vertices[walk.vertexTotal + i] = vertex;
    }

    if (faceCount > 0) {
        const size_t heading = FindWord(image, pos, regionEnd, "Face");
        if (heading == NOT_FOUND) return FaultAt(walk, pos);
        pos = heading + 4;
    }
    const int32_t base = int32_t(walk.vertexTotal);
    for (uint32_t j = 0; j < faceCount; ++j) {
        const size_t entry = FindWord(image, pos, regionEnd, "Face");
        if (entry == NOT_FOUND) return FaultAt(walk, pos);
        uint32_t indices[3];
        if (!ReadFaceEntry(image, entry + 4, lineEnds.Of(entry), indices, &pos)) return FaultAt(walk, entry);
        // Indices count within the object; one past its vertices would borrow another
        // object's vertex or none at all.
        for (uint32_t index : indices)
            if (index >= vertexCount) return FaultAt(walk, entry);
        if (walk.faces != nullptr)
            walk.faces[walk.faceTotal + j] = {base + int32_t(indices[0]), base + int32_t(indices[1]),
                                              base + int32_t(indices[2])};
    }
    walk.vertexTotal += vertexCount;
    walk.faceTotal += faceCount;
    *next = pos;
    return true;
}

// A file holds one object after another, with lights and cameras among them; all the meshes
// are read and joined, each object's faces shifted by the vertices before it.
static bool WalkAsc(const uint8_t* image, size_t size, ObjectWalk& walk)
{
    if (image == nullptr) return false;
    size_t pos = 0;
    for (;;) {
        const size_t header = FindWord(image, pos, size, "Vertices");
        if (header == NOT_FOUND) break;
        const size_t following = FindWord(image, header + 8, size, "Vertices");
        const size_t regionEnd = following == NOT_FOUND ? size : following;
        if (!WalkAscObject(image, header, regionEnd, walk, &pos)) return false;
    }
    return walk.vertexTotal > 0 || FaultAt(walk, NO_MESH_IN_FILE);
}

bool CountAsc(const uint8_t* image, size_t size, uint32_t* vertexCount, uint32_t* faceCount, size_t* faultAt)
{
    return CountObjects(WalkAsc, image, size, vertexCount, faceCount, faultAt);
}

bool CountAsc(const uint8_t* image, size_t size, uint32_t* vertexCount, uint32_t* faceCount)
{
    return CountObjects(WalkAsc, image, size, vertexCount, faceCount, nullptr);
}

bool ParseAsc(const uint8_t* image, size_t size, Vec3f* vertices, Face* faces)
{
    return ParseObjects(WalkAsc, image, size, vertices, faces);
}

// ---- Writing ---------------------------------------------------------------------------

namespace {

template <class Text>
void PutCoordinate(float value, Text& out)
{
    // The template always leaves a blank before the number for the sign to take.
    if (std::signbit(value)) {
        if (!out.empty() && out.back() == ' ')
            out.back() = '-';
        else
            out.push_back('-');
    }
    // Infinities and NaN have no digits the reader could take back; they are written as zero
    // (the object writer refuses them before it gets here).
    const long double magnitude = std::isfinite(value) ? std::fabs((long double)value) : 0.0L;
    // Truncated, not rounded. Every float's integer part fits in 128 bits exactly.
    const long double integerPart = std::trunc(magnitude);
    PutDigits((unsigned __int128)integerPart, out);
    out.push_back('.');
    long double fraction = magnitude - integerPart;
    for (int k = 0; k < 6; ++k) {
        fraction *= 10;
        const long double digit = std::trunc(fraction);
        out.push_back(uint8_t('0' + int(digit)));
        fraction -= digit;
        if (fraction == 0) break;
    }
}

template <class Text>
void PutAsc(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount, Text& out)
{
    PutText(out, "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\r\n");
    PutText(out, "Named Object: \"Object01\"\r\n");
    PutText(out, "Tri-mesh, Vertices:  ");
    PutDigits(vertexCount, out);
    PutText(out, " Faces:  ");
    PutDigits(faceCount, out);
    PutText(out, " \r\n");
    PutText(out, "Vertex list: \r\n");
    for (uint32_t i = 0; i < vertexCount; ++i) {
        PutText(out, "Vertex  ");
        PutDigits(i, out);
        PutText(out, ":  X:  ");
        PutCoordinate(positions[i].x, out);
        PutText(out, " Y:  ");
        PutCoordinate(positions[i].y, out);
        PutText(out, " Z:  ");
        PutCoordinate(positions[i].z, out);
        PutText(out, "\r\n");
    }
    PutText(out, "Face list: \r\n");
    for (uint32_t j = 0; j < faceCount; ++j) {
        PutText(out, "Face ");
        PutDigits(j, out);
        PutText(out, ":    A: ");
        PutDigits(uint32_t(faces[j].a), out);
        PutText(out, "  B:  ");
        PutDigits(uint32_t(faces[j].b), out);
        PutText(out, " C: ");
        PutDigits(uint32_t(faces[j].c), out);
        PutText(out, "  AB:1 BC:1 CA:1  \r\n");
        PutText(out, "Material:\"r0g0b255a255\"\r\n");
    }
}

}  // namespace

void FormatUnsigned(uint32_t value, std::vector<uint8_t>& out) { PutDigits(value, out); }

void FormatCoordinate(float value, std::vector<uint8_t>& out) { PutCoordinate(value, out); }

WriteFault PutAscFile(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                      ObjectOutput& out, const char* path)
{
    return PutMeasuredText(positions, vertexCount, faces, faceCount, out, path,
                           [&](auto& text) { PutAsc(positions, vertexCount, faces, faceCount, text); });
}

std::vector<uint8_t> BuildAsc(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                              WriteFault* fault)
{
    return BuildObjectFile(PutAscFile, positions, vertexCount, faces, faceCount, fault);
}

bool WriteAsc(const SceneMesh& mesh)
{
    if (mesh.viewVertices == nullptr || mesh.faces == nullptr) return false;
    const std::vector<uint8_t> text = BuildAsc(mesh.viewVertices, mesh.vertexCount, mesh.faces, mesh.faceCount);
    return !text.empty() && PlatformWriteFile("object.asc", text.data(), text.size());
}
