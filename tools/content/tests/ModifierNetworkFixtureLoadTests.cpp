/*
 * Checks that modifier networks loaded from a compressed scene and from its XML counterpart are
 * ready to run and give the expected vertices. The first test looks only at structure: modifier
 * order, stream counts, output size and wiring. The other two run an instance: update it for a
 * traversal, start processing into a caller-owned buffer, poll until finished, then read the
 * dynamic stream. The animated test puts a player in front of that path, so global time and the
 * database's animation update must come before the mesh is updated.
 */
#include <string>
#include <vector>

#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/memory/PScratchAllocator.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/modifiers/PMorphModifiers.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderStream.h"
#include "testing/SeedCorpus.h"
#include "tools/content/tests/ContentLoadTest.h"

namespace VRDX::Testing {

namespace {

const char* const MODIFIER_FILES[] = {"scenes/modifiers.vrdx.gz", "scenes/xml/modifiers.vrdx"};

class ModifierFixtureLoad : public ContentLoadTest {
protected:
    // A failed lookup is recorded with the id but does not stop the test, since EXPECT cannot
    // abort the caller. Null is still returned, so callers assert on the result before they
    // dereference it.
    static const PModifierNetwork* network(PDatabase* database, const char* id) {
        const PModifierNetwork* found = castTo<PModifierNetwork>(database->findObject(id));
        EXPECT_NE(found, nullptr) << id;
        return found;
    }

    // Keeps the network's own modifier order, so comparing the result checks the sequence of the
    // chain as well as its members.
    static std::vector<std::string> names(const PModifierNetwork* network) {
        std::vector<std::string> result;
        for (uint32_t e = 0; e < network->getModifierCount(); e++) {
            result.push_back(network->getModifier(e)->getName());
        }
        return result;
    }
};

} // namespace

// Each file is held to the same literal values instead of to the other file, so a mistake shared
// by both codecs still shows.
TEST_F(ModifierFixtureLoad, BothFilesHoldTheSameBuiltNetworks) {
    for (const char* file : MODIFIER_FILES) {
        SCOPED_TRACE(file);
        PDatabase* database = loadScene(file);
        ASSERT_NE(database, nullptr);
        const PModifierNetwork* lit = network(database, "skinLitPacked");
        ASSERT_NE(lit, nullptr);
        // Nothing here calls a build, so the network has to come out of the load already built.
        EXPECT_TRUE(lit->isBuilt());
        EXPECT_EQ(names(lit), (std::vector<std::string>{"Skin", "WorldScreenTransform", "BasicWorldLight",
                                                        "Float4ToUByte4", "UByte4ToFloat4"}));
        EXPECT_EQ(lit->getStreamingStrategy(), (uint32_t)PModifierNetwork::LARGE_BATCHES);
        EXPECT_EQ(lit->getNetworkInputCount(), 4u);
        ASSERT_EQ(lit->getNetworkOutputCount(), 6u);
        // One term for each of the six outputs, in bytes per vertex: 76 in total.
        EXPECT_EQ(lit->getOutputBytes(), 12u + 12 + 16 + 16 + 4 + 16);
        EXPECT_EQ(lit->getNetworkOutput(3)->renderDataType, &PRenderDataType::color);
        // Entries count from zero: entry 4 is UByte4ToFloat4, and its first input must come from
        // entry 3, Float4ToUByte4, so the packed value is unpacked again.
        EXPECT_EQ(lit->getEntry(4)->connections[0].sourceEntry, 3u);

        const PModifierNetwork* plain = network(database, "transformOnly");
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(names(plain), std::vector<std::string>{"ScreenTransform"});
        EXPECT_EQ(plain->getStreamingStrategy(), (uint32_t)PModifierNetwork::REDUCE_LATENCY);
    }
}

// The morph fixture loads built and blends its three shapes by the weights datum on the worker pool:
// 0.5 base + 0.25 tall + 0.25 wide.
TEST_F(ModifierFixtureLoad, MorphFixtureBlendsItsShapes) {
    for (const char* file : MODIFIER_FILES) {
        SCOPED_TRACE(file);
        PDatabase* database = loadScene(file);
        ASSERT_NE(database, nullptr);
        PModifierNetworkInstance* instance = find<PModifierNetworkInstance>(database, "morphInstance");
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(instance->rebuild(), PE_NO_ERROR);
        EXPECT_EQ(instance->getSourceCount(), 3u);
        const auto* weights = castTo<PMorphModifierWeightsUserDataObject>(instance->getFirstUserData());
        ASSERT_NE(weights, nullptr);
        EXPECT_EQ(weights->getWeight(1), 0.25f);

        // The instance reports its need in bytes, so the count is divided by the float size. The
        // vector has to stay alive and unresized until the stream has been read, because
        // processing gets only its raw pointer.
        std::vector<float> output(instance->getVertexBytesNeeded() / sizeof(float));
        ASSERT_TRUE(instance->updateForTraversal(1, nullptr));
        ASSERT_TRUE(instance->startProcessing(nullptr, output.data(), nullptr));
        // Processing may still be running when startProcessing returns, so the element count and
        // the stream are read only after this poll ends.
        while (!instance->isProcessingFinished(nullptr)) {
        }
        ASSERT_EQ(instance->getLastElementCount(), 4u);
        // For the corner (1, 1, 0), x is 0.5 * 1 + 0.25 * 1 + 0.25 * 2 = 1.25, and y is 1.25 in
        // the same way from the tall shape. These values and weights are exact in binary floating
        // point, which is why exact comparison works.
        const float expected[4][3] = {{0, 0, 0}, {1.25f, 0, 0}, {0, 1.25f, 0}, {1.25f, 1.25f, 0}};
        const float* blended = (const float*)instance->getDynamicStreams().get(0)->getElementData();
        for (uint32_t v = 0; v < 4; v++) {
            for (uint32_t k = 0; k < 3; k++) {
                EXPECT_EQ(blended[3 * v + k], expected[v][k]) << v << " " << k;
            }
        }
    }
}

// The animated morph: the morph-target network plays its keys into the instance's "weights" and the blended
// quad takes each key's shape in turn (the base, the tall one, the wide one, the base), loaded from both files.
TEST_F(ModifierFixtureLoad, AnimatedMorphFollowsItsKeys) {
    // The slot buffer is installed through a static call that takes a raw pointer, so the vector
    // is declared outside the file loop and serves both files.
    std::vector<PAnimationSlotValue> slotMemory(1024, PAnimationSlotValue{});
    PAnimationNetworkInstance::setSlotBufferMemory(slotMemory.data(), (uint32_t)slotMemory.size());
    // Vertex v of the base quad is (v & 1, v >> 1, 0); the tall shape raises the top edge to 2, the wide one
    // moves the right edge out to 2.
    const float shapes[3][4][3] = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                                   {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {1, 2, 0}},
                                   {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}}};
    // Maps each key to a row of shapes. Key 3 returns to row 0, which shows that the earlier
    // weights are replaced and do not pile up.
    const uint32_t keyShapes[4] = {0, 1, 2, 0};
    // Runs on across both files, from 1 to 8, so no update repeats an earlier traversal number.
    uint32_t stamp = 0;
    for (const char* file : MODIFIER_FILES) {
        SCOPED_TRACE(file);
        PDatabase* database = loadScene(file);
        ASSERT_NE(database, nullptr);
        PModifierNetworkInstance* mesh = find<PModifierNetworkInstance>(database, "morphAnimated");
        PAnimationNetworkInstance* player = find<PAnimationNetworkInstance>(database, "morphAnimation");
        ASSERT_NE(mesh, nullptr);
        ASSERT_NE(player, nullptr);
        ASSERT_EQ(player->getBindingCount(), 1u);
        // The binding must point at this very mesh, otherwise the keys would play into another
        // object and the blended quad would not follow them.
        EXPECT_EQ(player->getBinding(0)->object, mesh);
        for (uint32_t key = 0; key < 4; key++) {
            SCOPED_TRACE(key);
            // Time is set first, then the scratch frame is renewed, then the animation writes the
            // weights. The mesh update below comes last so that it blends the weights of this key.
            PTimeController::setGlobalTime((float)key);
            ASSERT_EQ(PScratchAllocator::get().newFrame(), PE_NO_ERROR);
            database->updateAnimation();
            std::vector<float> output(mesh->getVertexBytesNeeded() / sizeof(float));
            ASSERT_TRUE(mesh->updateForTraversal(++stamp, nullptr));
            ASSERT_TRUE(mesh->startProcessing(nullptr, output.data(), nullptr));
            while (!mesh->isProcessingFinished(nullptr)) {
            }
            ASSERT_EQ(mesh->getLastElementCount(), 4u);
            const float* blended = (const float*)mesh->getDynamicStreams().get(0)->getElementData();
            for (uint32_t v = 0; v < 4; v++) {
                for (uint32_t k = 0; k < 3; k++) {
                    // Positions are packed three floats to a vertex. At key 2, vertex 3 and k 0
                    // read blended[9] and expect 2, the right edge of the wide shape.
                    EXPECT_EQ(blended[3 * v + k], shapes[keyShapes[key]][v][k]) << v << " " << k;
                }
            }
        }
    }
    // Withdraws the buffer before slotMemory is destroyed, since the static setting would
    // otherwise keep pointing at freed memory.
    PAnimationNetworkInstance::setSlotBufferMemory(nullptr, 0);
}

} // namespace VRDX::Testing
