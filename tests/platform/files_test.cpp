// Whole-file reads and atomic writes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "quorvane-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        for (const std::string& name : Entries()) unlink((folder + "/" + name).c_str());
        rmdir(folder.c_str());
    }
    std::vector<std::string> Entries() const {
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
    static std::string Read(const std::string& path) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(PlatformReadFile(path.c_str(), &bytes));
        return std::string(bytes.begin(), bytes.end());
    }
    std::string folder;
};

TEST_F(FilesTest, WriteCreatesThenReplacesAndLeavesNoTemporary) {
    const std::string path = folder + "/object.asc";
    const std::string first = "first content, longer than the second";
    ASSERT_TRUE(PlatformWriteFile(path.c_str(), first.data(), first.size()));
    EXPECT_EQ(Read(path), first);

    const std::string second("sec\0nd", 6);  // binary content, embedded zero
    ASSERT_TRUE(PlatformWriteFile(path.c_str(), second.data(), second.size()));
    EXPECT_EQ(Read(path), second);
    EXPECT_EQ(Entries(), std::vector<std::string>{"object.asc"});

    ASSERT_TRUE(PlatformWriteFile(path.c_str(), nullptr, 0));
    EXPECT_EQ(Read(path), "");
}

TEST_F(FilesTest, ReplacingKeepsThePermissions) {
    const std::string path = folder + "/object.3ds";
    ASSERT_TRUE(PlatformWriteFile(path.c_str(), "a", 1));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(PlatformWriteFile(path.c_str(), "b", 1));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(FilesTest, FailedWritesLeaveTheOldFileAndNoTemporary) {
    const std::string missingFolder = folder + "/missing/object.asc";
    EXPECT_FALSE(PlatformWriteFile(missingFolder.c_str(), "x", 1));

    // A folder in the way: the rename fails after the content was written.
    const std::string blocked = folder + "/blocked";
    ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
    EXPECT_FALSE(PlatformWriteFile(blocked.c_str(), "x", 1));
    struct stat info;
    ASSERT_EQ(stat(blocked.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    rmdir(blocked.c_str());

    // A write that fails half way, here at the file-size limit, keeps the old content.
    const std::string kept = folder + "/kept.3ds";
    ASSERT_TRUE(PlatformWriteFile(kept.c_str(), "old", 3));
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1000;
    void (*savedHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::vector<uint8_t> large(5000, 0x5A);
    const bool written = PlatformWriteFile(kept.c_str(), large.data(), large.size());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    signal(SIGXFSZ, savedHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(Read(kept), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"kept.3ds"});
}

TEST_F(FilesTest, ReadOfMissingFileOrFolderFails) {
    std::vector<uint8_t> bytes{1, 2, 3};
    EXPECT_FALSE(PlatformReadFile((folder + "/none.3ds").c_str(), &bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(PlatformReadFile(folder.c_str(), &bytes));
}

TEST_F(FilesTest, ReadsALargeFileWhole) {
    std::vector<uint8_t> content(300000);
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7 + i / 256);
    const std::string path = folder + "/big.raw";
    ASSERT_TRUE(PlatformWriteFile(path.c_str(), content.data(), content.size()));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(PlatformReadFile(path.c_str(), &bytes));
    EXPECT_EQ(bytes, content);
}

}  // namespace
