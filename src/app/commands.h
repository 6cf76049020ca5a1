// The window procedure, the buttons' and keys' commands, the rebuild step, and the conveniences of a desktop mesh viewer.
#pragma once

#include <cstdint>
#include <string>

#include "geometry/geometry.h"
#include "platform/platform.h"

// Handles one message and then carries out the pending command.
void WindowProcedure(const PlatformMessage& message);
// The command of the pending row, if it has one; the row is no longer pending afterwards.
void RunPendingCommand();

// The commands the button table names (those of the mesh tools, the generators and the editors
// are declared with them).
void ZoomInCommand();  // "zoom in   "
void ZoomOutCommand();  // "zoom out  "
void TexMappingCommand();  // "tex. mapp."
void RandomLightCommand();  // "ran. light"
void DrawModelCommand();  // "dr. model "
void BumpsCommand();  // "bumps     "
void TextureCommand();  // "texture   "
void CurrentObjectCommand();  // "cur object"
void RandomShadowCommand();  // "rand. shd."

// The step that ends every change of the mesh: unit box, normals, texture coordinates, edges.
void RebuildMesh(bool withEdges);

// ---- Changes of the object and their history (changes.cpp, history.h) ----------------------

struct PanelButton;
struct ObjectChange;
struct MeshCounts {
    uint32_t vertices, faces;
};
// A change of the object: the state before it is kept, run changes the object, and the change
// becomes an undo step under label. The strip then shows the tool's report, or that no step
// could be kept. buttonRow: the cycled button whose command it is, or NO_PENDING_ROW.
void RunObjectChange(const std::string& label, const ObjectChange& change, void (*run)(), int buttonRow = -1);
// The same for a drag: begun by the press that claims it, ended by its release.
void BeginDragChange();
void EndDragChange(const char* label);
// Ctrl+Z, and Ctrl+Y or Ctrl+Shift+Z, with their outcome in the strip.
void UndoCommand();
void RedoCommand();
// A tool's note: "Rm red ver: 3,000,000 \x1A 500,000 vertices" (the arrow of the panel font), the
// unchanged text when it did nothing, and Ctrl+Z named when more than half of the faces went.
std::string ToolReportText(const std::string& tool, const ObjectChange& change, const MeshCounts& before,
                           const MeshCounts& after, uint32_t moved);
// 3000000 as "3,000,000".
std::string GroupedCount(uint32_t count);
// A button's label without its trailing blanks: "do displ.".
std::string ButtonName(const PanelButton& button);

// ---- Conveniences of a desktop mesh viewer -------------------------------------------------

// The files of a drop on the window: the first that loads replaces the object as N would, the
// others join it as M would.
void OpenDroppedFiles();
// Wheel steps (positive away from the user) zoom as F3 (in) and F4 (out) would.
void WheelZoom(int steps);
// Home: the start-up zoom and angles.
void ResetView();
// Print Screen: the window picture as quorvane-YYYYMMDD-HHMMSS.png in the current folder.
void SaveWindowPicture();
std::string WindowPictureName(const LocalTime& time, int attempt);
// F8: both object files, a note when they are written, a message naming the file and the
// reason when not.
void SaveObjectFilesCommand();
// The files asked for by a key (F8, Print Screen, Save As) that could not be written. A headless
// script that met one ends with exit code 1, so a batch job learns of it; the window program
// goes on.
struct KeySaveRecord {
    int failures = 0;
};
extern KeySaveRecord keySaveRecord;
// What a save of one file writes: the object in its file's own units (the unit box for an object
// without a file), the same at every frame; or, as F8 does, in the pose of a frame drawn now.
enum SavedPose { SAVED_POSE_FILE_UNITS, SAVED_POSE_ON_SCREEN };
// Writes the object to path in the format of its extension; false with the reason.
bool SaveObjectFile(const std::string& path, SavedPose pose, std::string* reason);
// The headless script's save; false (reason on stderr) when the file could not be written.
bool SaveObjectAs(const std::string& path, SavedPose pose);
// Save As: the save dialog, starting at the current file, then that one file in the format of
// its extension (a name without one takes the first filter's, the current file's format), in the
// file's units, replaced at once or not at all. "Saved NAME" in the strip, or a message naming
// the file and the reason as F8 gives them; the title then names the saved file.
void SaveAsCommand();
// The file the window title names: the one opened last, or the one saved as since.
std::string TitleFileName();
// The MainLoop's frame count; about twice a second the title shows the file and the frame rate.
void UpdateWindowTitle();
void ResetWindowTitle();
std::string WindowTitleText(const std::string& fileName, int framesPerSecond);

// The triangulation rectangle the user drags in the view (corner handles in the AreaHandleMap).
extern TriangulationArea triangulationArea;

// ---- Mesh tool commands ------------------------------------------------------------------

// What the displacement reads besides the mesh: the texel colour that leaves a vertex in place
// ("set t. col") and the divisor of the brightness ("dsp factor").
struct DisplacementSettings {
    uint32_t key = 0x00FFFFFF;
    int32_t divisor = 5800;  // until "dsp factor" is first pressed
};
extern DisplacementSettings displacementSettings;

// The commands of the mesh tools, each with the settings its buttons give and the rebuild after it.
void RemoveInsideFacesCommand();  // "Rm ins fac"
void RemoveRedundantVerticesCommand();  // "Rm red ver"
void RemoveUnusedVerticesCommand();  // "Rm unu ver"
void DisplacementCommand();  // "do displ. "
void TriangulationCommand();  // "do triang."
void SetDisplacementKeyCommand();  // "set t. col"
void SetDisplacementDivisorCommand();  // "dsp factor"
// The weld tolerance of a "set ap tol" option 0..6.
float WeldTolerance(int option);
// Whether a mesh tool did its work; one that ran out of memory is reported with "Memory fail.".
bool ToolDone(ToolStatus status);
// The edge list of the mesh's faces as they are now; none when it cannot be built.
void KeepEdgesOfTheFaces(SceneMesh& mesh);
// How many tool runs ToolDone has reported out of memory, so that a command's report in the strip
// does not follow "Memory fail." with a count of what did not happen.
extern uint32_t toolMemoryFailures;
