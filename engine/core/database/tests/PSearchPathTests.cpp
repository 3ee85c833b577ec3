#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/database/PBinaryObject.h"
#include "engine/core/database/tests/SceneLoadTest.h"
#include "engine/core/streams/PFileParser.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/streams/PStreamHandle.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// Search locations and file look-ups over a fresh folder; the working folder is the test's to change.
class SearchPathTest : public SceneLoadTest {
protected:
    void SetUp() override {
        SceneLoadTest::SetUp();
        ASSERT_NE(getcwd(previousFolder, sizeof(previousFolder)), nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(previousFolder), 0);
        SceneLoadTest::TearDown();
    }

    std::string url(const std::string& relative) const { return "file:" + temp.path + relative; }

    // "content@path" of the stream that opens, or "" when none does.
    static std::string opened(PStream* opened) {
        PStreamHandle stream(opened);
        if (!stream) {
            return "";
        }
        size_t size = 0;
        void* bytes = stream->readEntireStream(&size, false);
        std::string text = std::string((const char*)bytes, size) + "@" + stream->getPath();
        PMemory::free(bytes);
        return text;
    }

    PDatabase* makeDatabase(const char* name, const std::string& basePath) {
        PResult result = PE_NO_ERROR;
        PDatabaseKey id = PDatabase::createDatabase(name, basePath.c_str(), &result);
        EXPECT_EQ(result, PE_NO_ERROR);
        return PLinkResolver::findDatabase(id);
    }

    TempFolder temp;
    char previousFolder[PATH_MAX];
};

} // namespace

// High-priority paths first, in the order added, then the database's own folder, then the fallback paths;
// the name's folder part is appended after a backslash, or straight after a path that ends in ':'.
TEST_F(SearchPathTest, OpenFileTriesEachPlaceInOrder) {
    temp.write("high/sub/x.bin", "high");
    temp.write("high2/sub/x.bin", "high2");
    temp.write("own/sub/x.bin", "own");
    temp.write("fall/sub/x.bin", "fall");
    temp.write("fall/y.bin", "bare");
    PDatabase* database = makeDatabase("own.vrdx", url("/own"));
    ASSERT_EQ(PLinkResolver::addSearchPath(url("/fall").c_str(), false), PE_NO_ERROR);
    ASSERT_EQ(PLinkResolver::addSearchPath(url("/high").c_str(), true), PE_NO_ERROR);
    ASSERT_EQ(PLinkResolver::addSearchPath(url("/high2").c_str(), true), PE_NO_ERROR);

    EXPECT_EQ(opened(PLinkResolver::openFile("sub/x.bin", PLinkResolver::OPEN_READ, database)),
              "high@" + url("/high\\sub"));
    EXPECT_EQ(PLinkResolver::removeSearchPath(url("/high").c_str()), PE_NO_ERROR);
    EXPECT_EQ(opened(PLinkResolver::openFile("sub\\x.bin", PLinkResolver::OPEN_READ, database)),
              "high2@" + url("/high2\\sub"));
    EXPECT_EQ(PLinkResolver::removeSearchPath(url("/high2").c_str()), PE_NO_ERROR);
    EXPECT_EQ(opened(PLinkResolver::openFile("sub/x.bin", PLinkResolver::OPEN_READ, database)),
              "own@" + url("/own\\sub"));
    EXPECT_EQ(opened(PLinkResolver::openFile("sub/x.bin", PLinkResolver::OPEN_READ, nullptr)),
              "fall@" + url("/fall\\sub"));
    EXPECT_EQ(opened(PLinkResolver::openFile("y.bin", PLinkResolver::OPEN_READ, database)),
              "bare@" + url("/fall"))
        << "no folder part: the path itself";
    EXPECT_EQ(opened(PLinkResolver::openFile("sub/none.bin", PLinkResolver::OPEN_READ, database)), "");
    EXPECT_EQ(PLinkResolver::openFile(nullptr, PLinkResolver::OPEN_READ, database), nullptr);

    // A URL of its own opens at its folder first.
    EXPECT_EQ(opened(PLinkResolver::openFile((url("/own/sub") + "/x.bin").c_str(), PLinkResolver::OPEN_READ,
                                             nullptr)),
              "own@" + url("/own/sub"));

    // "file:" stands for the working folder and takes the folder part without a separator.
    ASSERT_EQ(chdir(temp.path.c_str()), 0);
    ASSERT_EQ(PLinkResolver::removeSearchPath(url("/fall").c_str()), PE_NO_ERROR);
    ASSERT_EQ(PLinkResolver::addSearchPath("file:", false), PE_NO_ERROR);
    EXPECT_EQ(opened(PLinkResolver::openFile("high/sub/x.bin", PLinkResolver::OPEN_READ, nullptr)),
              "high@file:high/sub");
}

TEST_F(SearchPathTest, RemovingTakesEveryEqualEntryFromBothLists) {
    ASSERT_EQ(PLinkResolver::addSearchPath("file:a", false), PE_NO_ERROR);
    ASSERT_EQ(PLinkResolver::addSearchPath("file:a", true), PE_NO_ERROR);
    ASSERT_EQ(PLinkResolver::addSearchPath("file:a", false), PE_NO_ERROR);
    ASSERT_EQ(PLinkResolver::addSearchPath("file:b", false), PE_NO_ERROR);
    EXPECT_EQ(PLinkResolver::removeSearchPath("file:a"), PE_NO_ERROR);
    EXPECT_EQ(PLinkResolver::removeSearchPath("file:a"), PE_INVALID_VALUE);
    EXPECT_EQ(PLinkResolver::removeSearchPath("file:A"), PE_INVALID_VALUE) << "compared byte for byte";
    EXPECT_EQ(PLinkResolver::removeSearchPath("file:b"), PE_NO_ERROR);
    EXPECT_EQ(PLinkResolver::addSearchPath(nullptr, true), PE_NULL_POINTER);
    EXPECT_EQ(PLinkResolver::removeSearchPath(nullptr), PE_NULL_POINTER);
}

// A path is opened through the search paths, then as "file:" + path, or for a bare name in the working
// folder; the database is named after the file and keeps the folder it was found in.
TEST_F(SearchPathTest, LoadDatabaseFindsAbsoluteRelativeAndBareNames) {
    writeScene(temp, "solo.vrdx", {{"a", 1, ""}});
    writeScene(temp, "sub/deep.vrdx", {{"b", 2, ""}});
    writeScene(temp, "abs/far.vrdx", {{"c", 3, ""}});
    ASSERT_EQ(chdir(temp.path.c_str()), 0);
    char folder[PATH_MAX];
    ASSERT_NE(getcwd(folder, sizeof(folder)), nullptr);

    PDatabaseKey id = 0;
    ASSERT_EQ(loadDatabase("solo.vrdx", &id, false, true), PE_NO_ERROR);
    EXPECT_STREQ(PLinkResolver::findDatabase(id)->getName(), "solo.vrdx");
    EXPECT_EQ(std::string(PLinkResolver::findDatabase(id)->getBasePath()), std::string("file:") + folder);
    ASSERT_EQ(loadDatabase("sub/deep.vrdx", &id, false, true), PE_NO_ERROR);
    EXPECT_STREQ(PLinkResolver::findDatabase(id)->getBasePath(), "file:sub");
    EXPECT_EQ(findObject("deep.vrdx", "b")->value, 2);
    ASSERT_EQ(loadDatabase((temp.path + "/abs/far.vrdx").c_str(), &id, false, true), PE_NO_ERROR);
    EXPECT_EQ(std::string(PLinkResolver::findDatabase(id)->getBasePath()), url("/abs"));

    const PDatabaseKey first = findByName("solo.vrdx")->getId();
    EXPECT_EQ(loadDatabase("solo.vrdx", &id, false, true), PE_DUPLICATE_NAME);
    EXPECT_EQ(id, first) << "the existing database";
    EXPECT_EQ(loadDatabase("none.vrdx", &id, false, true), PE_FILE_NOT_FOUND);
    EXPECT_EQ(loadDatabase("sub/none.vrdx", &id, false, true), PE_FILE_NOT_FOUND);
    EXPECT_EQ(loadDatabase(nullptr, &id, false, true), PE_NULL_POINTER);
    EXPECT_EQ(countSceneDatabases(), 3u);
}

// A link's folder part is appended to the linking database's folder; a link names a database by its bare
// file name, byte for byte, so the same file under another spelling is another database.
TEST_F(SearchPathTest, LinksResolveBelowTheLinkingFolder) {
    writeScene(temp, "game/main.vrdx",
               {{"m1", 1, "deeper/leaf.vrdx#leaf"},
                {"m2", 2, "deeper/LEAF.vrdx#leaf"},
                {"m3", 3, "leaf.vrdx#leaf"}});
    writeScene(temp, "game/deeper/leaf.vrdx", {{"leaf", 9, ""}});
    PDatabaseKey id = 0;
    EXPECT_EQ(loadDatabase((temp.path + "/game/main.vrdx").c_str(), &id, false, true), PE_NO_ERROR);
    EXPECT_EQ(std::string(findByName("leaf.vrdx")->getBasePath()), url("/game\\deeper"));
    ASSERT_NE(findByName("LEAF.vrdx"), nullptr) << "the file opens whatever the case, under its own name";
    EXPECT_NE(findObject("main.vrdx", "m1")->link, findObject("main.vrdx", "m2")->link);
    EXPECT_EQ(findObject("main.vrdx", "m3")->link, findObject("leaf.vrdx", "leaf")) << "found by name";
    EXPECT_EQ(countSceneDatabases(), 3u);
}

// A link may not name a file outside the folders it is looked for in: no URL or drive, no path from the
// root, no ".." above the start. Every one of these files exists and would open through the working
// folder's search path "file:" or the URL rule; each link fails instead, and the file stays unread.
TEST_F(SearchPathTest, LinksCannotLeaveTheSearchedFolders) {
    writeScene(temp, "outside.vrdx", {{"x", 66, ""}});
    writeScene(temp, "game/inside.vrdx", {{"x", 7, ""}});
    temp.write("game/sub/keep.txt", "");
    const std::string bad[] = {
        "../outside.vrdx#x",
        "sub/../../outside.vrdx#x",
        ".\\..\\outside.vrdx#x",
        temp.path + "/outside.vrdx#x",
        "\\" + temp.path + "/outside.vrdx#x",
        "file:" + temp.path + "/outside.vrdx#x",
        "C:/outside.vrdx#x",
        "..",
    };
    std::vector<ObjectSpec> objects = {{"good", 1, "sub/../inside.vrdx#x"}};
    for (const std::string& link : bad) {
        objects.push_back({join("bad", objects.size()), 0, link});
    }
    writeScene(temp, "game/scene.vrdx", objects);
    ASSERT_EQ(chdir((temp.path + "/game").c_str()), 0);
    ASSERT_EQ(PLinkResolver::addSearchPath("file:", false), PE_NO_ERROR);

    PDatabaseKey id = 0;
    EXPECT_EQ(loadDatabase("scene.vrdx", &id, false, true), PE_UNKNOWN_ERROR);
    EXPECT_EQ(findByName("outside.vrdx"), nullptr);
    EXPECT_EQ(findObject("scene.vrdx", "good")->link, findObject("inside.vrdx", "x"));
    for (size_t i = 1; i < objects.size(); i++) {
        EXPECT_EQ(findObject("scene.vrdx", objects[i].id.c_str())->link, nullptr) << objects[i].link;
    }
    EXPECT_EQ(getFailedLinkRequestCount(), std::size(bad));
    EXPECT_EQ(countSceneDatabases(), 2u);

    // The application's own paths are not links: they may name any file.
    EXPECT_EQ(loadDatabase((temp.path + "/outside.vrdx").c_str(), &id, false, false), PE_NO_ERROR);
}

TEST_F(SearchPathTest, SearchPathFromTheEnvironment) {
    struct Case {
        const char* value; // null: no variable
        const char* subPath;
        bool highPriority;
        const char* added;
    };
    const Case cases[] = {
        {"/media/zephal\\", "/Scenes/Examples", true, "file:/media/zephal/Scenes/Examples"},
        {"/media/zephal/", "Scenes", false, "file:/media/zephal/Scenes"},
        {"/media//", "\\\\Scenes", false, "file:/media//\\Scenes"},
        {nullptr, "/Scenes", true, "file:/Scenes"},
    };
    for (const Case& c : cases) {
        if (c.value != nullptr) {
            setenv("VRDX_TEST_MEDIA", c.value, 1);
        }
        EXPECT_EQ(addSearchPathFromEnvironment(c.value != nullptr ? "VRDX_TEST_MEDIA" : nullptr, c.subPath,
                                               c.highPriority),
                  PE_NO_ERROR)
            << c.added;
        EXPECT_EQ(PLinkResolver::removeSearchPath(c.added), PE_NO_ERROR) << c.added;
    }
    unsetenv("VRDX_TEST_MEDIA");
    EXPECT_EQ(addSearchPathFromEnvironment("VRDX_TEST_MEDIA", "x", false), PE_INSUFFICIENT_INFORMATION);
    setenv("VRDX_TEST_MEDIA", std::string(1024, 'm').c_str(), 1);
    EXPECT_EQ(addSearchPathFromEnvironment("VRDX_TEST_MEDIA", "x", false), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(addSearchPathFromEnvironment("VRDX_TEST_MEDIA", nullptr, false), PE_NULL_POINTER);

    setenv("TVK_VRDX", "/media/zephal", 1);
    PResult result = PE_UNKNOWN_ERROR;
    const PDatabaseKey media = createMediaDatabase("media.vrdx", &result);
    ASSERT_EQ(result, PE_NO_ERROR);
    EXPECT_STREQ(PLinkResolver::findDatabase(media)->getBasePath(), "file:/media/zephal/Scenes/Examples");
    EXPECT_EQ(createMediaDatabase(nullptr, &result), 0u);
    EXPECT_EQ(result, PE_NULL_POINTER);
    unsetenv("TVK_VRDX");
    EXPECT_EQ(createMediaDatabase("other.vrdx", &result), 0u);
    EXPECT_NE(result, PE_NO_ERROR);
}

// A database is written to its name against its base path and reads back the same.
TEST_F(SearchPathTest, SaveDatabaseWritesToItsNameAndFolder) {
    PDatabase* database = makeDatabase("saved.vrdx", url(""));
    PTestObject* object = database->createObject<PTestObject>("kept", nullptr);
    object->value = 41;
    const PDatabaseKey id = database->getId();
    ASSERT_EQ(saveDatabase(id, true), PE_NO_ERROR);
    ASSERT_EQ(PLinkResolver::deleteDatabase(id), PE_NO_ERROR);
    PDatabaseKey loaded = 0;
    ASSERT_EQ(loadDatabase((temp.path + "/saved.vrdx").c_str(), &loaded, false, true), PE_NO_ERROR);
    EXPECT_EQ(findObject("saved.vrdx", "kept")->value, 41);

    EXPECT_EQ(saveDatabase(loaded + 100, true), PE_RESOURCE_UNAVAILABLE);
    EXPECT_EQ(saveDatabase(PDatabase::getInternalDatabase(), true), PE_INSUFFICIENT_INFORMATION)
        << "no base path";
    EXPECT_EQ(saveDatabase(makeDatabase("lost.vrdx", url("/missing/folder"))->getId(), true),
              PE_WRITE_PROTECTED);
}

// The end of a file that the final flush could not write fails the save.
TEST_F(SearchPathTest, SaveDatabaseReportsAFailingFinalWrite) {
    struct stat device;
    if (stat("/dev/full", &device) != 0) {
        GTEST_SKIP() << "no /dev/full here";
    }
    PDatabase* database = makeDatabase("full", "file:/dev");
    database->createObject<PTestObject>("small", nullptr);
    // The device is full: the file layer's reason, not the writer's.
    EXPECT_EQ(saveDatabase(database->getId(), true), PE_RESOURCE_UNAVAILABLE);
}

namespace {

// Loaders of the test: each takes only files whose content starts with its letter.
PObject* loadWith(char letter, PStream* stream, PDatabase* database) {
    char head = 0;
    if (stream->read(&head, 1) != 1 || head != letter) {
        return nullptr;
    }
    return database->createBinaryObject(letter == 'A' ? "fromA" : "fromB", nullptr);
}
PObject* loadA(PStream* stream, PDatabase* database) {
    return loadWith('A', stream, database);
}
PObject* loadB(PStream* stream, PDatabase* database) {
    return loadWith('B', stream, database);
}

} // namespace

// Every loader is tried, lowest priority value first, each on a fresh stream from the file search; the
// object is named after the file, unique in the database.
TEST_F(SearchPathTest, FileParsersLoadThroughTheFileSearch) {
    PDatabase* database = makeDatabase("images.vrdx", url("/own"));
    PResult result = PE_NO_ERROR;
    if (PFileParser::getFirst() == nullptr) {
        EXPECT_EQ(PFileParser::loadFile("tex/b.img", database, &result), nullptr);
        EXPECT_EQ(result, PE_NOT_INITIALIZED);
    }

    PFileParser late("img", loadA, 128);
    PFileParser early("img", loadB, 10);
    PFileParser::registerParser(&late);
    PFileParser::registerParser(&early);
    temp.write("own/tex/b.img", "B bytes");
    temp.write("own/tex/a.img", "A bytes");
    temp.write("own/tex/c.img", "C bytes");

    PObject* b = PFileParser::loadFile("tex/b.img", database, &result);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(result, PE_NO_ERROR);
    EXPECT_STREQ(b->getID(), "b.img");
    PObject* a = PFileParser::loadFile("tex/a.img", database, &result);
    ASSERT_NE(a, nullptr) << "the later loader takes what the first refused";
    EXPECT_STREQ(a->getID(), "a.img");
    PObject* again = PFileParser::loadFile("tex/a.img", database, &result);
    ASSERT_NE(again, nullptr);
    EXPECT_STRNE(again->getID(), "a.img") << "made unique";
    EXPECT_EQ(std::string(again->getID()).rfind("a.img", 0), 0u);

    EXPECT_EQ(PFileParser::loadFile("tex/c.img", database, &result), nullptr);
    EXPECT_EQ(result, PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(PFileParser::loadFile("tex/none.img", database, &result), nullptr);
    EXPECT_EQ(result, PE_FILE_NOT_FOUND);
    EXPECT_EQ(PFileParser::loadFile("tex/a.img", nullptr, &result), nullptr) << "no folder to look in";
    EXPECT_EQ(result, PE_FILE_NOT_FOUND);
    EXPECT_EQ(PFileParser::loadFile(nullptr, database, &result), nullptr);
    EXPECT_EQ(result, PE_NULL_POINTER);
}

// buildFileURL searches like the file search, then tries "file:" + name, or the working folder for a bare
// name.
TEST_F(SearchPathTest, BuildFileURLFallsBackToTheWorkingFolder) {
    temp.write("shaders/lit.txt", "lit");
    temp.write("plain.txt", "plain");
    temp.write("own/own.txt", "own");
    PDatabase* database = makeDatabase("shaded.vrdx", url("/own"));
    ASSERT_EQ(chdir(temp.path.c_str()), 0);
    char folder[PATH_MAX];
    ASSERT_NE(getcwd(folder, sizeof(folder)), nullptr);

    EXPECT_EQ(opened(PStream::buildFileURL("own.txt", database)), "own@" + url("/own"));
    EXPECT_EQ(opened(PStream::buildFileURL("shaders/lit.txt", database)), "lit@file:shaders");
    EXPECT_EQ(opened(PStream::buildFileURL("plain.txt", nullptr)), "plain@file:" + std::string(folder));
    EXPECT_EQ(PStream::buildFileURL("missing.txt", database), nullptr);
    EXPECT_EQ(PStream::buildFileURL(nullptr, database), nullptr);
}

} // namespace VRDX::Testing
