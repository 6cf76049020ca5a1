// Placeholder definitions until the scene lands.
#include "scene/scene.h"
// Answers the scene's calls with fixed results: loading, building and allocation report failure,
// the file builders return empty vectors, and the vector functions hand back their first operand.
// Only FillWords writes through its arguments, so the other functions leave a caller's output
// parameters as they were.
uint16_t randomState = 0;
// Leaves randomState unadvanced, so NextRandom(0, 255) gives 0 on every call.
int16_t NextRandom(int16_t lo, int16_t) { return lo; }
Vec3f VecSub(Vec3f a, Vec3f) { return a; }
Vec3f VecCross(Vec3f a, Vec3f) { return a; }
void VecNormalizeFast(Vec3f&) {}
void Mat3Inverse(const float*, float*) {}
// n counts 32-bit words, not bytes: n = 3 writes 12 bytes, and n = 0 never touches d.
void FillWords(uint32_t* d, uint32_t n, uint32_t v) { for (uint32_t i = 0; i < n; ++i) d[i] = v; }
SceneMesh sceneMesh;
FileImage keptFileImage;
bool AllocateMeshArrays(SceneMesh&, bool) { return false; }
void ReleaseMeshArrays(SceneMesh&, bool) {}
void ReplaceSceneMesh(SceneMesh&) {}
void NormalizeToUnitBox(Vec3f*, uint32_t) {}
void GenerateTexCoords(const Vec3f*, uint32_t, int, TexCoord*) {}
bool BuildHeart(SceneMesh&) { return false; }
bool BuildTetrahedron(SceneMesh&) { return false; }
// The bytes are not read, so even an image starting with 0x4D4D yields OBJECT_FILE_ASC.
ObjectFileType DetectObjectFileType(const uint8_t*, size_t) { return OBJECT_FILE_ASC; }
bool Count3ds(const uint8_t*, size_t, uint32_t*, uint32_t*) { return false; }
bool Parse3ds(const uint8_t*, size_t, Vec3f*, Face*) { return false; }
std::vector<uint8_t> Build3ds(const Vec3f*, uint32_t, const Face*, uint32_t) { return {}; }
bool Write3ds(const SceneMesh&) { return false; }
bool CountAsc(const uint8_t*, size_t, uint32_t*, uint32_t*) { return false; }
bool ParseAsc(const uint8_t*, size_t, Vec3f*, Face*) { return false; }
std::vector<uint8_t> BuildAsc(const Vec3f*, uint32_t, const Face*, uint32_t) { return {}; }
bool WriteAsc(const SceneMesh&) { return false; }
void FormatUnsigned(uint32_t, std::vector<uint8_t>&) {}
void FormatCoordinate(float, std::vector<uint8_t>&) {}
bool LoadObjectImage(const uint8_t*, size_t, SceneMesh&) { return false; }
bool OpenObjectFile(std::vector<uint8_t>*) { return false; }
bool StartupLoad(const char*) { return false; }
bool ReadObjectFile(ReadMode, uint32_t*) { return false; }
bool ReloadKeptImage() { return false; }
const char* const OBJECT_FILE_MESSAGE = "Not an 3d object file or read error.";
const char* const MEMORY_FAIL_MESSAGE = "Memory fail.";
