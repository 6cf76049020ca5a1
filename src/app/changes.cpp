// The shell's side of the history: a change of the object taken as a step, the mesh tools'
// reports in the strip, and the undo and redo keys.
#include <string>

#include "app/app.h"
#include "app/history.h"
#include "scene/scene.h"

namespace {

// Long enough to read a count or two.
constexpr double REPORT_SECONDS = 4.0;
const char* const NO_UNDO_MESSAGE = "Not enough memory to undo this step";
// The right arrow of the panel font (code page 437).
const char* const ARROW = " \x1A ";

void ShowNote(const std::string& text)
{
    if (!text.empty()) ShowTimedStatusText(text.c_str(), REPORT_SECONDS);
}

uint32_t MovedVertices(const MeshState& before, const SceneMesh& mesh)
{
    if (before.vertices.size() != mesh.vertexCount) return mesh.vertexCount;
    uint32_t moved = 0;
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        const Vec3f& a = before.vertices[i];
        const Vec3f& b = mesh.vertices[i];
        moved += a.x != b.x || a.y != b.y || a.z != b.z;
    }
    return moved;
}

// The change of the drag held now, if its owner's drag changes the object, else null.
const char* HeldDragChange()
{
    const int owner = inputState.dragOwner;
    return owner >= 0 && owner < INPUT_OWNER_COUNT ? INPUT_OWNERS[owner].change : nullptr;
}

}  // namespace

std::string GroupedCount(uint32_t count)
{
    std::string digits = std::to_string(count), grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string ToolReportText(const std::string& tool, const ObjectChange& change, const MeshCounts& before,
                           const MeshCounts& after, uint32_t moved)
{
    const std::string head = tool + ": ";
    // Losing most of the object is the report's first news, with the way back.
    if (change.report != REPORT_NONE && uint64_t(after.faces) * 2 < before.faces)
        return head + GroupedCount(before.faces) + ARROW + GroupedCount(after.faces) + " faces. Ctrl+Z undoes it";
    switch (change.report) {
    case REPORT_VERTICES:
        if (before.vertices == after.vertices) return head + change.unchanged;
        return head + GroupedCount(before.vertices) + ARROW + GroupedCount(after.vertices) + " vertices";
    case REPORT_FACES:
        if (before.faces == after.faces) return head + change.unchanged;
        return head + GroupedCount(before.faces) + ARROW + GroupedCount(after.faces) + " faces";
    case REPORT_MOVED_VERTICES:
        if (moved == 0) return head + change.unchanged;
        return head + GroupedCount(moved) + " of " + GroupedCount(after.vertices) + " vertices moved";
    default: return "";
    }
}

std::string ButtonName(const PanelButton& button)
{
    std::string name = button.label;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

void RunObjectChange(const std::string& label, const ObjectChange& change, void (*run)(), int buttonRow)
{
    // A key pressed during a drag that changes the object: the drag's change so far is a step of
    // its own, the command's another, and the rest of the drag a third.
    const char* drag = HeldDragChange();
    if (drag) EndDragChange(drag);
    const MeshCounts before{sceneMesh.vertexCount, sceneMesh.faceCount};
    uint8_t optionBefore = 0;
    if (buttonRow >= 0 && buttonRow < BUTTON_COUNT) {
        // The button was cycled on its way here; the history keeps the option it came from.
        const PanelButton& b = controlPanel.buttons[buttonRow];
        optionBefore = uint8_t(b.currentOption == 0 ? b.optionCount - 1 : b.currentOption - 1);
    }
    BeginObjectChange(history, sceneMesh, buttonRow, optionBefore);
    const uint32_t failures = toolMemoryFailures;
    run();
    const uint32_t moved =
        change.report == REPORT_MOVED_VERTICES && history.changeKept ? MovedVertices(history.before, sceneMesh) : 0;
    const ChangeOutcome outcome = EndObjectChange(history, sceneMesh, label);
    if (outcome == CHANGE_NOT_KEPT)
        ShowNote(NO_UNDO_MESSAGE);
    else if (toolMemoryFailures == failures)
        ShowNote(ToolReportText(label, change, before, {sceneMesh.vertexCount, sceneMesh.faceCount}, moved));
    if (drag) BeginDragChange();
}

void BeginDragChange() { BeginObjectChange(history, sceneMesh); }

void EndDragChange(const char* label)
{
    if (EndObjectChange(history, sceneMesh, label) == CHANGE_NOT_KEPT) ShowNote(NO_UNDO_MESSAGE);
}

// While a drag that changes the object is under way its state before is held; undo waits for its end.
void UndoCommand()
{
    if (history.changeBegun) return;
    ShowNote(UndoObjectChange(history, sceneMesh, controlPanel));
    DrawControlPanel(controlPanel);
}

void RedoCommand()
{
    if (history.changeBegun) return;
    ShowNote(RedoObjectChange(history, sceneMesh, controlPanel));
    DrawControlPanel(controlPanel);
}
