#include "tools/content/ModifierNetworkFixture.h"

#include "engine/modifiers/PModifierNetwork.h"
#include "tools/content/SceneFile.h"

namespace VRDX::Tools {

namespace {

struct Connection {
    uint32_t entry, input, source, output;
};

// A built network of the named modifiers with the connections; false when a step fails.
bool makeNetwork(PDatabase* database, const char* id, std::initializer_list<const char*> modifiers,
                 std::initializer_list<Connection> connections, uint32_t strategy) {
    PModifierNetwork* network = PModifierNetwork::create(database, id, nullptr);
    if (network == nullptr || network->setModifierCount((uint32_t)modifiers.size()) != PE_NO_ERROR) {
        return false;
    }
    uint32_t entry = 0;
    for (const char* name : modifiers) {
        const PModifier* modifier = PModifier::findModifier(name);
        if (modifier == nullptr || network->setModifier(entry++, modifier) != PE_NO_ERROR) {
            return false;
        }
    }
    for (const Connection& c : connections) {
        if (network->connect(c.entry, c.input, c.source, c.output) != PE_NO_ERROR) {
            return false;
        }
    }
    network->setStreamingStrategy(strategy);
    return network->build() == PE_NO_ERROR;
}

bool build(PDatabase* database) {
    return makeNetwork(
               database, "skinLitPacked",
               {"Skin", "WorldScreenTransform", "BasicWorldLight", "Float4ToUByte4", "UByte4ToFloat4"},
               {{1, 0, 0, 0}, {2, 0, 0, 0}, {2, 1, 0, 1}, {3, 0, 2, 0}, {4, 0, 3, 0}},
               PModifierNetwork::LARGE_BATCHES) &&
           makeNetwork(database, "transformOnly", {"ScreenTransform"}, {}, PModifierNetwork::REDUCE_LATENCY);
}

} // namespace

bool ModifierNetworkFixture::write(const std::string& root, bool storeNames, int* fileCount) {
    return SceneFile::writeBinaryAndXml(root, "modifiers.vrdx", SceneFile::BINARY_GZIP, storeNames, build,
                                        fileCount);
}

} // namespace VRDX::Tools
