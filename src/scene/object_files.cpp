// Loading objects: the file dialog, the kept file image, the start-up load, keys N and M, files
// dropped on the window and the re-read of the kept image, each refusal explained on stderr.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "platform/platform.h"
#include "scene/scene.h"

FileImage keptFileImage;

const char* const OBJECT_FILE_MESSAGE = "Not an 3d object file or read error.";

// The dialog proposes the last choice again.
static std::string objectFileName;

static const FileFilter OBJECT_FILE_FILTERS[] = {
    {"All mesh files", "*.3ds;*.asc;*.obj;*.ply;*.stl;*.off;*.gltf;*.glb"},
    {"3ds objects (*.3ds)", "*.3ds"},
    {"asc objects (*.asc)", "*.asc"},
    {"obj objects (*.obj)", "*.obj"},
    {"ply objects (*.ply)", "*.ply"},
    {"stl objects (*.stl)", "*.stl"},
    {"off objects (*.off)", "*.off"},
    {"glTF objects (*.gltf, *.glb)", "*.gltf;*.glb"},
    {"All files (*.*)", "*.*"},
};
constexpr int OBJECT_FILE_FILTER_COUNT = int(sizeof OBJECT_FILE_FILTERS / sizeof OBJECT_FILE_FILTERS[0]);

static const char* const LIBRARY_EXTENSIONS[] = {"obj", "ply", "stl", "off", "gltf", "glb"};

std::string LowerExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    const size_t slash = name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = name.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
    return extension;
}

bool IsLibraryFormatName(const std::string& name)
{
    const std::string extension = LowerExtension(name);
    for (const char* known : LIBRARY_EXTENSIONS)
        if (extension == known) return true;
    return false;
}

ObjectFileType DetectObjectFileType(const uint8_t* image, size_t size, const std::string& name)
{
    if (image != nullptr && size >= 2 && image[0] == 0x4D && image[1] == 0x4D) return OBJECT_FILE_3DS;
    return IsLibraryFormatName(name) ? OBJECT_FILE_LIBRARY : OBJECT_FILE_ASC;
}

std::string RefusalReason(size_t size, size_t faultAt)
{
    if (size == 0) return "empty";
    if (faultAt == NO_MESH_IN_FILE) return "not a mesh file";
    return "damaged at byte " + std::to_string(faultAt);
}

// Float arithmetic cannot bring such an object into the unit box: it would turn into infinities
// and NaN, draw nothing and save files no reader takes back.
static const char* const EXTENT_REASON =
    "the coordinates lie too far apart or too close together to scale into the unit box";

static bool Refuse(std::string* reason, const std::string& text)
{
    if (reason != nullptr) *reason = text;
    return false;
}

// The counts and data of one image, into arrays allocated for `before` vertices and faces ahead
// of the image's own (the old object of an add, copied there by the caller). The image's faces
// come out numbered from 0 within the image.
static bool ReadIntoNewArrays(const uint8_t* image, size_t size, const std::string& name, uint32_t oldVertices,
                              uint32_t oldFaces, SceneMesh& fresh, uint32_t* n, uint32_t* m, std::string* reason)
{
    ReleaseMeshArrays(fresh, false);
    fresh = SceneMesh{};
    const ObjectFileType type = DetectObjectFileType(image, size, name);
    std::vector<Vec3f> libraryVertices;
    std::vector<Face> libraryFaces;
    size_t faultAt = 0;
    bool counted = false;
    switch (type) {
    case OBJECT_FILE_3DS: counted = Count3ds(image, size, n, m, &faultAt); break;
    case OBJECT_FILE_ASC: counted = CountAsc(image, size, n, m, &faultAt); break;
    case OBJECT_FILE_LIBRARY:
        if (size == 0) return Refuse(reason, "empty");
        if (!ReadLibraryMesh(image, size, LowerExtension(name), &libraryVertices, &libraryFaces, reason)) return false;
        *n = uint32_t(libraryVertices.size());
        *m = uint32_t(libraryFaces.size());
        counted = true;
        break;
    }
    if (!counted) return Refuse(reason, RefusalReason(size, faultAt));
    constexpr uint64_t MAX_COUNT = uint64_t(std::numeric_limits<int32_t>::max());
    if (uint64_t(oldVertices) + *n > MAX_COUNT || uint64_t(oldFaces) + *m > MAX_COUNT)
        return Refuse(reason, "too many vertices or faces");

    fresh.vertexCount = oldVertices + *n;
    fresh.faceCount = oldFaces + *m;
    if (!AllocateMeshArrays(fresh, false)) {
        fresh = SceneMesh{};
        return Refuse(reason, "out of memory");
    }
    Vec3f* vertices = fresh.vertices + oldVertices;
    Face* faces = fresh.faces + oldFaces;
    bool parsed = true;
    switch (type) {
    case OBJECT_FILE_3DS: parsed = Parse3ds(image, size, vertices, faces); break;
    case OBJECT_FILE_ASC: parsed = ParseAsc(image, size, vertices, faces); break;
    case OBJECT_FILE_LIBRARY:
        std::copy(libraryVertices.begin(), libraryVertices.end(), vertices);
        std::copy(libraryFaces.begin(), libraryFaces.end(), faces);
        break;
    }
    if (!parsed || !UnitBoxIsFinite(vertices, *n)) {
        ReleaseMeshArrays(fresh, false);
        fresh = SceneMesh{};
        return Refuse(reason, parsed ? EXTENT_REASON : "damaged");
    }
    return true;
}

bool LoadObjectImage(const uint8_t* image, size_t size, SceneMesh& fresh, const std::string& name, std::string* reason)
{
    uint32_t n = 0, m = 0;
    return ReadIntoNewArrays(image, size, name, 0, 0, fresh, &n, &m, reason);
}

// The refusal's message box, and the file and the reason on standard error.
static void ShowObjectFileError(const std::string& path, const std::string& reason)
{
    PlatformErrorLine("could not load " + path + ": " + reason);
    // A load given up because the user is quitting leaves no box to dismiss on the way out.
    if (!PlatformQuitWaiting()) PlatformMessageBox(OBJECT_FILE_MESSAGE, false);
}

// A file that cannot be read comes back as an empty image with the reason, and the caller shows
// the one message for every fault.
bool OpenObjectFile(std::vector<uint8_t>* image, std::string* path, std::string* reason)
{
    if (!PlatformOpenFileDialog(OBJECT_FILE_FILTERS, OBJECT_FILE_FILTER_COUNT, objectFileName)) return false;
    image->clear();
    std::string why;
    if (!PlatformReadFile(objectFileName.c_str(), image, MAX_OBJECT_FILE_BYTES, &why)) image->clear();
    if (path != nullptr) *path = objectFileName;
    if (reason != nullptr) *reason = why;
    return true;
}

// False, with the kept image as it was, when memory fails.
static bool KeepImage(std::vector<uint8_t>& image, const std::string& name)
{
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    try {
        bytes = std::make_shared<const std::vector<uint8_t>>(std::move(image));
    } catch (const std::bad_alloc&) {
        return false;
    }
    keptFileImage.type = DetectObjectFileType(bytes->data(), bytes->size(), name);
    keptFileImage.bytes = std::move(bytes);
    keptFileImage.name = name;
    keptFileImage.valid = true;
    keptFileImage.savedAs.clear();
    return true;
}

bool StartupLoad(const char* commandLinePath)
{
    std::vector<uint8_t> image;
    std::string path, readReason;
    if (commandLinePath != nullptr && commandLinePath[0] != '\0') {
        objectFileName = path = commandLinePath;
        if (!PlatformReadFile(commandLinePath, &image, MAX_OBJECT_FILE_BYTES, &readReason)) image.clear();
    } else if (!OpenObjectFile(&image, &path, &readReason)) {
        return false;
    }
    SceneMesh fresh;
    std::string reason;
    if (!readReason.empty()) {
        ShowObjectFileError(path, readReason);
        return false;
    }
    if (!LoadObjectImage(image.data(), image.size(), fresh, path, &reason)) {
        ShowObjectFileError(path, reason);
        return false;
    }
    if (!KeepImage(image, path)) {
        ReleaseMeshArrays(fresh, false);
        ShowObjectFileError(path, "out of memory");
        return false;
    }
    ReplaceSceneMesh(fresh);
    objectUnits = FILE_UNITS;
    return true;
}

// Keys N and M and dropped files: the image read from path (or the read's reason) replaces the
// object or joins it. Each part is brought into the unit box on its own, so the added object
// arrives at a size comparable to the one it joins.
static bool ReadObjectImage(std::vector<uint8_t>& image, const std::string& path, const std::string& readReason,
                            ReadMode mode, uint32_t* added)
{
    if (!readReason.empty()) {
        ShowObjectFileError(path, readReason);
        return false;
    }
    const uint32_t oldVertices = mode == READ_ADD ? sceneMesh.vertexCount : 0;
    const uint32_t oldFaces = mode == READ_ADD ? sceneMesh.faceCount : 0;
    SceneMesh fresh;
    uint32_t n = 0, m = 0;
    std::string reason;
    if (!ReadIntoNewArrays(image.data(), image.size(), path, oldVertices, oldFaces, fresh, &n, &m, &reason)) {
        ShowObjectFileError(path, reason);
        return false;
    }
    // The joined object keeps the units of the one it joins; a replacing file brings its own.
    ObjectUnits units = mode == READ_ADD ? objectUnits : FILE_UNITS;
    if (oldVertices > 0) {
        std::memcpy(fresh.vertices, sceneMesh.vertices, sizeof(Vec3f) * oldVertices);
        ComposeUnitBoxStep(units, NormalizeToUnitBox(fresh.vertices, oldVertices));
    }
    if (oldFaces > 0) std::memcpy(fresh.faces, sceneMesh.faces, sizeof(Face) * oldFaces);
    const UnitBoxStep step = NormalizeToUnitBox(fresh.vertices + oldVertices, n);
    if (mode == READ_REPLACE) ComposeUnitBoxStep(units, step);
    for (uint32_t j = oldFaces; j < oldFaces + m; ++j) {
        fresh.faces[j].a += int32_t(oldVertices);
        fresh.faces[j].b += int32_t(oldVertices);
        fresh.faces[j].c += int32_t(oldVertices);
    }

    // "file" brings back the object the user opened; an added file is only a part of the object.
    if (mode == READ_REPLACE && !KeepImage(image, path)) {
        ReleaseMeshArrays(fresh, false);
        ShowObjectFileError(path, "out of memory");
        return false;
    }
    ReplaceSceneMesh(fresh);
    objectUnits = units;
    if (mode == READ_ADD) sceneMesh.addedVertexCount = n;
    *added = n;
    return true;
}

bool ReadObjectFile(ReadMode mode, uint32_t* added)
{
    std::vector<uint8_t> image;
    std::string path, readReason;
    if (!OpenObjectFile(&image, &path, &readReason)) return false;
    return ReadObjectImage(image, path, readReason, mode, added);
}

bool ReadObjectPath(const std::string& path, ReadMode mode, uint32_t* added)
{
    objectFileName = path;
    std::vector<uint8_t> image;
    std::string readReason;
    if (!PlatformReadFile(path.c_str(), &image, MAX_OBJECT_FILE_BYTES, &readReason)) image.clear();
    return ReadObjectImage(image, path, readReason, mode, added);
}

bool ReloadKeptImage()
{
    if (!keptFileImage.valid || keptFileImage.bytes == nullptr) return false;
    SceneMesh fresh;
    std::string reason;
    if (!LoadObjectImage(keptFileImage.bytes->data(), keptFileImage.bytes->size(), fresh, keptFileImage.name,
                         &reason)) {
        ShowObjectFileError(keptFileImage.name, reason);
        return false;
    }
    ReplaceSceneMesh(fresh);
    objectUnits = FILE_UNITS;
    return true;
}
