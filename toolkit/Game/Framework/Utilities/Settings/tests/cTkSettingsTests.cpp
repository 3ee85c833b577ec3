/*
 * Runs the settings reader over XML text and over files in a temporary folder, then compares the
 * record it fills with an expected one and the printed output with expected lines. The
 * table-driven test builds a document from a list of properties, reads it into a default record,
 * and lets the case change a second default record, to which the stick codes are added because the
 * reader writes them itself. A PrintCapture has to exist before the read whose messages it
 * collects. The last test turns the same table into fuzz seeds when an environment variable names
 * a folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "testing/PrintCapture.h"
#include "testing/SeedCorpus.h"
#include "testing/streams/TempFolder.h"
#include "toolkit/Game/Framework/Utilities/Settings/cTkSettings.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using VRDX::Testing::TempFolder;

namespace {

// One Property element to be written. Both texts are held unescaped and settingsText escapes them,
// so a case states the value exactly as the reader should see it.
struct Property {
    std::string name;
    std::string value;
};

// Replaces the double quote, which would end the attribute early, and the ampersand, which would
// start an entity. Other characters pass through unchanged, so a value holding a less-than sign
// would not give well-formed XML, and a line break stays a raw line break, which the test of
// shortened values relies on.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c == '"' ? std::string("&quot;") : c == '&' ? std::string("&amp;") : std::string(1, c);
    }
    return out;
}

std::string settingsText(const std::vector<Property>& properties) {
    std::string text = "<?xml version=\"1.0\" ?>\n<Settings>\n";
    for (const Property& p : properties) {
        text += "  <Property name=\"" + escaped(p.name) + "\" value=\"" + escaped(p.value) + "\" />\n";
    }
    return text + "</Settings>\n";
}

// Starts from a fresh record, so whatever the text does not set is still at its default. The text
// goes over as a C string and ends at its first zero byte. Messages from this path begin with
// "settings text" where a file would give its path.
cTkSettings read(const std::string& text) {
    cTkSettings settings;
    cTkSettingsReader::ReadSettingsText(text.c_str(), &settings);
    return settings;
}

// Bindings 13, 14, 15 and 16 become 0x8000, 0x8001, 0x8002 and 0x8003. The numbers are written out
// instead of being taken from the constants in cTkSettings, so the expectation does not move when
// one of those constants is changed.
void writeSticks(cTkSettings& s) {
    for (int i = 0; i < 4; i++) {
        s.bindings[13 + i] = 0x8000u + (uint32_t)i;
    }
}

// Uses EXPECT and not ASSERT, so one run shows all the fields that differ. A field added to
// cTkSettings has to be added here too, or the tests pass whatever the reader does with it. The
// GUID is compared as a string, so bytes behind its terminating zero do not count.
void expectSame(const cTkSettings& a, const cTkSettings& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.windowed, b.windowed);
    EXPECT_EQ(a.decals, b.decals);
    EXPECT_EQ(a.bloom, b.bloom);
    EXPECT_EQ(a.dynamicLights, b.dynamicLights);
    EXPECT_EQ(a.giblets, b.giblets);
    EXPECT_EQ(a.language, b.language);
    EXPECT_EQ(a.padMode, b.padMode);
    EXPECT_EQ(a.xinputId, b.xinputId);
    EXPECT_STREQ(a.dinputGuid, b.dinputGuid);
    for (int i = 0; i < cTkSettings::BINDING_COUNT; i++) {
        EXPECT_EQ(a.bindings[i], b.bindings[i]) << "binding " << i;
    }
}

// Each case: the properties in file order, what they change from the defaults, and how many of them are
// reported (one line each). Nothing stops the reading: the stick codes are always written.
struct Case {
    // Shown through SCOPED_TRACE when a check fails, which is the way to tell which row of the
    // table broke.
    const char* name;
    std::vector<Property> properties;
    // Receives a record that already holds the defaults, so an empty function states that the
    // properties change nothing. It need not mention the stick codes.
    std::function<void(cTkSettings&)> expected;
    // Compared with the number of line feeds printed, so a message that broke over two lines would
    // fail the case as well.
    int reports;
};

// Made of digits alone, so where a number is expected it is refused for its size or form and not
// for a stray letter. It is also far longer than the 39 characters a GUID may have.
const std::string LONG_VALUE(300, '7');

// Built on the first call, which comes from inside a test, so LONG_VALUE is already constructed
// when the rows copy it. Several rows put a good value before or after a bad one, to show that a
// refusal keeps the earlier value and that reading goes on. In "bindings", 32772 is 0x8004, the
// code 0x8000 | 4, and lands in slot 28; Pad_Kick is set to 5 and the "junk" after it is reported
// once and leaves the 5. Language differs: a bad value puts it back to 0 even after a good 3.
const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"no properties", {}, [](cTkSettings&) {}, 0},
        {"resolution", {{"Resolution", "1920x1080"}}, [](cTkSettings& s) { s.width = 1920, s.height = 1080; }, 0},
        {"upper-case X is reported and the reading goes on",
         {{"Windowed", "0"}, {"Resolution", "1920X1080"}, {"Decals", "1"}},
         [](cTkSettings& s) { s.windowed = false, s.decals = 1; },
         1},
        {"letters", {{"Resolution", "abc"}, {"Bloom", "1"}}, [](cTkSettings& s) { s.bloom = 1; }, 1},
        {"a letter O for a zero", {{"Resolution", "1280x72O"}, {"Bloom", "1"}}, [](cTkSettings& s) { s.bloom = 1; }, 1},
        {"an exponent", {{"Resolution", "1e39"}, {"Bloom", "1"}}, [](cTkSettings& s) { s.bloom = 1; }, 1},
        {"trailing x", {{"Resolution", "1280x"}, {"Bloom", "1"}}, [](cTkSettings& s) { s.bloom = 1; }, 1},
        {"third x", {{"Resolution", "1x2x3x4"}, {"Bloom", "1"}}, [](cTkSettings& s) { s.bloom = 1; }, 1},
        {"sign", {{"Resolution", "-1x5"}}, [](cTkSettings&) {}, 1},
        {"blank", {{"Resolution", "800 x 600"}}, [](cTkSettings&) {}, 1},
        {"two x", {{"Resolution", "1x2x3"}, {"Bloom", "1"}}, [](cTkSettings& s) { s.bloom = 1; }, 1},
        {"no x", {{"Resolution", "800"}}, [](cTkSettings&) {}, 1},
        {"empty", {{"Resolution", ""}}, [](cTkSettings&) {}, 1},
        {"empty width", {{"Resolution", "x720"}}, [](cTkSettings&) {}, 1},
        {"too wide", {{"Resolution", "20000x100"}}, [](cTkSettings&) {}, 1},
        {"largest side", {{"Resolution", "16384x1"}}, [](cTkSettings& s) { s.width = 16384, s.height = 1; }, 0},
        {"digits beyond any integer", {{"Resolution", "99999999999999999999999x1"}}, [](cTkSettings&) {}, 1},
        {"300 characters", {{"Resolution", LONG_VALUE}}, [](cTkSettings&) {}, 1},
        {"a bad size keeps the last good one",
         {{"Resolution", "640x480"}, {"Resolution", "800x60O"}},
         [](cTkSettings& s) { s.width = 640, s.height = 480; },
         1},
        {"later resolution wins",
         {{"Resolution", "640x480"}, {"Resolution", "800x600"}},
         [](cTkSettings& s) { s.width = 800, s.height = 600; },
         0},
        {"windowed yes keeps the window", {{"Windowed", "yes"}}, [](cTkSettings&) {}, 1},
        {"windowed empty keeps the window", {{"Windowed", ""}}, [](cTkSettings&) {}, 1},
        {"windowed 0 then 1", {{"Windowed", "0"}, {"Windowed", "1"}}, [](cTkSettings&) {}, 0},
        {"windowed 0", {{"Windowed", "0"}}, [](cTkSettings& s) { s.windowed = false; }, 0},
        {"switches",
         {{"Decals", "TRUE"}, {"Bloom", "1"}, {"DynamicLights", "1"}, {"Giblets", "1"}, {"Giblets", "0"}},
         [](cTkSettings& s) { s.bloom = 1, s.dynamicLights = 1; },
         1},
        {"names are case-sensitive, unknown ones reported",
         {{"bloom", "1"}, {"resolution", "1X1"}, {"Langauge", "1"}},
         [](cTkSettings&) {},
         3},
        {"language", {{"Language", "3"}}, [](cTkSettings& s) { s.language = 3; }, 0},
        {"language fr gives 0", {{"Language", "3"}, {"Language", "fr"}}, [](cTkSettings&) {}, 1},
        {"language 12abc gives 0", {{"Language", "12abc"}}, [](cTkSettings&) {}, 1},
        {"xinput true in any case",
         {{"XInputEnabled", "true"}, {"XInputID", "2"}},
         [](cTkSettings& s) { s.padMode = 1, s.xinputId = 2; },
         0},
        {"xinput 1 changes nothing", {{"XInputEnabled", "1"}}, [](cTkSettings&) {}, 1},
        {"xinput false changes nothing", {{"XInputEnabled", "FALSE"}}, [](cTkSettings&) {}, 0},
        {"later pad mode wins, dinput",
         {{"XInputEnabled", "True"}, {"DInputEnabled", "TRUE"}},
         [](cTkSettings& s) { s.padMode = 2; },
         0},
        {"later pad mode wins, xinput",
         {{"DInputEnabled", "True"}, {"XInputEnabled", "True"}, {"DInputEnabled", "no"}},
         [](cTkSettings& s) { s.padMode = 1; },
         1},
        {"xinput id not a number keeps the last",
         {{"XInputID", "3"}, {"XInputID", "three"}},
         [](cTkSettings& s) { s.xinputId = 3; },
         1},
        {"guid",
         {{"DInputGUID", "{6F1D2B60-D5A0-11CF-BFC7-444553540000}"}},
         [](cTkSettings& s) { strcpy(s.dinputGuid, "{6F1D2B60-D5A0-11CF-BFC7-444553540000}"); },
         0},
        {"guid of 39 characters", {{"DInputGUID", std::string(39, 'g')}},
         [](cTkSettings& s) { strcpy(s.dinputGuid, std::string(39, 'g').c_str()); }, 0},
        {"guid of 40 and 300 characters are ignored",
         {{"DInputGUID", "{kept}"}, {"DInputGUID", std::string(40, 'g')}, {"DInputGUID", LONG_VALUE}},
         [](cTkSettings& s) { strcpy(s.dinputGuid, "{kept}"); },
         2},
        {"bindings",
         {{"MnK_Up", "87"}, {"MnK_FireSecondary", "2"}, {"Pad_Select", "0"}, {"Pad_FireSecondary", "32772"},
          {"Pad_Kick", "5"}, {"Pad_Kick", "junk"}},
         [](cTkSettings& s) { s.bindings[0] = 87, s.bindings[12] = 2, s.bindings[28] = 32772, s.bindings[24] = 5; },
         1},
        {"bindings that are no whole number",
         {{"MnK_Up", "8 7"}, {"MnK_Down", "83x"}, {"MnK_Left", ""}, {"MnK_Right", "99999999999"}, {"MnK_Kick", "70"}},
         [](cTkSettings& s) { s.bindings[8] = 70; },
         4},
        {"300-character names and values pass",
         {{LONG_VALUE, LONG_VALUE}, {"Windowed", LONG_VALUE}, {"XInputEnabled", LONG_VALUE}},
         [](cTkSettings&) {},
         3},
    };
    return table;
}

// Counts line feeds, so a last line without one would not be counted.
size_t lineCount(const std::string& text) {
    return (size_t)std::count(text.begin(), text.end(), '\n');
}

TEST(cTkSettingsTest, PropertiesSetTheirFieldsAndEachBadOneIsReported) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        cTkSettings expected;
        c.expected(expected);
        writeSticks(expected);
        // Made anew for each case, so the count covers the messages of this case alone.
        VRDX::Testing::PrintCapture capture;
        expectSame(read(settingsText(c.properties)), expected);
        EXPECT_EQ(lineCount(capture.output), (size_t)c.reports) << capture.output;
    }
}

// The lines a player reads: the file and line, the property as written, why it is refused and what the game
// uses instead; everything after a bad value is still read.
TEST(cTkSettingsTest, ABadValueIsNamedInOneLineAndTheRestIsRead) {
    TempFolder folder;
    const std::string path = folder.write(
        "settings.xml", settingsText({{"Resolution", "abc"}, {"Windowed", "yes"}, {"Langauge", "1"},
                                      {"MnK_Up", "8 7"}, {"Language", "2"}, {"DInputEnabled", "maybe"},
                                      {"MnK_Down", "83"}, {"Resolution", "1024x768"}}));
    VRDX::Testing::PrintCapture capture;
    cTkSettings settings;
    cTkSettingsReader::ReadSettings(path.c_str(), &settings);
    // The whole output is compared, so an extra message fails as well. The value after "using" is
    // the one held at that moment: the first line says 1280x720 although a later property sets
    // 1024x768.
    EXPECT_EQ(capture.output,
              path + "(3): Resolution=\"abc\" is not a width x height of 1..16384 (as in 1280x720); using 1280x720\n" +
              path + "(4): Windowed=\"yes\" is not 1 or 0; using 1\n" +
              path + "(5): Langauge=\"1\" is no setting (names are case-sensitive); ignored\n" +
              path + "(6): MnK_Up=\"8 7\" is not a whole number; using 0\n" +
              path + "(8): DInputEnabled=\"maybe\" is not True or False; using no pad\n");
    EXPECT_EQ(settings.width, 1024);
    EXPECT_TRUE(settings.windowed);
    EXPECT_EQ(settings.language, 2);
    // The refused MnK_Up leaves its slot at 0, while MnK_Down, three lines further on, is still
    // taken as 83.
    EXPECT_EQ(settings.bindings[0], 0u);
    EXPECT_EQ(settings.bindings[1], 83u);
    EXPECT_EQ(settings.bindings[16], 0x8003u);

    // Control characters and long values are quoted on the one line, shortened.
    capture.clear();
    read(settingsText({{"Bloom", "on\nand\non" + LONG_VALUE}}));
    // Each line feed is printed as a question mark, which keeps the message on one line. The text
    // "on?and?on" has 9 characters and 55 sevens follow, so 64 characters of the value are shown
    // before the dots.
    EXPECT_EQ(capture.output, "settings text(3): Bloom=\"on?and?on" + LONG_VALUE.substr(0, 55) +
                                  "...\" is not 1 or 0; using 0\n");
}

// A property without its name or value is reported and passed over; other elements are not settings; the
// reading goes on.
TEST(cTkSettingsTest, IncompletePropertiesArePassedOver) {
    VRDX::Testing::PrintCapture capture;
    // The whole document is one line, so both messages carry (1). The Other element has a valid
    // name and value, yet it must neither set decals nor print anything. Giblets comes last to
    // show that the incomplete elements before it do not end the reading.
    const cTkSettings settings = read("<Settings><Property value=\"1\"/><Property name=\"Bloom\"/>"
                                      "<Other name=\"Decals\" value=\"1\"/><Property name=\"Giblets\" value=\"1\"/>"
                                      "</Settings>");
    cTkSettings expected;
    expected.giblets = 1;
    writeSticks(expected);
    expectSame(settings, expected);
    EXPECT_EQ(capture.output, "settings text(1): a Property without a name or a value; ignored\n"
                              "settings text(1): a Property without a name or a value; ignored\n");
}

TEST(cTkSettingsTest, NothingToReadLeavesTheDefaults) {
    cTkSettings expected;
    writeSticks(expected);
    // Four ways to have nothing to read: an empty text, a Property that is not closed, a root with
    // another name, and a Settings element that is not the root. Three of them hold a Bloom of 1,
    // so a reader that took the property anyway would differ from the defaults.
    const char* texts[] = {
        "",
        "<Settings><Property name=\"Bloom\" value=\"1\"></Settings>",      // does not parse
        "<Options><Property name=\"Bloom\" value=\"1\"/></Options>",
        "<Root><Settings><Property name=\"Bloom\" value=\"1\"/></Settings></Root>",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        VRDX::Testing::PrintCapture capture;
        expectSame(read(text), expected);
        EXPECT_EQ(lineCount(capture.output), 1u) << capture.output;
        // The start of the message depends on the reason, so just its common ending is looked for;
        // the line count above makes sure there is no second message.
        EXPECT_NE(capture.output.find("; using the default settings\n"), std::string::npos) << capture.output;
    }
    // A null text must leave the same record as an empty one. No capture is alive at this point,
    // so the test compares the record and not what is printed.
    cTkSettings fromNull;
    cTkSettingsReader::ReadSettingsText(nullptr, &fromNull);
    expectSame(fromNull, expected);
    // Created after the null read, so that the output compared below holds the message about the
    // missing file and nothing else.
    VRDX::Testing::PrintCapture capture;
    cTkSettings missing;
    cTkSettingsReader::ReadSettings("/nonexistent/settings.xml", &missing);
    expectSame(missing, expected);
    EXPECT_EQ(capture.output, "/nonexistent/settings.xml: cannot be read; using the default settings\n");
}

// A UTF-8 text (byte order mark) that ends inside a two-byte sequence of a quoted value: nothing after its
// terminator is read (the parser used to step over the terminator and take the bytes behind it as more of
// the file, and read past the end of the buffer).
TEST(cTkSettingsTest, NothingPastTheEndOfTheTextIsRead) {
    // The byte 0xd1 announces a two-byte UTF-8 character, but the next byte is the zero that ends
    // the text. The bytes behind that zero would close the element and set Bloom to 1, so a reader
    // that ran past the end could show it in the record. Cut at the zero, the text does not parse
    // and the defaults stay, including windowed.
    static const char buffer[] = "\xef\xbb\xbf<Settings><Property name=\"Windowed\" value=\"0\xd1\0\"/>"
                                 "<Property name=\"Bloom\" value=\"1\"/></Settings>";
    cTkSettings settings;
    cTkSettingsReader::ReadSettingsText(buffer, &settings);
    cTkSettings expected;
    writeSticks(expected);
    expectSame(settings, expected);

    TempFolder folder;
    // strlen stops at the zero inside the buffer, so the file ends with the byte 0xd1 and the rest
    // of the literal is not written.
    const std::string path = folder.write("settings.xml", std::string(buffer, strlen(buffer)));
    cTkSettings fromFile;
    cTkSettingsReader::ReadSettings(path.c_str(), &fromFile);
    expectSame(fromFile, expected);
}

// A settings file nested deeper than the reader takes reads as a missing one, with one message naming it and
// its depth; one at the bound reads as any other.
TEST(cTkSettingsTest, AFileNestedTooDeepReadsAsMissing) {
    const auto nested = [](int levels) {
        std::string text = "<Settings><Property name=\"Bloom\" value=\"1\"/>";
        for (int i = 1; i < levels; i++) {
            text += "<a>";
        }
        for (int i = 1; i < levels; i++) {
            text += "</a>";
        }
        return text + "</Settings>";
    };
    TempFolder folder;
    cTkSettings defaults;
    writeSticks(defaults);
    // 257 is the first depth that is refused. The two large ones would be likely to exhaust the
    // stack if each level cost a nested call.
    for (const int levels : {257, 50000, 1000000}) {
        SCOPED_TRACE(levels);
        const std::string path = folder.write("settings.xml", nested(levels));
        VRDX::Testing::PrintCapture capture;
        cTkSettings settings;
        cTkSettingsReader::ReadSettings(path.c_str(), &settings);
        // Bloom stands ahead of the deep elements and must still be 0, so a file that is refused
        // may not have been applied in part.
        expectSame(settings, defaults);
        // The message gives the full depth, for instance 1000000, so counting has to go on beyond
        // the limit.
        EXPECT_EQ(capture.output, path + "(1): elements nested " + std::to_string(levels) +
                                      " deep, more than 256; the settings file is not read\n");
    }
    VRDX::Testing::PrintCapture capture;
    cTkSettings edge;
    cTkSettingsReader::ReadSettingsText(nested(256).c_str(), &edge);
    EXPECT_EQ(edge.bloom, 1);
    EXPECT_EQ(capture.output, "");
}

TEST(cTkSettingsTest, ReadsTheFile) {
    TempFolder folder;
    const std::string path =
        folder.write("settings.xml", settingsText({{"Resolution", "1024x768"}, {"Windowed", "0"}}));
    cTkSettings settings;
    cTkSettingsReader::ReadSettings(path.c_str(), &settings);
    EXPECT_EQ(settings.width, 1024);
    EXPECT_EQ(settings.height, 768);
    EXPECT_FALSE(settings.windowed);
    // Slot 16 is the last of the four stick slots, so its code is 0x8000 + 3.
    EXPECT_EQ(settings.bindings[16], 0x8003u);
}

// With VRDX_SEED_CORPUS set, writes the seeds of the settings fuzz target into that folder.
TEST(cTkSettingsTest, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    // Without the variable the test counts as skipped, not failed, and an ordinary run writes
    // nothing.
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    std::map<std::string, std::string> seeds;
    for (size_t i = 0; i < cases().size(); i++) {
        // The seed's name carries the row's position in the table, so a row inserted in the middle
        // shifts the names of those after it.
        seeds[join("case-", i)] = settingsText(cases()[i].properties);
    }
    // These three are written by hand because settingsText cannot produce them: it gives every
    // property both attributes, closes its elements and puts Settings at the root.
    seeds["incomplete"] = "<Settings><Property value=\"1\"/><Property name=\"Bloom\"/></Settings>";
    seeds["nested"] = "<Root><Settings><Property name=\"Bloom\" value=\"1\"/></Settings></Root>";
    seeds["unclosed"] = "<Settings><Property name=\"Resolution\" value=\"640x480\">";
    VRDX::Testing::writeSeeds(folder, seeds);
}

} // namespace
