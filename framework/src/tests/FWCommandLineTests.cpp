#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/src/FWCommandLine.h"
#include "framework/src/FWWindow.h"
#include "testing/streams/TempFolder.h"

namespace {

std::vector<std::string> split(const std::string& line) {
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    std::vector<std::string> words;
    for (const char* word : FWSplitCommandLine(text.data())) {
        words.emplace_back(word);
    }
    return words;
}

// A window without a platform: only its arguments are looked at.
class ArgumentsWindow : public FWWindow {
public:
    ArgumentsWindow(int argc, char** argv, const FWApplicationSettings& settings) : FWWindow(argc, argv, settings) {}
    void* getWindowHandle() const override { return nullptr; }
    FWWindowSettings* getSettings() override { return &settings; }
    VRDX::PGLContext* getGLContext() const override { return nullptr; }
    bool makeCurrent() override { return false; }
    void releaseCurrent() override {}
    void swapBuffers() override {}

private:
    FWWindowSettings settings;
};

} // namespace

TEST(CommandLine, SplitsLikeTheProgramEntry) {
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"a \"b c\" d", {"a", "b c", "d"}},
        {"a\tb\tc", {"a"}},                     // no space: one slot, so only the first word
        {"a\tb c\td", {"a", "b"}},              // one space: two slots
        {"ab\"c d\"", {"ab", "c d"}},           // a quote ends a word and opens the next
        {"ab\" c d\" e", {"ab", "c d", "e"}},   // blanks before that quoted word are skipped
        {"ab\"\" x", {"ab", ""}},               // the opening quote is the one already taken
        {"\"unclosed word", {"unclosed word"}}, // runs to the end, never past it
        {"a \"", {"a", ""}},                  // a quote just before the end opens an empty word
        {"  lead and trail  ", {"lead", "and", "trail"}},
        {"one\ntwo three", {"one", "two"}},    // a newline ends a word but takes no slot
        {"", {}},
        {"   ", {}},
        {"\"\"", {""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(split(c.line), c.words) << "line: " << c.line;
    }
}

TEST(CommandLine, WordsLieInsideTheTextAndEndWhereItEnds) {
    // The buffer is exactly the text and its zero, so ASan sees any read past the end.
    const char* lines[] = {"\"", "ab\"", "ab\"cd", "x \"y", "\"a\"\"b", "a\"b\"c\"d"};
    for (const char* line : lines) {
        std::vector<char> text(line, line + strlen(line) + 1);
        for (const char* word : FWSplitCommandLine(text.data())) {
            EXPECT_GE(word, text.data()) << line;
            EXPECT_LT(word, text.data() + text.size()) << line;
        }
    }
    EXPECT_TRUE(FWSplitCommandLine(nullptr).empty());
}

TEST(CommandLine, TheArgumentFileReplacesTheCommandLine) {
    VRDX::Testing::TempFolder folder;
    const std::string path = folder.write("sampleArg.txt", "-level \"Level 1\"\n");
    char first[] = "-one";
    char second[] = "-two";
    char third[] = "-three";
    char* argv[] = {first, second, third, nullptr};
    FWApplicationSettings settings;
    settings.setArgsFile(path.c_str());
    ArgumentsWindow window(3, argv, settings);
    ASSERT_EQ(window.getArgc(), 2);
    EXPECT_STREQ(window.getArgv()[0], "-level");
    EXPECT_STREQ(window.getArgv()[1], "Level 1");
    EXPECT_EQ(window.getArgv()[2], nullptr);

    // No file: the command line stays.
    settings.setArgsFile((folder.path + "/missing.txt").c_str());
    ArgumentsWindow kept(3, argv, settings);
    EXPECT_EQ(kept.getArgc(), 3);
    EXPECT_EQ(kept.getArgv(), argv);

    // An empty file leaves no arguments.
    settings.setArgsFile(folder.write("empty.txt", "").c_str());
    ArgumentsWindow emptied(3, argv, settings);
    EXPECT_EQ(emptied.getArgc(), 0);
}

TEST(WindowSettings, PresetsGiveTheirSizeAndModeZeroKeepsTheExplicitOne) {
    const struct {
        uint32_t mode;
        uint32_t width;
        uint32_t height;
    } cases[] = {
        {0, 800, 600},    {1, 720, 480},    {2, 720, 480},   {3, 720, 576},   {4, 720, 576},
        {5, 1280, 720},   {6, 1920, 1080},  {7, 1920, 1080}, {8, 1280, 720},  {9, 1280, 720},
        {10, 1920, 1080}, {11, 800, 600},   {0xFFFFFFFF, 800, 600},
    };
    for (const auto& c : cases) {
        FWWindowSettings settings;
        settings.mode = c.mode;
        settings.width = 800;
        settings.height = 600;
        const FWWindowSettings resolved = settings.resolved();
        EXPECT_EQ(resolved.width, c.width) << "mode " << c.mode;
        EXPECT_EQ(resolved.height, c.height) << "mode " << c.mode;
    }
}

TEST(ApplicationSettings, TextsKeepAtMost255Characters) {
    FWApplicationSettings settings;
    EXPECT_STREQ(settings.title, "Sample Framework");
    EXPECT_STREQ(settings.argsFile, "fwArgs.txt");
    EXPECT_EQ(settings.debugConsole, 1);
    const std::string longTitle(300, 't');
    settings.setTitle(longTitle.c_str());
    EXPECT_EQ(std::string(settings.title), std::string(255, 't'));
    settings.setArgsFile(nullptr);
    EXPECT_STREQ(settings.argsFile, "");
}
