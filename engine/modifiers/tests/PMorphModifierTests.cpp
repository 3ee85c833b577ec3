// Morphing: the nine kernels' weighted sums (in order, rounded per partial sum), the weights block from the
// weights user datum, the "weights" parameter or neither, and the weights object's file form.

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/modifiers/PMorphModifiers.h"
#include "engine/modifiers/tests/ModifierTest.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderStream.h"
#include "testing/database/SceneFiles.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// Adds scratch memory to the modifier fixture, set up after the base class and ended after each
// test. The tests read a weights block through prepare(), which copies it out, so no result
// depends on how long scratch memory lasts.
class MorphTest : public ModifierTest {
protected:
    void SetUp() override {
        ModifierTest::SetUp();
        PScratchAllocator::get().initialize(16384);
    }
    void TearDown() override { PScratchAllocator::get().terminate(); }

    // Makes a source with one stream of four 3-float vertices, enough to bind to a morph input.
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    PRenderDataSource* float3Source(const char* id) {
        PRenderDataSource* source = make<PRenderDataSource>(id);
        EXPECT_EQ(source->createStreams(1, false), PE_NO_ERROR);
        EXPECT_EQ(source->getStream(0)->getDataBlock()->initialiseSingleStream(4, getDataTypeInfo(DATA_TYPE_FLOAT3),
                                                                               &PRenderDataType::vertex),
                  PE_NO_ERROR);
        return source;
    }
    // The size argument works both ways: it carries the entry's index in and the block's byte
    // count out, 16 for four floats. Without a block the result is an empty vector, which fails a
    // comparison with four weights instead of reading through null.
    std::vector<float> prepare(PModifierNetworkInstance* instance, uint32_t entry) {
        uint32_t size = entry;
        const float* block = (const float*)prepareMorphWeights(1, instance, nullptr, &size);
        EXPECT_EQ(size, 16u);
        return block != nullptr ? std::vector<float>(block, block + 4) : std::vector<float>{};
    }
};

} // namespace

// Every morph: 2, 3 or 4 inputs of 2, 3 or 4 floats. The sums run in input order, each partial sum a float:
// (1e8 - 1e8) + 1 is 1 where another order would lose the 1.
TEST_F(MorphTest, KernelsSumInOrder) {
    const float weights[4] = {0.5f, 0.25f, 0.25f, 1.0f};
    for (const char* name : {"Morph22", "Morph23", "Morph24", "Morph32", "Morph33", "Morph34", "Morph42", "Morph43",
                             "Morph44"}) {
        const PModifier* morph = modifier(name);
        // The digits in the name give the shape: "Morph23" has 2 inputs of 3 components. The
        // record's own counts are then checked against them.
        const uint32_t inputs = (uint32_t)(name[5] - '0');
        const uint32_t components = (uint32_t)(name[6] - '0');
        ASSERT_EQ(morph->getInputCount(), inputs);
        EXPECT_EQ(morph->getOutputCount(), 1u);
        EXPECT_EQ(getDataTypeInfo(morph->getOutputStream(0)->dataType)->totalBytes, 4 * components);
        EXPECT_STREQ(morph->getParameter(0)->name, "weights");
        const uint32_t count = 3;
        std::vector<std::vector<float>> data(inputs, std::vector<float>(count * components));
        const float values[4] = {2.0f, 4.0f, 8.0f, 16.0f};
        // Each input is filled with one value throughout, so a single expected sum holds for every
        // component of every element.
        for (uint32_t k = 0; k < inputs; k++) {
            for (float& v : data[k]) {
                v = values[k];
            }
        }
        const void* in[4] = {};
        for (uint32_t k = 0; k < inputs; k++) {
            in[k] = data[k].data();
        }
        // Starting at -1, which no expected sum equals, shows up a component the kernel did not
        // write.
        std::vector<float> out(count * components, -1.0f);
        void* outputs[1] = {out.data()};
        morph->getKernel()(weights, count, in, outputs, nullptr);
        // Two inputs give 0.5 * 2 + 0.25 * 4 = 2, three add 0.25 * 8 for 4, and four add 1 * 16
        // for 20. All of these are exact in a float, so plain equality is enough. Weights beyond
        // the input count must not matter.
        float expected = 0.5f * 2.0f + 0.25f * 4.0f;
        expected += inputs > 2 ? 0.25f * 8.0f : 0.0f;
        expected += inputs > 3 ? 16.0f : 0.0f;
        for (float v : out) {
            EXPECT_EQ(v, expected) << name;
        }
    }
    // Floats near 1e8 lie 8 apart, so adding 1 to -1e8 first would round back to -1e8 and the
    // total would be 0.
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float big[3] = {1e8f, 1e8f, 1e8f};
    const float minusBig[3] = {-1e8f, -1e8f, -1e8f};
    const float one[3] = {1.0f, 1.0f, 1.0f};
    const void* in[3] = {big, minusBig, one};
    float out[3] = {};
    void* outputs[1] = {out};
    modifier("Morph33")->getKernel()(ones, 1, in, outputs, nullptr);
    EXPECT_EQ(out[0], 1.0f);
}

// The block: the weights datum by bound source (beyond its count 0, a modifier-fed input 1), else the
// "weights" parameter, else all ones.
TEST_F(MorphTest, WeightsBlockSources) {
    // Two entries of two inputs each have four inputs; connecting entry 0's output to entry 1's
    // input 0 leaves three for the sources to feed.
    PRenderDataSource* sources[3] = {float3Source("s0"), float3Source("s1"), float3Source("s2")};
    PModifierNetwork* network = makeNetwork("morphs", {"Morph23", "Morph23"});
    ASSERT_EQ(network->connect(1, 0, 0, 0), PE_NO_ERROR);
    ASSERT_EQ(network->build(), PE_NO_ERROR);
    ASSERT_EQ(network->getNetworkInputCount(), 3u);
    PModifierNetworkInstance* instance = make<PModifierNetworkInstance>("morphed");
    for (PRenderDataSource* source : sources) {
        ASSERT_EQ(instance->addSource(source, PLinkHandler::getDefault()), PE_NO_ERROR);
    }
    ASSERT_EQ(instance->setNetwork(network, true), PE_NO_ERROR);
    // Network inputs 1 and 2 are bound crosswise, to sources 2 and 1. A weight looked up by input
    // number instead of source number would therefore give a different block.
    ASSERT_EQ(instance->setModifierInput(0, 0, 0), PE_NO_ERROR);
    ASSERT_EQ(instance->setModifierInput(1, 2, 0), PE_NO_ERROR);
    ASSERT_EQ(instance->setModifierInput(2, 1, 0), PE_NO_ERROR);

    PModifierNetworkInstance* bare = make<PModifierNetworkInstance>("bare");
    EXPECT_EQ(prepare(bare, 0), (std::vector<float>{1, 1, 1, 1})) << "neither datum nor parameter";
    delete bare;
    EXPECT_EQ(prepare(instance, 0), (std::vector<float>{0, 0, 0, 0})) << "the parameter as it starts";
    const float parameter[4] = {0.2f, 0.8f, 0.0f, 0.0f};
    ASSERT_EQ(instance->setParameterVector("weights", parameter), PE_NO_ERROR);
    EXPECT_EQ(prepare(instance, 0), (std::vector<float>{0.2f, 0.8f, 0, 0}));

    // From here the datum wins over the parameter, which still holds 0.2 and 0.8. With weights 1
    // and 0.3, entry 0 reads sources 0 and 2 and gets 1 and 0. Entry 1 gets 1 for the input fed by
    // entry 0, then 0.3 for source 1.
    PMorphModifierWeightsUserDataObject* weights = make<PMorphModifierWeightsUserDataObject>("weights");
    ASSERT_EQ(weights->setWeightCount(2), PE_NO_ERROR);
    weights->setWeight(0, 1.0f);
    weights->setWeight(1, 0.3f);
    ASSERT_EQ(instance->addUserData(weights, PLinkHandler::getDefault()), PE_NO_ERROR);
    EXPECT_EQ(prepare(instance, 0), (std::vector<float>{1, 0, 0, 0})) << "source 2 is beyond the count";
    EXPECT_EQ(prepare(instance, 1), (std::vector<float>{1, 0.3f, 0, 0})) << "input 0 is fed by entry 0";
    // Network input 2 is entry 1's second input. Taking its source away turns the 0.3 into 0, not
    // into the 1 of an input fed by a modifier.
    ASSERT_EQ(instance->setModifierInput(2, -1, -1), PE_NO_ERROR);
    EXPECT_EQ(prepare(instance, 1), (std::vector<float>{1, 0, 0, 0})) << "an unbound input weighs 0";
    delete instance;
}

// An instance read from a file keeps its "weights" by name: the parameter's name comes from the network,
// which the file links only after the values are read.
TEST_F(MorphTest, WeightsParameterSurvivesAFile) {
    PModifierNetwork* network = makeNetwork("pair", {"Morph22"});
    ASSERT_EQ(network->build(), PE_NO_ERROR);
    PModifierNetworkInstance* instance = make<PModifierNetworkInstance>("paired");
    for (const char* id : {"first", "second"}) {
        ASSERT_EQ(instance->addSource(float3Source(id), PLinkHandler::getDefault()), PE_NO_ERROR);
    }
    ASSERT_EQ(instance->setNetwork(network, true), PE_NO_ERROR);
    const float parameter[4] = {0.2f, 0.8f, 0.0f, 0.0f};
    ASSERT_EQ(instance->setParameterVector("weights", parameter), PE_NO_ERROR);
    // Both codecs must pass, since each has to carry the values until the network supplies the
    // name that they belong to.
    for (const bool binary : {true, false}) {
        PDatabase* copy = reloadBytes(binary ? "pair.vrdx" : "pair.xml", savedBytes(database, binary));
        ASSERT_NE(copy, nullptr) << binary;
        auto* loaded = castTo<PModifierNetworkInstance>(copy->findObject("paired"));
        ASSERT_NE(loaded, nullptr);
        // Finding the name shows that the link to the network was resolved; the block read next
        // shows that the values were kept through it.
        EXPECT_EQ(loaded->getParameterIndex("weights", 0), 0) << binary;
        EXPECT_EQ(prepare(loaded, 0), (std::vector<float>{0.2f, 0.8f, 0, 0})) << binary;
        const float animated[16] = {0.5f, 0.5f};
        EXPECT_EQ(loaded->setParameterValue("weights", animated), PE_NO_ERROR) << "what the animation writes";
        (void)PLinkResolver::deleteDatabase(copy->getId());
    }
    delete instance;
}

// The weights object: counts and reads past the end, its file form in both codecs, a count of 0 without a
// "WEIGHTS" element, and files that claim more than they hold or hold no count.
TEST_F(MorphTest, WeightsObjectFileForm) {
    PMorphModifierWeightsUserDataObject* weights = make<PMorphModifierWeightsUserDataObject>("three");
    ASSERT_EQ(weights->setWeightCount(3), PE_NO_ERROR);
    // Weight 1 is left alone on purpose: it must read 0 and be written as the 0 between 0.5 and
    // 0.75.
    weights->setWeight(0, 0.5f);
    weights->setWeight(2, 0.75f);
    EXPECT_EQ(weights->getWeight(5), 0.0f);
    // Shrinking and growing again must not bring back the old 0.75 in slot 2, while slot 0 keeps
    // its value.
    ASSERT_EQ(weights->setWeightCount(2), PE_NO_ERROR);
    EXPECT_EQ(weights->getWeight(0), 0.5f);
    ASSERT_EQ(weights->setWeightCount(3), PE_NO_ERROR);
    EXPECT_EQ(weights->getWeight(2), 0.0f) << "grown weights start at 0";
    weights->setWeight(2, 0.75f);
    PMorphModifierWeightsUserDataObject* empty = make<PMorphModifierWeightsUserDataObject>("empty");
    EXPECT_EQ(saved(empty), "begin MORPHMODIFIERWEIGHTS\nattr 1 weightCount=0\nattr 2 id=empty\n"
                            "end MORPHMODIFIERWEIGHTS\n");
    EXPECT_EQ(saved(weights), "begin MORPHMODIFIERWEIGHTS\nattr 1 weightCount=3\nattr 2 id=three\n"
                              "begin WEIGHTS\nvalues float 3: 0.5 0 0.75\nend WEIGHTS\nend MORPHMODIFIERWEIGHTS\n");

    for (const bool binary : {true, false}) {
        PDatabase* copy = reloadBytes(binary ? "weights.vrdx" : "weights.xml", savedBytes(database, binary));
        ASSERT_NE(copy, nullptr) << binary;
        auto* loaded = castTo<PMorphModifierWeightsUserDataObject>(copy->findObject("three"));
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->getWeightCount(), 3u);
        EXPECT_EQ(loaded->getWeight(0), 0.5f);
        EXPECT_EQ(loaded->getWeight(2), 0.75f);
        auto* none = castTo<PMorphModifierWeightsUserDataObject>(copy->findObject("empty"));
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(none->getWeightCount(), 0u);
        // The clone's id differs between the two passes, as one is made in each.
        PMorphModifierWeightsUserDataObject* clone = make<PMorphModifierWeightsUserDataObject>(binary ? "c1" : "c2");
        ASSERT_EQ(loaded->copyInto(clone, PLinkHandler::getDefault()), PE_NO_ERROR);
        EXPECT_EQ(clone->getWeight(2), 0.75f);
        (void)PLinkResolver::deleteDatabase(copy->getId());
    }

    // Claims beyond the values held, and no count at all.
    const std::string text = savedBytes(database, false);
    // The quoted form is the XML text's. The search stops at the first match, so one object's
    // count is damaged and the rest of the file stays whole.
    const size_t at = text.find("weightCount=\"3\"");
    ASSERT_NE(at, std::string::npos) << text;
    struct Case {
        const char* what;
        std::string replacement;
    };
    // The count is read apart from the values, so it has to be checked against them. A billion
    // floats would be 4 GB, far beyond what the file holds, and must end in the same error as
    // being one short. The empty replacement removes the attribute.
    const Case cases[] = {{"four claimed, three held", "weightCount=\"4\""},
                          {"a billion claimed", "weightCount=\"1000000000\""},
                          {"no count", ""}};
    uint32_t n = 0;
    for (const Case& c : cases) {
        std::string damaged = text;
        // Each case starts from the intact text, so the position found above stays right; the
        // length replaced is that of the old attribute, whatever the new one's.
        damaged.replace(at, std::strlen("weightCount=\"3\""), c.replacement);
        PDatabase* copy = createTestDatabase((join("damaged", n++, ".xml")).c_str());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(loadFromBytes(copy, damaged), PE_CORRUPT_DATA) << c.what;
        (void)PLinkResolver::deleteDatabase(copy->getId());
    }
}

} // namespace VRDX::Testing
