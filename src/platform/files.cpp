// Whole-file reads of regular files, and create-or-replace writes of one file or a set of files,
// whole or in pieces.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "platform/platform.h"

static bool Refuse(std::string* reason, const std::string& why)
{
    if (reason != nullptr) *reason = why;
    return false;
}

static std::string SizeText(size_t bytes)
{
    constexpr size_t MIB = size_t(1) << 20;
    if (bytes % MIB == 0) return std::to_string(bytes / MIB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// The reason of a failed open or read, in the words a user reading a refusal looks for.
static std::string ReadErrorText(int error)
{
    if (error == ENOENT) return "missing";
    if (error == EISDIR) return "a directory";
    return std::strerror(error);
}

// Why a file of this type cannot be read whole, or empty for a regular file.
static std::string NotRegular(mode_t mode)
{
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a named pipe, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
    if (S_ISSOCK(mode)) return "a socket, not a regular file";
    return "not a regular file";
}

static bool ReadOpenFile(int fd, const struct stat& info, std::vector<uint8_t>* bytes, size_t maxBytes,
                         std::string* reason)
{
    // The size is only a hint: the file is read to its end, however long it has become, but never
    // beyond the limit.
    std::vector<uint8_t> content;
    const size_t hint = std::min(static_cast<size_t>(info.st_size), maxBytes);
    content.resize(hint + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == content.size()) {
            if (filled > maxBytes) return Refuse(reason, "larger than " + SizeText(maxBytes));
            content.resize(std::min(content.size() * 2, maxBytes + 1));
        }
        const ssize_t got = read(fd, content.data() + filled, content.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Refuse(reason, ReadErrorText(errno));
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    if (filled > maxBytes) return Refuse(reason, "larger than " + SizeText(maxBytes));
    content.resize(filled);
    *bytes = std::move(content);
    return true;
}

bool PlatformReadFile(const char* path, std::vector<uint8_t>* bytes, size_t maxBytes, std::string* reason)
{
    bytes->clear();
    if (maxBytes == SIZE_MAX) --maxBytes;  // one byte past the limit must stay countable
    // Only a regular file is opened: opening a named pipe waits for a writer, and a device may
    // block or never end. The size is checked before any memory is taken for the content.
    struct stat info;
    if (stat(path, &info) != 0) return Refuse(reason, ReadErrorText(errno));
    if (!S_ISREG(info.st_mode)) return Refuse(reason, NotRegular(info.st_mode));
    if (static_cast<uintmax_t>(info.st_size) > maxBytes) return Refuse(reason, "larger than " + SizeText(maxBytes));
    // The name may stand for something else by the time it is opened: the open must not wait,
    // and what was opened is checked again.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return Refuse(reason, ReadErrorText(errno));
    bool read = false;
    if (fstat(fd, &info) != 0) {
        Refuse(reason, std::strerror(errno));
    } else if (!S_ISREG(info.st_mode)) {
        Refuse(reason, NotRegular(info.st_mode));
    } else {
        try {
            read = ReadOpenFile(fd, info, bytes, maxBytes, reason);
        } catch (const std::bad_alloc&) {
            read = Refuse(reason, std::strerror(ENOMEM));
        }
    }
    close(fd);
    if (!read) bytes->clear();
    return read;
}

static bool WriteAll(int fd, const uint8_t* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t put = write(fd, bytes, size);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return false;
        if (put == 0) {
            errno = EIO;
            return false;
        }
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

static std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes the renames in the folder durable; the files are already in place if this fails.
static void SyncFolder(const std::string& path)
{
    const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
}

static bool Failed(int* error, int code)
{
    if (error != nullptr) *error = code;
    return false;
}

// The temporaries of a save carry the saving process's id in a short name of their own, so a
// target name of up to 255 bytes still leaves room, and a later save can tell the ones a killed
// save left behind: ".quorvane-PID-N.tmp" for new content, ".quorvane-PID-N.old" for a second
// name of an old file while a set goes in place.
static const char TEMPORARY_PREFIX[] = ".quorvane-";

static std::string TemporaryName(const std::string& folder, int attempt, const char* kind)
{
    return folder + "/" + TEMPORARY_PREFIX + std::to_string(getpid()) + "-" + std::to_string(attempt) + kind;
}

// The id of the process that made a temporary of this name, or 0 when the name is not one.
static pid_t TemporaryOwner(const char* name)
{
    if (std::strncmp(name, TEMPORARY_PREFIX, sizeof TEMPORARY_PREFIX - 1) != 0) return 0;
    const char* p = name + sizeof TEMPORARY_PREFIX - 1;
    auto digits = [&p](uint64_t* value) {
        const char* start = p;
        *value = 0;
        for (; *p >= '0' && *p <= '9' && p - start < 10; ++p) *value = *value * 10 + uint64_t(*p - '0');
        return p > start;
    };
    uint64_t pid = 0, attempt = 0;
    if (!digits(&pid) || *p++ != '-' || !digits(&attempt)) return 0;
    if (std::strcmp(p, ".tmp") != 0 && std::strcmp(p, ".old") != 0) return 0;
    return pid > 0 && pid <= uint64_t(INT32_MAX) ? pid_t(pid) : 0;
}

// Removes the temporaries in the folder whose process has gone (a save killed part way); a
// process that still runs may still be saving.
static void RemoveStaleTemporaries(const std::string& folder)
{
    DIR* entries = opendir(folder.c_str());
    if (entries == nullptr) return;
    const pid_t self = getpid();
    while (const dirent* entry = readdir(entries)) {
        const pid_t owner = TemporaryOwner(entry->d_name);
        if (owner == 0 || owner == self || kill(owner, 0) == 0 || errno != ESRCH) continue;
        unlinkat(dirfd(entries), entry->d_name, 0);
    }
    closedir(entries);
}

// An unnamed file in the folder where the file system makes one (O_TMPFILE), given its name
// through /proc once it is complete: a save killed while it writes leaves nothing at all.
static int OpenUnnamed(const std::string& folder)
{
    if (access("/proc/self/fd", X_OK) != 0) return -1;
    return open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

// The temporary name of a complete unnamed file.
static int NameUnnamed(PendingFile* pending)
{
    const std::string folder = FolderOf(pending->target);
    const std::string self = "/proc/self/fd/" + std::to_string(pending->fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = TemporaryName(folder, attempt, ".tmp");
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            pending->temporary.swap(temporary);
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

static bool BeginPending(const char* path, PendingFile* pending, int* error)
{
    std::string target = path;
    const std::string folder = FolderOf(target);
    RemoveStaleTemporaries(folder);
    std::string temporary;
    int fd = OpenUnnamed(folder);
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryName(folder, attempt, ".tmp");
        // 0666 under the umask, as for any newly created file.
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return Failed(error, errno);
    }
    if (fd < 0) return Failed(error, EEXIST);
    // Nothing that can throw once the file exists.
    pending->fd = fd;
    pending->temporary.swap(temporary);
    pending->target.swap(target);
    return true;
}

bool PlatformBeginPending(const char* path, PendingFile* pending, int* error)
{
    *pending = PendingFile{};
    if (path == nullptr || *path == '\0') return Failed(error, EINVAL);
    try {
        return BeginPending(path, pending, error);
    } catch (const std::bad_alloc&) {
        PlatformDiscardPending(pending, 1);
        return Failed(error, ENOMEM);
    }
}

bool PlatformAppendPending(PendingFile* pending, const void* bytes, size_t size, int* error)
{
    if (pending->fd < 0 || (bytes == nullptr && size != 0)) return Failed(error, EBADF);
    if (WriteAll(pending->fd, static_cast<const uint8_t*>(bytes), size)) return true;
    const int code = errno;
    PlatformDiscardPending(pending, 1);
    return Failed(error, code);
}

bool PlatformFinishPending(PendingFile* pending, int* error)
{
    if (pending->fd < 0) return Failed(error, EBADF);
    int code = 0;
    // A replaced file keeps its permissions.
    struct stat previous;
    if (stat(pending->target.c_str(), &previous) == 0 && S_ISREG(previous.st_mode) &&
        fchmod(pending->fd, previous.st_mode & 07777) != 0)
        code = errno;
    if (code == 0 && fsync(pending->fd) != 0) code = errno;
    if (code == 0 && pending->temporary.empty()) code = NameUnnamed(pending);
    if (close(pending->fd) != 0 && code == 0) code = errno;
    pending->fd = -1;
    if (code == 0) return true;
    PlatformDiscardPending(pending, 1);
    return Failed(error, code);
}

bool PlatformWritePending(const char* path, const void* bytes, size_t size, PendingFile* pending, int* error)
{
    if (bytes == nullptr && size != 0) {
        *pending = PendingFile{};
        return Failed(error, EINVAL);
    }
    return PlatformBeginPending(path, pending, error) && PlatformAppendPending(pending, bytes, size, error) &&
        PlatformFinishPending(pending, error);
}

void PlatformDiscardPending(PendingFile* files, int count)
{
    for (int i = 0; i < count; ++i) {
        if (files[i].fd >= 0) close(files[i].fd);
        files[i].fd = -1;
        if (!files[i].temporary.empty()) unlink(files[i].temporary.c_str());
        files[i].temporary.clear();
    }
}

namespace {

// What one target of a set had before the set was put in place.
struct OldFile {
    bool existed = false;
    std::string backup;  // a second name of the old file; empty when none could be made
};

// A second name for the old file, so that it can be brought back after a later failure.
// Filesystems without hard links give none.
std::string LinkBackup(const std::string& target)
{
    try {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = TemporaryName(FolderOf(target), attempt, ".old");
            if (link(target.c_str(), name.c_str()) == 0) return name;
            if (errno != EEXIST) break;
        }
    } catch (const std::bad_alloc&) {
    }
    return {};
}

bool CommitPending(PendingFile* files, int count, int* failed, int* error)
{
    // A folder in the way would fail its rename after others were done: nothing moves then.
    for (int i = 0; i < count; ++i) {
        struct stat info;
        if (files[i].temporary.empty() || files[i].fd >= 0) {
            *failed = i;
            return Failed(error, EINVAL);
        }
        if (lstat(files[i].target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            *failed = i;
            return Failed(error, EISDIR);
        }
    }
    std::vector<OldFile> old(static_cast<size_t>(count));
    std::vector<int> order;
    order.reserve(old.size());
    for (int i = 0; i < count; ++i) {
        struct stat info;
        old[i].existed = lstat(files[i].target.c_str(), &info) == 0;
        if (old[i].existed) old[i].backup = LinkBackup(files[i].target);
    }
    // A file whose old content cannot be brought back goes last: once it is in place nothing
    // is left that could fail.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < count; ++i)
            if ((old[i].existed && old[i].backup.empty()) == (pass == 1)) order.push_back(i);

    for (size_t k = 0; k < order.size(); ++k) {
        const int i = order[k];
        if (rename(files[i].temporary.c_str(), files[i].target.c_str()) == 0) {
            files[i].temporary.clear();
            continue;
        }
        const int code = errno;
        // Back to the old files: the ones put in place so far are undone in reverse.
        for (size_t u = k; u-- > 0;) {
            const int j = order[u];
            if (!old[j].backup.empty()) {
                if (rename(old[j].backup.c_str(), files[j].target.c_str()) == 0) old[j].backup.clear();
            } else if (!old[j].existed) {
                unlink(files[j].target.c_str());
            }
        }
        for (const OldFile& file : old)
            if (!file.backup.empty()) unlink(file.backup.c_str());
        PlatformDiscardPending(files, count);
        *failed = i;
        return Failed(error, code);
    }
    for (const OldFile& file : old)
        if (!file.backup.empty()) unlink(file.backup.c_str());
    for (int i = 0; i < count; ++i) SyncFolder(files[i].target);
    return true;
}

}  // namespace

bool PlatformCommitPending(PendingFile* files, int count, int* failed, int* error)
{
    int failedFile = 0;
    bool done = false;
    try {
        done = CommitPending(files, count, &failedFile, error);
    } catch (const std::bad_alloc&) {
        Failed(error, ENOMEM);
    }
    if (!done) PlatformDiscardPending(files, count);
    if (!done && failed != nullptr) *failed = failedFile;
    return done;
}

// The new content goes to a temporary file next to the target and replaces it by a rename, so a
// reader sees the old file or the new one, never a half-written one, and a failed write leaves
// the old file as it was.
bool PlatformWriteFile(const char* path, const void* bytes, size_t size, std::string* reason)
{
    PendingFile pending;
    int error = 0;
    if (PlatformWritePending(path, bytes, size, &pending, &error) &&
        PlatformCommitPending(&pending, 1, nullptr, &error))
        return true;
    return Refuse(reason, std::strerror(error != 0 ? error : EIO));
}

bool PlatformFileExists(const char* path)
{
    struct stat info;
    return path != nullptr && lstat(path, &info) == 0;
}
