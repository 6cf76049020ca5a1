// Undo and redo of the object: the history of whole states of the SceneMesh, kept compactly
// within a memory budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "app/panel.h"
#include "modelling/modelling.h"
#include "scene/scene.h"

// The object as a history step keeps it: what the derived arrays are rebuilt from, and what
// cannot be rebuilt.
struct MeshState {
    std::vector<Vec3f> vertices;  // after the unit-box step, so a restore does not take it again
    std::vector<Face> faces;
    // Only when the normals are not those of the positions (the mesh editor moves vertices
    // without new normals); otherwise empty and computed again.
    std::vector<Vec3f> faceNormals, vertexNormals;
    uint32_t addedVertexCount = 0;
    // The units of the file the positions lead back to, as the rebuild left them.
    ObjectUnits units;
    // The file opened as the object ("cur object" = "file" re-reads it, the title names it),
    // its bytes shared with the kept image rather than copied.
    FileImage file;
    // The working copies of the Bezier models, which the surface's command and drag change.
    std::vector<Vec3f> bezierControlPoints;
    // The button whose command made the change and its option on this side of the change, so
    // that the generators' buttons name the object they show; NO_PENDING_ROW for keys and drags.
    int buttonRow = NO_PENDING_ROW;
    uint8_t buttonOption = 0;
};

struct HistoryStep {
    std::string label;  // what changed the object: "Rm ins fac", "mesh-editor drag"
    MeshState state;  // the object on the far side of the change
    size_t bytes = 0;
};

// The undo steps, oldest first, and the redo steps, the next to redo last. Both count against
// one budget; the oldest undo steps go first when it runs out.
struct History {
    std::deque<HistoryStep> undo;
    std::deque<HistoryStep> redo;
    size_t budget = 0;
    size_t used = 0;
    // The state before a change under way (a command or a drag), taken when it began.
    bool changeBegun = false;
    bool changeKept = false;  // false: the state before could not be kept
    MeshState before;
    // Set when the mesh editor moved vertices and left their normals; cleared by every rebuild.
    bool normalsLagPositions = false;
};
extern History history;

// A quarter of physical memory, at most 2 GiB.
size_t DefaultHistoryBudget();
// The bytes a kept state of the mesh takes.
size_t MeshStateBytes(const SceneMesh& mesh, bool withNormals);
// Copies the object into *state, with the file units and the opened file of the current object
// (the file's bytes shared, not copied); false (state empty) when memory fails or it is larger
// than limit.
bool CaptureMeshState(const SceneMesh& mesh, bool withNormals, size_t limit, MeshState* state);
// Puts the kept object in place of mesh: fresh arrays, the normals, texture coordinates and edges
// rebuilt from it (or the kept normals), its file units and opened file, the Bezier models'
// points, the button's option (the texture coordinates follow "tex. mapp." as it is now). False,
// with everything as it was, when memory fails.
bool RestoreMeshState(const MeshState& state, SceneMesh& mesh, ControlPanel& panel);
// Whether the object is the kept one: positions, faces, appended part, file units, opened file,
// normals kept or not, and the Bezier models' points.
bool MeshStateMatches(const MeshState& state, const SceneMesh& mesh, bool normalsLag);

// A change of the object begins: the state before it is kept, when the budget allows; with a
// button's row, the option it had before it was cycled.
void BeginObjectChange(History& history, const SceneMesh& mesh, int buttonRow = NO_PENDING_ROW,
                       uint8_t optionBefore = 0);
// What became of a change that ended.
enum ChangeOutcome { CHANGE_NONE, CHANGE_KEPT, CHANGE_NOT_KEPT };
// The change ends: unless the object is as it was, it becomes the newest undo step and the redo
// steps go. A change whose state before could not be kept leaves no step, and the older steps
// go with it, since undoing them would skip this change.
ChangeOutcome EndObjectChange(History& history, const SceneMesh& mesh, const std::string& label);
// Ctrl+Z and Ctrl+Y: the newest undo (redo) step's object in place of the current one, which
// becomes a redo (undo) step. The strip's text of the outcome: "Undo: Rm ins fac",
// "Nothing to undo", or, when memory fails, a text that says the object stayed. A current
// object too large to keep does not stop the undo; the redo steps go instead, and the text says so.
std::string UndoObjectChange(History& history, SceneMesh& mesh, ControlPanel& panel);
std::string RedoObjectChange(History& history, SceneMesh& mesh, ControlPanel& panel);
// Drops every step.
void ClearHistory(History& history);
