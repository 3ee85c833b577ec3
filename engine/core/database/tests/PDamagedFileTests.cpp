#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/core/database/PBinaryObject.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/tests/SceneLoadTest.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/streams/PFileParser.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/streams/PStreamHandle.h"
#include "engine/core/types/PEngineSettings.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// One gzip member of the bytes made by zlib, with the header fields asked for.
struct Header {
    std::string extra;
    std::string comment;
    bool headerCrc = false;
};

std::string gzipMember(const std::string& bytes, int level, const Header& header = {}) {
    z_stream stream = {};
    EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    gz_header fields = {};
    fields.os = 3;
    fields.extra = header.extra.empty() ? Z_NULL : (Bytef*)header.extra.data();
    fields.extra_len = (uInt)header.extra.size();
    fields.comment = header.comment.empty() ? Z_NULL : (Bytef*)header.comment.c_str();
    fields.hcrc = header.headerCrc ? 1 : 0;
    EXPECT_EQ(deflateSetHeader(&stream, &fields), Z_OK);
    std::string out(deflateBound(&stream, (uLong)bytes.size()) + 1024, '\0');
    stream.next_in = (Bytef*)bytes.data();
    stream.avail_in = (uInt)bytes.size();
    stream.next_out = (Bytef*)out.data();
    stream.avail_out = (uInt)out.size();
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// zlib's verdict on a file: true when it is whole gzip members, one after another, whose bytes go to out.
bool zlibReads(const std::string& file, std::string* out) {
    out->clear();
    size_t at = 0;
    std::string piece(1 << 16, '\0');
    while (at < file.size()) {
        z_stream stream = {};
        if (inflateInit2(&stream, 15 + 16) != Z_OK) {
            return false;
        }
        stream.next_in = (Bytef*)file.data() + at;
        stream.avail_in = (uInt)(file.size() - at);
        int result;
        do {
            stream.next_out = (Bytef*)piece.data();
            stream.avail_out = (uInt)piece.size();
            result = inflate(&stream, Z_NO_FLUSH);
            out->append(piece.data(), piece.size() - stream.avail_out);
        } while (result == Z_OK);
        at = file.size() - stream.avail_in;
        inflateEnd(&stream);
        if (result != Z_STREAM_END) {
            return false;
        }
    }
    return true;
}

std::string randomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = (char)(random() & 0xFF);
    }
    return bytes;
}

std::string text(size_t size) {
    std::string lines;
    for (uint32_t i = 0; lines.size() < size; i++) {
        lines += join("zombie ", i * 7919 % 1000, " shambles down the street\n");
    }
    lines.resize(size);
    return lines;
}

// A gzip file and the bytes it holds.
struct GzipCase {
    std::string name;
    std::string file;
    std::string plain;
};

class DamagedFileTest : public SceneLoadTest {
protected:
    // Every kind of gzip file that must read right, made by zlib.
    std::vector<GzipCase> gzipCases() {
        writeScene(temp, "scene.vrdx", {{"first", 11, ""}, {"second", 22, "#first"}});
        const std::string scene = temp.read("scene.vrdx");
        const std::string words = text(300000);
        const std::string binary = randomBytes(20000, 1) + std::string(40000, '\0') + randomBytes(20000, 2);
        const std::string noise = randomBytes(100000, 3);
        return {
            {"text", gzipMember(words, 9), words},
            {"binary", gzipMember(binary, 6), binary},
            {"incompressible", gzipMember(noise, 6), noise},
            {"stored", gzipMember(words.substr(0, 70000), 0), words.substr(0, 70000)},
            {"empty", gzipMember("", 6), ""},
            {"one byte", gzipMember("Z", 6), "Z"},
            {"extra, comment and header CRC",
             gzipMember(words.substr(0, 5000), 6, {std::string("AB\x04\x00xyzw", 8), "made by zlib", true}),
             words.substr(0, 5000)},
            {"two members", gzipMember(words.substr(0, 100000), 6) + gzipMember(binary, 1),
             words.substr(0, 100000) + binary},
            {"a scene in two members", gzipMember(scene.substr(0, 50), 9) + gzipMember(scene.substr(50), 9),
             scene},
            {"a scene", gzipMember(scene, 9), scene},
        };
    }

    // The bytes the stream layer hands out for the file, and its status once they are read.
    std::string readThroughStreams(const std::string& name, PResult* status) {
        PStreamHandle stream(PStream::open(name.c_str(), ("file:" + temp.path).c_str(), true));
        if (!stream.isOpen()) {
            *status = PE_FILE_NOT_FOUND;
            return "";
        }
        size_t size = 0;
        void* bytes = stream->readEntireStream(&size, false);
        std::string read((const char*)bytes, size);
        PMemory::free(bytes);
        *status = stream->finishReading();
        return read;
    }

    PResult load(const std::string& name, PDatabaseKey* id) {
        *id = 0;
        return loadDatabase((temp.path + "/" + name).c_str(), id, false, true);
    }

    // The bytes the load made: the test objects of a scene, or the one binary object of anything else.
    static std::string loadedBytes(PDatabaseKey id) {
        PDatabase* database = PLinkResolver::findDatabase(id);
        if (PBinaryObject* object = castTo<PBinaryObject>(database->findObject("object"))) {
            return std::string((const char*)object->getData(), object->getSize());
        }
        PTestObject* first = castTo<PTestObject>(database->findObject("first"));
        PTestObject* second = castTo<PTestObject>(database->findObject("second"));
        if (first == nullptr || second == nullptr || second->link != first) {
            return "<not the scene>";
        }
        return join("scene ", first->value, " ", second->value);
    }

    TempFolder temp;
};

} // namespace

// Each file reads back exactly its bytes through the stream layer and loads: a scene as its objects,
// anything else as one binary object holding the bytes.
TEST_F(DamagedFileTest, GzipFilesFromZlibReadAndLoad) {
    for (const GzipCase& c : gzipCases()) {
        SCOPED_TRACE(c.name);
        temp.write("sound.gz", c.file);
        PResult status = PE_UNKNOWN_ERROR;
        EXPECT_TRUE(readThroughStreams("sound.gz", &status) == c.plain);
        EXPECT_EQ(status, PE_NO_ERROR);
        PDatabaseKey id = 0;
        const bool scene = c.name.find("scene") != std::string::npos;
        const bool tooShort = c.plain.size() < 8;
        EXPECT_EQ(load("sound.gz", &id), tooShort ? PE_CORRUPT_DATA : PE_NO_ERROR);
        if (id != 0) {
            EXPECT_TRUE(loadedBytes(id) == (scene ? "scene 11 22" : c.plain));
            EXPECT_EQ(unloadDatabaseAndDependencies(id), PE_NO_ERROR);
        }
        EXPECT_EQ(countSceneDatabases(), 0u);
    }
}

// A flipped byte in the compressed data or the trailer, or a cut anywhere, fails through the stream (its
// status) and through every loader: the scene load and the file parsers answer the stream's code, and no
// database or object is left behind.
TEST_F(DamagedFileTest, DamagedGzipFilesNeverLoad) {
    PDatabase* images = nullptr;
    {
        PResult result = PE_NO_ERROR;
        const PDatabaseKey key = PDatabase::createDatabase("images", ("file:" + temp.path).c_str(), &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        images = PLinkResolver::findDatabase(key);
    }
    std::mt19937 random(7);
    uint32_t damaged = 0;
    for (const GzipCase& c : gzipCases()) {
        const std::string& file = c.file;
        const size_t header = 10;
        struct Damage {
            std::string what;
            std::string bytes;
            PResult code;
        };
        std::vector<Damage> damages;
        for (int i = 0; i < 3; i++) {
            // A byte of the compressed data: a flip can decode to other bytes without a decoding error.
            const size_t at = header + random() % (file.size() - header - 8);
            std::string bytes = file;
            bytes[at] = (char)(bytes[at] ^ (1 << (random() % 8)));
            damages.push_back({join("data byte ", at), bytes, PE_NO_ERROR});
        }
        for (size_t at : {file.size() - 8, file.size() - 5, file.size() - 4, file.size() - 1}) {
            std::string bytes = file;
            bytes[at] = (char)(bytes[at] ^ 0x10);
            damages.push_back({join("trailer byte ", at), bytes, PE_CORRUPT_DATA});
        }
        for (size_t cut : {(size_t)2, (size_t)11, file.size() / 2, file.size() - 8, file.size() - 1}) {
            if (cut < file.size()) {
                damages.push_back(
                    {join("cut at ", cut), file.substr(0, cut), PE_INSUFFICIENT_DATA});
            }
        }
        damages.push_back({"trailing garbage", file + "GARBAGE", PE_CORRUPT_DATA});
        for (const Damage& d : damages) {
            SCOPED_TRACE(c.name + ": " + d.what);
            // A flip in bits the format ignores, or a cut between members, leaves a whole gzip file.
            std::string whole;
            if (zlibReads(d.bytes, &whole)) {
                continue;
            }
            temp.write("bad.gz", d.bytes);
            PResult status = PE_NO_ERROR;
            (void)readThroughStreams("bad.gz", &status);
            if (d.code != PE_NO_ERROR) {
                EXPECT_EQ(status, d.code);
            } else {
                EXPECT_TRUE(status == PE_CORRUPT_DATA || status == PE_INSUFFICIENT_DATA) << status;
            }
            PDatabaseKey id = 0;
            EXPECT_EQ(load("bad.gz", &id), status);
            EXPECT_EQ(id, 0u);
            PResult result = PE_NO_ERROR;
            EXPECT_EQ(PFileParser::loadFile("bad.gz", images, &result), nullptr);
            EXPECT_EQ(result, status);
            EXPECT_EQ(countSceneDatabases(), 1u) << "only the images database";
            EXPECT_EQ(countObjects(images), 0u);
            damaged++;
        }
    }
    EXPECT_GT(damaged, 100u);
}

// Plain files too short for the gzip mark open and read back; too short for any scene they are the format
// error, not a missing or refused file.
TEST_F(DamagedFileTest, TinyPlainFilesOpenAndAreTheFormatError) {
    for (const std::string& bytes : {std::string(), std::string("\x1F"), std::string("VRDX\n12")}) {
        SCOPED_TRACE(std::to_string(bytes.size()) + " bytes");
        temp.write("tiny.vrdx", bytes);
        PResult status = PE_UNKNOWN_ERROR;
        EXPECT_EQ(readThroughStreams("tiny.vrdx", &status), bytes);
        EXPECT_EQ(status, PE_NO_ERROR);
        PDatabaseKey id = 0;
        EXPECT_EQ(load("tiny.vrdx", &id), PE_CORRUPT_DATA);
        EXPECT_EQ(countSceneDatabases(), 0u);
    }
}

// A million user data entries on one object, from a small gzip file: the appends take no walk, so the file
// loads in linear time (a walk per append took more than ten minutes) and unloads again.
TEST_F(DamagedFileTest, AMillionUserDataEntriesLoadInLinearTime) {
    const uint32_t ENTRIES = 1000000;
    {
        PResult result = PE_NO_ERROR;
        const PDatabaseKey key =
            PDatabase::createDatabase("many.vrdx", ("file:" + temp.path).c_str(), &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        PDatabase* database = PLinkResolver::findDatabase(key);
        PTestObject* target = database->createObject<PTestObject>("target", nullptr);
        PTestObject* holder = database->createObject<PTestObject>("holder", nullptr);
        for (uint32_t i = 0; i < ENTRIES; i++) {
            PObject* attached = i % 2 == 0 ? target : holder;
            ASSERT_EQ(holder->addUserData(attached, PLinkHandler::getDefault()), PE_NO_ERROR);
        }
        ASSERT_EQ(saveDatabase(key, true), PE_NO_ERROR);
        ASSERT_EQ(PLinkResolver::deleteDatabase(key), PE_NO_ERROR);
    }
    temp.write("many.vrdx.gz", gzipMember(temp.read("many.vrdx"), 9));
    EXPECT_LT(temp.read("many.vrdx.gz").size(), 200000u) << "a small file on disk";
    PDatabaseKey id = 0;
    ASSERT_EQ(load("many.vrdx.gz", &id), PE_NO_ERROR);
    PDatabase* database = PLinkResolver::findDatabase(id);
    PObject* holder = database->findObject("holder");
    PObject* target = database->findObject("target");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->getFirstUserData(), target);
    EXPECT_EQ(holder->getNextUserData(target), holder) << "in file order";
    EXPECT_EQ(unloadDatabaseAndDependencies(id), PE_NO_ERROR);
}

// Content of no scene is one binary object only up to the load size limit: beyond it the load is refused
// (PE_OUT_OF_RANGE) after reading no more than the limit, so a 1 MB file that decodes to 1 GiB costs no
// more than the limit.
TEST_F(DamagedFileTest, OpaqueContentBeyondTheLimitIsRefused) {
    EXPECT_EQ(getLoadSizeLimit(), DEFAULT_LOAD_SIZE_LIMIT);
    const std::string zeros(16u << 20, '\0');
    const std::string member = gzipMember(zeros, 9);
    std::string bomb;
    for (int i = 0; i < 64; i++) {
        bomb += member;                         // 64 members of 16 MiB: 1 GiB
    }
    EXPECT_LT(bomb.size(), 2u << 20);
    temp.write("bomb.gz", bomb);
    PDatabaseKey id = 0;
    EXPECT_EQ(load("bomb.gz", &id), PE_OUT_OF_RANGE);
    EXPECT_EQ(countSceneDatabases(), 0u);

    // The application sets the limit; at it a file loads, one byte more is refused.
    setLoadSizeLimit(100000);
    temp.write("at.bin", std::string(100000, 'a'));
    temp.write("over.bin", std::string(100001, 'a'));
    EXPECT_EQ(load("at.bin", &id), PE_NO_ERROR);
    EXPECT_EQ(loadedBytes(id).size(), 100000u);
    EXPECT_EQ(load("over.bin", &id), PE_OUT_OF_RANGE);
    // A binary object's data counts the same.
    {
        PResult result = PE_NO_ERROR;
        const PDatabaseKey key =
            PDatabase::createDatabase("blob.vrdx", ("file:" + temp.path).c_str(), &result);
        PBinaryObject* blob = PLinkResolver::findDatabase(key)->createBinaryObject("blob", &result);
        ASSERT_EQ(blob->setData(100001, nullptr, true), PE_NO_ERROR);
        std::memset(blob->getData(), 'b', blob->getSize());
        ASSERT_EQ(saveDatabase(key, true), PE_NO_ERROR);
        ASSERT_EQ(PLinkResolver::deleteDatabase(key), PE_NO_ERROR);
    }
    EXPECT_EQ(load("blob.vrdx", &id), PE_OUT_OF_RANGE);
    // No size is ever narrowed: the limit holds at most what a binary object's 32-bit size can say.
    setLoadSizeLimit(5ull << 30);
    EXPECT_EQ(getLoadSizeLimit(), (uint64_t)UINT32_MAX);
    setLoadSizeLimit(DEFAULT_LOAD_SIZE_LIMIT);
}

} // namespace VRDX::Testing
