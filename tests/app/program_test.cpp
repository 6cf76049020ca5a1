// The whole program run headless from scripts: pictures, titles, saved files, exit codes and messages.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "modelling/modelling.h"
#include "picture_files.h"
#include "render/render.h"
#include "render/view_effects.h"
#include "scene/scene.h"

namespace fs = std::filesystem;

namespace {

constexpr int SCREEN_W = 1920, SCREEN_H = 1080, VIEW_W = 1520, VIEW_H = 980;
const std::string CITY = QUORVANE_SAMPLES "/city.3ds";
// 41 + 12V + 8F bytes for the city's 856 vertices and 1153 faces, the heart's 76 and 112.
constexpr uintmax_t CITY_3DS_BYTES = 41 + 12 * 856 + 8 * 1153;
constexpr uintmax_t HEART_3DS_BYTES = 41 + 12 * 76 + 8 * 112;

struct ProgramRun {
    int exitCode = -1;
    std::string out, err;
};

// What the title strip must show for a mode: its 36 characters black on white.
std::vector<uint32_t> ExpectedTitle(int mode)
{
    std::vector<uint32_t> title(288 * 16, 0x00FFFFFF);
    DrawTextInk(title.data(), 288, 16, 0, 0, ModeTitle(mode), 36, 0);
    return title;
}

void ExpectRegion(const Picture& shot, int x0, int y0, int width, const std::vector<uint32_t>& expected,
                  const char* what)
{
    int wrong = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        if (shot.At(x0 + int(i % width), y0 + int(i / width)) != expected[i]) ++wrong;
    EXPECT_EQ(wrong, 0) << what;
}

class ProgramTest : public testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        char pattern[] = "/tmp/quorvane-program-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program in the temporary folder; a null script runs it without --script. The
    // shell's limits, such as "ulimit -f 64", are set for the program alone.
    ProgramRun Start(const std::string& arguments, const char* script, const std::string& limits = "")
    {
        std::string command = "cd '" + dir.string() + "' && " + (limits.empty() ? "" : limits + " && ") +
            "'" QUORVANE_BINARY "' --headless";
        if (script) {
            std::ofstream(dir / "script.txt") << script;
            command += " --script script.txt";
        }
        command += " " + arguments + " > out.txt 2> err.txt";
        ProgramRun run;
        int status = std::system(command.c_str());
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadText(dir / "out.txt");
        run.err = ReadText(dir / "err.txt");
        return run;
    }
};

TEST_F(ProgramTest, NodesModeDrawsWhiteNodesUnderItsTitle)
{
    std::string script = "frames 1\n";
    for (int i = 0; i < 18; ++i) script += "key Space\n";  // 18, 19, 20, 21, 0, ..., 14
    script += "frames 20\nview view.png\nshot shot.png\n";
    ProgramRun run = Start("'" + CITY + "'", script.c_str());
    ASSERT_EQ(run.exitCode, 0) << run.err;

    Picture view, shot;
    ASSERT_TRUE(ReadPng(dir / "view.png", &view));
    ASSERT_TRUE(ReadPng(dir / "shot.png", &shot));
    ASSERT_EQ(view.width, VIEW_W);
    ASSERT_EQ(view.height, VIEW_H);
    ASSERT_EQ(shot.width, SCREEN_W);
    ASSERT_EQ(shot.height, SCREEN_H + 30);

    int white = 0, other = 0;
    for (uint32_t p : view.pixels) {
        if (p == 0x00FFFFFF)
            ++white;
        else if (p != 0)
            ++other;
    }
    EXPECT_GT(white, 200);
    EXPECT_EQ(other, 0);
    // The view is presented at (0, 30) as the FrameBuffer holds it.
    int differing = 0;
    for (int y = 0; y < VIEW_H; ++y)
        for (int x = 0; x < VIEW_W; ++x) differing += shot.At(x, y + 30) != view.At(x, y);
    EXPECT_EQ(differing, 0);

    ExpectRegion(shot, 10, 10, 288, ExpectedTitle(14), "title of mode 14");
    ResetControlPanel(controlPanel);
    DrawControlPanel(controlPanel);
    std::vector<uint32_t> panel(controlPanel.panelBitmap, controlPanel.panelBitmap + 400 * 250);
    ExpectRegion(shot, SCREEN_W - 400, 0, 400, panel, "control panel");
}

TEST_F(ProgramTest, SpaceCyclesTheTitle)
{
    // A turn presents its title and then takes one message; a Space paints the strip black at
    // once. So after two turns with two queued Spaces the second has just blackened the strip
    // (had both been taken in the first turn, the second would show mode 20's title), and the
    // third turn writes mode 20's title.
    ProgramRun run = Start("'" + CITY + "'",
                           "frames 1\nshot a.png\nkey Space\nkey Space\nframes 2\nshot b.png\nframes 1\nshot c.png\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Picture a, b, c;
    ASSERT_TRUE(ReadPng(dir / "a.png", &a));
    ASSERT_TRUE(ReadPng(dir / "b.png", &b));
    ASSERT_TRUE(ReadPng(dir / "c.png", &c));
    ExpectRegion(a, 10, 10, 288, ExpectedTitle(18), "first title");
    ExpectRegion(b, 10, 10, 288, std::vector<uint32_t>(288 * 16, 0), "strip right after the second Space");
    ExpectRegion(c, 10, 10, 288, ExpectedTitle(20), "title after two Spaces");
    EXPECT_EQ(c.At(5, 5), 0u);  // the strip beside the title stays black
}

TEST_F(ProgramTest, SaveReplaceAndCancelThroughKeys)
{
    // F2 turns the object into the heart, F8 saves it beside the script.
    ProgramRun heart = Start("'" + CITY + "'", "key F2\nframes 2\nkey F8\nframes 2\n");
    ASSERT_EQ(heart.exitCode, 0) << heart.err;
    ASSERT_TRUE(fs::exists(dir / "object.asc"));
    ASSERT_EQ(fs::file_size(dir / "object.3ds"), HEART_3DS_BYTES);
    fs::rename(dir / "object.3ds", dir / "heart.3ds");

    // N with a cancelled dialog keeps the city.
    ProgramRun cancel = Start("'" + CITY + "'", "frames 1\ndialog cancel\nkey N\nframes 2\nkey F8\nframes 2\n");
    ASSERT_EQ(cancel.exitCode, 0) << cancel.err;
    EXPECT_EQ(fs::file_size(dir / "object.3ds"), CITY_3DS_BYTES);
    EXPECT_EQ(cancel.err.find("message:"), std::string::npos) << cancel.err;

    // N with the saved heart replaces the city by it.
    ProgramRun replace = Start("'" + CITY + "'", "frames 1\ndialog heart.3ds\nkey N\nframes 2\nkey F8\nframes 2\n");
    ASSERT_EQ(replace.exitCode, 0) << replace.err;
    EXPECT_EQ(fs::file_size(dir / "object.3ds"), HEART_3DS_BYTES);
}

TEST_F(ProgramTest, ExitCodesAndMessages)
{
    const std::string city = "'" + CITY + "'";
    const std::string answerCity = "dialog " + CITY + "\nframes 1\nkey F8\nframes 2\n";
    const struct {
        std::string arguments;
        const char* script;
        int exitCode;
        const char* stderrHas;  // "" for nothing in particular
        bool saved;  // object.3ds written
    } cases[] = {
        {"missing.3ds", "key F8\nframes 2\n", 1, "message: Not an 3d object file or read error.\n", false},
        {"", "dialog cancel\nkey F8\nframes 2\n", 0, "", false},
        {"", answerCity.c_str(), 0, "", true},
        {city, "key F8\nfly 3\nframes 2\n", 2, "script line 2", false},
        {city, "key Escape\nframes 3\nkey F8\nframes 3\n", 0, "", false},
        {city, "frames 1\nshot missing-folder/a.png\nkey F8\nframes 2\n", 1, "could not be written", false},
        {city, "key F8\n", 0, "", false},  // the end of the script quits before the key is taken
        {city, nullptr, 0, "", false},
        // A name is printed with its control characters escaped, so it cannot forge a line.
        {"'x\nmessage: Saved object.3ds and object.asc'", nullptr, 1,
         "quorvane: could not load x\\nmessage: Saved object.3ds and object.asc: missing\n"
         "message: Not an 3d object file or read error.\n",
         false},
        {city, "frames 1\nsave a\tb.fbx\n", 1, "quorvane: could not save a\\tb.fbx: the name must end", false},
        {"--screen 640x480 " + city, nullptr, 2, "usage: quorvane", false},
        {"--script", nullptr, 2, "usage: quorvane", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments + " | " + (c.script ? c.script : "(no script)"));
        fs::remove(dir / "object.3ds");
        ProgramRun run = Start(c.arguments, c.script);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.stderrHas), std::string::npos) << run.err;
        if (c.stderrHas[0] == '\0') {
            EXPECT_EQ(run.err.find("message:"), std::string::npos) << run.err;
        }
        EXPECT_EQ(fs::exists(dir / "object.3ds"), c.saved);
    }
}

TEST_F(ProgramTest, ShellLimitsOnFileSizeAndMemoryEndNothing)
{
    // Room for the city's object.3ds (19537 bytes) but not for its object.asc: the save fails
    // whole, the old files stay, no temporary is left, and the program goes on.
    std::ofstream(dir / "object.asc") << "old text";
    std::ofstream(dir / "object.3ds") << "old binary";
    ProgramRun limited = Start("'" + CITY + "'", "frames 1\nkey F8\nframes 2\nkey Space\nframes 2\n", "ulimit -f 64");
    EXPECT_EQ(limited.exitCode, 1) << limited.err;  // the script's end tells of the failed F8
    EXPECT_EQ(ReadText(dir / "object.asc"), "old text");
    EXPECT_EQ(ReadText(dir / "object.3ds"), "old binary");
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
#else
    // A file within the size limit but past the memory the shell allows is refused, not fatal.
    std::ofstream(dir / "big.asc").close();
    fs::resize_file(dir / "big.asc", uintmax_t{500} << 20);
    ProgramRun starved = Start("big.asc", nullptr, "ulimit -v 300000");
    EXPECT_EQ(starved.exitCode, 1) << starved.err;
    EXPECT_EQ(
        starved.err,
        "quorvane: could not load big.asc: Cannot allocate memory\nmessage: Not an 3d object file or read error.\n");
#endif
}

TEST_F(ProgramTest, StatisticsPanelShowsTheCountsOfTheCurrentObject)
{
    // F2 twice: the heart, then the tetrahedron; its rebuild lists the edges.
    ProgramRun run = Start("'" + CITY + "'", "key F2\nframes 1\nkey F2\nframes 2\nshot s.png\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Picture shot;
    ASSERT_TRUE(ReadPng(dir / "s.png", &shot));
    std::vector<uint32_t> panel(400 * 110, 0);
    const char* lines[] = {"Unique edges:", "6", "Faces:", "4", "Vertices:", "4"};
    for (int i = 0; i < 6; ++i) DrawText(panel.data(), 400, 110, 5, 2 + 17 * i, lines[i]);
    ExpectRegion(shot, VIEW_W, 250, 400, panel, "statistics panel");
}

std::string ViewName(int mode)
{
    std::string name = "m";
    name += std::to_string(mode);
    name += ".png";
    return name;
}

TEST_F(ProgramTest, EveryDrawnModeGivesTheSamePictureOnEveryRun)
{
    // The heart, then Space from mode 18 round to 13, one view per mode from 1 on.
    std::string script = "key F2\nframes 1\n";
    for (int presses = 1; presses <= 17; ++presses) {
        script += "key Space\nframes 2\n";
        const int mode = (18 + presses) % 22;
        if (presses >= 5) script += "view " + ViewName(mode) + "\n";
    }
    std::vector<std::string> first;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ProgramRun result = Start("'" + CITY + "'", script.c_str());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        for (int mode = 1; mode <= 13; ++mode) {
            const fs::path view = dir / ViewName(mode);
            const std::string bytes = ReadText(view);
            if (run == 0) {
                first.push_back(bytes);
                Picture picture;
                ASSERT_TRUE(ReadPng(view, &picture)) << mode;
                const size_t black = size_t(std::count(picture.pixels.begin(), picture.pixels.end(), 0u));
                EXPECT_GT(picture.pixels.size() - black, 2000u) << "mode " << mode << " drew almost nothing";
            } else {
                EXPECT_TRUE(bytes == first[size_t(mode - 1)]) << "mode " << mode << " differs between runs";
            }
            fs::remove(view);
        }
    }
}

// Whether text is the pattern with every '#' standing for a run of one or more digits.
bool MatchesWithDigitRuns(const std::string& text, const std::string& pattern)
{
    size_t t = 0;
    for (char p : pattern) {
        if (p != '#') {
            if (t >= text.size() || text[t] != p) return false;
            ++t;
            continue;
        }
        const size_t start = t;
        while (t < text.size() && text[t] >= '0' && text[t] <= '9') ++t;
        if (t == start) return false;
    }
    return t == text.size();
}

// The user that a run as root drops to, so that folder modes hold for it.
constexpr uid_t ORDINARY_USER = 65534;  // nobody
constexpr gid_t ORDINARY_GROUP = 65534;

// The exit codes of the child below when it cannot run the program as an ordinary user.
constexpr int NOT_ORDINARY = 77, NO_FOLDER = 78, NO_PROGRAM = 79;

// Runs the program headless in folder as an ordinary user: as itself when it is one, otherwise
// in a child that gives up root first. Standard error comes back through a pipe.
ProgramRun StartAsOrdinaryUser(const fs::path& program, const fs::path& folder, const std::string& script,
                               const std::string& object)
{
    ProgramRun run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(ORDINARY_GROUP) != 0 || setuid(ORDINARY_USER) != 0))
            _exit(NOT_ORDINARY);
        if (chdir(folder.c_str()) != 0) _exit(NO_FOLDER);
        execl(program.c_str(), program.c_str(), "--headless", "--script", script.c_str(), object.c_str(),
              static_cast<char*>(nullptr));
        _exit(NO_PROGRAM);
    }
    close(fds[1]);
    char buffer[4096];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) run.err.append(buffer, size_t(got));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST_F(ProgramTest, SaveIntoAReadOnlyFolderSaysWhyAndKeepsTheOldFiles)
{
    // The folder tree must be open to the ordinary user; the saving folder is read-only to all.
    // The checkout may lie where that user cannot go (a private temporary folder), so the
    // program and its object come along into the test's own folder.
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
        fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(dir, open);
    const fs::path program = dir / "quorvane", object = dir / "city.3ds";
    std::error_code failed;
    fs::copy_file(QUORVANE_BINARY, program, failed);
    if (!failed) fs::copy_file(CITY, object, failed);
    if (failed) GTEST_SKIP() << "the program cannot be copied into " << dir << ": " << failed.message();
    fs::permissions(program, open);
    fs::permissions(object, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const fs::path folder = dir / "read-only";
    fs::create_directory(folder);
    std::ofstream(folder / "object.3ds") << "old 3ds";
    std::ofstream(folder / "object.asc") << "old asc";
    std::ofstream(dir / "save.txt") << "frames 1\nkey F8\nframes 2\n";
    fs::permissions(dir / "save.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(folder,
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec);

    const ProgramRun run = StartAsOrdinaryUser(program, folder, (dir / "save.txt").string(), object.string());
    fs::permissions(folder, fs::perms::owner_all);
    if (run.exitCode == NOT_ORDINARY) GTEST_SKIP() << "cannot become an ordinary user here";
    if (run.exitCode == NO_FOLDER || run.exitCode == NO_PROGRAM)
        GTEST_SKIP() << "the ordinary user cannot reach " << dir << " (a folder above it is closed to it)";
    EXPECT_EQ(run.exitCode, 1) << run.err;  // the failed F8
    // Which of the two the writer meets first is its own affair; the message names that one.
    const bool named = run.err.find("message: Could not save object.asc: Permission denied\n") != std::string::npos ||
        run.err.find("message: Could not save object.3ds: Permission denied\n") != std::string::npos;
    EXPECT_TRUE(named) << run.err;
    EXPECT_EQ(ReadText(folder / "object.3ds"), "old 3ds");
    EXPECT_EQ(ReadText(folder / "object.asc"), "old asc");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

// An OBJ the mesh library takes seconds on: polygons of 20000 corners, which it cuts into
// triangles in time that grows with the square of the corners.
void WriteSlowObj(const fs::path& path)
{
    std::ofstream obj(path);
    constexpr int CORNERS = 20000;
    for (int i = 0; i < CORNERS; ++i)
        obj << "v " << std::cos(6.283185 * i / CORNERS) << " " << std::sin(6.283185 * i / CORNERS) << " 0\n";
    for (int copy = 0; copy < 4; ++copy) {
        obj << "f";
        for (int i = 1; i <= CORNERS; ++i) obj << " " << i;
        obj << "\n";
    }
}

// The first child of the process, once it has one; 0 when none comes within the seconds.
pid_t FirstChildOf(pid_t parent, double seconds)
{
    const double until = PlatformSeconds() + seconds;
    do {
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string stat = ReadText(entry.path() / "stat");
            const size_t name = stat.rfind(')');
            if (name == std::string::npos) continue;
            int ppid = 0;
            char state = 0;
            if (std::sscanf(stat.c_str() + name + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
                return pid_t(std::atoi(entry.path().filename().c_str()));
        }
        PlatformSleep(5);
    } while (PlatformSeconds() < until);
    return 0;
}

// Whether some child of this process is left: with the test as the reaper of orphans, any
// process of the program's left behind becomes one.
bool ChildLeft()
{
    const pid_t left = waitpid(-1, nullptr, WNOHANG);
    return !(left < 0 && errno == ECHILD);
}

TEST_F(ProgramTest, ALoadGivenUpLeavesNoProcessBehind)
{
    WriteSlowObj(dir / "slow.obj");
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // Escape waiting while the library reads: the load is given up at once, without a box to
    // dismiss, and the program quits.
    const ProgramRun escape = Start("'" + CITY + "'", "frames 1\ndialog slow.obj\nkey N\nkey Escape\nframes 5\n");
    EXPECT_EQ(escape.exitCode, 0) << escape.err;
    EXPECT_EQ(escape.err, "quorvane: could not load slow.obj: stopped: the program is ending\n");
    EXPECT_FALSE(ChildLeft());

    // SIGTERM while the library reads: the reading child is killed and reaped, then the program
    // ends by the signal.
    std::ofstream(dir / "idle.txt") << "frames 1\n";
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        if (chdir(dir.c_str()) != 0) _exit(78);
        execl(QUORVANE_BINARY, QUORVANE_BINARY, "--headless", "--script", "idle.txt", "slow.obj",
              static_cast<char*>(nullptr));
        _exit(79);
    }
    const pid_t reader = FirstChildOf(program, 20.0);
    EXPECT_NE(reader, 0);
    kill(program, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(program, &status, 0), program);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    const bool left = ChildLeft();
    EXPECT_FALSE(left);
    // Whatever failed, nothing of the run outlives the test.
    if (left && reader != 0) kill(reader, SIGKILL);
    while (waitpid(-1, nullptr, WNOHANG) > 0) {}
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST_F(ProgramTest, SavedNoteCoversTheTitleUntilTheNextStatusText)
{
    ProgramRun run =
        Start("'" + CITY + "'", "frames 1\nkey F8\nframes 2\nshot a.png\nkey Space\nframes 2\nshot b.png\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Picture a, b;
    ASSERT_TRUE(ReadPng(dir / "a.png", &a));
    ASSERT_TRUE(ReadPng(dir / "b.png", &b));
    std::vector<uint32_t> note(288 * 16, 0);
    DrawText(note.data(), 288, 16, 0, 0, "Saved object.3ds and object.asc");
    ExpectRegion(a, 10, 10, 288, note, "the note after F8");
    ExpectRegion(b, 10, 10, 288, ExpectedTitle(19), "the title after Space");
}

TEST_F(ProgramTest, ScriptSaveWritesEveryFormatAndTheFilesReadBack)
{
    const std::string fixtures = QUORVANE_FIXTURES;
    const struct {
        const char* file;
        uint32_t vertices, faces;
    } objects[] = {{"quorvane_cube.obj", 8, 12}, {"quorvane_pyramid.ply", 5, 6}, {"quorvane_tetrahedron.stl", 4, 4}};
    for (const auto& object : objects) {
        SCOPED_TRACE(object.file);
        ProgramRun run =
            Start("'" + fixtures + "/" + object.file + "'",
                  "frames 1\nkey D\nsave out.obj\nsave out.ply\nsave out.stl\nsave out.3ds\nsave out.asc\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        for (const char* name : {"out.obj", "out.ply", "out.stl", "out.3ds", "out.asc"}) {
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(PlatformReadFile((dir / name).c_str(), &bytes)) << name;
            SceneMesh mesh;
            std::string reason;
            ASSERT_TRUE(LoadObjectImage(bytes.data(), bytes.size(), mesh, name, &reason)) << name << ": " << reason;
            EXPECT_EQ(mesh.vertexCount, object.vertices) << name;
            EXPECT_EQ(mesh.faceCount, object.faces) << name;
            ReleaseMeshArrays(mesh, false);
        }
    }
    // A format the program cannot write, or a folder that is not there: exit code 1 and the reason.
    for (const char* target : {"out.fbx", "missing/out.obj"}) {
        ProgramRun run = Start("'" + CITY + "'", (std::string("frames 1\nsave ") + target + "\n").c_str());
        EXPECT_EQ(run.exitCode, 1) << target;
        EXPECT_NE(run.err.find(std::string("quorvane: could not save ") + target + ": "), std::string::npos) << run.err;
    }
}

TEST_F(ProgramTest, FailedSavesSayWhyKeepTheOldFilesAndEndTheScriptWithExitCodeOne)
{
    // 460 presses of zoom in take the zoom past the float range: the positions are no numbers.
    // (Every format's refusal is the save tests' affair; here the program's own and the library's.)
    std::string pastTheFloats;
    for (int i = 0; i < 460; ++i) pastTheFloats += "key F3\n";
    pastTheFloats += "frames 461\n";
    const std::string notFinite = "the object's positions are not finite numbers\n";
    const struct {
        std::string script;
        const char* limits;
        std::string stderrHas;
        const char* alsoHas;  // "" for nothing more
    } cases[] = {
        {pastTheFloats + "save --pose z.asc\n", "", "quorvane: could not save z.asc: " + notFinite, ""},
        {pastTheFloats + "save --pose z.ply\n", "", "quorvane: could not save z.ply: " + notFinite, ""},
        // F8 and Print Screen go on with the script, whose end tells.
        {pastTheFloats + "key F8\nframes 2\nsave --pose z.obj\n", "",
         "message: Could not save object.3ds: " + notFinite + "quorvane: could not save z.obj: ", ""},
        {"frames 1\nkey F8\nframes 2\nkey Space\nframes 2\nview v.png\n", "ulimit -f 64",
         "message: Could not save object.asc: File too large\n", ""},
        {"frames 1\nkey PrintScreen\nframes 2\n", "ulimit -f 1", "message: Could not save quorvane-",
         ".png: File too large\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script.substr(c.script.size() > 40 ? c.script.size() - 40 : 0));
        for (const char* name : {"z.asc", "z.3ds", "z.obj", "z.ply", "z.stl", "object.asc", "object.3ds"})
            std::ofstream(dir / name) << "old";
        ProgramRun run = Start("--screen 800x600 '" + CITY + "'", c.script.c_str(), c.limits);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(c.stderrHas), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.alsoHas), std::string::npos) << run.err;
        for (const char* name : {"z.asc", "z.3ds", "z.obj", "z.ply", "z.stl", "object.asc", "object.3ds"})
            EXPECT_EQ(ReadText(dir / name), "old") << name;
    }
}

// The object of a file as the program reads it, with no unit box applied.
struct ReadObject {
    bool ok = false;
    std::vector<Vec3f> vertices;
    std::vector<Face> faces;
};

ReadObject ReadObjectAsIs(const fs::path& path)
{
    ReadObject object;
    std::vector<uint8_t> bytes;
    SceneMesh mesh;
    std::string reason;
    if (!PlatformReadFile(path.c_str(), &bytes) || !LoadObjectImage(bytes.data(), bytes.size(), mesh, path, &reason))
        return object;
    object.ok = true;
    object.vertices.assign(mesh.vertices, mesh.vertices + mesh.vertexCount);
    object.faces.assign(mesh.faces, mesh.faces + mesh.faceCount);
    ReleaseMeshArrays(mesh, false);
    return object;
}

// Every vertex of the saved object where it is in the input, within float rounding of the
// input's extent (the .asc text keeps six truncated decimals).
void ExpectSamePositions(const ReadObject& input, const ReadObject& saved, size_t count, float absolute)
{
    ASSERT_GE(saved.vertices.size(), count);
    float extent = 0;
    for (const Vec3f& v : input.vertices) extent = std::max({extent, std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    const float tolerance = 2e-6f * extent + absolute;
    int far = 0;
    for (size_t i = 0; i < count; ++i) {
        const Vec3f& a = input.vertices[i];
        const Vec3f& b = saved.vertices[i];
        far += std::fabs(a.x - b.x) > tolerance || std::fabs(a.y - b.y) > tolerance || std::fabs(a.z - b.z) > tolerance;
    }
    EXPECT_EQ(far, 0);
}

TEST_F(ProgramTest, ScriptSaveWritesTheObjectInItsFilesOwnUnits)
{
    const std::string fixtures = QUORVANE_FIXTURES;
    for (const char* file : {"quorvane_cube.obj", "quorvane_pyramid.ply", "quorvane_tetrahedron.stl",
                             "playerom_PlayeRom_logo_v01.3ds", "secondreality_3DS_UUSALKU.ASC"}) {
        SCOPED_TRACE(file);
        const std::string extension = LowerExtension(file);
        const std::string a = "a." + extension, b = "b." + extension;
        // Turning, zoomed in, 50 frames apart: the same file, the input's own geometry.
        ProgramRun run = Start("--screen 800x600 '" + fixtures + "/" + file + "'",
                               ("frames 1\nsave " + a + "\nkey F3\nframes 50\nsave " + b + "\nsave c.asc\n").c_str());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ReadText(dir / a), ReadText(dir / b));
        const ReadObject input = ReadObjectAsIs(fixtures + "/" + file), saved = ReadObjectAsIs(dir / a),
                         text = ReadObjectAsIs(dir / "c.asc");
        ASSERT_TRUE(input.ok && saved.ok && text.ok);
        ASSERT_EQ(saved.vertices.size(), input.vertices.size());
        EXPECT_EQ(saved.faces.size(), input.faces.size());
        ExpectSamePositions(input, saved, input.vertices.size(), 0);
        ExpectSamePositions(input, text, input.vertices.size(), 1e-6f);
    }

    // The README's batch job: load, clean, export; the cube comes out as it went in.
    {
        ProgramRun batch = Start("'" + fixtures + "/quorvane_cube.obj'",
                                 "key Q\nframes 2\nkey H\nframes 2\nsave clean.ply\n");
        ASSERT_EQ(batch.exitCode, 0) << batch.err;
        const ReadObject input = ReadObjectAsIs(fixtures + "/quorvane_cube.obj"), clean = ReadObjectAsIs(dir / "clean.ply");
        ASSERT_TRUE(input.ok && clean.ok);
        ASSERT_EQ(clean.vertices.size(), 8u);
        EXPECT_EQ(clean.faces.size(), 12u);
        ExpectSamePositions(input, clean, 8, 0);
    }

    // Ctrl+S asks for the name and writes the file as save does.
    {
        ProgramRun saveAs = Start("'" + fixtures + "/quorvane_cube.obj'", "frames 1\ndialog as.ply\nkey Ctrl+S\nframes 2\n");
        ASSERT_EQ(saveAs.exitCode, 0) << saveAs.err;
        const ReadObject input = ReadObjectAsIs(fixtures + "/quorvane_cube.obj"), saved = ReadObjectAsIs(dir / "as.ply");
        ASSERT_TRUE(input.ok && saved.ok);
        ASSERT_EQ(saved.vertices.size(), 8u);
        ExpectSamePositions(input, saved, 8, 0);
    }

    // A file added with M joins in the units of the first one; --pose is the on-screen pose F8
    // writes.
    ProgramRun run = Start("--screen 800x600 '" + fixtures + "/quorvane_cube.obj'",
                           ("key F11\nframes 2\ndialog " + fixtures +
                            "/quorvane_pyramid.ply\nkey M\nframes 2\nsave joined.obj\nkey F8\nframes 1\n"
                            "save --pose pose.asc\n")
                               .c_str());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const ReadObject cube = ReadObjectAsIs(fixtures + "/quorvane_cube.obj"), joined = ReadObjectAsIs(dir / "joined.obj");
    ASSERT_TRUE(cube.ok && joined.ok);
    EXPECT_EQ(joined.vertices.size(), 13u);
    ExpectSamePositions(cube, joined, cube.vertices.size(), 0);
    EXPECT_EQ(ReadText(dir / "pose.asc"), ReadText(dir / "object.asc"));
}

TEST_F(ProgramTest, DropWheelHomeAndPrintScreenFromTheScript)
{
    const std::string fixtures = QUORVANE_FIXTURES;
    // Stopped, in the Gouraud mode: Home, then two wheel steps nearer, then Home again.
    ProgramRun run =
        Start("'" + CITY + "'",
              ("key F11\nkey Space\nkey Space\nkey Space\nkey Space\nkey Space\nkey Space\nframes 7\n"
               "key Home\nframes 2\nview a.png\nwheel 2\nframes 2\nview b.png\nkey Home\nframes 2\n"
               "view c.png\nkey PrintScreen\nframes 2\ndrop " +
               fixtures + "/quorvane_cube.obj " + fixtures + "/quorvane_pyramid.ply\nframes 2\nsave joined.asc\n")
                  .c_str());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string a = ReadText(dir / "a.png"), b = ReadText(dir / "b.png"), c = ReadText(dir / "c.png");
    EXPECT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(a, c);
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename();
        if (name.rfind("quorvane-", 0) != 0) continue;
        ++pictures;
        Picture shot;
        ASSERT_TRUE(ReadPng(entry.path(), &shot));
        EXPECT_EQ(shot.width, SCREEN_W);
        EXPECT_EQ(shot.height, SCREEN_H + 30);
    }
    EXPECT_EQ(pictures, 1);
    std::vector<uint8_t> joined;
    ASSERT_TRUE(PlatformReadFile((dir / "joined.asc").c_str(), &joined));
    uint32_t v = 0, f = 0;
    ASSERT_TRUE(CountAsc(joined.data(), joined.size(), &v, &f));
    EXPECT_EQ(v, 13u);
    EXPECT_EQ(f, 18u);
}

TEST_F(ProgramTest, HelpListsEveryButtonAndKey)
{
    ProgramRun run;
    const std::string command = "'" QUORVANE_BINARY "' --help > '" + (dir / "help.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string help = ReadText(dir / "help.txt");
    ResetControlPanel(controlPanel);
    for (const PanelButton& button : controlPanel.buttons) {
        std::string label = button.label;
        while (!label.empty() && label.back() == ' ') label.pop_back();
        if (label.empty()) label = "(blank)";
        EXPECT_NE(help.find("  " + label + " "), std::string::npos) << label;
    }
    for (const char* key : {"F12", "F1 ", "F11", "Tab", "Space", "keypad +", "Home", "Print Screen", "Escape", "Ctrl+Z",
                            "Ctrl+Y", "Ctrl+Q", "wheel", "drop files", "right drag", "\n  N ", "\n  M ", "\n  X "})
        EXPECT_NE(help.find(key), std::string::npos) << key;
}

TEST_F(ProgramTest, WindowTitleShowsTheFileAndTheFrameRate)
{
    EXPECT_EQ(WindowTitleText("/some/folder/city.3ds", 240), "Quorvane SSE3 \u2014 city.3ds \u2014 240 fps");
    StartOptions options;
    options.headless = true;
    options.file = CITY;
    ASSERT_TRUE(StartUp(options));
    EXPECT_EQ(PlatformWindowTitle(), "Quorvane SSE3");
    // The title changes about twice a second; a slow build (the sanitizers) may need many more
    // turns for it, so the loop waits for the change itself.
    const double start = PlatformSeconds();
    while (PlatformWindowTitle() == "Quorvane SSE3" && PlatformSeconds() - start < 120) MainLoopTurn();
    const std::string title = PlatformWindowTitle();
    ShutDown();
    const std::string prefix = "Quorvane SSE3 \u2014 city.3ds \u2014 ";
    ASSERT_EQ(title.rfind(prefix, 0), 0u) << title;
    EXPECT_TRUE(MatchesWithDigitRuns(title.substr(prefix.size()), "# fps")) << title;
}

TEST_F(ProgramTest, BenchPrintsOneLine)
{
    ProgramRun run = Start("'" + CITY + "'", "key S\nbench 4\n");  // "speed     " at "full" after the first turn
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(MatchesWithDigitRuns(run.out, "frames: 4 seconds: #.# fps: #.#\n")) << run.out;
}

// ---- The modelling tools driven by script: the statistics panel and the saved object ----

struct SavedObject {
    std::vector<Vec3f> vertices;
    std::vector<Face> faces;
};

bool ReadSavedAsc(const fs::path& path, SavedObject* object)
{
    const std::string text = ReadText(path);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    uint32_t v = 0, f = 0;
    if (!CountAsc(bytes, text.size(), &v, &f)) return false;
    // The reader may touch a word past the last record, as it does in the mesh arrays.
    object->vertices.assign(size_t(v) + 2, Vec3f{});
    object->faces.assign(size_t(f) + 2, Face{});
    if (!ParseAsc(bytes, text.size(), object->vertices.data(), object->faces.data())) return false;
    object->vertices.resize(v);
    object->faces.resize(f);
    return true;
}

// The statistics panel must show the saved object's unique edges, faces and vertices.
void ExpectStatsOf(const Picture& shot, const SavedObject& object)
{
    std::set<std::pair<int32_t, int32_t>> edges;
    for (const Face& f : object.faces) {
        const int32_t c[4] = {f.a, f.b, f.c, f.a};
        for (int k = 0; k < 3; ++k) edges.insert({std::min(c[k], c[k + 1]), std::max(c[k], c[k + 1])});
    }
    const std::string lines[] = {"Unique edges:", std::to_string(edges.size()),
                                 "Faces:",        std::to_string(object.faces.size()),
                                 "Vertices:",     std::to_string(object.vertices.size())};
    std::vector<uint32_t> panel(400 * 110, 0);
    for (int i = 0; i < 6; ++i) DrawText(panel.data(), 400, 110, 5, 2 + 17 * i, lines[i].c_str());
    ExpectRegion(shot, VIEW_W, 250, 400, panel, "statistics panel");
}

// The view matrix of a still view turned `angleY` steps about y.
void StillView(uint8_t angleY, float zoom, float matrix[9])
{
    BuildRotationMatrix(0, angleY, 0, matrix);
    for (int i = 0; i < 9; ++i) matrix[i] = zoom * matrix[i];
}
const int32_t VIEW_CENTRE[4] = {VIEW_W / 2, VIEW_H / 2, 0, 0};

TEST_F(ProgramTest, BezierSurfaceAndItsControlPointDragByScript)
{
    // The first turn turns the view one step before "run / stop" stops it. A teapot corner point
    // whose handle lies on top, found as the program's overlay draws them.
    float matrix[9];
    StillView(1, 490.0f, matrix);
    ResetBezierModels();
    const BezierModel teapot = SelectBezierModel(1);
    NormalizeToUnitBox(teapot.controlPoints, teapot.pointCount);
    std::vector<Vec3f> projected(teapot.pointCount);
    std::vector<uint32_t> frame(size_t(VIEW_W) * VIEW_H), pick(size_t(VIEW_W) * VIEW_H);
    const ControlNet net = {
        teapot.controlPoints, projected.data(), teapot.pointCount, teapot.patchTable, teapot.patchCount, -1, 0, 0};
    ProjectControlPoints(net, matrix, VIEW_CENTRE);
    DrawBezierEditorOverlay(net, frame.data(), pick.data(), VIEW_W, VIEW_H);
    int hx = -1, hy = -1;
    for (uint32_t p = 0; p < teapot.patchCount && hx < 0; ++p) {
        const uint16_t k = teapot.patchTable[p][0];
        const int x = RoundToInt32(projected[k].x), y = RoundToInt32(projected[k].y);
        if (x > 40 && y > 40 && pick[size_t(y) * VIEW_W + x] == k + 1u) {
            hx = x;
            hy = y;
        }
    }
    ASSERT_GE(hx, 0);
    ResetBezierModels();

    const std::string start = "key F11\nkey B\nkey E\nframes 4\n";
    const std::string save = "key F8\nframes 1\nshot s.png\n";
    const std::string drag = "down " + std::to_string(hx) + " " + std::to_string(hy + 30) + "\nframes 1\nmove " +
        std::to_string(hx + 20) + " " + std::to_string(hy + 20) + "\nframes 2\nup " + std::to_string(hx + 20) + " " +
        std::to_string(hy + 20) + "\nframes 1\n";
    ProgramRun still = Start("'" + CITY + "'", (start + save).c_str());
    ASSERT_EQ(still.exitCode, 0) << still.err;
    SavedObject undragged, dragged;
    ASSERT_TRUE(ReadSavedAsc(dir / "object.asc", &undragged));
    ProgramRun run = Start("'" + CITY + "'", (start + drag + save).c_str());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(ReadSavedAsc(dir / "object.asc", &dragged));

    // The welded teapot, and the same surface with one point dragged away.
    EXPECT_EQ(undragged.vertices.size(), 2081u);
    EXPECT_EQ(undragged.faces.size(), 4032u);
    ASSERT_EQ(dragged.faces.size(), undragged.faces.size());
    int moved = 0;
    for (size_t i = 0; i < std::min(dragged.vertices.size(), undragged.vertices.size()); ++i)
        moved += std::fabs(dragged.vertices[i].x - undragged.vertices[i].x) > 0.01f;
    EXPECT_GT(moved, 0);
    Picture shot;
    ASSERT_TRUE(ReadPng(dir / "s.png", &shot));
    ExpectStatsOf(shot, dragged);
}

TEST_F(ProgramTest, MeshEditorDragByScript)
{
    // Four turns (one step each) take the heart, the tetrahedron, "zoom out  " (which brings
    // vertex 0 off the view's top row) and "vert"; then the editor holds the view still. Vertex
    // 0's handle, where the program draws it:
    float matrix[9];
    StillView(4, 490.0f * 0.8f, matrix);
    ASSERT_TRUE(BuildTetrahedron(sceneMesh));
    NormalizeToUnitBox(sceneMesh.vertices, sceneMesh.vertexCount);
    const Vec3f p0 = ObjectToView({matrix, VIEW_CENTRE}, sceneMesh.vertices[0]);
    ReleaseMeshArrays(sceneMesh, false);
    sceneMesh = SceneMesh{};
    const int x = RoundToInt32(p0.x), y = RoundToInt32(p0.y);

    const std::string start = "key F2\nkey F2\nkey F4\nkey V\nframes 4\n";
    const std::string save = "key F8\nframes 1\nshot s.png\n";
    // The press takes the view pixel left of the mouse; the drag is (+20, -10).
    const std::string drag = "down " + std::to_string(x + 1) + " " + std::to_string(y + 30) + "\nframes 1\nmove " +
        std::to_string(x + 20) + " " + std::to_string(y + 20) + "\nframes 2\nup " + std::to_string(x + 20) + " " +
        std::to_string(y + 20) + "\nframes 1\n";
    ProgramRun still = Start("'" + CITY + "'", (start + save).c_str());
    ASSERT_EQ(still.exitCode, 0) << still.err;
    SavedObject before, after;
    ASSERT_TRUE(ReadSavedAsc(dir / "object.asc", &before));
    ProgramRun run = Start("'" + CITY + "'", (start + drag + save).c_str());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(ReadSavedAsc(dir / "object.asc", &after));

    // The saved object is the on-screen pose: vertex 0 is 20 pixels right and 10 up, the rest stay.
    ASSERT_EQ(after.vertices.size(), 4u);
    EXPECT_NEAR(after.vertices[0].x, before.vertices[0].x + 20.0f, 1e-3f);
    EXPECT_NEAR(after.vertices[0].y, before.vertices[0].y - 10.0f, 1e-3f);
    EXPECT_NEAR(after.vertices[0].z, before.vertices[0].z, 1e-3f);
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(after.vertices[i].x, before.vertices[i].x, 1e-4f) << i;
    Picture shot;
    ASSERT_TRUE(ReadPng(dir / "s.png", &shot));
    ExpectStatsOf(shot, after);
}

TEST_F(ProgramTest, LongPipeByScript)
{
    // Edit, drag the origin's handle at the view centre, "Bspl" by mouse, calc, save.
    const std::string edit = "key P\nframes 2\n";
    const std::string drag = "down 761 520\nframes 1\nmove 780 510\nframes 1\nup 780 510\nframes 1\n";
    const std::string finish = "click " + std::to_string(SCREEN_W - 400 + 300) +
        " 90\nframes 2\nkey P\nframes 2\n"
        "key F8\nframes 1\nshot s.png\n";
    ProgramRun still = Start("'" + CITY + "'", (edit + finish).c_str());
    ASSERT_EQ(still.exitCode, 0) << still.err;
    SavedObject straight, bent;
    ASSERT_TRUE(ReadSavedAsc(dir / "object.asc", &straight));
    ProgramRun run = Start("'" + CITY + "'", (edit + drag + finish).c_str());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(ReadSavedAsc(dir / "object.asc", &bent));

    EXPECT_EQ(bent.vertices.size(), 1056u);
    EXPECT_EQ(bent.faces.size(), 2096u);
    ASSERT_EQ(straight.vertices.size(), 1056u);
    int moved = 0;
    for (size_t i = 0; i < bent.vertices.size(); ++i)
        moved += std::fabs(bent.vertices[i].x - straight.vertices[i].x) > 0.01f;
    EXPECT_GT(moved, 0);
    Picture shot;
    ASSERT_TRUE(ReadPng(dir / "s.png", &shot));
    ExpectStatsOf(shot, bent);
}

}  // namespace
