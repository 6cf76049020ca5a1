// The shell's side of the generators and editors: their commands, the Long-pipe editor view and
// the mesh-editor handles of the main loop, and what the frame reads of the Bezier and mesh editors.
#pragma once

#include "app/app.h"
#include "modelling/modelling.h"
#include "render/view_effects.h"

// Option numbers of the editors' buttons.
constexpr int BEZIER_OFF = 0;
constexpr int LONG_PIPE_OFF = 0;
constexpr int LONG_PIPE_CALC = 2;

// Start-up: the published tea set and the Long pipe's first control polygon.
void StartModellingTools();

// "cur object" and the "off " of "bezier sr." and "Long pipe ": the object of "cur object" built or
// re-read and rebuilt; the appended part is dropped only when resetAddedPart.
void ReloadCurrentObject(bool resetAddedPart);

// The commands of "bezier sr.", "Long pipe ", "Lp segs cn" and "Lp quality".
void BezierSurfaceCommand();
void LongPipeCommand();
void PipeSegmentsCommand();
void PipeQualityCommand();
// The drag's rebuild of the Bezier surface from the tessellation step (a mouse move).
void RebuildBezierSurfaceForDrag();

// Main loop: the Long-pipe editor view in place of the frame, and the mesh-editor handles.
void DrawLongPipeEditorView();
void DrawMeshEditorHandles();

// What the mesh editor works on: the mesh's vertices with their view positions, faces and edges;
// or, in the Long-pipe editor, the control polygon and its projection.
EditTarget MeshEditTarget();
EditTarget PipeEditTarget();

// What the frame draws of the editors: the selected model's control net with its drag, and the
// mesh editor's selection with its drag.
ControlNet BezierControlNet();
EditDrag MeshEditDrag();

// The input owners' steps of the control-point drag and of the mesh editor (input.cpp holds the table).
bool ControlPointDragActive();
bool ControlPointPress(InputButton button, int16_t x, int16_t y);
void ControlPointMove(int16_t x, int16_t y);
void ControlPointRelease(InputButton button, int16_t x, int16_t y);
bool MeshEditorActive();
bool MeshEditorPress(InputButton button, int16_t x, int16_t y);
void MeshEditorMove(int16_t x, int16_t y);
void MeshEditorRelease(InputButton button, int16_t x, int16_t y);
