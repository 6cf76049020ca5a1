// Whole-file reads and atomic create-or-replace writes, with the reason of a failure.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

// False, with the reason when one is wanted.
static bool Fail(std::string* reason, const std::string& text) {
    if (reason != nullptr) *reason = text;
    return false;
}

static std::string ErrorText(int error) {
    if (error == ENOENT) return "missing";
    if (error == EISDIR) return "a directory";
    return std::strerror(error);
}

bool PlatformReadFile(const char* path, std::vector<uint8_t>* bytes, std::string* reason) {
    bytes->clear();
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(reason, ErrorText(errno));
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool folder = S_ISDIR(info.st_mode);
        close(fd);
        return Fail(reason, folder ? "a directory" : "not a regular file");
    }
    // The size is only a hint: the file is read to its end, however long it has become.
    std::vector<uint8_t> content;
    content.resize(static_cast<size_t>(info.st_size) + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == content.size()) content.resize(content.size() * 2);
        const ssize_t got = read(fd, content.data() + filled, content.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            close(fd);
            return Fail(reason, ErrorText(error));
        }
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    close(fd);
    content.resize(filled);
    *bytes = std::move(content);
    return true;
}

static bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t put = write(fd, bytes, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

static std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The new content goes to a temporary file next to the target and replaces it by a rename, so a
// reader sees the old file or the new one, never a half-written one, and a failed write leaves
// the old file as it was.
bool PlatformWriteFile(const char* path, const void* bytes, size_t size, std::string* reason) {
    if (path == nullptr || *path == '\0' || (bytes == nullptr && size != 0)) return Fail(reason, "no file name");
    const std::string target = path;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        // 0666 under the umask, as for any newly created file.
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return Fail(reason, std::strerror(errno));
    }
    if (fd < 0) return Fail(reason, std::strerror(EEXIST));

    // The first error is the one reported.
    int error = 0;
    bool written = WriteAll(fd, static_cast<const uint8_t*>(bytes), size);
    if (!written) error = errno;
    // A replaced file keeps its permissions.
    struct stat previous;
    if (written && stat(path, &previous) == 0 && S_ISREG(previous.st_mode)) {
        written = fchmod(fd, previous.st_mode & 07777) == 0;
        if (!written) error = errno;
    }
    if (written && fsync(fd) != 0) {
        written = false;
        error = errno;
    }
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && rename(temporary.c_str(), path) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(temporary.c_str());
        return Fail(reason, std::strerror(error != 0 ? error : EIO));
    }
    // Make the rename itself durable; the file is already in place if this fails.
    const int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

bool PlatformFileExists(const char* path) {
    struct stat info;
    return path != nullptr && lstat(path, &info) == 0;
}

void PlatformReportError(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}
