// The object writers' outputs: an array of the file's size, or a file written through a buffer.
#include "scene/object_out.h"

#include <algorithm>
#include <cerrno>
#include <new>

// Large enough that the writes cost nothing beside the formatting, small beside any mesh worth
// streaming.
constexpr size_t PENDING_BUFFER_BYTES = size_t(1) << 20;

// Once error is set, later calls write nothing and just empty the buffer, so a writer can run on
// to its end and the first errno is kept.
void ObjectOutput::Flush()
{
    if (error == 0 && !bytes.empty() && !PlatformAppendPending(pending, bytes.data(), bytes.size(), &error) &&
        error == 0)
        error = EIO;
    // The capacity survives clear(), and push_back compares against it to see when the buffer is
    // full again.
    bytes.clear();
}

WriteFault OpenObjectOutput(ObjectOutput& out, size_t size, const char* path)
{
    out.count = 0;
    out.bytes.clear();
    if (out.kind == ObjectOutput::COUNT) return WRITE_DONE;
    // For PENDING, a 3 MiB file gets a 1 MiB buffer and a 200-byte file gets 200 bytes.
    const size_t room = out.kind == ObjectOutput::ARRAY ? size : std::max<size_t>(1, std::min(size, PENDING_BUFFER_BYTES));
    if (!PlatformReserve(out.bytes, room)) return WRITE_NO_MEMORY;
    // EIO stands in when no errno was given, because callers recognise a failed begin by a nonzero
    // error alone.
    if (out.kind == ObjectOutput::PENDING && !PlatformBeginPending(path, out.pending, &out.error) && out.error == 0)
        out.error = EIO;
    return WRITE_DONE;
}

// On failure the result is an empty vector; fault may be null.
std::vector<uint8_t> BuildObjectFile(ObjectWriter write, const Vec3f* positions, uint32_t vertexCount,
                                     const Face* faces, uint32_t faceCount, WriteFault* fault)
{
    WriteFault unused;
    if (fault == nullptr) fault = &unused;
    ObjectOutput out;
    out.kind = ObjectOutput::ARRAY;
    try {
        *fault = write(positions, vertexCount, faces, faceCount, out, nullptr);
    } catch (const std::bad_alloc&) {
        *fault = WRITE_NO_MEMORY;
    }
    if (*fault != WRITE_DONE) return {};
    return std::move(out.bytes);
}

// When this returns false with *fault at WRITE_DONE, the file itself failed and *error tells why.
bool WritePendingObject(ObjectWriter write, const Vec3f* positions, uint32_t vertexCount, const Face* faces,
                        uint32_t faceCount, const char* path, PendingFile* pending, WriteFault* fault, int* error)
{
    *pending = PendingFile{};
    *error = 0;
    ObjectOutput out;
    out.kind = ObjectOutput::PENDING;
    out.pending = pending;
    try {
        *fault = write(positions, vertexCount, faces, faceCount, out, path);
        // The tail is still buffered here, since push_back flushes only when another byte arrives.
        if (*fault == WRITE_DONE) out.Flush();
    } catch (const std::bad_alloc&) {
        *fault = WRITE_NO_MEMORY;
    }
    if (*fault == WRITE_DONE && out.error == 0) PlatformFinishPending(pending, &out.error);
    // Tested again because finishing can fail too.
    if (*fault == WRITE_DONE && out.error == 0) return true;
    PlatformDiscardPending(pending, 1);
    *error = out.error;
    return false;
}
