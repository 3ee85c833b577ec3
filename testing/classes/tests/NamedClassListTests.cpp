/*
 * Tests the named-class check at three levels: parsing the list, collecting names from a symbol
 * listing, and running the checker program as a child process. The first two call NamedClassList
 * and DefinedNames directly on strings in memory. The process tests write their lists into a
 * TempFolder, pass the program a symbol tool, a list and a library, and judge it by its exit code:
 * 0 for a pass, 1 for a missing name, 2 for input that cannot be used. The last test parses the
 * real list file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/classes/NamedClassList.h"
#include "testing/process/ChildProcess.h"
#include "testing/streams/TempFolder.h"

using VRDX::Testing::ChildProcess;
using VRDX::Testing::DefinedNames;
using VRDX::Testing::NamedClass;
using VRDX::Testing::NamedClassList;
using VRDX::Testing::TempFolder;

namespace {

// Keeps the order of the entries, so a test can compare the result with a plain vector of strings
// and a failure prints names instead of addresses.
std::vector<std::string> namesOf(const std::vector<const NamedClass*>& entries) {
    std::vector<std::string> names;
    for (const NamedClass* entry : entries) {
        names.push_back(entry->name);
    }
    return names;
}

// Groups, comments and the pending block: every entry keeps its group and line; pending entries are never
// reported missing.
TEST(NamedClassList, ReadsGroupsCommentsAndThePendingBlock) {
    const char* text =
        "# the classes\n"
        "\n"
        "[Engine foundation]\n"
        "VRDX::PDatabase\n"
        "  VRDX::PLinkResolver::terminate   # a member\r\n"
        "[Game core and flow]\n"
        "cGame\n"
        "[pending]\n"
        "cResultsScreen\n";
    NamedClassList list;
    std::string error;
    ASSERT_TRUE(list.parse(text, error)) << error;
    // Has to stop the test on a mismatch: the loop below indexes expected by the size of the list,
    // and a fifth entry would read past its four rows.
    ASSERT_EQ(list.entries().size(), 4u);
    const struct {
        const char* name;
        const char* group;
        int line;
        bool pending;
    } expected[] = {{"VRDX::PDatabase", "Engine foundation", 4, false},
                    {"VRDX::PLinkResolver::terminate", "Engine foundation", 5, false},
                    {"cGame", "Game core and flow", 7, false},
                    {"cResultsScreen", "pending", 9, true}};
    for (std::size_t i = 0; i < list.entries().size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(list.entries()[i].name, expected[i].name);
        EXPECT_EQ(list.entries()[i].group, expected[i].group);
        EXPECT_EQ(list.entries()[i].line, expected[i].line);
        EXPECT_EQ(list.entries()[i].pending, expected[i].pending);
    }
    EXPECT_EQ(list.pendingCount(), 1u);

    // With no defined names at all, the three entries outside the pending block come back as
    // missing, in list order, and cResultsScreen does not.
    DefinedNames none;
    EXPECT_EQ(namesOf(list.missingFrom(none)),
              (std::vector<std::string>{"VRDX::PDatabase", "VRDX::PLinkResolver::terminate", "cGame"}));
}

TEST(NamedClassList, RefusesMalformedListsNamingTheLine) {
    // In the last row the repeated name stands in the pending block, so a name may not be both
    // checked and pending; the message gives both lines, 4 and 2.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"cGame\n", "line 1: a name before the first group header"},
        {"[Game]\ncGame\n[Game core\n", "line 3: a header is a group name in brackets"},
        {"[ ]\ncGame\n", "line 1: a header is a group name in brackets"},
        {"[Game]\nc Game\n", "line 2: not a qualified C++ name"},
        {"[Game]\ncGame::\n", "line 2: not a qualified C++ name"},
        {"[Game]\n::cGame\n", "line 2: not a qualified C++ name"},
        {"[Game]\nVRDX:PNode\n", "line 2: not a qualified C++ name"},
        {"[Game]\n2cGame\n", "line 2: not a qualified C++ name"},
        {"[Game]\ncGame\n[pending]\ncGame\n", "line 4: cGame is listed already on line 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        NamedClassList list;
        std::string error;
        EXPECT_FALSE(list.parse(c.text, error));
        // Searching backwards from position 0 can match at the start of the message and nowhere
        // else, so this is a prefix test: the message may go on after the expected text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_TRUE(list.entries().empty()) << "nothing of a damaged list is kept";
    }
}

// What a symbol listing provides: each qualified name and its "::" prefixes, whole names only, defined
// symbols only.
TEST(DefinedNames, KeepsQualifiedNamesAndTheirPrefixesFromDefinedSymbols) {
    DefinedNames names;
    // The blank line and the archive member's heading carry no symbol and must add nothing.
    // cPlayer appears just as a parameter type and VRDX::PTexture just as a template argument, yet
    // both have to be found.
    names.addListing(
        "\n"
        "PNode.cpp.o:\n"
        "0000000000000120 T VRDX::PNode::update(VRDX::PTraversalContext&)\n"
        "0000000000000000 V vtable for cGameContext\n"
        "0000000000000000 W VRDX::PLinkProxy<VRDX::PTexture>::resolve()\n"
        "0000000000000040 t (anonymous namespace)::hiddenHelper(int)\n"
        "0000000000000000 T cGameContext::ResetPlayerAnimationValue(cPlayer*)\n"
        "                 U cUndefinedElsewhere::Call()\n"
        "0000000000000000 B VRDX::PNodeExtra::count\n");
    const struct {
        const char* name;
        bool present;
    } cases[] = {
        {"VRDX", true},
        {"VRDX::PNode", true},
        {"VRDX::PNode::update", true},
        {"VRDX::PTraversalContext", true},
        {"cGameContext", true},
        {"cGameContext::ResetPlayerAnimationValue", true},
        {"cPlayer", true},
        {"VRDX::PLinkProxy", true},
        {"VRDX::PTexture", true},
        {"hiddenHelper", true},
        {"VRDX::PNodeExtra", true},
        // Whole names only: neither a longer name nor a name's tail or part counts.
        {"VRDX::PNod", false},
        {"PNode", false},
        {"cGameCon", false},
        {"update", false},
        {"PNode::update", false},
        // An undefined symbol is what a library uses, not what it provides.
        {"cUndefinedElsewhere", false},
        {"PNode.cpp.o", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names.contains(c.name), c.present);
    }
}

// Binary mode keeps the line endings as they are in the file. A file that cannot be opened gives
// an empty string, so the caller has to test for that.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The checker program over a real library: a planted class that does not exist fails the check and is
// named; a pending one is skipped; without the planted name the same list passes.
TEST(NamedClassCheck, FailsOnAPlantedMissingClass) {
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    // Both lists have two names to check and one pending, so their summaries differ in the missing
    // count alone. The second list puts a member of PRedBlackTree in place of the planted name. A
    // null missing means that no "missing: " line may appear.
    const struct {
        const char* list;
        int exitCode;
        const char* missing;
    } cases[] = {
        {"[Engine foundation]\nVRDX::PRedBlackTree\nVRDX::PPlantedMissingClass\n[pending]\ncPlantedPending\n", 1,
         "missing: VRDX::PPlantedMissingClass (Engine foundation, "},
        {"[Engine foundation]\nVRDX::PRedBlackTree\nVRDX::PRedBlackTree::insert\n[pending]\ncPlantedPending\n", 0,
         nullptr},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const std::string name = "run" + std::to_string(run++);
        const std::string listFile = folder.write(name + "/classes.txt", c.list);
        ChildProcess child;
        ASSERT_TRUE(child.start(VRDX_NAMED_CLASS_CHECK, {VRDX_NM_PROGRAM, listFile, VRDX_PLANTED_LIBRARY},
                                folder.path, folder.path + "/home", folder.path + "/" + name + "/log.txt"));
        // A child that hangs fails the test here, and the exit code is read after the wait has
        // succeeded.
        ASSERT_TRUE(child.waitAtMost(30000));
        EXPECT_EQ(child.exitCode, c.exitCode) << child.output();
        const std::string output = child.output();
        if (c.missing != nullptr) {
            EXPECT_NE(output.find(c.missing), std::string::npos) << output;
        } else {
            EXPECT_EQ(output.find("missing: "), std::string::npos) << output;
        }
        EXPECT_EQ(output.find("cPlantedPending"), std::string::npos) << output;
        EXPECT_NE(output.find(c.exitCode == 0 ? "2 checked, 0 missing, 1 pending" : "2 checked, 1 missing, 1 pending"),
                  std::string::npos)
            << output;
    }
}

// A list or library that cannot be read is an error of its own (2), never a pass.
TEST(NamedClassCheck, AnUnreadableListOrLibraryIsAnError) {
    TempFolder folder;
    const std::string goodList = folder.write("good.txt", "[Engine foundation]\nVRDX::PRedBlackTree\n");
    const std::string badList = folder.write("bad.txt", "VRDX::PRedBlackTree\n");
    const std::string notALibrary = folder.write("not-a-library.a", "these are not the bytes of an archive");
    // In order: a list that does not exist, a list with a name before any header, a library that
    // is not an archive, and a call without the library argument. A row needs at least two
    // arguments, because the trace below prints arguments[1].
    const std::vector<std::vector<std::string>> cases = {
        {VRDX_NM_PROGRAM, folder.path + "/absent.txt", VRDX_PLANTED_LIBRARY},
        {VRDX_NM_PROGRAM, badList, VRDX_PLANTED_LIBRARY},
        {VRDX_NM_PROGRAM, goodList, notALibrary},
        {VRDX_NM_PROGRAM, goodList},
    };
    int run = 0;
    for (const std::vector<std::string>& arguments : cases) {
        SCOPED_TRACE(arguments[1]);
        ChildProcess child;
        ASSERT_TRUE(child.start(VRDX_NAMED_CLASS_CHECK, arguments, folder.path, folder.path + "/home",
                                folder.path + "/log" + std::to_string(run++) + ".txt"));
        ASSERT_TRUE(child.waitAtMost(30000));
        // Distinct from 1, so a caller can tell unusable input from a missing class.
        EXPECT_EQ(child.exitCode, 2) << child.output();
    }
}

// The list the test command checks is well formed (its names, its groups, no name twice).
TEST(NamedClassList, TheCheckedListIsWellFormed) {
    const std::string text = readFile(VRDX_NAMED_CLASS_LIST);
    ASSERT_FALSE(text.empty());
    NamedClassList list;
    std::string error;
    EXPECT_TRUE(list.parse(text, error)) << error;
    // At least one entry must lie outside the pending block, or the check would have nothing to
    // compare.
    EXPECT_GT(list.entries().size(), list.pendingCount());
}

} // namespace
