// The platform layer: window picture, messages, dialogs, files, memory, threads and time.
// Two back ends serve it: SDL2 for the desktop and a headless one for tests and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

// Virtual-key codes: the codes the button table and the key handling use.
enum VirtualKey : uint16_t {
    VK_TAB_KEY = 0x09,
    VK_ESCAPE_KEY = 0x1B,
    VK_SPACE_KEY = 0x20,
    VK_HOME_KEY = 0x24,
    VK_UP_KEY = 0x26,
    VK_SNAPSHOT_KEY = 0x2C,  // Print Screen
    VK_ADD_KEY = 0x6B,  // keypad +
    VK_SUBTRACT_KEY = 0x6D,  // keypad -
    VK_F1_KEY = 0x70,  // F1..F12 are 0x70..0x7B
    VK_F12_KEY = 0x7B,
    // Letters and digits are their upper-case ASCII codes ('A' = 0x41, '0' = 0x30).
};

enum MessageKind {
    MESSAGE_KEY_DOWN,
    MESSAGE_LEFT_DOWN,
    MESSAGE_LEFT_UP,
    MESSAGE_RIGHT_DOWN,
    MESSAGE_RIGHT_UP,
    MESSAGE_MOUSE_MOVE,
    MESSAGE_DESTROYED,  // the user closed the window
    MESSAGE_QUIT,  // delivered after PlatformPostQuit
    MESSAGE_WHEEL,  // y: wheel steps, positive away from the user
    MESSAGE_FILES_DROPPED,  // one drop of files on the window: PlatformTakeDroppedFiles
};

// The modifier keys held with a key press, as bits of PlatformMessage::modifiers.
enum KeyModifier : uint16_t { KEY_SHIFT = 1, KEY_CONTROL = 2, KEY_ALT = 4 };

// One window message; x, y in window client coordinates.
struct PlatformMessage {
    MessageKind kind;
    uint16_t key;
    int16_t x, y;
    uint16_t modifiers = 0;  // of a key press: the KeyModifier bits held with it
};

struct FileFilter {
    const char* description;  // "3ds objects (*.3ds)"
    const char* pattern;  // "*.3ds"
};

// ---- Start and window --------------------------------------------------------------------

// Chooses the back end. Headless needs no display at all.
bool PlatformInit(bool headless);
bool PlatformIsHeadless();
void PlatformShutdown();

// The usable desktop area in which the whole client area must fit (SDL), or 1920x1080
// (headless). An explicit --screen size is applied by the caller instead.
void PlatformScreenSize(int* width, int* height);

// Opens the one window with a client area of the given size, filled with the light grey of the
// platform's scroll bars until something is drawn.
bool PlatformCreateWindow(int clientWidth, int clientHeight, const char* title);

// Copies a 32-bit top-down 0x00RRGGBB pixel array (pitch = width) to client position (x, y),
// unscaled, and shows it at once. Parts outside the client area are dropped.
void PlatformCopyPixels(const uint32_t* pixels, int width, int height, int x, int y);
// Puts a rectangle of a 32-bit top-down 0x00RRGGBB pixel array whose rows lie `pitch` pixels
// apart into the window picture at client position (x, y), without showing it; parts outside the
// client area are dropped. Calls for rectangles that do not overlap may run at the same time on
// several threads.
void PlatformPutPixels(const uint32_t* pixels, int pitch, int width, int height, int x, int y);
// Shows a rectangle of the window picture as it now is.
void PlatformShowPixels(int x, int y, int width, int height);
// Paints a rectangle in one colour (the 1-pixel source stretched over it), shown at once.
void PlatformFillRect(uint32_t colour, int x, int y, int width, int height);
// The client-area picture as last copied; the top bytes are zero.
const uint32_t* PlatformWindowPicture(int* width, int* height);

// ---- Messages ----------------------------------------------------------------------------

// Takes at most one waiting message; false when none is waiting.
bool PlatformPeekMessage(PlatformMessage* message);
// Makes the next peek deliver MESSAGE_QUIT.
void PlatformPostQuit(int exitCode);
// Whether the user has asked to quit and the request waits to be taken: a posted quit, a closed
// window or an Escape still in the queue. Nothing is taken from the queue.
bool PlatformQuitWaiting();
// The paths of the oldest drop whose MESSAGE_FILES_DROPPED was delivered, in the order dropped;
// false when no drop waits.
bool PlatformTakeDroppedFiles(std::vector<std::string>* paths);
// The back ends hand a drop's paths over here as they deliver its message.
void PlatformDeliverDrop(std::vector<std::string> paths);

// The window's title bar text (UTF-8). The headless back end only keeps it.
void PlatformSetWindowTitle(const char* title);
const std::string& PlatformWindowTitle();

// ---- Dialogs -----------------------------------------------------------------------------

// The file-open dialog. name holds the last choice (up to 259 characters) and is proposed again;
// false on cancel. The file and its folder must exist.
bool PlatformOpenFileDialog(const FileFilter* filters, int filterCount, std::string& name);
// The file-save dialog: name proposes a file, in whose folder the dialog starts, and the
// chosen path comes back in it; false on cancel. The dialog asks before a file is replaced.
// Headless, both dialogs take the next scripted answer.
bool PlatformSaveFileDialog(const FileFilter* filters, int filterCount, std::string& name);
// A message box with a fixed text and no caption; returns when dismissed.
void PlatformMessageBox(const char* text, bool errorIcon);

// ---- Files -------------------------------------------------------------------------------

// Reads a regular file whole. Anything else (a folder, a named pipe, a device) is refused
// without waiting, and so is a file larger than maxBytes, before memory is taken for it. On
// failure bytes is empty and *reason, when given, says why ("No such file or directory",
// "a named pipe, not a regular file", "larger than 512 MiB", "Cannot allocate memory").
bool PlatformReadFile(const char* path, std::vector<uint8_t>* bytes, size_t maxBytes = SIZE_MAX,
                      std::string* reason = nullptr);
// Creates or replaces path atomically: a temporary file in the same folder, then a rename. On
// failure *reason (when given) is the system's text for the error.
bool PlatformWriteFile(const char* path, const void* bytes, size_t size, std::string* reason = nullptr);
bool PlatformFileExists(const char* path);

// A file written under a temporary name beside its target, not yet in place. The temporaries
// are short names of their own in the target's folder, so any legal target name can be saved,
// and a save removes those of saves whose process has gone. Where the file system allows, the
// file has no name at all until it is complete.
struct PendingFile {
    std::string target;
    std::string temporary;  // empty while unnamed, and once put in place or discarded
    int fd = -1;  // open while the file is written in pieces
};
// Writes the content to a new temporary file in path's folder and flushes it to the disk. On
// failure nothing is left behind and *error, when given, holds the errno value.
bool PlatformWritePending(const char* path, const void* bytes, size_t size, PendingFile* pending, int* error);
// The same in pieces: begin creates the temporary, each append adds bytes, finish flushes it to
// the disk and closes it. A failed step leaves nothing behind and gives the errno value.
bool PlatformBeginPending(const char* path, PendingFile* pending, int* error);
bool PlatformAppendPending(PendingFile* pending, const void* bytes, size_t size, int* error);
bool PlatformFinishPending(PendingFile* pending, int* error);
// Puts every file of the set in place, or none of them: a target that is a folder fails the set
// before anything moves, and a rename that fails part way brings the old files back. On failure
// the temporaries are removed, *failed is the index of the file that failed and *error the errno.
bool PlatformCommitPending(PendingFile* files, int count, int* failed, int* error);
// Removes the temporaries of files not yet put in place (closing those still being written).
void PlatformDiscardPending(PendingFile* files, int count);

// One line "quorvane: TEXT" on standard error: why an outside file was refused. Here and in
// message boxes the text is printable: a name holding a line end or another control character
// cannot forge a line of its own.
void PlatformErrorLine(const std::string& text);
// The text with every control character escaped ("\n", "\t", "\r", "\x1b") and every backslash
// doubled, so each escape reads one way.
std::string PlatformPrintable(const std::string& text);

// 8-bit RGB PNG of a 0x00RRGGBB picture, written as PlatformWriteFile writes; on failure
// *reason (when given) says why ("Permission denied", "Cannot allocate memory").
bool PlatformWritePng(const char* path, const uint32_t* pixels, int width, int height,
                      std::string* reason = nullptr);

// ---- Memory ------------------------------------------------------------------------------

// A zero-filled, page-aligned block, or null. Tests may set a byte limit above which
// allocations fail, to exercise the "Memory fail." paths (0 = no limit).
void* PlatformAllocate(size_t bytes);
void PlatformRelease(void* block);
extern size_t platformAllocationLimit;
// The machine's physical memory in bytes, or 0 when it cannot be told.
size_t PlatformPhysicalMemory();

// Room for count elements in a growing array, or false, with the array as it was, when memory
// fails (or the test limit is below the request): a container never throws past its caller.
template <typename T>
bool PlatformReserve(std::vector<T>& array, size_t count)
{
    if (count > array.max_size()) return false;
    if (platformAllocationLimit != 0 && count > platformAllocationLimit / sizeof(T)) return false;
    try {
        array.reserve(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// ---- Threads, time -----------------------------------------------------------------------

struct ThreadJob {
    void (*body)(void* argument);
    void* argument;
    int processor;  // bind to this processor when the OS allows; -1 leaves it free
};
// The processor of a job that the calling thread runs itself, alongside the others, while it
// would otherwise only wait for them.
constexpr int ON_CALLING_THREAD = -2;
// Runs every job on a thread of its own and waits for all. The threads are kept parked between
// calls, each started once, at time-critical priority where allowed (failure to raise the
// priority is not an error) and bound to its processor when it has one; processor k of a job is
// the k-th processor of the set the process was started with. A job for which no thread can be
// had runs on the calling thread instead, and a call from a job's own thread runs its jobs on
// threads started for that call alone.
void PlatformRunThreads(const ThreadJob* jobs, int count);
// The processors this process may run on.
int PlatformProcessorCount();
// Ends and joins the parked threads (the process does so by itself when it exits).
void PlatformStopThreads();

void PlatformSleep(int milliseconds);
uint64_t PlatformTimeStamp();
// Monotonic seconds, for the benchmarks and the frame rate.
double PlatformSeconds();
struct LocalTime {
    int year, month, day, hour, minute, second;
};
LocalTime PlatformLocalTime();

// ---- Child processes ------------------------------------------------------------------

// Work that must not be able to take the program down with it (a library reading a damaged
// file): body runs in a child process, a copy of the program, and writes its result to
// outputFd; nothing else comes back.
struct ChildJob {
    void (*body)(void* argument, int outputFd);
    void* argument;
    size_t memoryBytes;  // address space the child may take beyond the program's; 0: no limit
    double seconds;  // the child is killed when it has not finished by then
    size_t maxOutputBytes;  // a longer result counts as a failure
};
// True with the bytes the body wrote when the child ran to its end; otherwise false with the
// reason ("took too long", "failed", or that the program is ending when the user asked to quit
// meanwhile). The child is killed and reaped on every way out: a failure, a quit waiting, and
// SIGTERM, SIGINT or SIGHUP, which while it runs take the child down and then end the program
// as they would have; and it dies with the program and by its own deadline besides.
bool PlatformRunChild(const ChildJob& job, std::vector<uint8_t>* output, std::string* reason);
// The reason when a quit was waiting.
extern const char* const CHILD_STOPPED_FOR_QUIT;
// Writes all bytes to a pipe or file descriptor; false on any error.
bool PlatformWriteAll(int fd, const void* bytes, size_t size);

// ---- Headless back end: the scripted side --------------------------------------------------

void HeadlessQueueMessage(const PlatformMessage& message);
// The answer of the next file dialog (FIFO); an empty path means cancel.
void HeadlessQueueDialogAnswer(const std::string& path);
// Queues MESSAGE_FILES_DROPPED for one drop of these files.
void HeadlessQueueDrop(const std::vector<std::string>& paths);
size_t HeadlessPendingMessages();
