// Whole-file reads and atomic writes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// Gives each test a new, empty folder, so Entries() shows exactly what the writes left there, a
// stray temporary included. TearDown unlinks files only: a test that makes a subfolder has to
// remove it itself, or the final rmdir fails because the folder is not empty.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable string
        // and folder is set only after the call.
        std::string pattern = ::testing::TempDir() + "quorvane-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        // Entries() has read the whole list before the first unlink, so the folder does not change
        // under readdir.
        for (const std::string& name : Entries()) unlink((folder + "/" + name).c_str());
        rmdir(folder.c_str());
    }
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        DIR* dir = opendir(folder.c_str());
        if (dir == nullptr) return names;
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
        return names;
    }
    // A failed read is recorded with EXPECT, since ASSERT cannot be used in a function that
    // returns a value.
    static std::string Read(const std::string& path)
    {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(PlatformReadFile(path.c_str(), &bytes));
        return std::string(bytes.begin(), bytes.end());
    }
    std::string folder;
};

TEST_F(FilesTest, WriteCreatesThenReplacesAndLeavesNoTemporary)
{
    const std::string path = folder + "/object.asc";
    const std::string first = "first content, longer than the second";
    ASSERT_TRUE(PlatformWriteFile(path.c_str(), first.data(), first.size()));
    EXPECT_EQ(Read(path), first);

    // The explicit length of 6 keeps the bytes after the zero; without it the string would end at
    // "sec".
    const std::string second("sec\0nd", 6);  // binary content, embedded zero
    ASSERT_TRUE(PlatformWriteFile(path.c_str(), second.data(), second.size()));
    EXPECT_EQ(Read(path), second);
    EXPECT_EQ(Entries(), std::vector<std::string>{"object.asc"});

    // A null pointer is accepted with size 0 and leaves an empty file, not the old content.
    ASSERT_TRUE(PlatformWriteFile(path.c_str(), nullptr, 0));
    EXPECT_EQ(Read(path), "");
}

TEST_F(FilesTest, ReplacingKeepsThePermissions)
{
    const std::string path = folder + "/object.3ds";
    ASSERT_TRUE(PlatformWriteFile(path.c_str(), "a", 1));
    // chmod sets the mode exactly, whatever the umask, so 0640 is a known value for the second
    // write to preserve.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(PlatformWriteFile(path.c_str(), "b", 1));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // st_mode also holds the file type; the mask leaves the permission bits and the set-id and
    // sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(FilesTest, FailedWritesLeaveTheOldFileAndNoTemporary)
{
    const std::string missingFolder = folder + "/missing/object.asc";
    EXPECT_FALSE(PlatformWriteFile(missingFolder.c_str(), "x", 1));

    // A folder in the way: the rename fails after the content was written.
    const std::string blocked = folder + "/blocked";
    ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
    EXPECT_FALSE(PlatformWriteFile(blocked.c_str(), "x", 1));
    struct stat info;
    ASSERT_EQ(stat(blocked.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Must go before the last check, which expects kept.3ds to be the only entry.
    rmdir(blocked.c_str());

    // A write that fails half way, here at the file-size limit, keeps the old content.
    const std::string kept = folder + "/kept.3ds";
    ASSERT_TRUE(PlatformWriteFile(kept.c_str(), "old", 3));
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Copied so that only the soft limit changes: with the hard limit untouched, the process may
    // raise the soft one again without privileges.
    rlimit small = saved;
    small.rlim_cur = 1000;
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit return an
    // error.
    void (*savedHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // 5000 bytes against a limit of 1000: the file can take a first part but not the rest.
    const std::vector<uint8_t> large(5000, 0x5A);
    // Kept in a variable so that the limit and the handler are restored before the result is
    // checked.
    const bool written = PlatformWriteFile(kept.c_str(), large.data(), large.size());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    signal(SIGXFSZ, savedHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(Read(kept), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"kept.3ds"});
}

TEST_F(FilesTest, ReadOfMissingFileOrFolderFails)
{
    std::vector<uint8_t> bytes{1, 2, 3};
    EXPECT_FALSE(PlatformReadFile((folder + "/none.3ds").c_str(), &bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(PlatformReadFile(folder.c_str(), &bytes));
}

// What must be refused without opening it or waiting on it, and what a read keeps to.
TEST_F(FilesTest, ReadTakesRegularFilesOnlyAndUpToTheLimit)
{
    // A broken check would wait for a pipe's writer forever; the alarm ends the test instead.
    alarm(60);
    const std::string pipe = folder + "/pipe.3ds";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = folder + "/sparse.raw";
    {
        const int fd = open(huge.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, off_t{64} << 30), 0);  // 64 GiB, no block written
        close(fd);
    }
    // One file on each side of the limit: 1024 bytes are still read with a limit of 1024, 1025 are
    // refused.
    const std::string exact = folder + "/exact.raw", over = folder + "/over.raw";
    ASSERT_TRUE(PlatformWriteFile(exact.c_str(), std::string(1024, 'e').data(), 1024));
    ASSERT_TRUE(PlatformWriteFile(over.c_str(), std::string(1025, 'o').data(), 1025));

    struct Case {
        std::string path;
        size_t limit;
        const char* reason;
    };
    // The rows with SIZE_MAX cannot fail on size, so their reasons must come from the kind of file
    // or its absence.
    const Case cases[] = {
        {pipe, SIZE_MAX, "a named pipe, not a regular file"},
        {"/dev/zero", SIZE_MAX, "a device, not a regular file"},
        {"/dev/null", SIZE_MAX, "a device, not a regular file"},
        {folder, SIZE_MAX, "a directory"},
        {folder + "/none", SIZE_MAX, "missing"},
        {huge, size_t{512} << 20, "larger than 512 MiB"},
        {over, 1024, "larger than 1024 bytes"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes{1, 2, 3};
        std::string reason;
        EXPECT_FALSE(PlatformReadFile(c.path.c_str(), &bytes, c.limit, &reason)) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
        EXPECT_TRUE(bytes.empty()) << c.path;
    }
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(PlatformReadFile(exact.c_str(), &bytes, 1024));
    EXPECT_EQ(bytes.size(), 1024u);
    // Cancels the alarm, which would otherwise end the process during a later test.
    alarm(0);
}

TEST_F(FilesTest, ASetOfFilesGoesInPlaceTogetherOrNotAtAll)
{
    const std::string first = folder + "/object.asc", second = folder + "/object.3ds";
    // Writes the content to a temporary only; the target keeps its old state until the commit.
    auto pend = [](const std::string& path, const std::string& content, PendingFile* pending) {
        int error = 0;
        ASSERT_TRUE(PlatformWritePending(path.c_str(), content.data(), content.size(), pending, &error))
            << path << " " << error;
    };
    // Both in place, nothing else left.
    PendingFile set[2];
    pend(first, "text 1", &set[0]);
    pend(second, "binary 1", &set[1]);
    // Starts at -1, which is no index, so the 1 expected later must come from the call: the
    // zero-based position of the file that failed.
    int failed = -1, error = 0;
    ASSERT_TRUE(PlatformCommitPending(set, 2, &failed, &error));
    EXPECT_EQ(Read(first), "text 1");
    EXPECT_EQ(Read(second), "binary 1");
    EXPECT_EQ(Entries().size(), 2u);

    // A folder in the way of the second file: nothing moves.
    ASSERT_EQ(unlink(second.c_str()), 0);
    ASSERT_EQ(mkdir(second.c_str(), 0755), 0);
    pend(first, "text 2", &set[0]);
    // Succeeds although a folder holds the target's name; the conflict is reported by the commit.
    pend(second, "binary 2", &set[1]);
    EXPECT_FALSE(PlatformCommitPending(set, 2, &failed, &error));
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(error, EISDIR);
    EXPECT_EQ(Read(first), "text 1");
    // The old first file and the folder: both temporaries are gone.
    EXPECT_EQ(Entries().size(), 2u);
    ASSERT_EQ(rmdir(second.c_str()), 0);

    // The second rename fails after the first was done (its temporary has gone): the first
    // target gets its old content back, or is removed when it had none.
    for (bool firstExisted : {true, false}) {
        // The passes depend on their order: the first must leave "text 1" in place, and the second
        // removes it to start without a target.
        if (!firstExisted) {
            ASSERT_EQ(unlink(first.c_str()), 0);
        }
        pend(first, "text 3", &set[0]);
        pend(second, "binary 3", &set[1]);
        // With its temporary gone, the second file has nothing to rename, hence ENOENT at index 1.
        ASSERT_EQ(unlink(set[1].temporary.c_str()), 0);
        EXPECT_FALSE(PlatformCommitPending(set, 2, &failed, &error)) << firstExisted;
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(error, ENOENT);
        if (firstExisted)
            EXPECT_EQ(Read(first), "text 1");
        else
            EXPECT_EQ(access(first.c_str(), F_OK), -1);
        // The second target was never created, so only a restored first file can remain.
        EXPECT_EQ(Entries().size(), firstExisted ? 1u : 0u);
    }

    // Written but not wanted: discarding leaves nothing behind.
    pend(first, "text 4", &set[0]);
    // A count of 1 covers set[0] alone, the only entry written since the last commit.
    PlatformDiscardPending(set, 1);
    EXPECT_TRUE(Entries().empty());
}

TEST_F(FilesTest, EveryLegalNameSavesAndALongerOneSaysWhy)
{
    // The longest names a folder takes, new and replacing an old file, alone and as a set.
    for (size_t length : {248u, 254u, 255u}) {
        const std::string name = std::string(length - 4, 'n') + ".3ds", other = std::string(length - 4, 'o') + ".asc";
        const std::string path = folder + "/" + name, otherPath = folder + "/" + other;
        for (const char* content : {"first", "later"}) {
            std::string reason;
            EXPECT_TRUE(PlatformWriteFile(path.c_str(), content, 5, &reason)) << length << ": " << reason;
            EXPECT_EQ(Read(path), content);
        }
        PendingFile set[2];
        int failed = -1, error = 0;
        ASSERT_TRUE(PlatformWritePending(path.c_str(), "third", 5, &set[0], &error)) << error;
        ASSERT_TRUE(PlatformWritePending(otherPath.c_str(), "other", 5, &set[1], &error)) << error;
        EXPECT_TRUE(PlatformCommitPending(set, 2, &failed, &error)) << length << ": " << error;
        EXPECT_EQ(Read(path), "third");
        std::vector<std::string> entries = Entries();
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, (std::vector<std::string>{name, other}));
        unlink(path.c_str());
        unlink(otherPath.c_str());
    }
    std::string reason;
    EXPECT_FALSE(PlatformWriteFile((folder + "/" + std::string(256, 'n')).c_str(), "x", 1, &reason));
    EXPECT_EQ(reason, "File name too long");
    EXPECT_TRUE(Entries().empty());
}

// A save killed part way leaves its temporary; the next save in that folder removes it once its
// process has gone, and never one whose process may still be writing it, nor another file.
TEST_F(FilesTest, ASaveRemovesTheTemporariesOfSavesWhoseProcessHasGone)
{
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string dead = ".quorvane-" + std::to_string(gone);
    const std::vector<std::string> stale = {dead + "-0.tmp", dead + "-17.old"};
    // Process 1 always runs; the others are not names of temporaries.
    std::vector<std::string> kept = {".quorvane-1-0.tmp", dead + "-0.tmp~", dead + ".tmp", ".quorvane--0.tmp",
                                     "notes.tmp", ".quorvane-" + std::to_string(getpid()) + "-99.tmp"};
    for (const std::string& name : stale) ASSERT_TRUE(PlatformWriteFile((folder + "/" + name).c_str(), "x", 1));
    for (const std::string& name : kept) ASSERT_TRUE(PlatformWriteFile((folder + "/" + name).c_str(), "x", 1));
    ASSERT_TRUE(PlatformWriteFile((folder + "/object.3ds").c_str(), "new", 3));
    kept.push_back("object.3ds");
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> entries = Entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, kept);
}

// While a file is written in pieces it has no name where the file system allows (or the one
// short temporary name elsewhere); it is named once complete, and a discarded one leaves nothing.
TEST_F(FilesTest, AFileWrittenInPiecesIsNamedOnlyOnceComplete)
{
    const std::string temporary = ".quorvane-" + std::to_string(getpid()) + "-0.tmp";
    const std::string target = folder + "/object.asc";
    for (bool finish : {true, false}) {
        PendingFile pending;
        int error = 0;
        ASSERT_TRUE(PlatformBeginPending(target.c_str(), &pending, &error)) << error;
        ASSERT_TRUE(PlatformAppendPending(&pending, "part one, ", 10, &error)) << error;
        ASSERT_TRUE(PlatformAppendPending(&pending, "part two", 8, &error)) << error;
        const std::vector<std::string> writing = Entries();
        EXPECT_TRUE(writing.empty() || writing == std::vector<std::string>{temporary});
        if (!finish) {
            PlatformDiscardPending(&pending, 1);
            EXPECT_TRUE(Entries().empty());
            continue;
        }
        ASSERT_TRUE(PlatformFinishPending(&pending, &error)) << error;
        EXPECT_EQ(Entries(), std::vector<std::string>{temporary});
        int failed = -1;
        ASSERT_TRUE(PlatformCommitPending(&pending, 1, &failed, &error)) << error;
        EXPECT_EQ(Read(target), "part one, part two");
        EXPECT_EQ(Entries(), std::vector<std::string>{"object.asc"});
        unlink(target.c_str());
    }
}

TEST_F(FilesTest, ThePlatformIgnoresTheFileSizeSignal)
{
    // Past the limit a write must fail with an error, not end the process.
    ASSERT_TRUE(PlatformInit(true));
    struct sigaction action;
    // With a null new action, sigaction only reports the current one, so the check does not alter
    // what PlatformInit set.
    ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_IGN);
    PlatformShutdown();
}

TEST_F(FilesTest, ReadsALargeFileWhole)
{
    std::vector<uint8_t> content(300000);
    // i * 7 repeats every 256 bytes as a byte value; i / 256 shifts each block by one, so byte 0
    // is 0 and byte 256 is 1. Neighbouring blocks therefore differ, and swapping two of them would
    // show.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7 + i / 256);
    const std::string path = folder + "/big.raw";
    ASSERT_TRUE(PlatformWriteFile(path.c_str(), content.data(), content.size()));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(PlatformReadFile(path.c_str(), &bytes));
    EXPECT_EQ(bytes, content);
}

}  // namespace
