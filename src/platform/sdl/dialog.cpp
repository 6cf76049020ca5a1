// The file dialogs of the desktop, to open and to save: zenity or kdialog run as a child process.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/sdl/sdl_backend.h"

extern char** environ;

// Filter patterns are written with semicolons between them, "*.3ds;*.asc"; both dialog programs
// want them separated by blanks. The patterns match names without regard to case, so that
// "*.3ds" lists CITY.3DS too, as the users of these files expect; both dialog programs match
// case, so every letter becomes a bracket of its two cases, "*.3[dD][sS]".
static std::string BlankSeparatedPatterns(const char* pattern)
{
    std::string patterns;
    for (const char* p = pattern != nullptr ? pattern : ""; *p != '\0'; ++p) {
        const char c = *p;
        if (c == ';') {
            patterns += ' ';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            const char lower = static_cast<char>(c | 0x20);
            patterns += '[';
            patterns += lower;
            patterns += static_cast<char>(lower - 0x20);
            patterns += ']';
        } else {
            patterns += c;
        }
    }
    return patterns;
}

std::vector<std::string> ZenityArguments(const FileFilter* filters, int filterCount, const std::string& proposedName,
                                         bool save)
{
    std::vector<std::string> arguments{"zenity", "--file-selection"};
    if (save) {
        arguments.push_back("--save");
        arguments.push_back("--confirm-overwrite");
    }
    if (!proposedName.empty()) arguments.push_back("--filename=" + proposedName);
    for (int i = 0; i < filterCount; ++i) {
        const char* description = filters[i].description != nullptr ? filters[i].description : "";
        arguments.push_back(std::string("--file-filter=") + description + " | " +
                            BlankSeparatedPatterns(filters[i].pattern));
    }
    return arguments;
}

std::vector<std::string> KdialogArguments(const FileFilter* filters, int filterCount, const std::string& proposedName,
                                          bool save)
{
    // kdialog's save dialog asks before replacing a file by itself.
    std::vector<std::string> arguments{"kdialog", save ? "--getsavefilename" : "--getopenfilename",
                                       proposedName.empty() ? std::string(".") : proposedName};
    // One "patterns|description" line per filter.
    std::string filter;
    for (int i = 0; i < filterCount; ++i) {
        if (i > 0) filter += '\n';
        filter += BlankSeparatedPatterns(filters[i].pattern);
        filter += '|';
        filter += filters[i].description != nullptr ? filters[i].description : "";
    }
    if (!filter.empty()) arguments.push_back(filter);
    return arguments;
}

enum DialogOutcome { DIALOG_CHOSEN, DIALOG_CANCELLED, DIALOG_UNAVAILABLE };

// While the dialog is open the window keeps its picture and takes no input, like the owner
// of a modal dialog.
static void ServeWindowDuringDialog()
{
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    SDL_Event events[32];
    const int count = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    bool redraw = false;
    for (int i = 0; i < count; ++i) {
        const Uint8 kind = events[i].window.event;
        if (kind == SDL_WINDOWEVENT_EXPOSED || kind == SDL_WINDOWEVENT_SIZE_CHANGED) {
            redraw = true;
        } else if (kind == SDL_WINDOWEVENT_CLOSE) {
            SDL_PushEvent(&events[i]);  // handled once the dialog is gone
        }
    }
    if (redraw) SdlRedrawWindow();
}

// Runs the program without a shell and takes what it prints as the chosen path.
static DialogOutcome RunDialogProgram(const std::vector<std::string>& arguments, std::string* chosen)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return DIALOG_UNAVAILABLE;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return DIALOG_UNAVAILABLE;
    }

    std::string output;
    char buffer[4096];
    for (;;) {
        pollfd ready{fds[0], POLLIN, 0};
        const int polled = poll(&ready, 1, 50);
        if (polled < 0 && errno != EINTR) break;
        if (polled <= 0) {
            ServeWindowDuringDialog();
            continue;
        }
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        output.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);

    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return DIALOG_CANCELLED;
    }
    if (!WIFEXITED(status)) return DIALOG_CANCELLED;
    if (WEXITSTATUS(status) == 127) return DIALOG_UNAVAILABLE;  // the program could not be started
    if (WEXITSTATUS(status) != 0) return DIALOG_CANCELLED;
    if (!output.empty() && output.back() == '\n') output.pop_back();
    *chosen = output;
    return DIALOG_CHOSEN;
}

// The dialog programs want an absolute path to propose.
static std::string AbsoluteName(const std::string& name)
{
    if (name.empty() || name.front() == '/') return name;
    char folder[PATH_MAX];
    if (getcwd(folder, sizeof folder) == nullptr) return name;
    return std::string(folder) + "/" + name;
}

static bool IsExistingFile(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The first dialog program there is; a file to open must exist, a file to save needs a name.
static bool RunFileDialog(const FileFilter* filters, int filterCount, std::string& name, bool save)
{
    const std::string proposed = AbsoluteName(name);
    const std::vector<std::string> candidates[] = {
        ZenityArguments(filters, filterCount, proposed, save),
        KdialogArguments(filters, filterCount, proposed, save),
    };
    for (const std::vector<std::string>& arguments : candidates) {
        std::string chosen;
        const DialogOutcome outcome = RunDialogProgram(arguments, &chosen);
        if (outcome == DIALOG_UNAVAILABLE) continue;
        if (outcome == DIALOG_CANCELLED || (save ? chosen.empty() : !IsExistingFile(chosen))) return false;
        name = chosen;
        return true;
    }
    SdlMessageBox("To choose a file, install zenity or kdialog.", true);
    return false;
}

bool SdlOpenFileDialog(const FileFilter* filters, int filterCount, std::string& name)
{
    return RunFileDialog(filters, filterCount, name, false);
}

bool SdlSaveFileDialog(const FileFilter* filters, int filterCount, std::string& name)
{
    return RunFileDialog(filters, filterCount, name, true);
}
