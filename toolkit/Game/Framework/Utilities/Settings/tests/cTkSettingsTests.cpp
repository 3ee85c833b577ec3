#include <gtest/gtest.h>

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

struct Property {
    std::string name;
    std::string value;
};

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

cTkSettings read(const std::string& text) {
    cTkSettings settings;
    cTkSettingsReader::ReadSettingsText(text.c_str(), &settings);
    return settings;
}

void writeSticks(cTkSettings& s) {
    for (int i = 0; i < 4; i++) {
        s.bindings[13 + i] = 0x8000u + (uint32_t)i;
    }
}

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

// Each case: the properties in file order and what they change from the defaults. A case that stops the
// reading leaves the stick codes at 0; every other one has them written.
struct Case {
    const char* name;
    std::vector<Property> properties;
    std::function<void(cTkSettings&)> expected;
    bool stops;
};

const std::string LONG_VALUE(300, '7');

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"no properties", {}, [](cTkSettings&) {}, false},
        {"resolution", {{"Resolution", "1920x1080"}}, [](cTkSettings& s) { s.width = 1920, s.height = 1080; }, false},
        {"upper-case X stops the reading",
         {{"Windowed", "0"}, {"Resolution", "1920X1080"}, {"Decals", "1"}},
         [](cTkSettings& s) { s.windowed = false; },
         true},
        {"trailing x stops", {{"Resolution", "1280x"}, {"Bloom", "1"}}, [](cTkSettings&) {}, true},
        {"third x stops", {{"Resolution", "1x2x3x4"}, {"Bloom", "1"}}, [](cTkSettings&) {}, true},
        {"sign stops", {{"Resolution", "-1x5"}}, [](cTkSettings&) {}, true},
        {"blank stops", {{"Resolution", "800 x 600"}}, [](cTkSettings&) {}, true},
        {"two x keep the size and read on",
         {{"Resolution", "1x2x3"}, {"Bloom", "1"}},
         [](cTkSettings& s) { s.bloom = 1; },
         false},
        {"no x keeps the size", {{"Resolution", "800"}}, [](cTkSettings&) {}, false},
        {"empty keeps the size", {{"Resolution", ""}}, [](cTkSettings&) {}, false},
        {"empty width is 0, kept", {{"Resolution", "x720"}}, [](cTkSettings&) {}, false},
        {"too wide is kept", {{"Resolution", "20000x100"}}, [](cTkSettings&) {}, false},
        {"largest side", {{"Resolution", "16384x1"}}, [](cTkSettings& s) { s.width = 16384, s.height = 1; }, false},
        {"digits beyond any integer", {{"Resolution", "99999999999999999999999x1"}}, [](cTkSettings&) {}, false},
        {"300 characters are ignored", {{"Resolution", LONG_VALUE}}, [](cTkSettings&) {}, false},
        {"127 characters are read", {{"Resolution", std::string(125, '0') + "1x"}}, [](cTkSettings&) {}, true},
        {"later resolution wins",
         {{"Resolution", "640x480"}, {"Resolution", "800x600"}},
         [](cTkSettings& s) { s.width = 800, s.height = 600; },
         false},
        {"windowed yes is full screen", {{"Windowed", "yes"}}, [](cTkSettings& s) { s.windowed = false; }, false},
        {"windowed empty is full screen", {{"Windowed", ""}}, [](cTkSettings& s) { s.windowed = false; }, false},
        {"windowed 1", {{"Windowed", "0"}, {"Windowed", "1"}}, [](cTkSettings&) {}, false},
        {"switches",
         {{"Decals", "TRUE"}, {"Bloom", "1"}, {"DynamicLights", "1"}, {"Giblets", "1"}, {"Giblets", "0"}},
         [](cTkSettings& s) { s.bloom = 1, s.dynamicLights = 1; },
         false},
        {"names are case-sensitive",
         {{"bloom", "1"}, {"resolution", "1X1"}, {"Unknown", "1"}},
         [](cTkSettings&) {},
         false},
        {"language", {{"Language", "3"}}, [](cTkSettings& s) { s.language = 3; }, false},
        {"language fr gives 0", {{"Language", "3"}, {"Language", "fr"}}, [](cTkSettings&) {}, false},
        {"language 12abc gives 12", {{"Language", "12abc"}}, [](cTkSettings& s) { s.language = 12; }, false},
        {"xinput true in any case",
         {{"XInputEnabled", "true"}, {"XInputID", "2"}},
         [](cTkSettings& s) { s.padMode = 1, s.xinputId = 2; },
         false},
        {"xinput 1 changes nothing", {{"XInputEnabled", "1"}}, [](cTkSettings&) {}, false},
        {"later pad mode wins, dinput",
         {{"XInputEnabled", "True"}, {"DInputEnabled", "TRUE"}},
         [](cTkSettings& s) { s.padMode = 2; },
         false},
        {"later pad mode wins, xinput",
         {{"DInputEnabled", "True"}, {"XInputEnabled", "True"}, {"DInputEnabled", "no"}},
         [](cTkSettings& s) { s.padMode = 1; },
         false},
        {"xinput id not a number keeps the last",
         {{"XInputID", "3"}, {"XInputID", "three"}},
         [](cTkSettings& s) { s.xinputId = 3; },
         false},
        {"guid",
         {{"DInputGUID", "{6F1D2B60-D5A0-11CF-BFC7-444553540000}"}},
         [](cTkSettings& s) { strcpy(s.dinputGuid, "{6F1D2B60-D5A0-11CF-BFC7-444553540000}"); },
         false},
        {"guid of 39 characters", {{"DInputGUID", std::string(39, 'g')}},
         [](cTkSettings& s) { strcpy(s.dinputGuid, std::string(39, 'g').c_str()); }, false},
        {"guid of 40 and 300 characters are ignored",
         {{"DInputGUID", "{kept}"}, {"DInputGUID", std::string(40, 'g')}, {"DInputGUID", LONG_VALUE}},
         [](cTkSettings& s) { strcpy(s.dinputGuid, "{kept}"); },
         false},
        {"bindings",
         {{"MnK_Up", "87"}, {"MnK_FireSecondary", "2"}, {"Pad_Select", "0"}, {"Pad_FireSecondary", "32772"},
          {"Pad_Kick", "5"}, {"Pad_Kick", "junk"}},
         [](cTkSettings& s) { s.bindings[0] = 87, s.bindings[12] = 2, s.bindings[28] = 32772, s.bindings[24] = 5; },
         false},
        {"300-character names and values pass",
         {{LONG_VALUE, LONG_VALUE}, {"Windowed", LONG_VALUE}, {"XInputEnabled", LONG_VALUE}},
         [](cTkSettings& s) { s.windowed = false; },
         false},
    };
    return table;
}

TEST(cTkSettingsTest, PropertiesSetTheirFields) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        cTkSettings expected;
        c.expected(expected);
        if (!c.stops) {
            writeSticks(expected);
        }
        expectSame(read(settingsText(c.properties)), expected);
    }
}

// A property without its name or value is passed over; the reading goes on.
TEST(cTkSettingsTest, IncompletePropertiesArePassedOver) {
    const cTkSettings settings = read("<Settings><Property value=\"1\"/><Property name=\"Bloom\"/>"
                                      "<Other name=\"Decals\" value=\"1\"/><Property name=\"Giblets\" value=\"1\"/>"
                                      "</Settings>");
    cTkSettings expected;
    expected.giblets = 1;
    writeSticks(expected);
    expectSame(settings, expected);
}

TEST(cTkSettingsTest, NothingToReadLeavesTheDefaults) {
    cTkSettings expected;
    writeSticks(expected);
    const char* texts[] = {
        "",
        "<Settings><Property name=\"Bloom\" value=\"1\"></Settings>",      // does not parse
        "<Options><Property name=\"Bloom\" value=\"1\"/></Options>",
        "<Root><Settings><Property name=\"Bloom\" value=\"1\"/></Settings></Root>",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        expectSame(read(text), expected);
    }
    cTkSettings fromNull;
    cTkSettingsReader::ReadSettingsText(nullptr, &fromNull);
    expectSame(fromNull, expected);
    cTkSettings missing;
    cTkSettingsReader::ReadSettings("/nonexistent/settings.xml", &missing);
    expectSame(missing, expected);
}

// A UTF-8 text (byte order mark) that ends inside a two-byte sequence of a quoted value: nothing after its
// terminator is read (the parser used to step over the terminator and take the bytes behind it as more of
// the file, and read past the end of the buffer).
TEST(cTkSettingsTest, NothingPastTheEndOfTheTextIsRead) {
    static const char buffer[] = "\xef\xbb\xbf<Settings><Property name=\"Windowed\" value=\"0\xd1\0\"/>"
                                 "<Property name=\"Bloom\" value=\"1\"/></Settings>";
    cTkSettings settings;
    cTkSettingsReader::ReadSettingsText(buffer, &settings);
    cTkSettings expected;
    writeSticks(expected);
    expectSame(settings, expected);

    TempFolder folder;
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
    for (const int levels : {257, 50000, 1000000}) {
        SCOPED_TRACE(levels);
        const std::string path = folder.write("settings.xml", nested(levels));
        VRDX::Testing::PrintCapture capture;
        cTkSettings settings;
        cTkSettingsReader::ReadSettings(path.c_str(), &settings);
        expectSame(settings, defaults);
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
    EXPECT_EQ(settings.bindings[16], 0x8003u);
}

// With VRDX_SEED_CORPUS set, writes the seeds of the settings fuzz target into that folder.
TEST(cTkSettingsTest, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    std::map<std::string, std::string> seeds;
    for (size_t i = 0; i < cases().size(); i++) {
        seeds[join("case-", i)] = settingsText(cases()[i].properties);
    }
    seeds["incomplete"] = "<Settings><Property value=\"1\"/><Property name=\"Bloom\"/></Settings>";
    seeds["nested"] = "<Root><Settings><Property name=\"Bloom\" value=\"1\"/></Settings></Root>";
    seeds["unclosed"] = "<Settings><Property name=\"Resolution\" value=\"640x480\">";
    VRDX::Testing::writeSeeds(folder, seeds);
}

} // namespace
