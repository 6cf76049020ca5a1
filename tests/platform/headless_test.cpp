// The headless back end: message and dialog FIFOs, quit delivery, message boxes, screen size.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace {

// Drives the platform layer through its headless back end, where a test plays the user: it queues
// messages and dialog answers in advance, then takes them out through the same calls a program
// would use. The queues and a posted quit are state held by the platform between PlatformInit and
// PlatformShutdown, so the fixture wraps each of its tests in that pair. Output is checked by
// capturing stderr, which is where message boxes and error lines go.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(PlatformInit(true)); }
    void TearDown() override { PlatformShutdown(); }
};

TEST_F(HeadlessTest, MessagesComeOutInQueueOrderOneAtATime)
{
    EXPECT_TRUE(PlatformIsHeadless());
    HeadlessQueueMessage({MESSAGE_KEY_DOWN, VK_SPACE_KEY, 0, 0});
    HeadlessQueueMessage({MESSAGE_LEFT_DOWN, 0, 1530, -4});
    HeadlessQueueMessage({MESSAGE_MOUSE_MOVE, 0, 12, 34});
    EXPECT_EQ(HeadlessPendingMessages(), 3u);

    PlatformMessage message{};
    ASSERT_TRUE(PlatformPeekMessage(&message));
    EXPECT_EQ(message.kind, MESSAGE_KEY_DOWN);
    EXPECT_EQ(message.key, VK_SPACE_KEY);
    // A successful peek also removes the message, so the count falls from 3 to 2 here.
    EXPECT_EQ(HeadlessPendingMessages(), 2u);
    ASSERT_TRUE(PlatformPeekMessage(&message));
    EXPECT_EQ(message.kind, MESSAGE_LEFT_DOWN);
    EXPECT_EQ(message.x, 1530);
    EXPECT_EQ(message.y, -4);
    ASSERT_TRUE(PlatformPeekMessage(&message));
    EXPECT_EQ(message.kind, MESSAGE_MOUSE_MOVE);
    EXPECT_FALSE(PlatformPeekMessage(&message));
}

// The key is queued before the quit is posted, yet the quit comes out first: a posted quit
// overtakes waiting messages without discarding them.
TEST_F(HeadlessTest, PostedQuitIsTheNextMessageAndIsDeliveredOnce)
{
    HeadlessQueueMessage({MESSAGE_KEY_DOWN, 'A', 0, 0});
    PlatformPostQuit(0);
    PlatformMessage message{};
    ASSERT_TRUE(PlatformPeekMessage(&message));
    EXPECT_EQ(message.kind, MESSAGE_QUIT);
    // The queued key is still there afterwards, and the quit does not repeat.
    ASSERT_TRUE(PlatformPeekMessage(&message));
    EXPECT_EQ(message.kind, MESSAGE_KEY_DOWN);
    EXPECT_FALSE(PlatformPeekMessage(&message));
}

TEST_F(HeadlessTest, DialogAnswersInOrderEmptyOrMissingMeansCancel)
{
    const FileFilter filters[] = {{"3ds objects (*.3ds)", "*.3ds"}};
    HeadlessQueueDialogAnswer("first.3ds");
    HeadlessQueueDialogAnswer("");
    HeadlessQueueDialogAnswer("second.asc");

    std::string name = "previous.3ds";
    // The name is both input and output: an accepted answer overwrites it, while an empty answer
    // or an empty queue returns false and leaves it alone.
    EXPECT_TRUE(PlatformOpenFileDialog(filters, 1, name));
    EXPECT_EQ(name, "first.3ds");
    EXPECT_FALSE(PlatformOpenFileDialog(filters, 1, name));
    EXPECT_EQ(name, "first.3ds");  // a cancel keeps the last choice
    EXPECT_TRUE(PlatformOpenFileDialog(filters, 1, name));
    EXPECT_EQ(name, "second.asc");
    EXPECT_FALSE(PlatformOpenFileDialog(filters, 1, name));  // nothing queued
}

TEST_F(HeadlessTest, MessageBoxPrintsItsTextAndReturns)
{
    ::testing::internal::CaptureStderr();
    PlatformMessageBox("Memory fail.", true);
    // The second argument differs between the two calls, but the printed line has the same form
    // for both.
    PlatformMessageBox("Not an 3d object file or read error.", false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "message: Memory fail.\nmessage: Not an 3d object file or read error.\n");
}

// A name may hold any byte but the slash; printed, each control character is an escape, so no
// name forges a line of the headless protocol.
TEST_F(HeadlessTest, MessagesAndErrorLinesEscapeControlCharacters)
{
    const struct {
        const char* text;
        const char* printed;
    } cases[] = {
        {"city.3ds", "city.3ds"},
        {"x\nmessage: Saved object.3ds and object.asc", "x\\nmessage: Saved object.3ds and object.asc"},
        {"a\rb\tc", "a\\rb\\tc"},
        {"\x1b[31mred\x7f", "\\x1b[31mred\\x7f"},
        {"back\\slash", "back\\\\slash"},
        {"caf\xc3\xa9 \xe2\x80\x94", "caf\xc3\xa9 \xe2\x80\x94"},  // UTF-8 stays as it is
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlatformPrintable(c.text), c.printed) << c.printed;
        ::testing::internal::CaptureStderr();
        // The text under test sits inside a longer message, so escaping must cover the whole
        // string. In the second case the embedded newline comes out as a backslash and an n,
        // leaving one line that starts with "message: " instead of two.
        PlatformMessageBox(("Could not save " + std::string(c.text)).c_str(), true);
        PlatformErrorLine("could not load " + std::string(c.text) + ": missing");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "message: Could not save " + std::string(c.printed) +
                                                                "\nquorvane: could not load " + c.printed +
                                                                ": missing\n");
    }
}

TEST_F(HeadlessTest, ScreenIsFullHd)
{
    int width = 0, height = 0;
    PlatformScreenSize(&width, &height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
}

// A plain TEST without the fixture, because it has to shut the platform down and start it again
// halfway through.
TEST(HeadlessShutdown, ForgetsQueuedInput)
{
    ASSERT_TRUE(PlatformInit(true));
    HeadlessQueueMessage({MESSAGE_KEY_DOWN, 'A', 0, 0});
    HeadlessQueueDialogAnswer("x.3ds");
    PlatformPostQuit(0);
    PlatformShutdown();
    ASSERT_TRUE(PlatformInit(true));
    PlatformMessage message{};
    std::string name;
    EXPECT_EQ(HeadlessPendingMessages(), 0u);
    // A quit that survived the restart would be delivered here even with no message queued, so
    // this checks more than the count above.
    EXPECT_FALSE(PlatformPeekMessage(&message));
    EXPECT_FALSE(PlatformOpenFileDialog(nullptr, 0, name));
    PlatformShutdown();
}

}  // namespace
