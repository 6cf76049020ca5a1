// The headless back end: no display, scripted messages and dialog answers.
#pragma once

#include <string>

#include "platform/platform.h"

bool HeadlessPeekMessage(PlatformMessage* message);
// An Escape or a closed window among the queued messages.
bool HeadlessQuitWaiting();
bool HeadlessOpenFileDialog(std::string& name);
void HeadlessMessageBox(const char* text);
// Forgets every queued message and dialog answer.
void HeadlessReset();
