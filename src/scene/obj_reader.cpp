// OBJ of triangles and quads, read in the program's own process: "v" lines of three coordinates
// (or four, the last a weight that divides them), "f" lines of three or four corners in any of
// the forms i, i/t, i//n and i/t/n, counted from 1 or back from the last vertex, the names of
// groups, objects and materials anywhere, and the lines the mesh does not need (comments, texture
// coordinates, normals, smoothing). The library makes a mesh of its scene for every group and
// object and for every change of material, gives each its own vertices, and cuts quads at the
// corner it finds concave; this reader builds the same meshes the same way. Anything else is the
// library's: polygons it cuts by ear, and its own answers to odd lines.
#include <assimp/fast_atof.h>

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/platform.h"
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

// What follows the words taken so far and the blanks after them.
std::string_view RestOfLine(Words words)
{
    while (words.pos < words.line.size() && IsBlank(words.line[words.pos])) ++words.pos;
    return words.line.substr(words.pos);
}

// Names as long as this are the library's: it cuts a material's name at 1,024 characters.
constexpr size_t MAX_NAME_CHARS = 256;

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

constexpr uint32_t NONE = UINT32_MAX;
// A mesh of the library's scene has no material until a "usemtl" names one.
constexpr int32_t NO_MATERIAL = -1;

// A mesh of the library's scene: the material it was last given, and its faces, as runs of the
// file's faces in file order.
struct ObjMesh {
    int32_t material = NO_MATERIAL;
    uint32_t faceCount = 0;
    uint32_t firstRun = NONE, lastRun = NONE;
};

// Faces that follow one another in the file and in one mesh.
struct FaceRun {
    uint32_t firstFace, faceCount, firstCorner, next;
};

// The library's scene as the lines so far have built it. A change of group and an unknown
// object name each make a new object with a mesh of its own; a material differing from the
// mesh's own makes a new mesh of the object once the mesh has faces. The scene's meshes come
// object by object, each object's in the order they were made; an object named again takes the
// meshes made after, but its faces go on into the mesh they went to.
struct ObjScene {
    std::vector<std::vector<uint32_t>> objectMeshes;
    std::unordered_map<std::string, uint32_t> objectNamed;  // the first object of each name
    std::vector<ObjMesh> meshes;
    std::vector<FaceRun> runs;
    // Materials by name, from the one every scene starts with; two names are one material
    // exactly when they are equal.
    std::unordered_map<std::string, int32_t> materials{{"DefaultMaterial", 0}};
    uint32_t object = NONE, mesh = NONE;
    int32_t material = NO_MATERIAL;  // the last one named
    std::string group;  // the active group; none at the start
    std::vector<std::string> materialFiles;  // named by "mtllib"
    // The faces and corners read so far; those from the first of the open run on are the current
    // mesh's, and join it as a run when another mesh becomes current or the file ends.
    uint32_t faceCount = 0, cornerCount = 0;
    uint32_t runFirstFace = 0, runFirstCorner = 0;
};

// What the file holds so far: the positions, each face's corners as indices into them (the
// corner counts where there are quads), the scene they go to, and the counts and largest indices
// of texture coordinates and normals, which faces may name though the mesh leaves them aside.
struct ObjRead {
    std::vector<Vec3f> positions;
    std::vector<uint32_t> corners;
    std::vector<uint8_t> cornerCounts;  // one per face once a quad has come, empty before
    ObjScene scene;
    uint64_t textureCount = 0, normalCount = 0;
    int64_t largestTexture = 0, largestNormal = 0;
    int64_t largestCorner = 0;
};

// The open run joins the current mesh, after the run before where it follows on.
void CloseRun(ObjScene* scene)
{
    const uint32_t count = scene->faceCount - scene->runFirstFace;
    if (scene->mesh != NONE && count > 0) {
        ObjMesh& mesh = scene->meshes[scene->mesh];
        FaceRun* last = mesh.lastRun == NONE ? nullptr : &scene->runs[mesh.lastRun];
        if (last != nullptr && last->firstFace + last->faceCount == scene->runFirstFace) {
            last->faceCount += count;
        } else {
            const uint32_t run = uint32_t(scene->runs.size());
            scene->runs.push_back({scene->runFirstFace, count, scene->runFirstCorner, NONE});
            (mesh.lastRun == NONE ? mesh.firstRun : scene->runs[mesh.lastRun].next) = run;
            mesh.lastRun = run;
        }
        mesh.faceCount += count;
    }
    scene->runFirstFace = scene->faceCount;
    scene->runFirstCorner = scene->cornerCount;
}

void MakeMesh(ObjScene* scene)
{
    CloseRun(scene);
    scene->mesh = uint32_t(scene->meshes.size());
    scene->meshes.emplace_back();
    // A mesh made before any object belongs to none, and the scene leaves it out.
    if (scene->object != NONE) scene->objectMeshes[scene->object].push_back(scene->mesh);
}

void MakeObject(ObjScene* scene, const std::string& name)
{
    scene->object = uint32_t(scene->objectMeshes.size());
    scene->objectMeshes.emplace_back();
    scene->objectNamed.emplace(name, scene->object);
    MakeMesh(scene);
    if (scene->material != NO_MATERIAL) scene->meshes[scene->mesh].material = scene->material;
}

void NameGroup(ObjScene* scene, std::string_view name)
{
    if (name == scene->group) return;
    scene->group = std::string(name);
    MakeObject(scene, scene->group);
}

void NameObject(ObjScene* scene, std::string_view name)
{
    const auto named = scene->objectNamed.find(std::string(name));
    if (named == scene->objectNamed.end())
        MakeObject(scene, std::string(name));
    else
        scene->object = named->second;
}

void NameMaterial(ObjScene* scene, std::string_view name)
{
    const auto [named, added] = scene->materials.emplace(std::string(name), int32_t(scene->materials.size()));
    const int32_t material = named->second;
    if (material == scene->material) return;
    scene->material = material;
    if (scene->mesh == NONE) {
        MakeMesh(scene);
    } else {
        const ObjMesh& mesh = scene->meshes[scene->mesh];
        const bool hasFaces = mesh.faceCount > 0 || scene->faceCount > scene->runFirstFace;
        if (mesh.material != NO_MATERIAL && mesh.material != material && hasFaces) MakeMesh(scene);
    }
    scene->meshes[scene->mesh].material = material;
}

// A face goes to the current mesh, made first where there is none.
void StartFace(ObjScene* scene)
{
    if (scene->object == NONE) MakeObject(scene, "defaultobject");
    if (scene->mesh == NONE) MakeMesh(scene);
}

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

// Lines naming a group, an object, a material or a material file, which are few beside the
// vertices and faces.
LineRead ReadNameLine(std::string_view keyword, Words words, ObjScene* scene)
{
    // A name line without a name makes the library read on into the next line.
    std::string_view name;
    const std::string_view rest = RestOfLine(words);
    if (rest.empty() || rest.size() > MAX_NAME_CHARS || !words.Next(&name)) return LineRead::TO_LIBRARY;
    // A group's name is the rest of the line, blanks and all; an object's its first word; a
    // material's the rest of the line without the blanks that end it.
    if (keyword == "g") {
        NameGroup(scene, rest);
    } else if (keyword == "o") {
        NameObject(scene, name);
    } else if (keyword == "usemtl") {
        NameMaterial(scene, rest.substr(0, rest.find_last_not_of(" \t") + 1));
    } else if (keyword == "mtllib") {
        scene->materialFiles.emplace_back(rest);
    } else {
        return LineRead::TO_LIBRARY;
    }
    return LineRead::TAKEN;
}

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
        ObjScene& scene = read->scene;
        StartFace(&scene);
        while (words.Next(&word))
            if (++corners > 4 || !ReadCorner(word, read, &form)) return LineRead::TO_LIBRARY;
        if (corners < 3 || scene.faceCount == UINT32_MAX || read->corners.size() >= NONE) return LineRead::TO_LIBRARY;
        if (corners == 4 || !read->cornerCounts.empty()) {
            read->cornerCounts.resize(scene.faceCount, 3);
            read->cornerCounts.push_back(uint8_t(corners));
        }
        ++scene.faceCount;
        scene.cornerCount += uint32_t(corners);
        return LineRead::TAKEN;
    }
    if (keyword == "s") return LineRead::TAKEN;
    return ReadNameLine(keyword, words, &read->scene);
}

// The corner of a quad the library cuts it from: the first whose two angles to the diagonal
// from it add up to more than pi, or the first corner. Its float arithmetic step by step, with
// the same library arccosine, so that a quad cut near the edge of that test is cut alike.
int QuadStart(const Vec3f* corner[4])
{
    struct V {
        float x, y, z;
    };
    auto normalized = [](V v) {
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        if (length == 0) return v;
        const float inverse = 1.0f / length;
        return V{v.x * inverse, v.y * inverse, v.z * inverse};
    };
    auto from = [](const Vec3f& p, const Vec3f& q) { return V{p.x - q.x, p.y - q.y, p.z - q.z}; };
    auto dot = [](V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    constexpr float LIBRARY_PI = 3.1415926538f;
    for (int i = 0; i < 4; ++i) {
        const Vec3f& v = *corner[i];
        const V left = normalized(from(*corner[(i + 3) % 4], v)), diagonal = normalized(from(*corner[(i + 2) % 4], v)),
                right = normalized(from(*corner[(i + 1) % 4], v));
        const float angle = std::acos(dot(left, diagonal)) + std::acos(dot(right, diagonal));
        if (angle > LIBRARY_PI) return i;
    }
    return 0;
}

// The library's meshes one after another, each with vertices of its own: it gives every corner
// a vertex and welds a mesh's vertices by position in the order they come, so each mesh takes a
// vertex for a position when a corner of it first names one. The positions are welded across the
// whole file once, mesh by mesh, so the first mesh's vertices are the weld's; each later mesh
// marks the welded positions it has taken.
OwnRead BuildSceneMeshes(const ObjRead& read, std::vector<Vec3f>* vertices, std::vector<Face>* faces)
{
    const size_t positionCount = read.positions.size();
    PositionWeld weld;
    StartWeld(&weld, positionCount);
    std::vector<uint32_t> weldedOf(positionCount, NONE);
    // For each welded position, the last mesh after the first that took it, and its vertex there.
    struct Taken {
        uint32_t mesh, vertex;
    };
    std::vector<Taken> taken;
    size_t triangles = read.scene.faceCount;
    for (uint8_t count : read.cornerCounts) triangles += count == 4;
    faces->reserve(triangles);
    uint32_t ordinal = 0;
    for (const std::vector<uint32_t>& objectMeshes : read.scene.objectMeshes)
        for (uint32_t m : objectMeshes) {
            const ObjMesh& mesh = read.scene.meshes[m];
            if (mesh.faceCount == 0) continue;
            if (++ordinal == 2) {
                vertices->assign(weld.positions.begin(), weld.positions.end());
                taken.assign(positionCount, Taken{NONE, 0});
            }
            for (uint32_t r = mesh.firstRun; r != NONE; r = read.scene.runs[r].next) {
                const FaceRun& run = read.scene.runs[r];
                const uint32_t* corner = read.corners.data() + run.firstCorner;
                for (uint32_t f = run.firstFace; f < run.firstFace + run.faceCount; ++f) {
                    const int count = read.cornerCounts.empty() ? 3 : read.cornerCounts[f];
                    int32_t v[4];
                    for (int k = 0; k < count; ++k) {
                        uint32_t& welded = weldedOf[corner[k]];
                        if (welded == NONE) welded = WeldPosition(&weld, read.positions[corner[k]]);
                        if (ordinal == 1) {
                            v[k] = int32_t(welded);
                            continue;
                        }
                        Taken& t = taken[welded];
                        if (t.mesh != ordinal) {
                            t = {ordinal, uint32_t(vertices->size())};
                            // The mesh's own first corner there gives the bits (0 or -0).
                            vertices->push_back(read.positions[corner[k]]);
                        }
                        v[k] = int32_t(t.vertex);
                    }
                    if (count == 3) {
                        faces->push_back({v[0], v[1], v[2]});
                    } else {
                        const Vec3f* quad[4] = {&read.positions[corner[0]], &read.positions[corner[1]],
                                                &read.positions[corner[2]], &read.positions[corner[3]]};
                        const int s = QuadStart(quad);
                        faces->push_back({v[s], v[(s + 1) % 4], v[(s + 2) % 4]});
                        faces->push_back({v[s], v[(s + 2) % 4], v[(s + 3) % 4]});
                    }
                    corner += count;
                }
            }
        }
    // Near positions in one mesh the library might weld; the test over all the file's distinct
    // positions finds every pair of them.
    if (faces->empty() || !WeldMatchesLibrary(weld)) {
        vertices->clear();
        faces->clear();
        return OwnRead::TO_LIBRARY;
    }
    if (ordinal == 1) vertices->swap(weld.positions);
    return OwnRead::MESH;
}

// A material file the library finds may name materials and leave the last of them current,
// which changes where its meshes part; a folder it finds under the name fails its read. For a
// name with folders in it, it looks in several places made of its parts; so only a plain name in
// the working folder (perhaps after "./") that is not there is surely missing to it.
bool MaterialFileIsMissing(const std::string& name)
{
    const std::string plain = name.substr(0, 2) == "./" ? name.substr(2) : name;
    return plain.find('/') == std::string::npos && plain.find_first_not_of(". \t") != std::string::npos &&
        !PlatformFileExists(plain.c_str());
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
        for (const std::string& file : read.scene.materialFiles)
            if (!MaterialFileIsMissing(file)) return OwnRead::TO_LIBRARY;
        CloseRun(&read.scene);
        return BuildSceneMeshes(read, vertices, faces);
    });
}
