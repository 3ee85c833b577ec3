#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/database/PBinaryObject.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PUserAttributeList.h"
#include "engine/core/database/PUserAttributeSemantic.h"
#include "engine/core/database/tests/SceneFileTest.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/database/PTestDataObject.h"
#include "testing/database/PTestObject.h"
#include "testing/streams/MemoryStream.h"

namespace VRDX::Testing {

// Hand-made binary scene files: numbers big-endian, names as length + bytes. finish() writes the rest
// length (bytes after offset 8) unless a test fixes it with restLength().
class SceneBytes {
public:
    SceneBytes& u32(uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes += (char)(value >> shift);
        }
        return *this;
    }
    SceneBytes& raw(const std::string& text) {
        bytes += text;
        return *this;
    }
    SceneBytes& name(const std::string& text) { return u32((uint32_t)text.size()).raw(text); }
    // The head: magic, rest length (written by finish), attribute count field, element count.
    SceneBytes& head(uint32_t attributeCountField, uint32_t elementCount) {
        return raw("VRDX").u32(0).u32(attributeCountField).u32(elementCount);
    }
    SceneBytes& element(uint32_t id, const std::string& elementName, uint32_t attributeEntries) {
        return u32(id).name(elementName).u32(attributeEntries);
    }
    SceneBytes& attribute(uint32_t id, const std::string& attributeName) {
        return u32(id).name(attributeName);
    }
    // A node whose attribute block and content are given as bytes.
    SceneBytes& node(uint32_t id, const std::string& attributes, const std::string& content = "") {
        return u32(id)
            .u32((uint32_t)(4 + attributes.size() + content.size()))
            .u32((uint32_t)attributes.size())
            .raw(attributes)
            .raw(content);
    }
    SceneBytes& restLength(uint32_t value) {
        fixedRest = true;
        for (int i = 0; i < 4; i++) {
            bytes[4 + i] = (char)(value >> (24 - 8 * i));
        }
        return *this;
    }
    std::string finish() {
        if (!fixedRest && bytes.size() >= 8) {
            const uint32_t rest = (uint32_t)(bytes.size() - 8);
            for (int i = 0; i < 4; i++) {
                bytes[4 + i] = (char)(rest >> (24 - 8 * i));
            }
        }
        return bytes;
    }

    static std::string number(uint32_t value) { return SceneBytes().u32(value).bytes; }
    static std::string intRecord(uint32_t id, int32_t value) {
        return SceneBytes().u32(id).u32(4).u32((uint32_t)value).bytes;
    }
    static std::string textRecord(uint32_t id, const std::string& text) {
        return SceneBytes().u32(id).u32((uint32_t)text.size() + 4).name(text).bytes;
    }

    std::string bytes;

private:
    bool fixedRest = false;
};

// An independent reading of a binary file for layout checks: the header, the schema, and every node with
// its depth, its attribute values as raw bytes by name, and the content of the data elements named.
struct DecodedNode {
    std::string element;
    int depth;
    std::map<std::string, std::string> attributes;
    std::string data;
};

struct DecodedFile {
    bool ok = false;
    uint32_t restLength = 0;
    uint32_t attributeCountField = 0;
    std::vector<std::string> elementNames;                         // in entry order
    std::map<std::string, std::vector<std::string>> ownAttributes; // element -> its attribute names
    std::map<std::string, uint32_t> elementIds;
    std::map<std::string, uint32_t> attributeIds;
    std::vector<DecodedNode> nodes;

    const DecodedNode* find(const std::string& element, const std::string& id) const;
};

DecodedFile decodeScene(const std::string& bytes, const std::vector<std::string>& dataElements);

// The scene-file test runtime, saving binary files.
class BinaryTest : public SceneFileTest {
protected:
    static std::string save(PDatabase* database) { return savedBytes(database, true); }
};

} // namespace VRDX::Testing
