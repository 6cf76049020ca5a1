// The command line: the accepted forms and the rejected ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"

namespace {

// Word lists are turned into the argument array a program receives at start, run through the real
// parser, and compared with a table. One table holds accepted forms with the options they must
// produce, the other rejected forms, which must print the usage text and leave the caller's
// options as they were. Both tests start each row with fresh options, so no row depends on an
// earlier one.
bool Parse(std::vector<std::string> words, StartOptions* options)
{
    // The program name takes slot 0, so an empty list still gives an argument count of 1.
    words.insert(words.begin(), "quorvane");
    std::vector<char*> argv;
    // The pointers reach into the strings of words, so words must not change between here and the
    // parse.
    for (std::string& w : words) argv.push_back(w.data());
    // The closing null is not counted in the size passed on, as with main's own arguments.
    argv.push_back(nullptr);
    return ParseCommandLine(int(words.size()), argv.data(), options);
}

struct GoodCase {
    std::vector<std::string> words;
    bool headless;
    int width, height;
    const char* file;
    const char* script;
};

TEST(CommandLine, AcceptsTheDocumentedForms)
{
    const GoodCase cases[] = {
        {{}, false, 0, 0, "", ""},
        {{"city.3ds"}, false, 0, 0, "city.3ds", ""},
        {{"--screen", "1366x768", "city.3ds"}, false, 1366, 768, "city.3ds", ""},
        {{"city.3ds", "--screen", "800x600"}, false, 800, 600, "city.3ds", ""},
        {{"--headless"}, true, 0, 0, "", ""},
        {{"--headless", "--script", "s.txt", "a.asc"}, true, 0, 0, "a.asc", "s.txt"},
        {{"--headless", "--script", "-", "--screen", "8192x8192"}, true, 8192, 8192, "", "-"},
        {{"--script", "s.txt", "--headless"}, true, 0, 0, "", "s.txt"},
        {{"--", "--odd name.3ds"}, false, 0, 0, "--odd name.3ds", ""},
        {{"-"}, false, 0, 0, "-", ""},
    };
    for (const GoodCase& c : cases) {
        StartOptions options;
        std::string joined;
        for (const std::string& w : c.words) joined += w + " ";
        SCOPED_TRACE(joined);
        ASSERT_TRUE(Parse(c.words, &options));
        EXPECT_EQ(options.headless, c.headless);
        EXPECT_EQ(options.screenWidth, c.width);
        EXPECT_EQ(options.screenHeight, c.height);
        EXPECT_EQ(options.file, c.file);
        EXPECT_EQ(options.script, c.script);
    }
}

TEST(CommandLine, RejectsMalformedForms)
{
    // The sizes sit just outside the limits: 799, 599 and 8193 fail here, while 800x600 and
    // 8192x8192 pass in the table above.
    const std::vector<std::vector<std::string>> cases = {
        {"--screen"},
        {"--screen", "1920"},
        {"--screen", "1920x"},
        {"--screen", "x1080"},
        {"--screen", "1920x1080x2"},
        {"--screen", "-1920x1080"},
        {"--screen", "1920X1080"},
        {"--screen", "799x600"},
        {"--screen", "800x599"},
        {"--screen", "8193x1080"},
        {"--screen", "999999x1080"},
        {"--screen", "1920x1080", "--screen", "1920x1080"},
        {"--script", "s.txt"},
        {"--headless", "--script"},
        {"--headless", "--script", ""},
        {"--headless", "--script", "a", "--script", "b"},
        {"a.3ds", "b.3ds"},
        {"--fullscreen"},
        {"-x"},
        {""},
    };
    for (const auto& words : cases) {
        StartOptions options;
        // A marker value, so that a parser writing its results before it has checked all the words
        // shows up below.
        options.file = "untouched";
        std::string joined;
        for (const std::string& w : words) joined += "[" + w + "]";
        SCOPED_TRACE(joined);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Parse(words, &options));
        std::string usage = testing::internal::GetCapturedStderr();
        EXPECT_NE(usage.find("usage: quorvane"), std::string::npos);
        EXPECT_EQ(options.file, "untouched");
    }
}

}  // namespace
