// The .3ds object files: the chunk walk that counts and parses, and the writer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "platform/platform.h"
#include "scene/object_out.h"
#include "scene/object_walk.h"
#include "scene/scene.h"

constexpr uint16_t CHUNK_MAIN = 0x4D4D;
constexpr uint16_t CHUNK_EDITOR = 0x3D3D;
constexpr uint16_t CHUNK_OBJECT = 0x4000;
constexpr uint16_t CHUNK_MESH = 0x4100;
constexpr uint16_t CHUNK_VERTEX_LIST = 0x4110;
constexpr uint16_t CHUNK_FACE_LIST = 0x4120;
constexpr size_t CHUNK_HEADER_BYTES = 6;
constexpr size_t VERTEX_RECORD_BYTES = 12;
constexpr size_t FACE_RECORD_BYTES = 8;
// The format's counts and indices are 16-bit.
constexpr uint32_t MAX_OBJECT_ELEMENTS = 65535;

static uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

static uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

static float ReadF32(const uint8_t* p)
{
    const uint32_t bits = ReadU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A chunk occupies [start, end) of the image, its 6-byte header included.
struct Chunk {
    uint16_t id;
    size_t start;
    size_t end;
};

// The chunk at pos, which must lie wholly inside its parent ending at parentEnd (never past the
// image: the main chunk's end is the image size). A length below the header size could never
// advance a walk, so it is malformed like one that leaves its parent.
static bool ReadChunk(const uint8_t* image, size_t pos, size_t parentEnd, Chunk* chunk)
{
    if (pos > parentEnd || parentEnd - pos < CHUNK_HEADER_BYTES) return false;
    const uint32_t length = ReadU32(image + pos + 2);
    if (length < CHUNK_HEADER_BYTES || length > parentEnd - pos) return false;
    *chunk = {ReadU16(image + pos), pos, pos + length};
    return true;
}

enum ChildSearch { CHILD_FOUND, CHILD_ABSENT, CHILD_MALFORMED };

// The first chunk with the id among the siblings from `from` to the parent's end; a malformed
// sibling is noted in the walk.
static ChildSearch FindChild(const uint8_t* image, size_t from, size_t parentEnd, uint16_t id, Chunk* found,
                             ObjectWalk& walk)
{
    for (size_t pos = from; pos < parentEnd;) {
        Chunk chunk;
        if (!ReadChunk(image, pos, parentEnd, &chunk)) {
            FaultAt(walk, pos);
            return CHILD_MALFORMED;
        }
        if (chunk.id == id) {
            *found = chunk;
            return CHILD_FOUND;
        }
        pos = chunk.end;
    }
    return CHILD_ABSENT;
}

// Where the records of a list chunk lie: a 16-bit count, then count records that must fit.
static bool ListRecords(const uint8_t* image, const Chunk& list, size_t recordBytes, uint32_t* count, size_t* records)
{
    const size_t data = list.start + CHUNK_HEADER_BYTES;
    if (list.end - data < 2) return false;
    *count = ReadU16(image + data);
    *records = data + 2;
    return size_t(*count) * recordBytes <= list.end - *records;
}

// One 0x4000 object. Objects without a triangle mesh (lights, cameras and the like) add
// nothing; a malformed one fails the whole file.
static bool WalkObject(const uint8_t* image, const Chunk& object, ObjectWalk& state)
{
    size_t pos = object.start + CHUNK_HEADER_BYTES;
    const void* nul = std::memchr(image + pos, 0, object.end - pos);
    if (nul == nullptr) return FaultAt(state, object.start);
    pos = size_t(static_cast<const uint8_t*>(nul) - image) + 1;

    Chunk mesh;
    const ChildSearch meshSearch = FindChild(image, pos, object.end, CHUNK_MESH, &mesh, state);
    if (meshSearch == CHILD_MALFORMED) return false;
    if (meshSearch == CHILD_ABSENT) return true;

    // Real writers put the mesh's sub-chunks in any order (mapping coordinates or matrices
    // before the vertices, the face list before the mapping), so each list is searched from
    // the start of the mesh.
    const size_t children = mesh.start + CHUNK_HEADER_BYTES;
    uint32_t vertexCount = 0, faceCount = 0;
    size_t vertexRecords = 0, faceRecords = 0;
    Chunk list;
    switch (FindChild(image, children, mesh.end, CHUNK_VERTEX_LIST, &list, state)) {
    case CHILD_MALFORMED: return false;
    case CHILD_ABSENT: break;
    case CHILD_FOUND:
        if (!ListRecords(image, list, VERTEX_RECORD_BYTES, &vertexCount, &vertexRecords))
            return FaultAt(state, list.start);
        break;
    }
    switch (FindChild(image, children, mesh.end, CHUNK_FACE_LIST, &list, state)) {
    case CHILD_MALFORMED: return false;
    case CHILD_ABSENT: break;
    case CHILD_FOUND:
        if (!ListRecords(image, list, FACE_RECORD_BYTES, &faceCount, &faceRecords)) return FaultAt(state, list.start);
        break;
    }

    for (uint32_t i = 0; i < vertexCount; ++i) {
        const size_t record = vertexRecords + VERTEX_RECORD_BYTES * i;
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(ReadF32(image + record + 4 * k))) return FaultAt(state, record + 4 * k);
    }
    // Faces refer to their own object's vertices; an index past them would pick another
    // object's vertex, or none at all.
    for (uint32_t i = 0; i < faceCount; ++i) {
        const size_t record = faceRecords + FACE_RECORD_BYTES * i;
        for (int k = 0; k < 3; ++k)
            if (ReadU16(image + record + 2 * k) >= vertexCount) return FaultAt(state, record + 2 * k);
    }
    if (!ObjectFits(state, vertexCount, faceCount)) return FaultAt(state, object.start);

    if (state.vertices != nullptr) {
        Vec3f* out = state.vertices + state.vertexTotal;
        for (uint32_t i = 0; i < vertexCount; ++i) {
            const uint8_t* record = image + vertexRecords + VERTEX_RECORD_BYTES * i;
            out[i] = {ReadF32(record), ReadF32(record + 4), ReadF32(record + 8)};
        }
        Face* faces = state.faces + state.faceTotal;
        const int32_t base = int32_t(state.vertexTotal);
        for (uint32_t i = 0; i < faceCount; ++i) {
            // The fourth word holds the edge flags, which the program does not use.
            const uint8_t* record = image + faceRecords + FACE_RECORD_BYTES * i;
            faces[i] = {base + ReadU16(record), base + ReadU16(record + 2), base + ReadU16(record + 4)};
        }
    }
    state.vertexTotal += vertexCount;
    state.faceTotal += faceCount;
    return true;
}

static bool Walk3ds(const uint8_t* image, size_t size, ObjectWalk& state)
{
    if (image == nullptr || size < CHUNK_HEADER_BYTES) return FaultAt(state, 0);
    // The main chunk's length is the first thing a cut-off file gets wrong.
    if (ReadU16(image) != CHUNK_MAIN) return FaultAt(state, 0);
    if (ReadU32(image + 2) != size) return FaultAt(state, 2);
    Chunk editor;
    switch (FindChild(image, CHUNK_HEADER_BYTES, size, CHUNK_EDITOR, &editor, state)) {
    case CHILD_MALFORMED: return false;
    case CHILD_ABSENT: return FaultAt(state, NO_MESH_IN_FILE);
    case CHILD_FOUND: break;
    }
    for (size_t pos = editor.start + CHUNK_HEADER_BYTES; pos < editor.end;) {
        Chunk chunk;
        if (!ReadChunk(image, pos, editor.end, &chunk)) return FaultAt(state, pos);
        if (chunk.id == CHUNK_OBJECT && !WalkObject(image, chunk, state)) return false;
        pos = chunk.end;
    }
    // A file of lights and cameras alone holds no object to show.
    return state.vertexTotal > 0 || FaultAt(state, NO_MESH_IN_FILE);
}

bool Count3ds(const uint8_t* image, size_t size, uint32_t* vertexCount, uint32_t* faceCount, size_t* faultAt)
{
    return CountObjects(Walk3ds, image, size, vertexCount, faceCount, faultAt);
}

bool Count3ds(const uint8_t* image, size_t size, uint32_t* vertexCount, uint32_t* faceCount)
{
    return CountObjects(Walk3ds, image, size, vertexCount, faceCount, nullptr);
}

bool Parse3ds(const uint8_t* image, size_t size, Vec3f* vertices, Face* faces)
{
    return ParseObjects(Walk3ds, image, size, vertices, faces);
}

// ---- Writing ---------------------------------------------------------------------------

namespace {

// The faces in breadth-first order over shared vertices, one connected part of the surface after
// another, so that every run of the order is a patch of neighbouring faces whatever the numbering
// of the vertices (the triangulation appends its midpoints at the end, a loader may shuffle
// them). Each part starts from a face as far as the walk goes from its lowest-numbered face, so
// the walk sweeps it from one end and its fronts stay short.
std::vector<uint32_t> BreadthFirstFaces(uint32_t vertexCount, const Face* faces, uint32_t faceCount)
{
    // What outlives the walk is taken first, so the tables freed after it leave no hole below.
    enum : uint8_t { UNSEEN, PROBED, TAKEN };
    std::vector<uint32_t> order(faceCount);
    std::vector<uint8_t> state(faceCount, UNSEEN);
    // The faces around every vertex, in a counting sort of the corners: the faces of vertex i are
    // around[first[i]] to around[first[i + 1] - 1]. Each corner is placed at the end of its
    // vertex's run, which moves the run's end down to its start.
    std::vector<uint32_t> first(size_t(vertexCount) + 1, 0);
    for (uint32_t j = 0; j < faceCount; ++j)
        for (int32_t corner : {faces[j].a, faces[j].b, faces[j].c}) ++first[size_t(corner) + 1];
    for (uint32_t i = 0; i < vertexCount; ++i) first[i + 1] += first[i];
    std::vector<uint32_t> around(first[vertexCount]);
    for (uint32_t j = faceCount; j-- > 0;)
        for (int32_t corner : {faces[j].c, faces[j].b, faces[j].a}) around[--first[size_t(corner) + 1]] = j;
    // first[i + 1] is now the start of vertex i's run; shifted down it is the table above.
    for (uint32_t i = 0; i < vertexCount; ++i) first[i] = first[i + 1];
    first[vertexCount] = uint32_t(around.size());

    // The order is its own queue: a walk appends the faces it reaches and reads them back in turn.
    auto walk = [&](uint32_t start, size_t from, uint8_t mark) {
        size_t end = from;
        order[end++] = start;
        state[start] = mark;
        for (size_t head = from; head < end; ++head) {
            const Face& face = faces[order[head]];
            for (int32_t corner : {face.a, face.b, face.c})
                for (uint32_t k = first[size_t(corner)]; k < first[size_t(corner) + 1]; ++k)
                    if (state[around[k]] != mark) {
                        state[around[k]] = mark;
                        order[end++] = around[k];
                    }
        }
        return end;
    };
    size_t taken = 0;
    for (uint32_t seed = 0; seed < faceCount; ++seed) {
        if (state[seed] != UNSEEN) continue;
        // The probe reaches the same faces as the walk that follows, so it may use the same room.
        const size_t end = walk(seed, taken, PROBED);
        taken = walk(order[end - 1], taken, TAKEN);
    }
    return order;
}

// One written object: a run of the face order, the number of vertices its faces name, and the
// vertices no face uses that it carries after them (a run of the unused ones, in their order).
struct ObjectSpan {
    uint32_t firstFace = 0, faceCount = 0;
    uint32_t usedVertices = 0, unusedVertices = 0;
    uint32_t VertexCount() const { return usedVertices + unusedVertices; }
};

// How the mesh is split into objects of at most 65535 vertices and faces. Small enough, it is one
// object holding the mesh as it is. Otherwise the faces are taken in their breadth-first order,
// each object until the next face would pass a limit, so only the vertices on the cut between two
// patches are copied into both objects; every face keeps its corners. The vertices no face uses
// come last, so the read-back object has the same box.
struct ObjectSplit {
    bool whole = true;
    std::vector<uint32_t> order;
    std::vector<ObjectSpan> spans;
};

ObjectSplit SplitIntoObjects(uint32_t vertexCount, const Face* faces, uint32_t faceCount)
{
    ObjectSplit split;
    if (vertexCount <= MAX_OBJECT_ELEMENTS && faceCount <= MAX_OBJECT_ELEMENTS) {
        split.spans.push_back({0, faceCount, vertexCount, 0});
        return split;
    }
    split.whole = false;
    split.order = BreadthFirstFaces(vertexCount, faces, faceCount);
    // inObject[i] is one more than the last object that names vertex i, 0 for none yet.
    std::vector<uint32_t> inObject(vertexCount, 0);
    ObjectSpan span;
    uint32_t objectMark = 1;
    for (uint32_t k = 0; k < faceCount; ++k) {
        const Face& face = faces[split.order[k]];
        const int32_t corners[3] = {face.a, face.b, face.c};
        auto newCorners = [&] {
            uint32_t n = 0;
            for (int c = 0; c < 3; ++c) {
                bool repeated = false;
                for (int e = 0; e < c; ++e) repeated |= corners[e] == corners[c];
                if (!repeated && inObject[size_t(corners[c])] != objectMark) ++n;
            }
            return n;
        };
        if (span.faceCount == MAX_OBJECT_ELEMENTS || span.usedVertices + newCorners() > MAX_OBJECT_ELEMENTS) {
            split.spans.push_back(span);
            span = ObjectSpan{k, 0, 0, 0};
            ++objectMark;
        }
        for (int32_t corner : corners)
            if (inObject[size_t(corner)] != objectMark) {
                inObject[size_t(corner)] = objectMark;
                ++span.usedVertices;
            }
        ++span.faceCount;
    }
    for (uint32_t i = 0; i < vertexCount; ++i) {
        if (inObject[i] != 0) continue;
        if (span.VertexCount() == MAX_OBJECT_ELEMENTS) {
            split.spans.push_back(span);
            span = ObjectSpan{faceCount, 0, 0, 0};
        }
        ++span.unusedVertices;
    }
    if (span.VertexCount() > 0 || split.spans.empty()) split.spans.push_back(span);
    return split;
}

template <class Out>
void PutHeader(Out& out, uint16_t id, uint64_t length)
{
    PutU16(out, id);
    PutU32(out, length);
}

// Object = header, empty name, mesh header, vertex list (8 + 12n), face list (8 + 8m).
uint64_t ObjectBytes(const ObjectSpan& span)
{
    return uint64_t(CHUNK_HEADER_BYTES) + 1 + CHUNK_HEADER_BYTES + 8 + VERTEX_RECORD_BYTES * span.VertexCount() + 8 +
        FACE_RECORD_BYTES * uint64_t(span.faceCount);
}

}  // namespace

// The file of the Data model, one object per span: the split is all the writer holds besides
// what the output takes.
WriteFault Put3dsFile(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                      ObjectOutput& out, const char* path)
{
    const WriteFault fault = CheckWritable(positions, vertexCount, faces, faceCount);
    if (fault != WRITE_DONE) return fault;
    // Every vertex and face takes its record at least once, so a mesh past the format's 32-bit
    // lengths is known before it is split (and the split's 32-bit tables always suffice).
    constexpr uint64_t MAX_FILE_BYTES = std::numeric_limits<uint32_t>::max();
    if (VERTEX_RECORD_BYTES * uint64_t(vertexCount) + FACE_RECORD_BYTES * uint64_t(faceCount) > MAX_FILE_BYTES)
        return WRITE_TOO_LARGE;
    const ObjectSplit split = SplitIntoObjects(vertexCount, faces, faceCount);
    uint64_t total = 2 * CHUNK_HEADER_BYTES;
    for (const ObjectSpan& span : split.spans) total += ObjectBytes(span);
    if (total > MAX_FILE_BYTES) return WRITE_TOO_LARGE;
    // Each object numbers the vertices its faces name in the order they first come.
    std::vector<uint32_t> local, inObject;
    if (!split.whole) {
        local.assign(vertexCount, 0);
        inObject.assign(vertexCount, 0);
    }
    const WriteFault opened = OpenObjectOutput(out, size_t(total), path);
    if (opened != WRITE_DONE || out.error != 0) return opened;
    PutHeader(out, CHUNK_MAIN, total);
    PutHeader(out, CHUNK_EDITOR, total - CHUNK_HEADER_BYTES);
    auto putVertex = [&](uint32_t i) {
        PutF32(out, positions[i].x);
        PutF32(out, positions[i].y);
        PutF32(out, positions[i].z);
    };
    // Where the scan for the vertices no face uses goes on. They come only after the last face,
    // when every object before has marked the vertices it names.
    uint32_t nextUnused = 0;
    for (uint32_t s = 0; s < split.spans.size(); ++s) {
        const ObjectSpan& span = split.spans[s];
        const uint64_t length = ObjectBytes(span);
        auto face = [&](uint32_t k) -> const Face& {
            return faces[split.whole ? span.firstFace + k : split.order[span.firstFace + k]];
        };
        PutHeader(out, CHUNK_OBJECT, length);
        out.push_back(0);
        PutHeader(out, CHUNK_MESH, length - CHUNK_HEADER_BYTES - 1);
        PutHeader(out, CHUNK_VERTEX_LIST, 8 + VERTEX_RECORD_BYTES * uint64_t(span.VertexCount()));
        PutU16(out, span.VertexCount());
        if (split.whole) {
            for (uint32_t i = 0; i < vertexCount; ++i) putVertex(i);
        } else {
            uint32_t numbered = 0;
            for (uint32_t k = 0; k < span.faceCount; ++k)
                for (int32_t corner : {face(k).a, face(k).b, face(k).c})
                    if (inObject[size_t(corner)] != s + 1) {
                        inObject[size_t(corner)] = s + 1;
                        local[size_t(corner)] = numbered++;
                        putVertex(uint32_t(corner));
                    }
            for (uint32_t u = 0; u < span.unusedVertices; ++nextUnused)
                if (inObject[nextUnused] == 0) {
                    putVertex(nextUnused);
                    ++u;
                }
        }
        PutHeader(out, CHUNK_FACE_LIST, 8 + FACE_RECORD_BYTES * uint64_t(span.faceCount));
        PutU16(out, span.faceCount);
        for (uint32_t k = 0; k < span.faceCount; ++k) {
            for (int32_t corner : {face(k).a, face(k).b, face(k).c})
                PutU16(out, split.whole ? uint32_t(corner) : local[size_t(corner)]);
            PutU16(out, 0);
        }
    }
    return WRITE_DONE;
}

std::vector<uint8_t> Build3ds(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                              WriteFault* fault)
{
    return BuildObjectFile(Put3dsFile, positions, vertexCount, faces, faceCount, fault);
}

bool Write3ds(const SceneMesh& mesh)
{
    if (mesh.viewVertices == nullptr || mesh.faces == nullptr) return false;
    const std::vector<uint8_t> file = Build3ds(mesh.viewVertices, mesh.vertexCount, mesh.faces, mesh.faceCount);
    if (file.empty()) return false;
    return PlatformWriteFile("object.3ds", file.data(), file.size());
}
