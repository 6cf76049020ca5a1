// The habits users bring from other mesh viewers: files dropped on the window, the wheel zoom,
// Home for the fitted view, Print Screen, the title with file and frame rate, honest saves and
// Save As.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "render/render.h"
#include "scene/scene.h"

namespace {

constexpr const char* WINDOW_TITLE = "Quorvane SSE3";
constexpr double TITLE_PERIOD_SECONDS = 0.5;
constexpr double SAVED_TEXT_SECONDS = 2.0;
constexpr int MAX_WHEEL_STEPS = 10;   // of one turn of the wheel
constexpr int MAX_WHEEL_COUNT = 200;  // from the start of a count: 1.2^200 is about 7e15
constexpr double WHEEL_STEP_FACTOR = 1.2;

struct WheelZoomCount {
    float start = 0;  // the zoom the count started at
    float last = 0;   // the zoom the last step set
    int steps = 0;    // net steps away from the user since the start
};
WheelZoomCount wheelZoom;

struct FrameRate {
    double since = -1;  // start of the current count; negative before the first frame
    int frames = 0;
};
FrameRate frameRate;

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

KeySaveRecord keySaveRecord;

namespace {

void OpenDropNow()
{
    std::vector<std::string> paths;
    if (!PlatformTakeDroppedFiles(&paths)) return;
    // The first file that loads replaces the object, as N would; the others join it, as M would.
    bool replaced = false;
    for (const std::string& path : paths) {
        uint32_t added = 0;
        if (!ReadObjectPath(path, replaced ? READ_ADD : READ_REPLACE, &added)) continue;
        if (!replaced) sceneMesh.addedVertexCount = 0;
        replaced = true;
        RebuildMesh(true);
    }
}

}  // namespace

// The whole drop is one step of the history.
void OpenDroppedFiles() { RunObjectChange("drop", NEW_OBJECT, OpenDropNow); }

void WheelZoom(int steps)
{
    // The wheel keeps its own count of steps from the zoom it started at, so that a step out
    // undoes a step in to the bit; F3, F4, Home or a resize since the last step start a new count.
    if (viewTransform.zoomScale != wheelZoom.last) {
        wheelZoom.start = viewTransform.zoomScale;
        wheelZoom.steps = 0;
    }
    wheelZoom.steps = std::clamp(wheelZoom.steps + std::clamp(steps, -MAX_WHEEL_STEPS, MAX_WHEEL_STEPS),
                                 -MAX_WHEEL_COUNT, MAX_WHEEL_COUNT);
    viewTransform.zoomScale = float(double(wheelZoom.start) * std::pow(WHEEL_STEP_FACTOR, wheelZoom.steps));
    wheelZoom.last = viewTransform.zoomScale;
}

void ResetView()
{
    // The zoom and angles of start-up, and no drag vector to turn the object away again.
    viewTransform.zoomScale = float(screenLayout.viewHeight / 2);
    viewTransform.angleX = viewTransform.angleY = viewTransform.angleZ = 0;
    inputState.dragVector[0] = inputState.dragVector[1] = 0;
}

std::string WindowPictureName(const LocalTime& time, int attempt)
{
    char name[80];
    if (attempt > 1)
        std::snprintf(name, sizeof name, "quorvane-%04d%02d%02d-%02d%02d%02d-%d.png", time.year, time.month, time.day,
                      time.hour, time.minute, time.second, attempt);
    else
        std::snprintf(name, sizeof name, "quorvane-%04d%02d%02d-%02d%02d%02d.png", time.year, time.month, time.day,
                      time.hour, time.minute, time.second);
    return name;
}

void SaveWindowPicture()
{
    int width = 0, height = 0;
    const uint32_t* picture = PlatformWindowPicture(&width, &height);
    const LocalTime now = PlatformLocalTime();
    // A second picture within the same second gets a number rather than replacing the first.
    std::string name = WindowPictureName(now, 1);
    for (int attempt = 2; PlatformFileExists(name.c_str()) && attempt < 1000; ++attempt)
        name = WindowPictureName(now, attempt);
    std::string reason = "no picture to save";
    if (picture == nullptr || !PlatformWritePng(name.c_str(), picture, width, height, &reason)) {
        ++keySaveRecord.failures;
        PlatformMessageBox(("Could not save " + name + ": " + reason).c_str(), true);
        return;
    }
    ShowTimedStatusText(("Saved " + name).c_str(), SAVED_TEXT_SECONDS);
}

void SaveObjectFilesCommand()
{
    std::string reason;
    if (!SaveObjectFiles(sceneMesh, &reason)) {
        ++keySaveRecord.failures;
        PlatformMessageBox(("Could not save " + reason).c_str(), true);
        return;
    }
    ShowTimedStatusText("Saved object.3ds and object.asc", SAVED_TEXT_SECONDS);
}

bool SaveObjectFile(const std::string& path, SavedPose pose, std::string* reason)
{
    if (pose == SAVED_POSE_ON_SCREEN) {
        // A frame first, so that the positions are those of the object as it now stands, even
        // when the last message changed it after the last frame.
        RenderSceneFrame();
        return SaveMeshAs(sceneMesh, sceneMesh.viewVertices, path, reason);
    }
    if (sceneMesh.vertices == nullptr) {
        *reason = "no object to save";
        return false;
    }
    std::vector<Vec3f> positions;
    if (!PositionsInFileUnits(sceneMesh.vertices, sceneMesh.vertexCount, objectUnits, &positions))
        return RefuseWrite(WRITE_NO_MEMORY, reason);
    return SaveMeshAs(sceneMesh, positions.data(), path, reason);
}

bool SaveObjectAs(const std::string& path, SavedPose pose)
{
    std::string reason;
    if (SaveObjectFile(path, pose, &reason)) return true;
    PlatformErrorLine("could not save " + path + ": " + reason);
    return false;
}

namespace {

// The formats Save As writes, one filter each; the format of a name comes from its extension.
struct SaveFormat {
    const char* extension;
    FileFilter filter;
};
const SaveFormat SAVE_FORMATS[] = {
    {"3ds", {"3ds objects (*.3ds)", "*.3ds"}}, {"asc", {"asc objects (*.asc)", "*.asc"}},
    {"obj", {"obj objects (*.obj)", "*.obj"}}, {"ply", {"ply objects (*.ply)", "*.ply"}},
    {"stl", {"stl objects (*.stl)", "*.stl"}},
};
constexpr int SAVE_FORMAT_COUNT = int(sizeof SAVE_FORMATS / sizeof SAVE_FORMATS[0]);

// The format of the name's extension, or -1.
int SaveFormatOf(const std::string& name)
{
    for (int i = 0; i < SAVE_FORMAT_COUNT; ++i)
        if (LowerExtension(name) == SAVE_FORMATS[i].extension) return i;
    return -1;
}

}  // namespace

// The one Save As wrote since the file was opened, or the one opened last.
std::string TitleFileName()
{
    if (!keptFileImage.savedAs.empty()) return keptFileImage.savedAs;
    return keptFileImage.valid ? keptFileImage.name : std::string();
}

void SaveAsCommand()
{
    // The dialog starts at the file the user works on, with its format's filter first: the
    // dialog programs do not tell which filter was chosen, so the first one gives its extension
    // to a name typed without one.
    std::string name = TitleFileName();
    const int first = std::max(0, SaveFormatOf(name));
    FileFilter filters[SAVE_FORMAT_COUNT];
    for (int i = 0; i < SAVE_FORMAT_COUNT; ++i) filters[i] = SAVE_FORMATS[(first + i) % SAVE_FORMAT_COUNT].filter;
    for (;;) {
        if (!PlatformSaveFileDialog(filters, SAVE_FORMAT_COUNT, name)) return;
        if (SaveFormatOf(name) >= 0) break;
        name += std::string(".") + SAVE_FORMATS[first].extension;
        // The dialog asked before replacing the name as typed, not the name with its extension:
        // a file under that name is offered again, so that the dialog asks before it goes.
        if (!PlatformFileExists(name.c_str())) break;
    }

    std::string reason;
    if (!SaveObjectFile(name, SAVED_POSE_FILE_UNITS, &reason)) {
        ++keySaveRecord.failures;
        PlatformMessageBox(("Could not save " + BaseName(name) + ": " + reason).c_str(), true);
        return;
    }
    keptFileImage.savedAs = name;
    ShowTimedStatusText(("Saved " + BaseName(name)).c_str(), SAVED_TEXT_SECONDS);
}

std::string WindowTitleText(const std::string& fileName, int framesPerSecond)
{
    std::string title = WINDOW_TITLE;
    if (!fileName.empty()) title += " \u2014 " + BaseName(fileName);
    return title + " \u2014 " + std::to_string(framesPerSecond) + " fps";
}

void UpdateWindowTitle()
{
    const double now = PlatformSeconds();
    if (frameRate.since < 0) {
        frameRate = FrameRate{now, 0};
        return;
    }
    ++frameRate.frames;
    const double elapsed = now - frameRate.since;
    if (elapsed < TITLE_PERIOD_SECONDS) return;
    const int rate = int(frameRate.frames / elapsed + 0.5);
    const std::string title = WindowTitleText(TitleFileName(), rate);
    PlatformSetWindowTitle(title.c_str());
    frameRate = FrameRate{now, 0};
}

void ResetWindowTitle() { frameRate = FrameRate{}; }
