/*
 * Decodes a finished binary scene file into plain structures, so that tests can check its layout
 * without the engine's own parser. decodeScene reads the magic, the counts and the schema, which
 * fills the id-to-name maps, and then walks the nodes by recursion, turning ids back into names.
 * All reads go through one Cursor, whose ok flag drops at the first short read and stays down, so
 * the loops end by themselves. Nodes are stored parent before child, with their depth, and
 * DecodedFile::find searches that flat list.
 */
#include "engine/core/database/tests/BinaryTest.h"

#include <algorithm>
#include <functional>

namespace VRDX::Testing {

namespace {

struct Cursor {
    const std::string& bytes;
    size_t at = 0;
    bool ok = true;

    // The bound is tested as n against the bytes left, since at + n could wrap for a huge length.
    // After a failure nothing more is consumed.
    std::string take(size_t n) {
        if (!ok || n > bytes.size() - at) {
            ok = false;
            return "";
        }
        at += n;
        return bytes.substr(at - n, n);
    }
    // Big-endian: the bytes 00 00 01 02 give 258. A failed take yields an empty field and so 0.
    uint32_t number() {
        const std::string field = take(4);
        uint32_t value = 0;
        for (char c : field) {
            value = value << 8 | (uint8_t)c;
        }
        return value;
    }
};

} // namespace

const DecodedNode* DecodedFile::find(const std::string& element, const std::string& id) const {
    for (const DecodedNode& node : nodes) {
        auto text = node.attributes.find("id");
        // A text value is kept raw with its four-byte length in front, so the id "a" is stored as
        // five bytes and compared from offset 4.
        if (node.element == element && text != node.attributes.end() && text->second.size() >= 4 &&
            text->second.substr(4) == id) {
            return &node;
        }
    }
    return nullptr;
}

DecodedFile decodeScene(const std::string& bytes, const std::vector<std::string>& dataElements) {
    DecodedFile file;
    Cursor cursor{bytes};
    if (cursor.take(4) != "VRDX") {
        return file;
    }
    file.restLength = cursor.number();
    file.attributeCountField = cursor.number();
    const uint32_t elementCount = cursor.number();
    std::map<uint32_t, std::string> elementById;
    std::map<uint32_t, std::string> attributeById;
    for (uint32_t i = 0; i < elementCount && cursor.ok; i++) {
        const uint32_t id = cursor.number();
        const std::string name = cursor.take(cursor.number());
        file.elementNames.push_back(name);
        file.elementIds[name] = id;
        elementById[id] = name;
        const uint32_t attributes = cursor.number();
        std::vector<std::string>& own = file.ownAttributes[name];
        for (uint32_t j = 0; j < attributes && cursor.ok; j++) {
            const uint32_t attributeId = cursor.number();
            const std::string attributeName = cursor.take(cursor.number());
            own.push_back(attributeName);
            file.attributeIds[attributeName] = attributeId;
            attributeById[attributeId] = attributeName;
        }
    }
    std::function<void(size_t, int)> walk = [&](size_t end, int depth) {
        while (cursor.ok && cursor.at < end) {
            DecodedNode node;
            node.element = elementById[cursor.number()];
            node.depth = depth;
            const uint32_t nodeSize = cursor.number();
            // The node size counts from behind its own field and so includes the four bytes of the
            // block size read next: 12 attribute bytes and no content make 16.
            const size_t nodeEnd = cursor.at + nodeSize;
            const uint32_t blockSize = cursor.number();
            const size_t blockEnd = cursor.at + blockSize;
            while (cursor.ok && cursor.at < blockEnd) {
                const std::string& name = attributeById[cursor.number()];
                node.attributes[name] = cursor.take(cursor.number());
            }
            const bool data =
                std::find(dataElements.begin(), dataElements.end(), node.element) != dataElements.end();
            // The content of a data element is raw bytes, so it is taken whole; walking it would
            // read it as node heads.
            if (data) {
                node.data = cursor.take(nodeEnd - cursor.at);
            }
            file.nodes.push_back(node);
            if (!data) {
                walk(nodeEnd, depth + 1);
            }
            // Children must end exactly where their parent's size says, neither short of it nor
            // beyond.
            cursor.ok = cursor.ok && cursor.at == nodeEnd;
        }
    };
    walk(bytes.size(), 0);
    file.ok = cursor.ok && cursor.at == bytes.size() && file.restLength == bytes.size() - 8;
    return file;
}

} // namespace VRDX::Testing
