// The file-dialog programs: their argument vectors and how their answers are taken.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/sdl/sdl_backend.h"

namespace {

const FileFilter OBJECT_FILTERS[] = {
    {"3ds objects (*.3ds)", "*.3ds"},
    {"asc objects (*.asc)", "*.asc"},
    {"All objects", "*.3ds;*.asc"},
};

using Arguments = std::vector<std::string>;

TEST(FileDialogArguments, Zenity)
{
    // Each letter of a pattern becomes a bracket pair so that matching ignores case, while digits
    // and punctuation stay: "*.3ds" turns into "*.3[dD][sS]". The semicolon between two patterns
    // becomes a space. A name with a space needs no quoting, being one element of the vector.
    EXPECT_EQ(ZenityArguments(OBJECT_FILTERS, 3, "/home/user/my city.3ds"),
              (Arguments{"zenity", "--file-selection", "--filename=/home/user/my city.3ds",
                         "--file-filter=3ds objects (*.3ds) | *.3[dD][sS]",
                         "--file-filter=asc objects (*.asc) | *.[aA][sS][cC]",
                         "--file-filter=All objects | *.3[dD][sS] *.[aA][sS][cC]"}));
    // Nothing chosen yet: no name proposed.
    EXPECT_EQ(ZenityArguments(OBJECT_FILTERS, 1, ""),
              (Arguments{"zenity", "--file-selection", "--file-filter=3ds objects (*.3ds) | *.3[dD][sS]"}));
}

TEST(FileDialogArguments, Kdialog)
{
    // Here all filters share one argument, a line for each, with the patterns before the label,
    // the reverse of zenity's order.
    EXPECT_EQ(KdialogArguments(OBJECT_FILTERS, 3, "/home/user/my city.3ds"),
              (Arguments{"kdialog", "--getopenfilename", "/home/user/my city.3ds",
                         "*.3[dD][sS]|3ds objects (*.3ds)\n*.[aA][sS][cC]|asc objects (*.asc)\n"
                         "*.3[dD][sS] *.[aA][sS][cC]|All objects"}));
    // With no filters the last argument is left out, and an empty name becomes "." because the
    // start position comes as a positional argument.
    EXPECT_EQ(KdialogArguments(OBJECT_FILTERS, 0, ""), (Arguments{"kdialog", "--getopenfilename", "."}));
}

TEST(FileDialogArguments, SaveDialogsAskBeforeReplacing)
{
    EXPECT_EQ(ZenityArguments(OBJECT_FILTERS, 1, "/home/user/city.3ds", true),
              (Arguments{"zenity", "--file-selection", "--save", "--confirm-overwrite", "--filename=/home/user/city.3ds",
                         "--file-filter=3ds objects (*.3ds) | *.3[dD][sS]"}));
    EXPECT_EQ(KdialogArguments(OBJECT_FILTERS, 1, "/home/user/city.3ds", true),
              (Arguments{"kdialog", "--getsavefilename", "/home/user/city.3ds", "*.3[dD][sS]|3ds objects (*.3ds)"}));
}

}  // namespace

namespace {

// Stand-ins for the dialog programs, found through PATH like the real ones: each records its
// arguments and answers as told by the environment.
class FileDialogProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so it needs this writable string
        // rather than a literal.
        std::string pattern = ::testing::TempDir() + "quorvane-dialog-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        const char* path = std::getenv("PATH");
        savedPath = path != nullptr ? path : "";
        // PATH is replaced, not extended, so a real zenity or kdialog on the machine can't be
        // started by these tests.
        setenv("PATH", folder.c_str(), 1);
        setenv("FAKE_DIALOG_LOG", (folder + "/arguments").c_str(), 1);
        existing = folder + "/city.3ds";
        ASSERT_TRUE(PlatformWriteFile(existing.c_str(), "M", 1));
    }
    void TearDown() override
    {
        setenv("PATH", savedPath.c_str(), 1);
        // rmdir removes just an empty folder, so a test that leaves another file here must add its
        // name to this list. Names that were never created simply fail to unlink.
        for (const char* name : {"zenity", "kdialog", "arguments", "city.3ds"}) unlink((folder + "/" + name).c_str());
        rmdir(folder.c_str());
    }
    void InstallProgram(const char* name)
    {
        // A zero byte ends each argument in the log, since an argument may itself contain spaces
        // or newlines, as kdialog's filter list does. The script must get by with what the shell
        // has built in, because PATH holds nothing but the test folder.
        const std::string script =
            "#!/bin/sh\n"
            "for a in \"$0\" \"$@\"; do printf '%s\\0' \"$a\"; done > \"$FAKE_DIALOG_LOG\"\n"
            "printf '%s\\n' \"$FAKE_DIALOG_ANSWER\"\n"
            "exit \"$FAKE_DIALOG_STATUS\"\n";
        const std::string path = folder + "/" + name;
        ASSERT_TRUE(PlatformWriteFile(path.c_str(), script.data(), script.size()));
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    }
    // The values reach the script through the inherited environment, so they stay in force for
    // later dialogs until the next call.
    static void Answer(const std::string& path, int status)
    {
        setenv("FAKE_DIALOG_ANSWER", path.c_str(), 1);
        setenv("FAKE_DIALOG_STATUS", std::to_string(status).c_str(), 1);
    }
    // The arguments the stand-in was started with, its own name first.
    Arguments Received() const
    {
        std::vector<uint8_t> bytes;
        Arguments received;
        if (!PlatformReadFile((folder + "/arguments").c_str(), &bytes)) return received;
        std::string current;
        for (uint8_t byte : bytes) {
            // The last argument is also followed by a zero byte, so nothing is left in the buffer
            // when the loop ends.
            if (byte == 0) {
                received.push_back(current);
                current.clear();
            } else {
                current += static_cast<char>(byte);
            }
        }
        // The script logs the path it was started by; cutting after the last slash leaves "zenity"
        // or "kdialog", to compare with the expected vector. With no slash, rfind gives npos, and
        // adding 1 wraps to 0, which keeps the whole name.
        received[0] = received[0].substr(received[0].rfind('/') + 1);
        return received;
    }
    std::string folder, savedPath, existing;
};

TEST_F(FileDialogProgramTest, ZenityAnswersArePathsExitCodesAndMustExist)
{
    InstallProgram("zenity");
    InstallProgram("kdialog");  // never asked while zenity is there
    std::string name;
    Answer(existing, 0);
    ASSERT_TRUE(SdlOpenFileDialog(OBJECT_FILTERS, 3, name));
    EXPECT_EQ(name, existing);
    EXPECT_EQ(Received(), ZenityArguments(OBJECT_FILTERS, 3, ""));

    // The last choice is proposed again; a cancel keeps it.
    Answer("", 1);
    EXPECT_FALSE(SdlOpenFileDialog(OBJECT_FILTERS, 3, name));
    EXPECT_EQ(name, existing);
    EXPECT_EQ(Received(), ZenityArguments(OBJECT_FILTERS, 3, existing));

    // Exit status 0 is not enough for an open dialog: the path must also lead to an existing file.
    Answer(folder + "/gone.3ds", 0);
    EXPECT_FALSE(SdlOpenFileDialog(OBJECT_FILTERS, 3, name));
    Answer(folder, 0);  // a folder is not a file
    EXPECT_FALSE(SdlOpenFileDialog(OBJECT_FILTERS, 3, name));
    EXPECT_EQ(name, existing);
}

TEST_F(FileDialogProgramTest, TheSaveDialogTakesANewFileAndItsCancel)
{
    InstallProgram("zenity");
    std::string name = existing;
    // Nothing creates this file: a save dialog accepts a path that does not exist yet, where the
    // open dialog refuses one.
    Answer(folder + "/new.asc", 0);
    ASSERT_TRUE(SdlSaveFileDialog(OBJECT_FILTERS, 3, name));
    EXPECT_EQ(name, folder + "/new.asc");
    EXPECT_EQ(Received(), ZenityArguments(OBJECT_FILTERS, 3, existing, true));
    Answer("", 1);
    EXPECT_FALSE(SdlSaveFileDialog(OBJECT_FILTERS, 3, name));
    EXPECT_EQ(name, folder + "/new.asc");
}

TEST_F(FileDialogProgramTest, KdialogServesWhenZenityIsMissing)
{
    InstallProgram("kdialog");
    Answer(existing, 0);
    std::string name;
    ASSERT_TRUE(SdlOpenFileDialog(OBJECT_FILTERS, 3, name));
    EXPECT_EQ(name, existing);
    EXPECT_EQ(Received(), KdialogArguments(OBJECT_FILTERS, 3, ""));
}

TEST_F(FileDialogProgramTest, WithNeitherProgramTheUserIsToldAndItCancels)
{
    // No display for the message box here, so its text goes to the terminal.
    const char* display = std::getenv("DISPLAY");
    // Copied before unsetenv, after which the pointer from getenv may no longer be valid.
    const std::string savedDisplay = display != nullptr ? display : "";
    unsetenv("DISPLAY");
    ::testing::internal::CaptureStderr();
    std::string name = "kept.3ds";
    const bool chosen = SdlOpenFileDialog(OBJECT_FILTERS, 3, name);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    if (display != nullptr) setenv("DISPLAY", savedDisplay.c_str(), 1);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(name, "kept.3ds");
    EXPECT_NE(printed.find("To choose a file, install zenity or kdialog."), std::string::npos) << printed;
}

}  // namespace
