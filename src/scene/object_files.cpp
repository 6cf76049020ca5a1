// Loading objects: the file dialog, the kept file image, the start-up load, keys N and M and
// the re-read of the kept image.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "platform/platform.h"
#include "scene/scene.h"

FileImage keptFileImage;

const char* const OBJECT_FILE_MESSAGE = "Not an 3d object file or read error.";

// The dialog proposes the last choice again.
static std::string objectFileName;

static const FileFilter OBJECT_FILE_FILTERS[] = {
    {"3ds objects (*.3ds)", "*.3ds"},
    {"asc objects (*.asc)", "*.asc"},
    {"All files (*.*)", "*.*"},
};

ObjectFileType DetectObjectFileType(const uint8_t* image, size_t size)
{
    return (image != nullptr && size >= 2 && image[0] == 0x4D && image[1] == 0x4D)
               ? OBJECT_FILE_3DS
               : OBJECT_FILE_ASC;
}

static void ShowObjectFileError() { PlatformMessageBox(OBJECT_FILE_MESSAGE, false); }

// Float arithmetic cannot bring such an object into the unit box: it would turn into infinities
// and NaN, draw nothing and save files no reader takes back.
static const char* const EXTENT_REASON =
    "the coordinates lie too far apart or too close together to scale into the unit box";

// The reason for a refused file on standard error, beside the message box.
static void ReportRefusal(const std::string& path, const std::string& reason)
{
    if (!reason.empty()) PlatformErrorLine(path + ": " + reason);
}

bool LoadObjectImage(const uint8_t* image, size_t size, SceneMesh& fresh, std::string* reason)
{
    ReleaseMeshArrays(fresh, false);
    fresh = SceneMesh{};
    const bool is3ds = DetectObjectFileType(image, size) == OBJECT_FILE_3DS;
    uint32_t vertexCount, faceCount;
    const bool counted = is3ds ? Count3ds(image, size, &vertexCount, &faceCount)
                               : CountAsc(image, size, &vertexCount, &faceCount);
    if (!counted) return false;
    fresh.vertexCount = vertexCount;
    fresh.faceCount = faceCount;
    if (!AllocateMeshArrays(fresh, false)) {
        fresh = SceneMesh{};
        return false;
    }
    const bool parsed = is3ds ? Parse3ds(image, size, fresh.vertices, fresh.faces)
                              : ParseAsc(image, size, fresh.vertices, fresh.faces);
    const bool scalable = parsed && UnitBoxIsFinite(fresh.vertices, fresh.vertexCount);
    if (!scalable) {
        if (parsed && reason != nullptr) *reason = EXTENT_REASON;
        ReleaseMeshArrays(fresh, false);
        fresh = SceneMesh{};
        return false;
    }
    return true;
}

// A file that cannot be read (missing, a folder, a pipe or device, past the size limit, more
// than memory holds) comes back as an empty image, which every reader refuses, with the reason
// on standard error.
static void ReadObjectBytes(const std::string& path, std::vector<uint8_t>* image)
{
    std::string reason;
    if (!PlatformReadFile(path.c_str(), image, MAX_OBJECT_FILE_BYTES, &reason)) {
        image->clear();
        ReportRefusal(path, reason);
    }
}

// A file that cannot be read comes back as an empty image, so the caller shows the one message
// for every fault.
bool OpenObjectFile(std::vector<uint8_t>* image)
{
    if (!PlatformOpenFileDialog(OBJECT_FILE_FILTERS, 3, objectFileName)) return false;
    ReadObjectBytes(objectFileName, image);
    return true;
}

static void KeepImage(std::vector<uint8_t>& image)
{
    keptFileImage.type = DetectObjectFileType(image.data(), image.size());
    keptFileImage.bytes.swap(image);
    keptFileImage.valid = true;
}

bool StartupLoad(const char* commandLinePath)
{
    std::vector<uint8_t> image;
    if (commandLinePath != nullptr && commandLinePath[0] != '\0') {
        objectFileName = commandLinePath;
        ReadObjectBytes(objectFileName, &image);
    } else if (!OpenObjectFile(&image)) {
        return false;
    }
    SceneMesh fresh;
    std::string reason;
    if (!LoadObjectImage(image.data(), image.size(), fresh, &reason)) {
        ReportRefusal(objectFileName, reason);
        ShowObjectFileError();
        return false;
    }
    KeepImage(image);
    ReplaceSceneMesh(fresh);
    return true;
}

bool ReadObjectFile(ReadMode mode, uint32_t* added)
{
    std::vector<uint8_t> image;
    if (!OpenObjectFile(&image)) return false;
    uint32_t n, m;
    // Keys N and M take .3ds files only.
    if (DetectObjectFileType(image.data(), image.size()) != OBJECT_FILE_3DS ||
        !Count3ds(image.data(), image.size(), &n, &m)) {
        ShowObjectFileError();
        return false;
    }
    const uint32_t oldVertices = mode == READ_ADD ? sceneMesh.vertexCount : 0;
    const uint32_t oldFaces = mode == READ_ADD ? sceneMesh.faceCount : 0;
    constexpr uint64_t MAX_COUNT = uint64_t(std::numeric_limits<int32_t>::max());
    if (uint64_t(oldVertices) + n > MAX_COUNT || uint64_t(oldFaces) + m > MAX_COUNT) {
        ShowObjectFileError();
        return false;
    }

    SceneMesh fresh;
    fresh.vertexCount = oldVertices + n;
    fresh.faceCount = oldFaces + m;
    if (!AllocateMeshArrays(fresh, false)) {
        ShowObjectFileError();
        return false;
    }
    if (oldVertices > 0) {
        // The old part and the new part are each brought into the unit box on their own, so
        // the added object arrives at a size comparable to the one it joins.
        std::memcpy(fresh.vertices, sceneMesh.vertices, sizeof(Vec3f) * oldVertices);
        NormalizeToUnitBox(fresh.vertices, oldVertices);
    }
    if (oldFaces > 0) std::memcpy(fresh.faces, sceneMesh.faces, sizeof(Face) * oldFaces);
    if (!Parse3ds(image.data(), image.size(), fresh.vertices + oldVertices,
                  fresh.faces + oldFaces)) {
        ReleaseMeshArrays(fresh, false);
        ShowObjectFileError();
        return false;
    }
    if (!UnitBoxIsFinite(fresh.vertices + oldVertices, n)) {
        ReleaseMeshArrays(fresh, false);
        ReportRefusal(objectFileName, EXTENT_REASON);
        ShowObjectFileError();
        return false;
    }
    NormalizeToUnitBox(fresh.vertices + oldVertices, n);
    for (uint32_t j = oldFaces; j < oldFaces + m; ++j) {
        fresh.faces[j].a += int32_t(oldVertices);
        fresh.faces[j].b += int32_t(oldVertices);
        fresh.faces[j].c += int32_t(oldVertices);
    }

    KeepImage(image);
    ReplaceSceneMesh(fresh);
    if (mode == READ_ADD) sceneMesh.addedVertexCount = n;
    *added = n;
    return true;
}

bool ReloadKeptImage()
{
    if (!keptFileImage.valid) return false;
    SceneMesh fresh;
    std::string reason;
    if (!LoadObjectImage(keptFileImage.bytes.data(), keptFileImage.bytes.size(), fresh, &reason)) {
        ReportRefusal(objectFileName, reason);
        ShowObjectFileError();
        return false;
    }
    ReplaceSceneMesh(fresh);
    return true;
}
