#include <string>
#include <vector>

#include "engine/core/database/tests/SceneLoadTest.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// Scene files whose objects link into each other's files, loaded through the search of linked files.
class UnloadGroupTest : public SceneLoadTest {
protected:
    // Each file holds one object "o" of that file's number, linking to the named file's "o" (none: "").
    void writeFiles(const std::vector<std::pair<std::string, std::string>>& files) {
        int32_t value = 1;
        for (const auto& [name, linked] : files) {
            writeScene(temp, name, {{"o", value++, linked.empty() ? "" : linked + "#o"}});
        }
    }

    PDatabaseKey load(const std::string& name) {
        PDatabaseKey id = 0;
        EXPECT_EQ(loadDatabase((temp.path + "/" + name).c_str(), &id, false, true), PE_NO_ERROR) << name;
        return id;
    }

    static bool loaded(const char* name) { return findByName(name) != nullptr; }

    TempFolder temp;
};

} // namespace

// Databases whose links form a cycle and that nothing else holds go together, whichever of them is asked for.
TEST_F(UnloadGroupTest, CyclesThatNothingElseHoldsGoTogether) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        const char* start;
    } cases[] = {
        {"a and b link each other", {{"a.vrdx", "b.vrdx"}, {"b.vrdx", "a.vrdx"}}, "a.vrdx"},
        {"a, b and c in a ring",
         {{"a.vrdx", "b.vrdx"}, {"b.vrdx", "c.vrdx"}, {"c.vrdx", "a.vrdx"}},
         "b.vrdx"},
        {"a ring with a tail that only it holds",
         {{"a.vrdx", "b.vrdx"}, {"b.vrdx", "a.vrdx"}, {"c.vrdx", "a.vrdx"}},
         "c.vrdx"},
        {"an object linking its own file", {{"a.vrdx", "a.vrdx"}}, "a.vrdx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFiles(c.files);
        const PDatabaseKey id = load(c.start);
        ASSERT_EQ(countSceneDatabases(), c.files.size());
        EXPECT_NE(findObject(c.start, "o")->link, nullptr);
        EXPECT_EQ(unloadDatabaseAndDependencies(id), PE_NO_ERROR);
        EXPECT_EQ(countSceneDatabases(), 0u);
    }
}

// A cycle that a third loaded scene links into stays whole, and the call says so; unloading that scene then
// takes the cycle with it.
TEST_F(UnloadGroupTest, ACycleStillReferencedStays) {
    writeFiles({{"a.vrdx", "b.vrdx"}, {"b.vrdx", "a.vrdx"}, {"level.vrdx", "a.vrdx"}});
    const PDatabaseKey level = load("level.vrdx");
    ASSERT_EQ(countSceneDatabases(), 3u);
    const PDatabaseKey a = findByName("a.vrdx")->getId();
    EXPECT_EQ(unloadDatabaseAndDependencies(a), PE_INSUFFICIENT_INFORMATION) << "the level still links to a";
    EXPECT_TRUE(loaded("a.vrdx") && loaded("b.vrdx") && loaded("level.vrdx"));
    EXPECT_EQ(findObject("level.vrdx", "o")->link, findObject("a.vrdx", "o"));
    EXPECT_EQ(findObject("a.vrdx", "o")->link, findObject("b.vrdx", "o"));

    // b, in the cycle, is held by a, which the level holds.
    EXPECT_EQ(unloadDatabaseAndDependencies(findByName("b.vrdx")->getId()), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(countSceneDatabases(), 3u);

    EXPECT_EQ(unloadDatabaseAndDependencies(level), PE_NO_ERROR);
    EXPECT_EQ(countSceneDatabases(), 0u);
}

// A dependency that another loaded scene shares stays with everything it links to; the rest goes.
TEST_F(UnloadGroupTest, SharedDependenciesStay) {
    writeFiles({{"a.vrdx", "b.vrdx"},
                {"b.vrdx", "shared.vrdx"},
                {"shared.vrdx", "leaf.vrdx"},
                {"leaf.vrdx", ""},
                {"other.vrdx", "shared.vrdx"}});
    const PDatabaseKey a = load("a.vrdx");
    const PDatabaseKey other = load("other.vrdx");
    ASSERT_EQ(countSceneDatabases(), 5u);
    EXPECT_EQ(unloadDatabaseAndDependencies(a), PE_NO_ERROR);
    EXPECT_FALSE(loaded("a.vrdx") || loaded("b.vrdx"));
    EXPECT_TRUE(loaded("shared.vrdx") && loaded("leaf.vrdx") && loaded("other.vrdx"));
    EXPECT_EQ(findObject("other.vrdx", "o")->link, findObject("shared.vrdx", "o"));
    EXPECT_EQ(unloadDatabaseAndDependencies(other), PE_NO_ERROR);
    EXPECT_EQ(countSceneDatabases(), 0u);
    EXPECT_EQ(unloadDatabaseAndDependencies(other), PE_RESOURCE_UNAVAILABLE);
}

// A chain of linked files far longer than any call stack would allow for a walk by recursion.
TEST_F(UnloadGroupTest, LongChainsUnloadWithoutRecursion) {
    const int FILES = 300;
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < FILES; i++) {
        files.push_back({join("f", i, ".vrdx"),
                         i + 1 < FILES ? join("f", i + 1, ".vrdx") : ""});
    }
    writeFiles(files);
    const PDatabaseKey first = load("f0.vrdx");
    ASSERT_EQ(countSceneDatabases(), (uint32_t)FILES);
    EXPECT_EQ(unloadDatabaseAndDependencies(first), PE_NO_ERROR);
    EXPECT_EQ(countSceneDatabases(), 0u);
}

} // namespace VRDX::Testing
