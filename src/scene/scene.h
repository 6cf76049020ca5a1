// The scene: the one SceneMesh with its arrays, the built-in objects, and the object files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/vector.h"

// The one triangle mesh the program holds. Every array is a zero-filled, 16-byte-aligned block
// with a spare tail, so four-lane loads and stores at its last element stay inside.
struct SceneMesh {
    uint32_t vertexCount = 0;
    uint32_t faceCount = 0;
    uint32_t edgeCount = 0;
    uint32_t addedVertexCount = 0;
    // The counts the arrays were allocated for (the generators allocate a capacity first and
    // set the true counts afterwards).
    uint32_t vertexCapacity = 0;
    uint32_t faceCapacity = 0;

    Vec3f* vertices = nullptr;
    Face* faces = nullptr;
    Edge* edges = nullptr;  // room for 3F records
    Vec3f* faceNormals = nullptr;
    Vec3f* viewFaceNormals = nullptr;
    Vec3f* vertexNormals = nullptr;
    Vec3f* viewVertexNormals = nullptr;
    Vec3f* viewVertices = nullptr;
    TexCoord* texCoords = nullptr;
};

extern SceneMesh sceneMesh;

// Block sizes in bytes for V vertices and F faces.
constexpr size_t VertexBlockBytes(uint32_t v) { return 12u * size_t(v) + 20; }
constexpr size_t FaceBlockBytes(uint32_t f) { return 12u * size_t(f) + 65536; }
constexpr size_t EdgeBlockBytes(uint32_t f) { return 24u * size_t(f) + 65536; }
constexpr size_t NormalBlockBytes(uint32_t n) { return 12u * size_t(n) + 65536; }
constexpr size_t TexCoordBlockBytes(uint32_t v) { return 4u * size_t(v) + 20; }

// Allocates the arrays of mesh for its vertexCount and faceCount: all nine, or with derivedOnly
// the seven derived ones (released first). Each failed block shows "Memory fail."; on any failure
// the blocks of this call are released again and the result is false.
bool AllocateMeshArrays(SceneMesh& mesh, bool derivedOnly);
// Releases the derived arrays, and without derivedOnly the primary ones too; pointers become null.
void ReleaseMeshArrays(SceneMesh& mesh, bool derivedOnly);
// Installs a fully allocated mesh in place of the current one, releasing the old arrays.
// fresh is left empty; addedVertexCount keeps its value, clamped to the new vertex count.
void ReplaceSceneMesh(SceneMesh& fresh);
// The same for any mesh record (ReplaceSceneMesh is InstallMesh(sceneMesh, fresh)).
void InstallMesh(SceneMesh& target, SceneMesh& fresh);

// One unit-box step: every point p became (p - centre) * reciprocal.
struct UnitBoxStep {
    Vec3f centre = {0, 0, 0};
    float reciprocal = 1;
};
// Centres count points on the origin and scales their largest half-extent to 1 (same factor on
// every axis). Fewer than two points, or all points equal: centring only. Returns the step taken.
UnitBoxStep NormalizeToUnitBox(Vec3f* points, uint32_t count);

// The units of the file the current object came from (for an object joined from several files,
// the first one's): its position p is p * scale + centre there. Every unit-box step over the
// whole object composes with it, so it always leads back to the file's coordinates. Built-in and
// generated objects have no file: their positions are written as they are, in the unit box.
struct ObjectUnits {
    bool fromFile = false;
    double centre[3] = {0, 0, 0};
    double scale = 1;
};
extern ObjectUnits objectUnits;
// The units of an object just read from a file, before any unit-box step.
constexpr ObjectUnits FILE_UNITS = {true, {0, 0, 0}, 1};
// The units once the object has taken one more unit-box step (nothing for an object without a file).
void ComposeUnitBoxStep(ObjectUnits& units, const UnitBoxStep& step);
// The positions in the units' file coordinates, each rounded once to float; false when memory fails.
bool PositionsInFileUnits(const Vec3f* positions, uint32_t count, const ObjectUnits& units, std::vector<Vec3f>* out);
// Whether NormalizeToUnitBox gives finite coordinates for every point. An extent past the float
// range (x from -3e38 to 3e38), or one so small that its reciprocal is (all points within 1e-40
// of each other, but not all equal), gives infinities and NaN.
bool UnitBoxIsFinite(const Vec3f* points, uint32_t count);
// Texture coordinates for every vertex by the "tex. mapp." option 0..3.
void GenerateTexCoords(const Vec3f* vertices, uint32_t count, int mappingOption, TexCoord* out);

// Replace the scene mesh by a built-in object; false (mesh unchanged) when memory fails.
bool BuildHeart(SceneMesh& mesh);
bool BuildTetrahedron(SceneMesh& mesh);

// ---- Object files ----------------------------------------------------------------------

// OBJECT_FILE_LIBRARY: the common mesh formats (OBJ, PLY, STL, OFF, glTF), read through the
// mesh-format library or the program's own readers of binary PLY and STL.
enum ObjectFileType { OBJECT_FILE_3DS, OBJECT_FILE_ASC, OBJECT_FILE_LIBRARY };

// The last file opened as the object (at start-up, with N or by a drop), kept for the "file"
// re-read; adding a file with M leaves it. The bytes are shared with the history's steps of the
// objects this file was the opened one of, so a step keeps the file without a copy of it.
struct FileImage {
    std::shared_ptr<const std::vector<uint8_t>> bytes;  // set when valid
    ObjectFileType type = OBJECT_FILE_3DS;
    std::string name;  // the path it was read from
    bool valid = false;
    // The file Save As last wrote the object to since this one was opened, which the window's
    // title names instead; empty before, and again once "cur object" or a generator has put
    // another object in place.
    std::string savedAs;
};
extern FileImage keptFileImage;

// The first word 0x4D4D means .3ds; otherwise a name ending in one of the library's formats
// (any case) goes to the library, and everything else is taken as .asc.
ObjectFileType DetectObjectFileType(const uint8_t* image, size_t size, const std::string& name = "");
// The part of the name after its last dot, in lower case ("3ds" for CITY.3DS); empty without one.
std::string LowerExtension(const std::string& name);
// Whether the name ends in ".obj", ".ply", ".stl", ".off", ".gltf" or ".glb", in any case.
bool IsLibraryFormatName(const std::string& name);

// faultAt of a refused image that holds no triangle mesh at all.
constexpr size_t NO_MESH_IN_FILE = SIZE_MAX;

// Counts every triangle-mesh object of a .3ds image. False for anything malformed: a main chunk
// whose length is not the image size, a chunk that leaves its parent, counts past the data; then
// *faultAt (when given) is the byte where the fault was found, or NO_MESH_IN_FILE.
bool Count3ds(const uint8_t* image, size_t size, uint32_t* vertexCount, uint32_t* faceCount);
bool Count3ds(const uint8_t* image, size_t size, uint32_t* vertexCount, uint32_t* faceCount, size_t* faultAt);
// Copies the vertices and faces (indices shifted by the vertices before each object) into
// arrays sized by Count3ds; same checks, false on any fault.
bool Parse3ds(const uint8_t* image, size_t size, Vec3f* vertices, Face* faces);
// Why a writer gave no file.
enum WriteFault {
    WRITE_DONE,
    WRITE_NOT_FINITE,  // a coordinate is an infinity or NaN, which the readers refuse
    WRITE_BAD_INDEX,  // a face names a vertex the mesh does not have
    WRITE_TOO_LARGE,  // past the format's 32-bit lengths
    WRITE_NO_MEMORY,
};
// Whether the positions and faces can be written: every coordinate finite, every index in range.
WriteFault CheckWritable(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount);
// The one reason every writer gives for a fault: "the object's positions are not finite
// numbers", "Cannot allocate memory" and so on.
std::string WriteFaultText(WriteFault fault);
// A write refused for the fault: *reason is its text, and a fault of memory has shown
// "Memory fail.". Always false.
bool RefuseWrite(WriteFault fault, std::string* reason);

// ---- Object writers ----

// Where a writer's bytes go (scene/object_out.h); a file written in pieces (platform.h).
struct ObjectOutput;
struct PendingFile;
// A writer of one format: the whole file of the positions and faces, sized before the output is
// opened for it (path names the file a pending output begins). The fault when it cannot be made.
using ObjectWriter = WriteFault (*)(const Vec3f* positions, uint32_t vertexCount, const Face* faces,
                                    uint32_t faceCount, ObjectOutput& out, const char* path);
WriteFault Put3dsFile(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                      ObjectOutput& out, const char* path);
WriteFault PutAscFile(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                      ObjectOutput& out, const char* path);
WriteFault PutObjFile(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                      ObjectOutput& out, const char* path);
WriteFault PutPlyFile(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                      ObjectOutput& out, const char* path);
WriteFault PutStlFile(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                      ObjectOutput& out, const char* path);
// The writer's file in an array of its exact size; empty, with *fault saying why, when it cannot
// be made.
std::vector<uint8_t> BuildObjectFile(ObjectWriter write, const Vec3f* positions, uint32_t vertexCount,
                                     const Face* faces, uint32_t faceCount, WriteFault* fault = nullptr);
// The writer's file written in pieces through a buffer of at most 1 MiB to a pending file beside
// path, ready to be put in place; so a save holds little more than the writer's own tables. On
// failure nothing is left behind, and *fault (the mesh or memory) or *error (the errno of the
// file) says why.
bool WritePendingObject(ObjectWriter write, const Vec3f* positions, uint32_t vertexCount, const Face* faces,
                        uint32_t faceCount, const char* path, PendingFile* pending, WriteFault* fault, int* error);

// The .3ds file of the positions and the faces, as the writer lays it out: one object, or for
// more than 65535 vertices or faces several, each a patch of faces that share vertices, so that
// few vertices are copied onto the cuts. Empty, with *fault saying why, when it cannot be made.
std::vector<uint8_t> Build3ds(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                              WriteFault* fault = nullptr);
// Writes "object.3ds" from the view-space positions; false when the file could not be written.
bool Write3ds(const SceneMesh& mesh);

bool CountAsc(const uint8_t* image, size_t size, uint32_t* vertexCount, uint32_t* faceCount);
bool CountAsc(const uint8_t* image, size_t size, uint32_t* vertexCount, uint32_t* faceCount, size_t* faultAt);
bool ParseAsc(const uint8_t* image, size_t size, Vec3f* vertices, Face* faces);
// The "object.asc" text; empty, with *fault saying why, when it cannot be made.
std::vector<uint8_t> BuildAsc(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                              WriteFault* fault = nullptr);
bool WriteAsc(const SceneMesh& mesh);
// The .obj text: a "v x y z" line for every vertex and an "f a b c" line (counted from 1) for
// every face, in the object's order; empty, with *fault saying why, when it cannot be made.
std::vector<uint8_t> BuildObj(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                              WriteFault* fault = nullptr);
// The binary little-endian .ply: float x, y, z a vertex and a list of three int corners a face,
// in the object's order.
std::vector<uint8_t> BuildPly(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                              WriteFault* fault = nullptr);
// The binary .stl: an 80-byte header, the facet count, and a facet of normal, corners and a zero
// attribute word for every face.
std::vector<uint8_t> BuildStl(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                              WriteFault* fault = nullptr);
// Number formats of the .asc writer.
void FormatUnsigned(uint32_t value, std::vector<uint8_t>& out);
void FormatCoordinate(float value, std::vector<uint8_t>& out);

// The largest object file read; a larger one is refused before it is read.
constexpr size_t MAX_OBJECT_FILE_BYTES = size_t(512) << 20;
// The vertices and faces of every mesh of an image in one of the library's formats (extension
// "obj", "ply", ... names it), triangulated, each mesh welded by position and its faces shifted
// by the vertices of the meshes before it. Nothing else of the file is taken. False, with the
// reason, for a file the library refuses or whose counts its size cannot hold.
bool ReadLibraryMesh(const uint8_t* image, size_t size, const std::string& extension, std::vector<Vec3f>* vertices,
                     std::vector<Face>* faces, std::string* reason);

// Reads an object image of any type into a fresh, allocated mesh (counts, all arrays, data);
// name is the path it came from (its extension picks a library format). False, with fresh left
// empty and the reason when one is wanted, for a malformed image, failed memory, or coordinates
// the unit box cannot scale to finite values.
bool LoadObjectImage(const uint8_t* image, size_t size, SceneMesh& fresh, const std::string& name = "",
                     std::string* reason = nullptr);
// Why an image was refused, from the fault the reader found: "empty", "not a mesh file" or
// "damaged at byte N".
std::string RefusalReason(size_t size, size_t faultAt);

// The file-open dialog for object files; false on cancel. The chosen name is kept between uses
// and comes back in *path.
bool OpenObjectFile(std::vector<uint8_t>* image, std::string* path = nullptr, std::string* reason = nullptr);
// Start-up: dialog (or the given path), read, parse into the scene mesh. False means the program
// ends (after "Not an 3d object file or read error." unless the user cancelled).
bool StartupLoad(const char* commandLinePath);
enum ReadMode { READ_REPLACE, READ_ADD };
// Keys N and M. Returns false when cancelled or failed (failures show the message); the scene
// mesh is unchanged then. On success *added is the number of vertices the file brought.
bool ReadObjectFile(ReadMode mode, uint32_t* added);
// The same for a file named without the dialog (a file dropped on the window); the dialog
// proposes it next time.
bool ReadObjectPath(const std::string& path, ReadMode mode, uint32_t* added);
// "cur object" = "file": re-reads the kept image into the scene mesh.
bool ReloadKeptImage();

// "save obj. ": writes "object.asc" and "object.3ds" from the view-space positions, both or
// neither: each goes to a temporary file first, and both are put in place only once both are
// complete, so a full disk, a file-size limit or a folder in the way keeps both old files. On
// failure *reason names the file and the cause, "object.3ds: Permission denied" or
// "object.asc: No space left on device", and a failed allocation has shown "Memory fail.".
bool SaveObjectFiles(const SceneMesh& mesh, std::string* reason);
// One file of the object written by the writer to a pending file beside path, not yet in place;
// false with the reason every save gives ("the object's positions are not finite numbers",
// "Cannot allocate memory" after "Memory fail.", "No space left on device").
bool PendObjectFile(ObjectWriter write, const Vec3f* positions, uint32_t vertexCount, const Face* faces,
                    uint32_t faceCount, const char* path, PendingFile* pending, std::string* reason);
// Writes the positions (the mesh's vertex count of them) and the mesh's faces to path in the
// format of its extension (.3ds, .asc, .obj, binary .ply and binary .stl, all by the program's
// own writers), replacing the file at once or not at all. False with the reason; nothing is
// written for positions that are not finite or for failed memory, with the words F8 uses.
bool SaveMeshAs(const SceneMesh& mesh, const Vec3f* positions, const std::string& path, std::string* reason);

extern const char* const OBJECT_FILE_MESSAGE;  // "Not an 3d object file or read error."
extern const char* const MEMORY_FAIL_MESSAGE;  // "Memory fail."
