// The option numbers of the buttons the shell reads.
#pragma once

enum RotaryOption { ROTARY_Y, ROTARY_X, ROTARY_Z, ROTARY_CUSTOM };
constexpr int OPTION_ON = 0;  // "on  " of the two-state buttons whose first option is "on  "
constexpr int OPTION_OFF = 1;  // their "off "
constexpr int RUN_STOP_RUN = 1;
constexpr int SPEED_FULL = 1;
constexpr int EDIT_MESH_OFF = 0;
constexpr int LONG_PIPE_EDIT = 1;
enum CurrentObjectOption { CURRENT_OBJECT_FILE, CURRENT_OBJECT_HEART, CURRENT_OBJECT_TETRAHEDRON };
