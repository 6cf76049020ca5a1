// The object's history: whole states kept within a budget, and the undo and redo between them.
#include "app/history.h"

#include <algorithm>
#include <cstring>

#include "app/commands.h"
#include "geometry/geometry.h"
#include "platform/platform.h"

History history = [] {
    History h;
    h.budget = DefaultHistoryBudget();
    return h;
}();

namespace {

constexpr size_t MAX_HISTORY_BYTES = size_t(2) << 30;
constexpr size_t BEZIER_POINT_COUNT = size_t(BEZIER_MODEL_COUNT) * BEZIER_MAX_POINTS;

Vec3f* BezierPoints() { return &bezierSurfaces.controlPoints[0][0]; }

template <typename T>
bool CopyOut(const T* data, size_t count, std::vector<T>* out)
{
    if (!PlatformReserve(*out, count)) return false;
    out->assign(data, data + count);
    return true;
}

template <typename T>
bool SameBits(const std::vector<T>& kept, const T* data, size_t count)
{
    return kept.size() == count && (count == 0 || std::memcmp(kept.data(), data, count * sizeof(T)) == 0);
}

// A step's file counts only when the step is what keeps it: a file shared with the current object
// costs nothing more, one that a change replaced lives on in its step.
size_t StepBytes(const MeshState& s, const FileImage& current)
{
    const size_t file = s.file.bytes != nullptr && s.file.bytes != current.bytes ? s.file.bytes->size() : 0;
    return (s.vertices.size() + s.faceNormals.size() + s.vertexNormals.size() + s.bezierControlPoints.size()) *
        sizeof(Vec3f) +
        s.faces.size() * sizeof(Face) + file;
}

// Oldest first, from the far end of a list: the undo list's oldest steps, the redo list's last
// to redo. The newest step of a list (the one just added) stays.
void TrimList(History& h, std::deque<HistoryStep>& list, size_t keep)
{
    while (h.used > h.budget && list.size() > keep) {
        h.used -= list.front().bytes;
        list.pop_front();
    }
}

void DropList(History& h, std::deque<HistoryStep>& list)
{
    for (const HistoryStep& step : list) h.used -= step.bytes;
    list.clear();
}

// The newest step of from crosses over: the current object becomes a step of to under the same
// label, then the step's object takes its place. When the current object cannot be kept, the
// step is still taken and the list to is dropped (its steps lead back through this one).
// Nothing moves when the step's object cannot be restored.
std::string StepAcross(History& h, std::deque<HistoryStep>& from, std::deque<HistoryStep>& to, SceneMesh& mesh,
                       ControlPanel& panel, const char* done, const char* cannotReverse, const char* cannotDo)
{
    HistoryStep across;
    across.label = from.back().label;
    const bool kept = CaptureMeshState(mesh, h.normalsLagPositions, h.budget, &across.state);
    if (const int row = from.back().state.buttonRow; row >= 0 && row < BUTTON_COUNT) {
        across.state.buttonRow = row;
        across.state.buttonOption = panel.buttons[row].currentOption;
    }
    if (!RestoreMeshState(from.back().state, mesh, panel)) return cannotDo;
    h.normalsLagPositions = !from.back().state.faceNormals.empty();
    std::string text = done + across.label;
    h.used -= from.back().bytes;
    from.pop_back();
    // The current object's file, which the step restored has left, may make it too large.
    across.bytes = kept ? StepBytes(across.state, keptFileImage) : 0;
    if (!kept || across.bytes > h.budget) {
        DropList(h, to);
        return text + cannotReverse;
    }
    h.used += across.bytes;
    to.push_back(std::move(across));
    TrimList(h, from, 0);
    TrimList(h, to, 1);
    return text;
}

}  // namespace

size_t DefaultHistoryBudget() { return std::min(PlatformPhysicalMemory() / 4, MAX_HISTORY_BYTES); }

size_t MeshStateBytes(const SceneMesh& mesh, bool withNormals)
{
    const size_t normals = withNormals ? size_t(mesh.vertexCount) + mesh.faceCount : 0;
    return (size_t(mesh.vertexCount) + normals + BEZIER_POINT_COUNT) * sizeof(Vec3f) +
        size_t(mesh.faceCount) * sizeof(Face);
}

bool CaptureMeshState(const SceneMesh& mesh, bool withNormals, size_t limit, MeshState* state)
{
    *state = MeshState{};
    if (MeshStateBytes(mesh, withNormals) > limit) return false;
    const bool kept = CopyOut(mesh.vertices, mesh.vertexCount, &state->vertices) &&
        CopyOut(mesh.faces, mesh.faceCount, &state->faces) &&
        (!withNormals ||
         (CopyOut(mesh.faceNormals, mesh.faceCount, &state->faceNormals) &&
          CopyOut(mesh.vertexNormals, mesh.vertexCount, &state->vertexNormals))) &&
        CopyOut(BezierPoints(), BEZIER_POINT_COUNT, &state->bezierControlPoints);
    if (!kept) {
        *state = MeshState{};
        return false;
    }
    state->addedVertexCount = mesh.addedVertexCount;
    state->units = objectUnits;
    state->file = keptFileImage;
    return true;
}

bool RestoreMeshState(const MeshState& state, SceneMesh& mesh, ControlPanel& panel)
{
    const int row = state.buttonRow;
    const bool withButton = row >= 0 && row < BUTTON_COUNT;
    SceneMesh fresh;
    fresh.vertexCount = uint32_t(state.vertices.size());
    fresh.faceCount = uint32_t(state.faces.size());
    if (!AllocateMeshArrays(fresh, false)) return false;
    std::copy(state.vertices.begin(), state.vertices.end(), fresh.vertices);
    std::copy(state.faces.begin(), state.faces.end(), fresh.faces);
    // The kept positions are those the rebuild left, already in the unit box: the normals, the
    // texture coordinates and the edges follow from them and the faces as they did then.
    if (state.faceNormals.empty()) {
        UpdateNormals(fresh, 200, {});
    } else {
        std::copy(state.faceNormals.begin(), state.faceNormals.end(), fresh.faceNormals);
        std::copy(state.vertexNormals.begin(), state.vertexNormals.end(), fresh.vertexNormals);
    }
    GenerateTexCoords(fresh.vertices, fresh.vertexCount, panel.buttons[BUTTON_TEX_MAPPING].currentOption,
                      fresh.texCoords);
    if (!ToolDone(BuildEdges(fresh, {}))) {
        ReleaseMeshArrays(fresh, false);
        return false;
    }
    ReplaceSceneMesh(fresh);
    mesh.addedVertexCount = state.addedVertexCount;
    objectUnits = state.units;
    // The opened file (and the name the title gives it) comes back only where the change
    // replaced it; a tool's undo leaves the file the object has been saved as since.
    if (state.file.bytes != keptFileImage.bytes || state.file.name != keptFileImage.name) keptFileImage = state.file;
    // Where "cur object" or a generator put another object in place, the restored object has
    // the name Save As had given it.
    if (row == BUTTON_CURRENT_OBJECT || row == BUTTON_BEZIER || row == BUTTON_LONG_PIPE)
        keptFileImage.savedAs = state.file.savedAs;
    if (state.bezierControlPoints.size() == BEZIER_POINT_COUNT)
        std::copy(state.bezierControlPoints.begin(), state.bezierControlPoints.end(), BezierPoints());
    if (withButton) panel.buttons[row].currentOption = state.buttonOption;
    return true;
}

bool MeshStateMatches(const MeshState& state, const SceneMesh& mesh, bool normalsLag)
{
    const ObjectUnits& units = state.units;
    const bool sameUnits = units.fromFile == objectUnits.fromFile && units.scale == objectUnits.scale &&
        std::equal(units.centre, units.centre + 3, objectUnits.centre);
    const bool sameFile = state.file.valid == keptFileImage.valid && state.file.bytes == keptFileImage.bytes &&
        state.file.name == keptFileImage.name;
    return sameUnits && sameFile && state.addedVertexCount == mesh.addedVertexCount &&
        state.faceNormals.empty() == !normalsLag && SameBits(state.vertices, mesh.vertices, mesh.vertexCount) &&
        SameBits(state.faces, mesh.faces, mesh.faceCount) &&
        SameBits(state.bezierControlPoints, BezierPoints(), BEZIER_POINT_COUNT);
}

void BeginObjectChange(History& h, const SceneMesh& mesh, int buttonRow, uint8_t optionBefore)
{
    h.changeBegun = true;
    h.changeKept = CaptureMeshState(mesh, h.normalsLagPositions, h.budget, &h.before);
    h.before.buttonRow = buttonRow;
    h.before.buttonOption = optionBefore;
}

ChangeOutcome EndObjectChange(History& h, const SceneMesh& mesh, const std::string& label)
{
    if (!h.changeBegun) return CHANGE_NONE;
    h.changeBegun = false;
    MeshState before = std::move(h.before);
    h.before = MeshState{};
    if (!h.changeKept) {
        ClearHistory(h);
        return CHANGE_NOT_KEPT;
    }
    if (MeshStateMatches(before, mesh, h.normalsLagPositions)) return CHANGE_NONE;
    HistoryStep step;
    step.label = label;
    step.bytes = StepBytes(before, keptFileImage);
    // The state was taken within the budget, but the file a replacing change left lives on in
    // the step and may take it past.
    if (step.bytes > h.budget) {
        ClearHistory(h);
        return CHANGE_NOT_KEPT;
    }
    DropList(h, h.redo);
    step.state = std::move(before);
    h.used += step.bytes;
    h.undo.push_back(std::move(step));
    // The newest step fits by itself.
    TrimList(h, h.undo, 1);
    return CHANGE_KEPT;
}

std::string UndoObjectChange(History& h, SceneMesh& mesh, ControlPanel& panel)
{
    if (h.undo.empty()) return "Nothing to undo";
    return StepAcross(h, h.undo, h.redo, mesh, panel, "Undo: ", ". Not enough memory to redo it",
                      "Not enough memory to undo: the object is as it was");
}

std::string RedoObjectChange(History& h, SceneMesh& mesh, ControlPanel& panel)
{
    if (h.redo.empty()) return "Nothing to redo";
    return StepAcross(h, h.redo, h.undo, mesh, panel, "Redo: ", ". Not enough memory to undo it",
                      "Not enough memory to redo: the object is as it was");
}

void ClearHistory(History& h)
{
    h.undo.clear();
    h.redo.clear();
    h.used = 0;
}
