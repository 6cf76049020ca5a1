// The application shell, one header per part: layout and text glyphs, the control panel, the
// input owners, the window procedure with its commands, the status strip, and the program's
// start-up and main loop.
#pragma once

#include "app/commands.h"
#include "app/input.h"
#include "app/layout.h"
#include "app/panel.h"
#include "app/program.h"
#include "app/status.h"
