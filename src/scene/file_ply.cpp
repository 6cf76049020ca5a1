// Binary little-endian PLY of triangles, read in the program's own process: fixed vertex
// records, then faces of a corner count and three indices each.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "scene/library_files.h"
#include "scene/position_weld.h"

namespace {

// A scalar type of the header: its size in bytes, and how a value of it is read.
enum class Kind { SIGNED, UNSIGNED, FLOAT, DOUBLE, NONE };
struct PlyType {
    Kind kind;
    int bytes;
};

PlyType TypeNamed(std::string_view name)
{
    static const struct {
        const char* name;
        PlyType type;
    } TYPES[] = {
        {"char", {Kind::SIGNED, 1}},   {"int8", {Kind::SIGNED, 1}},     {"uchar", {Kind::UNSIGNED, 1}},
        {"uint8", {Kind::UNSIGNED, 1}}, {"short", {Kind::SIGNED, 2}},    {"int16", {Kind::SIGNED, 2}},
        {"ushort", {Kind::UNSIGNED, 2}}, {"uint16", {Kind::UNSIGNED, 2}}, {"int", {Kind::SIGNED, 4}},
        {"int32", {Kind::SIGNED, 4}},   {"uint", {Kind::UNSIGNED, 4}},   {"uint32", {Kind::UNSIGNED, 4}},
        {"float", {Kind::FLOAT, 4}},    {"float32", {Kind::FLOAT, 4}},   {"double", {Kind::DOUBLE, 8}},
        {"float64", {Kind::DOUBLE, 8}},
    };
    for (const auto& t : TYPES)
        if (name == t.name) return t.type;
    return {Kind::NONE, 0};
}

bool IsInteger(PlyType type) { return type.kind == Kind::SIGNED || type.kind == Kind::UNSIGNED; }

// An integer of the type at p, widened; little-endian, as the format line says and as the
// processors the program runs on are.
int64_t ReadInteger(const uint8_t* p, PlyType type)
{
    const bool isSigned = type.kind == Kind::SIGNED;
    switch (type.bytes) {
    case 1: return isSigned ? int64_t(int8_t(p[0])) : int64_t(p[0]);
    case 2: {
        uint16_t value;
        std::memcpy(&value, p, sizeof value);
        return isSigned ? int64_t(int16_t(value)) : int64_t(value);
    }
    default: {
        uint32_t value;
        std::memcpy(&value, p, sizeof value);
        return isSigned ? int64_t(int32_t(value)) : int64_t(value);
    }
    }
}

// A coordinate as the library takes it: a float as it stands, a double rounded to float.
float ReadCoordinate(const uint8_t* p, PlyType type)
{
    if (type.kind == Kind::FLOAT) {
        float value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    double value;
    std::memcpy(&value, p, sizeof value);
    return float(value);
}

// The layout this reader takes: an element "vertex" of scalar properties among which x, y and z
// are floats or doubles, then an element "face" whose one list is the corner indices; nothing
// else but comments.
struct PlyLayout {
    uint64_t vertexCount = 0, faceCount = 0;
    size_t vertexBytes = 0;
    size_t coordinateAt[3] = {0, 0, 0};
    PlyType coordinateType[3] = {};
    size_t faceBytesBefore = 0, faceBytesAfter = 0;  // the scalar properties around the list
    PlyType countType = {}, indexType = {};
    size_t dataStart = 0;
};

// The header's words between single blanks; false when the line holds anything less plain
// (tabs, doubled blanks, carriage returns), which is left to the library.
bool SplitWords(std::string_view line, std::string_view words[], int capacity, int* count)
{
    *count = 0;
    size_t pos = 0;
    while (pos <= line.size()) {
        const size_t blank = std::min(line.find(' ', pos), line.size());
        if (blank == pos || *count == capacity) return false;
        words[(*count)++] = line.substr(pos, blank - pos);
        pos = blank + 1;
    }
    for (char c : line)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

bool ParseCount(std::string_view word, uint64_t* value)
{
    if (word.empty() || word.size() > 12) return false;
    *value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        *value = *value * 10 + uint64_t(c - '0');
    }
    return true;
}

bool ParseLayout(const uint8_t* image, size_t size, PlyLayout* layout)
{
    const std::string_view text(reinterpret_cast<const char*>(image), size);
    if (text.substr(0, 4) != "ply\n") return false;
    enum { BEFORE, VERTEX, FACE } element = BEFORE;
    bool formatSeen = false, listSeen = false;
    bool coordinateSeen[3] = {false, false, false};
    for (size_t pos = 4;;) {
        const size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) return false;
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // The library's header reader stops at a zero byte, even in a comment; other control
        // characters are its own answers too.
        for (char c : line)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
        if (line == "end_header") {
            layout->dataStart = pos;
            break;
        }
        // The library wants the format right after the first line.
        if (!formatSeen && line.substr(0, 7) != "format ") return false;
        if (line.substr(0, 8) == "comment " || line.substr(0, 9) == "obj_info ") continue;
        std::string_view words[6];
        int count = 0;
        if (!SplitWords(line, words, 6, &count)) return false;
        if (words[0] == "format") {
            if (formatSeen || count != 3 || words[1] != "binary_little_endian" || words[2] != "1.0") return false;
            formatSeen = true;
        } else if (words[0] == "element" && count == 3) {
            if (element == BEFORE && words[1] == "vertex" && ParseCount(words[2], &layout->vertexCount)) {
                element = VERTEX;
            } else if (element == VERTEX && words[1] == "face" && ParseCount(words[2], &layout->faceCount)) {
                element = FACE;
            } else {
                return false;
            }
        } else if (words[0] == "property" && element == VERTEX && count == 3) {
            const PlyType type = TypeNamed(words[1]);
            if (type.kind == Kind::NONE) return false;
            const int axis = words[2] == "x" ? 0 : words[2] == "y" ? 1 : words[2] == "z" ? 2 : -1;
            if (axis >= 0) {
                if (coordinateSeen[axis] || (type.kind != Kind::FLOAT && type.kind != Kind::DOUBLE)) return false;
                coordinateSeen[axis] = true;
                layout->coordinateAt[axis] = layout->vertexBytes;
                layout->coordinateType[axis] = type;
            }
            layout->vertexBytes += size_t(type.bytes);
        } else if (words[0] == "property" && element == FACE && count == 3 && words[1] != "list") {
            const PlyType type = TypeNamed(words[1]);
            if (type.kind == Kind::NONE || words[2] == "vertex_indices" || words[2] == "vertex_index") return false;
            (listSeen ? layout->faceBytesAfter : layout->faceBytesBefore) += size_t(type.bytes);
        } else if (words[0] == "property" && element == FACE && count == 5 && words[1] == "list") {
            layout->countType = TypeNamed(words[2]);
            layout->indexType = TypeNamed(words[3]);
            if (listSeen || (words[4] != "vertex_indices" && words[4] != "vertex_index") ||
                !IsInteger(layout->countType) || !IsInteger(layout->indexType))
                return false;
            listSeen = true;
        } else {
            return false;
        }
    }
    return formatSeen && element == FACE && listSeen && coordinateSeen[0] && coordinateSeen[1] && coordinateSeen[2] &&
        layout->vertexCount > 0 && layout->faceCount > 0;
}

std::string DamagedAt(size_t at) { return "damaged at byte " + std::to_string(at); }

}  // namespace

OwnRead ReadBinaryPly(const uint8_t* image, size_t size, std::vector<Vec3f>* vertices, std::vector<Face>* faces,
                      std::string* reason)
{
    vertices->clear();
    faces->clear();
    PlyLayout layout;
    // The library takes a line end right after the header for part of it and reads the data
    // from the byte after.
    if (!ParseLayout(image, size, &layout) || (layout.dataStart < size && image[layout.dataStart] == '\n'))
        return OwnRead::TO_LIBRARY;
    // The counts are checked against the file's size before anything is allocated for them.
    if (!CountFits(layout.faceCount, size) || layout.vertexCount > (size - layout.dataStart) / layout.vertexBytes) {
        Refuse(reason, DamagedAt(size));
        return OwnRead::REFUSED;
    }
    const size_t vertexEnd = layout.dataStart + size_t(layout.vertexCount) * layout.vertexBytes;
    const size_t faceBytes = layout.faceBytesBefore + size_t(layout.countType.bytes) +
        3 * size_t(layout.indexType.bytes) + layout.faceBytesAfter;
    return ReadWithinMemory(vertices, faces, reason, [&] {
        faces->resize(size_t(layout.faceCount));
        std::vector<uint8_t> used(size_t(layout.vertexCount), 0);
        size_t at = vertexEnd;
        for (Face& face : *faces) {
            if (size - at < faceBytes) {
                faces->clear();
                Refuse(reason, DamagedAt(size));
                return OwnRead::REFUSED;
            }
            const uint8_t* record = image + at + layout.faceBytesBefore;
            // Faces of other corner counts the library cuts into triangles its own way.
            if (ReadInteger(record, layout.countType) != 3) {
                faces->clear();
                return OwnRead::TO_LIBRARY;
            }
            int32_t* corners[3] = {&face.a, &face.b, &face.c};
            for (int k = 0; k < 3; ++k) {
                const uint8_t* index = record + layout.countType.bytes + k * layout.indexType.bytes;
                const int64_t corner = ReadInteger(index, layout.indexType);
                if (corner < 0 || uint64_t(corner) >= layout.vertexCount) {
                    faces->clear();
                    Refuse(reason, DamagedAt(size_t(index - image)));
                    return OwnRead::REFUSED;
                }
                *corners[k] = int32_t(corner);
                used[size_t(corner)] = 1;
            }
            at += faceBytes;
        }
        // The library keeps only the vertices some face uses, in the file's order, and welds
        // those of equal position.
        PositionWeld weld;
        StartWeld(&weld, size_t(layout.vertexCount));
        std::vector<uint32_t> vertexOf(size_t(layout.vertexCount), 0);
        for (size_t i = 0; i < used.size(); ++i) {
            if (!used[i]) continue;
            const uint8_t* record = image + layout.dataStart + i * layout.vertexBytes;
            const Vec3f p{ReadCoordinate(record + layout.coordinateAt[0], layout.coordinateType[0]),
                          ReadCoordinate(record + layout.coordinateAt[1], layout.coordinateType[1]),
                          ReadCoordinate(record + layout.coordinateAt[2], layout.coordinateType[2])};
            vertexOf[i] = WeldPosition(&weld, p);
        }
        for (Face& face : *faces)
            face = {int32_t(vertexOf[size_t(face.a)]), int32_t(vertexOf[size_t(face.b)]),
                    int32_t(vertexOf[size_t(face.c)])};
        return TakeWeldedMesh(weld, vertices, faces);
    });
}
