/*
 * Checks how the XML of a sound project turns into groups, events and parameters, which values are
 * clamped or defaulted, and which faults make the reader give up. Project texts are built in
 * memory and go through one helper with a fixed project path, so expected wave paths start with
 * that path's folder. A failed read must report a line and a reason and leave the project empty,
 * while a refused wave path only empties the path of its event and is listed apart. The last test
 * writes sample projects to disk when an environment variable asks for it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/PSoundProjectReader.h"
#include "testing/SeedCorpus.h"

namespace VRDX {
namespace {

// The folder put before a wave path is what stands ahead of GRX.fev, with its mixed separators
// kept as they are. The text goes in with its size and not as a C string, so a 0 byte in the
// middle still reaches the reader.
bool read(const std::string& text, PSoundProjectText* project, int* line, std::string* reason) {
    return PSoundProjectReader::read(text.data(), text.size(), "Assets\\GameData/Audio/GRX.fev", project,
                                     line, reason);
}

TEST(SoundProjectReader, ReadsGroupsEventsAndParametersWithTheirDefaults) {
    // Elements and attributes the reader does not know, here Other and unknown, must not fail the
    // read or add a group.
    const std::string text =
        "<?xml version=\"1.0\" ?>\n"
        "<SoundProject name=\"GRX\">\n"
        "  <Group name=\"Music\">\n"
        "    <Event name=\"Track0\" wave=\"Music/Track0.wav\" loop=\"1\" volume=\"0.8\" />\n"
        "  </Group>\n"
        "  <Other />\n"
        "  <Group name=\"SFX\">\n"
        "    <Event name=\"MenuMove\" wave=\"SFX\\MenuMove.wav\" unknown=\"x\" />\n"
        "    <Event name=\"Saw\" wave=\"Saw.wav\" maxPlaybacks=\"64\" steal=\"fail\" volume=\"7\">\n"
        "      <Parameter max=\"2\" pitchAtMax=\"9\" volumeAtMin=\"-1\" volumeAtMax=\"0.25\" />\n"
        "      <Parameter min=\"-1\" max=\"-1\" pitchAtMin=\"nan\" pitchAtMax=\"inf\" />\n"
        "    </Event>\n"
        "  </Group>\n"
        "</SoundProject>\n";
    PSoundProjectText project;
    int line = -1;
    std::string reason;
    ASSERT_TRUE(read(text, &project, &line, &reason)) << line << ": " << reason;
    EXPECT_EQ(project.name, "GRX");
    ASSERT_EQ(project.groups.size(), 2u);
    EXPECT_EQ(project.groups[0].name, "Music");
    const PSoundProjectText::Event& track = project.groups[0].events.at(0);
    EXPECT_EQ(track.wavePath, "Assets\\GameData/Audio/Music/Track0.wav");
    EXPECT_TRUE(track.loop);
    EXPECT_FLOAT_EQ(track.volume, 0.8f);
    EXPECT_EQ(track.line, 4);

    ASSERT_EQ(project.groups[1].events.size(), 2u);
    const PSoundProjectText::Event& move = project.groups[1].events[0];
    // The backslash inside the wave attribute stays; joining the folder and the path does not
    // unify separators.
    EXPECT_EQ(move.wavePath, "Assets\\GameData/Audio/SFX\\MenuMove.wav");
    EXPECT_FALSE(move.loop);
    // From here on come the defaults for attributes the event leaves out: no loop, one playback,
    // stealing the oldest, full volume.
    EXPECT_EQ(move.maxPlaybacks, 1u);
    EXPECT_EQ(move.steal, PSoundSteal::OLDEST);
    EXPECT_FLOAT_EQ(move.volume, 1.0f);
    EXPECT_TRUE(move.parameters.empty());

    // Volumes clamp to 0..1, pitches to 4 octaves; not-finite numbers keep their defaults.
    const PSoundProjectText::Event& saw = project.groups[1].events[1];
    // 64 is the highest count that is accepted; 65 refuses the project in the test of broken
    // projects.
    EXPECT_EQ(saw.maxPlaybacks, 64u);
    EXPECT_EQ(saw.steal, PSoundSteal::FAIL);
    EXPECT_FLOAT_EQ(saw.volume, 1.0f);
    ASSERT_EQ(saw.parameters.size(), 2u);
    // The first parameter has no min, so it starts at 0, and its pitchAtMax of 9 ends at 4.
    EXPECT_FLOAT_EQ(saw.parameters[0].minimum, 0.0f);
    EXPECT_FLOAT_EQ(saw.parameters[0].maximum, 2.0f);
    EXPECT_FLOAT_EQ(saw.parameters[0].pitchAtMaximum, 4.0f);
    EXPECT_FLOAT_EQ(saw.parameters[0].volumeAtMinimum, 0.0f);
    EXPECT_FLOAT_EQ(saw.parameters[0].volumeAtMaximum, 0.25f);
    // A range whose ends are equal is valid; only a min above the max is a fault.
    EXPECT_FLOAT_EQ(saw.parameters[1].minimum, -1.0f);
    EXPECT_FLOAT_EQ(saw.parameters[1].pitchAtMinimum, 0.0f);
    // "inf" gives the default of 0 and not the upper limit of 4, so the check for finite numbers
    // has to come before the clamp.
    EXPECT_FLOAT_EQ(saw.parameters[1].pitchAtMaximum, 0.0f);
    EXPECT_TRUE(project.refusedWaves.empty());
}

// A wave path that leaves the project's folder costs its event the data, not the project.
TEST(SoundProjectReader, RefusesWavePathsOutsideTheProjectFolder) {
    const std::string text = "<SoundProject name=\"P\"><Group name=\"SFX\">\n"
                             "<Event name=\"A\" wave=\"../secret.wav\" />\n"
                             "<Event name=\"B\" wave=\"/etc/passwd\" />\n"
                             "<Event name=\"C\" wave=\"ok.wav\" />\n"
                             "</Group></SoundProject>";
    PSoundProjectText project;
    int line = 0;
    std::string reason;
    ASSERT_TRUE(read(text, &project, &line, &reason)) << reason;
    // The refused events stay in the group with an empty path, so the indexes of the events after
    // them do not shift.
    ASSERT_EQ(project.groups[0].events.size(), 3u);
    EXPECT_EQ(project.groups[0].events[0].wavePath, "");
    EXPECT_EQ(project.groups[0].events[1].wavePath, "");
    EXPECT_EQ(project.groups[0].events[2].wavePath, "Assets\\GameData/Audio/ok.wav");
    ASSERT_EQ(project.refusedWaves.size(), 2u);
    EXPECT_EQ(project.refusedWaves[0].line, 2);
    EXPECT_EQ(project.refusedWaves[1].path, "/etc/passwd");

    struct Case {
        const char* path;
        bool below;
    };
    // Only a whole component ".." is refused, so "a..b.wav" and "..a/b.wav" pass. "SFX/../a.wav"
    // fails although it would end up inside the folder again: the path is not resolved first.
    // "SFX/" fails because no file name follows. Both separators count on any platform.
    const Case cases[] = {
        {"a.wav", true},         {"SFX/a.wav", true},       {"SFX\\a.wav", true}, {"./a.wav", true},
        {"a..b.wav", true},      {"..a/b.wav", true},       {"", false},          {"/a.wav", false},
        {"\\a.wav", false},      {"C:\\a.wav", false},      {"..", false},        {"../a.wav", false},
        {"SFX/../a.wav", false}, {"SFX\\..\\a.wav", false}, {"SFX/..", false},    {"SFX/", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(PSoundProjectReader::isPathBelowFolder(c.path), c.below) << c.path;
    }
    EXPECT_FALSE(PSoundProjectReader::isPathBelowFolder(nullptr));
}

// Every fault refuses the whole project with the line it is on and what it is.
// count events, each inside the one before, one a line.
std::string nestedEvents(int count) {
    // The start tags come first, one a line, so event i stands i lines below the first one. That
    // lets a caller work out the line on which a given depth is reached.
    std::string text;
    for (int i = 0; i < count; i++) {
        text += "<Event name=\"E" + std::to_string(i) + "\" wave=\"a.wav\">\n";
    }
    for (int i = 0; i < count; i++) {
        text += "</Event>\n";
    }
    return text;
}

// A project nested as deep as the reader takes reads as any other: elements it does not know are passed over.
TEST(SoundProjectReader, ReadsAProjectAtTheDepthBound) {
    std::string text = "<SoundProject name=\"P\"><Group name=\"G\"><Event name=\"A\" wave=\"a.wav\">";
    // SoundProject, Group and Event are the first 3 levels, and i runs from 3 to 255 to add 253
    // more, which makes exactly 256.
    for (int i = 3; i < 256; i++) {
        text += "<Note>";
    }
    for (int i = 3; i < 256; i++) {
        text += "</Note>";
    }
    text += "</Event></Group></SoundProject>";
    PSoundProjectText project;
    int line = 0;
    std::string reason;
    ASSERT_TRUE(read(text, &project, &line, &reason)) << reason;
    ASSERT_EQ(project.groups.size(), 1u);
    EXPECT_EQ(project.groups[0].events.size(), 1u);
}

TEST(SoundProjectReader, RefusesBrokenProjectsWithTheirLine) {
    struct Case {
        const char* what;
        std::string text;
        int line;
        const char* reason;
    };
    const std::string head = "<SoundProject name=\"P\">\n<Group name=\"G\">\n";
    const std::string tail = "</Group>\n</SoundProject>\n";
    const std::vector<Case> cases = {
        {"empty", "", 1, "not XML"},
        {"cut in a tag", head + "<Event name=\"A\" wa", 3, "not XML"},
        {"another root", "<Project name=\"P\" />", 1, "SoundProject"},
        {"no project name", "<SoundProject>\n</SoundProject>", 1, "no name"},
        {"group without a name", "<SoundProject name=\"P\">\n\n<Group>\n</Group></SoundProject>", 3,
         "Group without a name"},
        {"event without a name", head + "<Event wave=\"a.wav\" />\n" + tail, 3, "Event without a name"},
        {"event without a wave", head + "<Event name=\"A\" />\n" + tail, 3, "has no wave"},
        {"loop of 2", head + "<Event name=\"A\" wave=\"a.wav\" loop=\"2\" />\n" + tail, 3, "\"loop\""},
        {"no playbacks", head + "<Event name=\"A\" wave=\"a.wav\" maxPlaybacks=\"0\" />\n" + tail, 3,
         "\"maxPlaybacks\""},
        {"65 playbacks", head + "<Event name=\"A\" wave=\"a.wav\" maxPlaybacks=\"65\" />\n" + tail, 3,
         "\"maxPlaybacks\""},
        {"playbacks not a number", head + "<Event name=\"A\" wave=\"a.wav\" maxPlaybacks=\"two\" />\n" + tail,
         3, "\"maxPlaybacks\""},
        {"volume not a number", head + "<Event name=\"A\" wave=\"a.wav\" volume=\"1,0\" />\n" + tail, 3,
         "\"volume\" is not a number"},
        {"unknown steal rule", head + "<Event name=\"A\" wave=\"a.wav\" steal=\"newest\" />\n" + tail, 3,
         "\"steal\""},
        {"min above max",
         head + "<Event name=\"A\" wave=\"a.wav\">\n<Parameter min=\"2\" max=\"1\" />\n</Event>\n" + tail, 4,
         "above"},
        {"nine parameters",
         head + "<Event name=\"A\" wave=\"a.wav\">\n" +
             [] {
                 std::string nine;
                 for (int i = 0; i < 9; i++) {
                     nine += "<Parameter />\n";
                 }
                 return nine;
             }() +
             "</Event>\n" + tail,
         12, "more than 8"},
        {"a 0 byte inside", head + "<Event name=\"A\"" + std::string(1, '\0') + " wave=\"a.wav\" />\n" + tail,
         0, "0 byte"},
        // Refused before the parser's recursion could run out of the loading thread's stack.
        {"1,200 levels", head + nestedEvents(1198) + tail, 257, "elements nested 1200 deep, more than 256"},
        {"50,000 levels", head + nestedEvents(49998) + tail, 257, "elements nested 50000 deep"},
    };
    for (const Case& c : cases) {
        PSoundProjectText project;
        // A name from before shows that a failed read also clears what the caller's project
        // already held.
        project.name = "left over";
        // No case expects -1, so a reader that failed without setting the line would be noticed,
        // even in the case that expects 0.
        int line = -1;
        std::string reason;
        EXPECT_FALSE(read(c.text, &project, &line, &reason)) << c.what;
        EXPECT_EQ(line, c.line) << c.what << ": " << reason;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
        EXPECT_TRUE(project.name.empty() && project.groups.empty()) << c.what;
    }
}

// The seeds of the project fuzz target: a full project, one with parameters and refused paths, broken ones.
TEST(SoundProjectReader, WriteSeedCorpus) {
    // Without the variable the test is skipped and not failed, so an ordinary run writes no files.
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    const std::string target = std::string(folder) + "/sound_project_fuzzer";
    // Creates missing parent folders too, and an existing folder is no error, so the seeds can be
    // written again into the same place.
    std::filesystem::create_directories(target);
    const std::string full =
        "<?xml version=\"1.0\" ?>\n<SoundProject name=\"GRX\">\n  <Group name=\"Music\">\n"
        "    <Event name=\"Track0\" wave=\"Music/Track0.wav\" loop=\"1\" maxPlaybacks=\"1\" steal=\"oldest\" "
        "volume=\"0.8\" />\n  </Group>\n  <Group name=\"SFX\">\n"
        "    <Event name=\"MenuMove\" wave=\"SFX/MenuMove.wav\" loop=\"0\" maxPlaybacks=\"4\" />\n"
        "    <Event name=\"ChainsawLoop\" wave=\"SFX\\ChainsawLoop.wav\" loop=\"1\" maxPlaybacks=\"2\" "
        "steal=\"fail\" volume=\"0.7\">\n"
        "      <Parameter min=\"0\" max=\"1\" pitchAtMin=\"0\" pitchAtMax=\"0.5\" volumeAtMin=\"1\" "
        "volumeAtMax=\"1\" />\n    </Event>\n  </Group>\n</SoundProject>\n";
    // The numbers seed holds values at the edges of number handling: -1e39 is beyond the range of
    // a float, "nan" and "inf" are not finite, and a pitch of 12 is above the limit of 4. The cut
    // seed is the first half of the full project, so it ends before the closing tags.
    Testing::writeSeeds(
        target,
        {
            {"full.fev", full},
            {"refused.fev", "<SoundProject name=\"P\"><Group name=\"G\"><Event name=\"A\" wave=\"../a.wav\"/>"
                            "<Event name=\"B\" wave=\"/b.wav\"/></Group></SoundProject>"},
            {"numbers.fev", "<SoundProject name=\"P\"><Group name=\"G\"><Event name=\"A\" wave=\"a.wav\" "
                            "volume=\"nan\"><Parameter min=\"-1e39\" max=\"inf\" pitchAtMax=\"12\"/></Event>"
                            "</Group></SoundProject>"},
            {"cut.fev", full.substr(0, full.size() / 2)},
            {"min-above-max.fev",
             "<SoundProject name=\"P\"><Group name=\"G\"><Event name=\"A\" wave=\"a.wav\">"
             "<Parameter min=\"2\" max=\"1\"/></Event></Group></SoundProject>"},
        });
}

} // namespace
} // namespace VRDX
