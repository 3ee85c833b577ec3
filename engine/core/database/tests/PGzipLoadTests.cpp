#include <cstdlib>
#include <string>

#include "engine/core/database/PBinaryObject.h"
#include "engine/core/database/tests/SceneLoadTest.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/streams/PStreamHandle.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// Gzip files from the gzip program and from zlib at every level, of a plain text file (which loads as one
// binary object holding its bytes), an XML scene and a binary scene, read through the stream filter and
// loaded.
class GzipLoadTest : public SceneLoadTest {
protected:
    struct Original {
        std::string name;
        std::string bytes;
        bool scene;
    };

    std::vector<Original> originals() {
        std::string text;
        for (int i = 0; i < 400; i++) {
            text += join("line ", i * 7919 % 1000, ": the zombies are coming\n");
        }
        writeScene(temp, "scene.vrdx", {{"first", 11, ""}, {"second", 22, "#first"}});
        writeScene(temp, "text.vrdx", {{"first", 11, ""}, {"second", 22, "#first"}}, false, true);
        return {{"notes.txt", text, false},
                {"scene.vrdx", temp.read("scene.vrdx"), true},
                {"text.vrdx", temp.read("text.vrdx"), true}};
    }

    // The bytes the stream layer delivers for the file.
    std::string readThroughStreams(const std::string& name) {
        PStreamHandle stream(PStream::open(name.c_str(), ("file:" + temp.path).c_str(), true));
        if (!stream.isOpen()) {
            return "<no stream>";
        }
        size_t size = 0;
        void* bytes = stream->readEntireStream(&size, false);
        std::string text((const char*)bytes, size);
        PMemory::free(bytes);
        return text;
    }

    // Loads the file and checks the database holds the original.
    void expectLoads(const std::string& name, const Original& original) {
        PDatabaseKey id = 0;
        ASSERT_EQ(loadDatabase((temp.path + "/" + name).c_str(), &id, false, true), PE_NO_ERROR) << name;
        PDatabase* database = PLinkResolver::findDatabase(id);
        EXPECT_EQ(database->getName(), name);
        if (original.scene) {
            PTestObject* second = castTo<PTestObject>(database->findObject("second"));
            ASSERT_NE(second, nullptr) << name;
            EXPECT_EQ(second->value, 22);
            EXPECT_EQ(second->link, database->findObject("first"));
        } else {
            PBinaryObject* object = castTo<PBinaryObject>(database->findObject("object"));
            ASSERT_NE(object, nullptr) << name;
            EXPECT_EQ(std::string((const char*)object->getData(), object->getSize()), original.bytes) << name;
        }
        EXPECT_EQ(unloadDatabaseAndDependencies(id), PE_NO_ERROR);
    }

    TempFolder temp;
};

} // namespace

TEST_F(GzipLoadTest, ZlibFilesAtEveryLevelDecodeAndLoad) {
    for (const Original& original : originals()) {
        for (int level = 1; level <= 9; level++) {
            const std::string name = original.name + "." + std::to_string(level) + ".gz";
            const std::string packed = compress(original.bytes, level);
            ASSERT_EQ(packed.substr(0, 2), "\x1f\x8b");
            temp.write(name, packed);
            EXPECT_EQ(readThroughStreams(name), original.bytes) << name;
            expectLoads(name, original);
        }
    }
}

// The gzip program stores the file's name in the header (FNAME), which the filter passes over.
TEST_F(GzipLoadTest, GzipProgramFilesDecodeAndLoad) {
    for (const Original& original : originals()) {
        temp.write(original.name, original.bytes);
        const std::string command = "gzip -k -f '" + temp.path + "/" + original.name + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << "the gzip program is needed: " << command;
        const std::string name = original.name + ".gz";
        const std::string packed = temp.read(name);
        ASSERT_GT(packed.size(), 10u);
        EXPECT_EQ(packed[3] & 0x08, 0x08) << "FNAME";
        EXPECT_EQ(readThroughStreams(name), original.bytes) << name;
        expectLoads(name, original);
    }
}

// Only the gzip magic is decoded: a zlib stream (78 9C) is read as it is, and loads as opaque bytes.
TEST_F(GzipLoadTest, ZlibStreamIsReadAsItIs) {
    const Original original = originals()[1];
    const std::string packed = compress(original.bytes, 6, true);
    ASSERT_EQ(packed.substr(0, 2), "\x78\x9c");
    temp.write("scene.zlib", packed);
    EXPECT_EQ(readThroughStreams("scene.zlib"), packed);
    expectLoads("scene.zlib", {"scene.zlib", packed, false});
}

} // namespace VRDX::Testing
