// Placeholder definitions until the back ends land.
#include "platform/platform.h"
// Answers the platform calls with fixed results: requests report failure, queries give constants,
// and most of the rest do nothing. PlatformRunThreads is the exception, since it really runs the
// jobs it is given.
size_t platformAllocationLimit = 0;
bool PlatformInit(bool) { return false; }
bool PlatformIsHeadless() { return true; }
void PlatformShutdown() {}
void PlatformScreenSize(int* w, int* h) { *w = 1920; *h = 1080; }
bool PlatformCreateWindow(int, int, const char*) { return false; }
void PlatformCopyPixels(const uint32_t*, int, int, int, int) {}
void PlatformFillRect(uint32_t, int, int, int, int) {}
// The zero sizes go with the null picture, so a loop over its rows or columns ends before touching
// it.
const uint32_t* PlatformWindowPicture(int* w, int* h) { *w = 0; *h = 0; return nullptr; }
bool PlatformPeekMessage(PlatformMessage*) { return false; }
void PlatformPostQuit(int) {}
bool PlatformOpenFileDialog(const FileFilter*, int, std::string&) { return false; }
void PlatformMessageBox(const char*, bool) {}
bool PlatformReadFile(const char*, std::vector<uint8_t>*) { return false; }
bool PlatformWriteFile(const char*, const void*, size_t) { return false; }
bool PlatformWritePng(const char*, const uint32_t*, int, int) { return false; }
void* PlatformAllocate(size_t) { return nullptr; }
void PlatformRelease(void*) {}
// Runs the jobs in array order on the calling thread, so a job that waited for a later one would
// never end.
void PlatformRunThreads(const ThreadJob* jobs, int count) { for (int i = 0; i < count; ++i) jobs[i].body(jobs[i].argument); }
void PlatformSleep(int) {}
uint64_t PlatformTimeStamp() { return 0; }
double PlatformSeconds() { return 0; }
void HeadlessQueueMessage(const PlatformMessage&) {}
void HeadlessQueueDialogAnswer(const std::string&) {}
size_t HeadlessPendingMessages() { return 0; }
