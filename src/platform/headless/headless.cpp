// The headless back end: FIFOs of queued messages and dialog answers, messages on stderr.
#include "platform/headless/headless.h"

#include <cstdio>
#include <deque>

struct HeadlessQueues {
    std::deque<PlatformMessage> messages;
    std::deque<std::string> dialogAnswers;
    std::deque<std::vector<std::string>> drops;  // one per queued MESSAGE_FILES_DROPPED
};
static HeadlessQueues headlessQueues;

void HeadlessQueueMessage(const PlatformMessage& message) { headlessQueues.messages.push_back(message); }

void HeadlessQueueDialogAnswer(const std::string& path) { headlessQueues.dialogAnswers.push_back(path); }

void HeadlessQueueDrop(const std::vector<std::string>& paths)
{
    headlessQueues.drops.push_back(paths);
    headlessQueues.messages.push_back(PlatformMessage{MESSAGE_FILES_DROPPED, 0, 0, 0});
}

size_t HeadlessPendingMessages() { return headlessQueues.messages.size(); }

bool HeadlessPeekMessage(PlatformMessage* message)
{
    if (headlessQueues.messages.empty()) return false;
    *message = headlessQueues.messages.front();
    headlessQueues.messages.pop_front();
    if (message->kind == MESSAGE_FILES_DROPPED && !headlessQueues.drops.empty()) {
        PlatformDeliverDrop(std::move(headlessQueues.drops.front()));
        headlessQueues.drops.pop_front();
    }
    return true;
}

bool HeadlessQuitWaiting()
{
    for (const PlatformMessage& message : headlessQueues.messages)
        if ((message.kind == MESSAGE_KEY_DOWN && message.key == VK_ESCAPE_KEY) || message.kind == MESSAGE_DESTROYED)
            return true;
    return false;
}

// A scripted answer is taken as given, even a missing file: the script may be testing what
// the reader does with one.
bool HeadlessOpenFileDialog(std::string& name)
{
    if (headlessQueues.dialogAnswers.empty()) return false;
    const std::string answer = headlessQueues.dialogAnswers.front();
    headlessQueues.dialogAnswers.pop_front();
    if (answer.empty()) return false;
    name = answer;
    return true;
}

void HeadlessMessageBox(const char* text)
{
    std::fprintf(stderr, "message: %s\n", text != nullptr ? text : "");
    std::fflush(stderr);
}

void HeadlessReset()
{
    headlessQueues.messages.clear();
    headlessQueues.dialogAnswers.clear();
    headlessQueues.drops.clear();
}
