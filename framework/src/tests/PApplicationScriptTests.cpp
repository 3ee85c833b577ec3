/*
 * Checks the application script in layers: splitting text into commands, running those commands on
 * an application, and reading the numbers in their arguments. The parser tests use a script
 * without an application, as nothing is run there. The command tests use an application that logs
 * the steps asked of it, and compare that log with the answers, the printed text and the quit
 * state. In both, the text is set before the first command is read, and printing is captured from
 * before the script is made.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/src/PApplication.h"
#include "framework/src/PApplicationScript.h"
#include "testing/PrintCapture.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

namespace {

// An application without a window or engine that notes the steps the script commands run.
class ScriptedApplication : public PApplication {
public:
    bool Animate() override {
        // Logs the time values as they stand during the call. Two Animate(0.25) commands log
        // elapsed 0.25 and then 0.5, so the clock has already moved on when this runs.
        log.push_back(join("Animate ", delta, " ", elapsed));
        return animateAnswer;
    }
    bool CheckQuit() override {
        // Writes down the click and the keys before the base class looks at them, because they are
        // cleared again by the time the command returns.
        std::string line = "CheckQuit";
        if (mouseOrbit) {
            line += join(" click ", mouseX, ",", mouseY, " delta ", mouseDeltaX, ",", mouseDeltaY);
        }
        // The index is the key's byte value: Q logs as 81, and the byte e9 as 233, not as a
        // negative number.
        for (int c = 0; c < 256; c++) {
            if (keyPressed[c] != 0) {
                line += join(" key ", c);
            }
        }
        log.push_back(line);
        // The base class still decides, so Keypress(Q) really sets the quit state that the tests
        // ask for.
        return PApplication::CheckQuit();
    }
    bool Render() override {
        log.push_back("Render");
        return true;
    }

    bool mouseClickCleared() const { return !mouseOrbit; }
    bool cameraChanged() const { return cameraInputChanged; }
    bool keysClear() const {
        for (uint8_t value : keyPressed) {
            if (value != 0) {
                return false;
            }
        }
        return true;
    }

    // Set to false to make Animate fail and so end the script.
    bool animateAnswer = true;
    std::vector<std::string> log;
};

struct Parsed {
    std::vector<std::string> commands; // "name|arguments" for each command read
    std::string printed;
    // True when the text ran out, false when the parser stopped at something that is no command,
    // whether or not it printed a message.
    bool ended;
};

Parsed parseAll(const std::string& text) {
    VRDX::Testing::PrintCapture capture;
    PApplicationScriptProxy script(nullptr);
    // The length is passed along, so a text may hold a zero byte in the middle.
    EXPECT_TRUE(script.setText(text.data(), text.size()));
    Parsed parsed;
    char* name = nullptr;
    char* arguments = nullptr;
    while (script.parseCommand(&name, &arguments)) {
        // Copied into strings at once, so that nothing depends on the pointers after the next
        // parseCommand call.
        parsed.commands.push_back(std::string(name) + "|" + arguments);
        if (parsed.commands.size() > 100) {
            ADD_FAILURE() << "the parser does not end";
            break;
        }
    }
    parsed.printed = capture.output;
    parsed.ended = script.hasEnded();
    return parsed;
}

} // namespace

TEST(ScriptParser, SplitsCommandsAndStopsWhereTheTextSays) {
    using Commands = std::vector<std::string>;
    // The first ')' from the command's start closes it. In "f)x(" it stands before the '(', so the
    // command is badly formed; in "Animate(0.5 Quit()" it is the last character, so the arguments
    // are "0.5 Quit(". After a close, the text up to the next blank is skipped, which is why a
    // Quit() stuck to Animate(0.5) is not read. The zero byte row gives its length, 6 + 1 + 11 =
    // 18, because a plain literal would stop at the zero.
    const struct {
        const char* name;
        std::string text;
        Commands commands;
        std::string printed;
        bool ended;
    } cases[] = {
        {"three lines", "Animate(0.5)\nRenderFrame(shot.bmp)\nQuit()\n",
         {"Animate|0.5", "RenderFrame|shot.bmp", "Quit|"}, "", true},
        {"blanks around and inside", " \t\r\n Keypress(a b)\f\vQuit( ) ", {"Keypress|a b", "Quit| "}, "", true},
        {"an empty script", "", {}, "", true},
        {"only blanks", " \n\t ", {}, "", true},
        {"a name with a blank", "Start Frame(x)", {"Start Frame|x"}, "", true},
        {"the close is searched from the command's start", "f)x(", {}, "Badly formed command f)x(\n", false},
        {"an empty name", "Quit() (1) Quit()", {"Quit|"}, "Badly formed command (1)\n", false},
        {"no close at all ends silently", "Animate(0.5", {}, "", false},
        {"no open at all ends silently", "Quit() Animate 0.5)", {"Quit|"}, "", false},
        {"the rest of a word after the close is skipped", "Animate(0.5)Quit() Keypress(Q)",
         {"Animate|0.5", "Keypress|Q"}, "", true},
        {"a missing close takes the next command's", "Animate(0.5 Quit()", {"Animate|0.5 Quit("}, "", true},
        {"the text ends at a zero byte", std::string("Quit()\0Keypress(Q)", 18), {"Quit|"}, "", true},
    };
    for (const auto& c : cases) {
        const Parsed parsed = parseAll(c.text);
        EXPECT_EQ(parsed.commands, c.commands) << c.name;
        EXPECT_EQ(parsed.printed, c.printed) << c.name;
        EXPECT_EQ(parsed.ended, c.ended) << c.name;
    }
}

TEST(ScriptParser, ABadlyFormedCommandIsShownUpToItsEndOnly) {
    // Badly formed because the name is empty. The command is 1 + 5000 + 1 = 5002 characters long,
    // and the message shows its first 1024: the '(' and 1023 times x.
    const std::string text = "(" + std::string(5000, 'x') + ") Quit()";
    const Parsed parsed = parseAll(text);
    EXPECT_TRUE(parsed.commands.empty());
    EXPECT_EQ(parsed.printed, "Badly formed command " + text.substr(0, 1024) + "\n");
}

TEST(ScriptCommands, RunOnTheApplicationAndEndTheScriptOnFaults) {
    using Log = std::vector<std::string>;
    using Answers = std::vector<bool>;
    // Reaching the end of the text also answers false, so two good commands give true, true, false
    // with ended set. A fault answers false with ended not set, and the commands after it do not
    // run. Quit() itself answers true: it marks the application as quitting and leaves the script
    // to go on. The value 4294967296 is 2 to the power 32, just too big for 32 bits.
    const struct {
        const char* name;
        const char* text;
        Log log;                // what the application was asked to do
        Answers answers;        // of each runCommand, up to the first false
        bool ended;             // the false came at the end of the text
        std::string printed;
        bool quit;
    } cases[] = {
        {"animate", "Animate(0.25) Animate(0.25)", {"Animate 0.250000 0.250000", "Animate 0.250000 0.500000"},
         {true, true, false}, true, "", false},
        {"names ignore case", "animate(0.1) QUIT()", {"Animate 0.100000 0.100000"}, {true, true, false}, true, "",
         true},
        {"seconds that do not read", "Animate(abc) Quit()", {}, {false}, false,
         "Badly formed command Animate(abc)\n", false},
        {"no seconds", "Animate()", {}, {false}, false, "Badly formed command Animate()\n", false},
        {"render without a picture", "RenderFrame()", {"Render"}, {true, false}, true, "", false},
        {"keypress Q quits", "Keypress(Q)", {"CheckQuit key 81"}, {true, false}, true, "", true},
        {"keypress q does not", "Keypress(q)", {"CheckQuit key 113"}, {true, false}, true, "", false},
        {"a byte above 127 is a key of its own", "Keypress(\xe9)", {"CheckQuit key 233"}, {true, false}, true, "",
         false},
        {"keypress without a key", "Keypress()", {}, {false}, false, "Badly formed command Keypress()\n", false},
        {"mousepress", "Mousepress( 12, -3)", {"CheckQuit click 12,-3 delta 0,0"}, {true, false}, true, "", false},
        {"mousepress wants a comma", "Mousepress(12 3)", {}, {false}, false,
         "Badly formed command Mousepress(12 3)\n", false},
        {"mousepress beyond 32 bits", "Mousepress(4294967296,1)", {}, {false}, false,
         "Badly formed command Mousepress(4294967296,1)\n", false},
        {"frame and profile marks", "StartFrame(1) CollectProfile(x)", {}, {true, true, false}, true, "", false},
        {"an unknown command", "Foo(1) Quit()", {}, {false}, false, "Unrecognised command Foo(1)\n", false},
        {"a failing step ends the script", "Animate(1) Quit()", {"Animate 1.000000 1.000000"}, {false}, false, "",
         false},
    };
    for (const auto& c : cases) {
        VRDX::Testing::PrintCapture capture;
        ScriptedApplication application;
        // The row is picked by its name, so renaming it means changing this line as well.
        application.animateAnswer = std::string(c.name) != "a failing step ends the script";
        PApplicationScriptProxy script(&application);
        ASSERT_TRUE(script.setText(c.text, strlen(c.text)));
        Answers answers;
        // Runs the body before testing, so the final false is recorded too; the limit of 10 stops
        // a script that does not end.
        do {
            answers.push_back(script.runCommand());
            // A click or key lasts for one command. Left set, it would appear in the next
            // CheckQuit entry.
            EXPECT_TRUE(application.mouseClickCleared()) << c.name;
            EXPECT_TRUE(application.keysClear()) << c.name;
        } while (answers.back() && answers.size() < 10);
        EXPECT_EQ(answers, c.answers) << c.name;
        EXPECT_EQ(script.hasEnded(), c.ended) << c.name;
        EXPECT_EQ(application.log, c.log) << c.name;
        EXPECT_EQ(capture.output, c.printed) << c.name;
        EXPECT_EQ(application.isQuitting(), c.quit) << c.name;
    }
}

TEST(ScriptCommands, MousepressMarksCameraInput) {
    ScriptedApplication application;
    PApplicationScriptProxy script(&application);
    const char text[] = "Mousepress(5,6)";
    // Leaves out the terminating zero: the array has 16 bytes, the command 15.
    ASSERT_TRUE(script.setText(text, sizeof(text) - 1));
    EXPECT_TRUE(script.runCommand());
    // Unlike the click itself, this mark is still set after the command has returned.
    EXPECT_TRUE(application.cameraChanged());
}

TEST(ScriptCommands, AreRegisteredInTheirOrderWithNamesCutTo59Characters) {
    PApplicationScriptProxy script(nullptr);
    const char* names[] = {"RenderFrame", "Animate", "Keypress", "Mousepress", "StartFrame", "CollectProfile",
                           "Quit"};
    // A newly built-in command changes this count, the list above and the index 7 used below.
    ASSERT_EQ(script.getCommandCount(), 7u);
    for (uint32_t i = 0; i < 7; i++) {
        EXPECT_STREQ(script.getCommand(i).name, names[i]);
    }
    const std::string longName(80, 'n');
    script.addCommand(PApplicationScriptProxy::quit, longName.c_str());
    // The added command comes after the built-in ones at 0 to 6, so it is number 7. Its 80
    // characters are cut to 59 rather than refused.
    EXPECT_EQ(std::string(script.getCommand(7).name), longName.substr(0, 59));
}

TEST(ScriptNumbers, ReadLikeScanfInTheCLocale) {
    float seconds = 0.0f;
    EXPECT_TRUE(PApplicationScriptProxy::scanSeconds(" 0.5", &seconds));
    EXPECT_EQ(seconds, 0.5f);
    // The exponent is read, so -2e-1 gives -0.2, and the s behind the number is ignored.
    EXPECT_TRUE(PApplicationScriptProxy::scanSeconds("-2e-1s", &seconds));
    EXPECT_EQ(seconds, -0.2f);
    EXPECT_FALSE(PApplicationScriptProxy::scanSeconds("", &seconds));
    // The comma is not taken as a decimal point, whatever the user's language settings.
    EXPECT_FALSE(PApplicationScriptProxy::scanSeconds(",5", &seconds));

    int32_t x = 0;
    int32_t y = 0;
    // Both ends of the 32-bit range are accepted. One more, 2147483648, is refused below instead
    // of wrapping round.
    EXPECT_TRUE(PApplicationScriptProxy::scanPosition("-2147483648,2147483647", &x, &y));
    EXPECT_EQ(x, INT32_MIN);
    EXPECT_EQ(y, INT32_MAX);
    // Blanks before the second number are skipped and text after it is ignored, but the comma must
    // directly follow the first number.
    EXPECT_TRUE(PApplicationScriptProxy::scanPosition("1, 2 and more", &x, &y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_FALSE(PApplicationScriptProxy::scanPosition("1 ,2", &x, &y)) << "no blank before the comma";
    EXPECT_FALSE(PApplicationScriptProxy::scanPosition("1,", &x, &y));
    EXPECT_FALSE(PApplicationScriptProxy::scanPosition("2147483648,0", &x, &y));
}
