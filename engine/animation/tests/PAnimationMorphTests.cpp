// Animated morphs: the morph weight slots written by the target blenders into modifier network instances and
// weights objects, and the blended vertices of a Morph33 network following the animation frame by frame.

#include <string>
#include <vector>

#include "engine/animation/tests/NetworkTest.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PDynamicStream.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/modifiers/PMorphModifiers.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderStream.h"
#include "testing/PrintCapture.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

constexpr uint32_t SHAPE_VERTICES = 4;

// Shape s of a quad: vertex v at (v & 1, v >> 1, 0) moved by (s, 2s, 4s) x (v + 1), so every shape differs
// from the others at every component but z of the base.
std::vector<float> shapeValues(uint32_t shape) {
    std::vector<float> values(3 * SHAPE_VERTICES);
    for (uint32_t v = 0; v < SHAPE_VERTICES; v++) {
        const float step = (float)(shape * (v + 1));
        values[3 * v] = (float)(v & 1) + step;
        values[3 * v + 1] = (float)(v >> 1) + 2.0f * step;
        values[3 * v + 2] = 4.0f * step;
    }
    return values;
}

// What Morph33 makes of the three shapes with these weights: the sums in input order, each a float.
std::vector<float> blended(const float w[3]) {
    const std::vector<float> a = shapeValues(0);
    const std::vector<float> b = shapeValues(1);
    const std::vector<float> c = shapeValues(2);
    std::vector<float> out(a.size());
    for (size_t j = 0; j < a.size(); j++) {
        float sum = w[0] * a[j];
        sum = sum + w[1] * b[j];
        sum = sum + w[2] * c[j];
        out[j] = sum;
    }
    return out;
}

class MorphNetworkTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        shapes = PModifierNetwork::create(database, "shapes", nullptr);
        ASSERT_NE(shapes, nullptr);
        ASSERT_EQ(shapes->setModifierCount(1), PE_NO_ERROR);
        ASSERT_EQ(shapes->setModifier(0, PModifier::findModifier("Morph33")), PE_NO_ERROR);
        ASSERT_EQ(shapes->build(), PE_NO_ERROR);
        for (uint32_t s = 0; s < 3; s++) {
            PRenderDataSource* source = make<PRenderDataSource>(join("shape", s));
            ASSERT_EQ(source->createStreams(1, false), PE_NO_ERROR);
            ASSERT_EQ(source->getStream(0)->getDataBlock()->initialiseSingleStream(
                          SHAPE_VERTICES, getDataTypeInfo(DATA_TYPE_FLOAT3), &PRenderDataType::vertex),
                      PE_NO_ERROR);
            const std::vector<float> values = shapeValues(s);
            std::copy(values.begin(), values.end(), (float*)source->getStream(0)->getElementData());
            sources[s] = source;
        }
    }

    // A built instance of the morph network over the three shapes, input k from source k.
    PModifierNetworkInstance* morphInstance(const std::string& id) {
        PModifierNetworkInstance* instance = make<PModifierNetworkInstance>(id);
        for (PRenderDataSource* source : sources) {
            EXPECT_EQ(instance->addSource(source, links()), PE_NO_ERROR);
        }
        EXPECT_EQ(instance->setNetwork(shapes, true), PE_NO_ERROR);
        EXPECT_EQ(instance->setDynamicStreamCount(1, true), PE_NO_ERROR);
        EXPECT_EQ(instance->setDynamicStreamOutput(0, 0), PE_NO_ERROR);
        for (uint32_t k = 0; k < 3; k++) {
            EXPECT_EQ(instance->setModifierInput(k, (int32_t)k, 0), PE_NO_ERROR);
        }
        EXPECT_EQ(instance->rebuild(), PE_NO_ERROR) << id;
        return instance;
    }

    // The instance processed once, as the render queue does after the animation update: its vertices.
    std::vector<float> process(PModifierNetworkInstance* instance) {
        std::vector<uint8_t> place(instance->getVertexBytesNeeded() + 16, 0);
        EXPECT_TRUE(instance->updateForTraversal(++stamp, nullptr));
        EXPECT_TRUE(instance->startProcessing(nullptr, place.data(), nullptr));
        while (!instance->isProcessingFinished(nullptr)) {
        }
        const float* data = (const float*)instance->getDynamicStreams().get(0)->getElementData();
        return std::vector<float>(data, data + 3 * SHAPE_VERTICES);
    }

    static std::vector<float> weightsOf(const PModifierNetworkInstance* instance) {
        const int32_t index = instance->getParameterIndex("weights", 0);
        const PShaderParameterValue* value = index >= 0 ? instance->findParameterValue((uint32_t)index) : nullptr;
        return value != nullptr ? std::vector<float>(value->data, value->data + 4) : std::vector<float>();
    }

    PModifierNetwork* shapes = nullptr;
    PRenderDataSource* sources[3] = {};
    uint32_t stamp = 0;
};

} // namespace

// A morph-target network plays three weights into an instance's "weights" parameter, and the blended mesh
// follows it frame by frame, inline and on workers.
TEST_F(MorphNetworkTest, AnimatedWeightsDriveTheBlend) {
    PModifierNetworkInstance* face = morphInstance("face");
    // Keys at 0, 1 and 2: the base, then half of each target, then the second target alone.
    PAnimation* expressions = makeAnimation(
        "expressions", {{"face", KEY_TYPE_MORPH_TARGET_WEIGHT3, {0, 1, 2}, {1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 1}}});
    PAnimationSet* set = makeSet("set", {expressions});
    PAnimationTargetBlenderMorphTarget* root = make<PAnimationTargetBlenderMorphTarget>("root");
    ASSERT_EQ(root->setAnimationSet(set, links()), PE_NO_ERROR);
    ASSERT_EQ(root->setDataSource(makeController("player", set, expressions), links()), PE_NO_ERROR);
    PAnimationNetworkInstanceMorphTarget* player = make<PAnimationNetworkInstanceMorphTarget>("morphPlayer");
    ASSERT_EQ(player->setNetwork(root), PE_NO_ERROR);
    ASSERT_EQ(player->getBinding(0)->object, face);

    struct Key {
        float time;
        float weights[3];
    };
    const Key keys[] = {{0.0f, {1, 0, 0}}, {1.0f, {0, 0.5f, 0.5f}}, {2.0f, {0, 0, 1}}, {0.0f, {1, 0, 0}}};
    for (const uint32_t workers : {0u, 4u}) {
        usePool(workers);
        for (const Key& key : keys) {
            SCOPED_TRACE(join("time ", key.time, ", workers ", workers));
            frame(key.time);
            EXPECT_EQ(weightsOf(face), (std::vector<float>{key.weights[0], key.weights[1], key.weights[2], 0.0f}))
                << "the fourth weight of a three-weight slot is 0";
            EXPECT_EQ(process(face), blended(key.weights));
        }
    }
    // Between keys the mesh takes whatever weights the animation made of them.
    frame(1.5f);
    const std::vector<float> w = weightsOf(face);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_GT(w[2], 0.5f);
    EXPECT_LT(w[2], 1.0f);
    const float between[3] = {w[0], w[1], w[2]};
    EXPECT_EQ(process(face), blended(between));
}

// The morph root writes every produced slot, whatever its key type, as far as its components reach; two
// slots on one instance: the later in slot-table order wins. Targets that are no modifier network instance,
// and ids it cannot find, are left alone.
TEST_F(MorphNetworkTest, TheMorphRootWritesEverySlotInTableOrder) {
    PModifierNetworkInstance* face = morphInstance("face");
    PModifierNetworkInstance* mouth = morphInstance("mouth");
    PAnimation* constants = makeConstants(
        "constants", {{"face", KEY_TYPE_MORPH_TARGET_WEIGHT2, {}, {0.25f, 0.75f, 9, 9}},
                      {"face", KEY_TYPE_MORPH_TARGET_WEIGHT4, {}, {0.5f, 0.125f, 0.25f, 0.125f}},
                      {"mouth", KEY_TYPE_MORPH_TARGET_WEIGHT1, {}, {0.5f, 9, 9, 9}},
                      {"clock", KEY_TYPE_MORPH_TARGET_WEIGHT2, {}, {1, 1}},
                      {"nobody", KEY_TYPE_MORPH_TARGET_WEIGHT2, {}, {1, 1}}});
    PAnimationSet* set = makeSet("set", {constants});
    PAnimationTargetBlenderMorphTarget* root = make<PAnimationTargetBlenderMorphTarget>("root");
    ASSERT_EQ(root->setAnimationSet(set, links()), PE_NO_ERROR);
    ASSERT_EQ(root->setDataSource(makeController("player", set, constants), links()), PE_NO_ERROR);
    PAnimationNetworkInstanceMorphTarget* player = make<PAnimationNetworkInstanceMorphTarget>("morphPlayer");
    PrintCapture print;
    ASSERT_EQ(player->setNetwork(root), PE_NO_ERROR);
    EXPECT_EQ(print.output, "Failed to find target node for nobody in VRDX::PAnimationNetworkInstance::findTargets\n");

    frame(0.0f);
    // Slot order is by descending key type: the four-weight slot comes first, the two-weight one after it.
    EXPECT_EQ(weightsOf(face), (std::vector<float>{0.25f, 0.75f, 0, 0}));
    EXPECT_EQ(weightsOf(mouth), (std::vector<float>{0.5f, 0, 0, 0}));
    const float weights[3] = {0.25f, 0.75f, 0.0f};
    EXPECT_EQ(process(face), blended(weights));
}

// The generic root: "MorphTargetWeight1" on "#id#n" sets weight n of a weights object (the bound object or
// the first among its user data), and a bare "#id" sets none; the wider morph types set an instance's
// "weights"; each on the wrong kind of object is left alone. The instance's datum then weighs its sources.
TEST_F(MorphNetworkTest, TheTargetBlenderSetsSingleWeightsAndWeightVectors) {
    PModifierNetworkInstance* body = morphInstance("body");
    PMorphModifierWeightsUserDataObject* datum = make<PMorphModifierWeightsUserDataObject>("bodyWeights");
    ASSERT_EQ(datum->setWeightCount(3), PE_NO_ERROR);
    ASSERT_EQ(body->addUserData(datum, links()), PE_NO_ERROR);
    PMorphModifierWeightsUserDataObject* loose = make<PMorphModifierWeightsUserDataObject>("loose");
    ASSERT_EQ(loose->setWeightCount(2), PE_NO_ERROR);
    PModifierNetworkInstance* face = morphInstance("face");
    PNode* joint = makeJoint("joint", nullptr);

    PAnimation* weights = makeAnimation(
        "weights", {{"#body#0", KEY_TYPE_MORPH_TARGET_WEIGHT1, {0, 1}, {1, 0.5f}},
                    {"#body#2", KEY_TYPE_MORPH_TARGET_WEIGHT1, {0, 1}, {0, 0.5f}},
                    {"#body#3", KEY_TYPE_MORPH_TARGET_WEIGHT1, {0}, {7}},
                    {"#loose#1", KEY_TYPE_MORPH_TARGET_WEIGHT1, {0}, {0.25f}},
                    {"#loose", KEY_TYPE_MORPH_TARGET_WEIGHT1, {0}, {0.75f}},
                    {"#face", KEY_TYPE_MORPH_TARGET_WEIGHT3, {0}, {0.125f, 0.25f, 0.5f}},
                    {"#joint", KEY_TYPE_MORPH_TARGET_WEIGHT3, {0}, {1, 1, 1}},
                    {"#joint#0", KEY_TYPE_MORPH_TARGET_WEIGHT1, {0}, {1}}});
    PAnimationSet* set = makeSet("set", {weights});
    makeInstance("player", makeRoot("root", set, makeController("controller", set, weights)), joint);

    frame(0.0f);
    EXPECT_EQ(datum->getWeight(0), 1.0f);
    EXPECT_EQ(datum->getWeight(1), 0.0f);
    EXPECT_EQ(datum->getWeight(2), 0.0f);
    EXPECT_EQ(loose->getWeight(0), 0.0f) << "a bare name sets no weight";
    EXPECT_EQ(loose->getWeight(1), 0.25f);
    EXPECT_EQ(weightsOf(face), (std::vector<float>{0.125f, 0.25f, 0.5f, 0}));
    EXPECT_EQ(weightsOf(body), (std::vector<float>{0, 0, 0, 0})) << "only single weights went to the body";
    const float first[3] = {1, 0, 0};
    EXPECT_EQ(process(body), blended(first));
    const float faceWeights[3] = {0.125f, 0.25f, 0.5f};
    EXPECT_EQ(process(face), blended(faceWeights));

    frame(1.0f);
    const float second[3] = {0.5f, 0, 0.5f};
    EXPECT_EQ(process(body), blended(second)) << "the datum weighs the sources bound to the inputs";
}

} // namespace VRDX::Testing
