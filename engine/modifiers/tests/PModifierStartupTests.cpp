/*
 * Starts the engine and checks what the start-up leaves behind: the linked list of modifier
 * records and the table of built-in networks made from them. The records are reached in two ways,
 * through the per-group getter tables and through PModifier's own list and name lookup, and both
 * must lead to the same pointers. The networks are compared by index with a written-out table.
 * They live between start and stop, while the records outlast a stop, so the second test runs
 * start, stop and start in that order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/core/startup/PEngine.h"
#include "engine/core/startup/PModifier.h"
#include "engine/modifiers/PConversionModifiers.h"
#include "engine/modifiers/PCullTriModifiers.h"
#include "engine/modifiers/PModifierModule.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/PMorphModifiers.h"
#include "engine/modifiers/PTransformModifiers.h"
#include "engine/modifiers/particles/PParticleKernels.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/data/PRenderDataType.h"

using namespace VRDX;

namespace {

// Copies the names in entry order, so that a network's chain can be compared with a plain list of
// strings in one check. A network without entries gives an empty list.
std::vector<std::string> entryNames(const PModifierNetwork* network) {
    std::vector<std::string> names;
    for (uint32_t e = 0; e < network->getModifierCount(); e++) {
        names.push_back(network->getModifier(e)->getName());
    }
    return names;
}

} // namespace

// The 65 records of the transform, skinning, lighting, morph, conversion and triangle culling modifiers and the
// particle plug-in's three kernels, registered in start-up order (the list is newest first), the conversions
// in their two families.
TEST(ModifierStartUp, TheBuiltInModifiersAreRegisteredInOrder) {
    PEngineRuntime engine;
    ASSERT_EQ(engine.start(), PE_NO_ERROR);

    // Built from the getter tables in the order the groups are registered. The comparison below is
    // by pointer, so a copy of a record under the right name would not pass.
    std::vector<const PModifier*> expected;
    for (uint32_t i = 0; i < TRANSFORM_MODIFIER_COUNT; i++) {
        expected.push_back(getTransformModifiers()[i]);
    }
    for (uint32_t i = 0; i < MORPH_MODIFIER_COUNT; i++) {
        expected.push_back(getMorphModifiers()[i]);
    }
    for (uint32_t i = 0; i < CONVERSION_MODIFIER_COUNT; i++) {
        expected.push_back(getConversionModifiers()[i]);
    }
    for (uint32_t i = 0; i < CULLTRI_MODIFIER_COUNT; i++) {
        expected.push_back(getCullTriModifiers()[i]);
    }
    // The particle plug-in registers its kernels after the built-in modifiers.
    for (PModifier* kernel : PParticleKernels::all) {
        expected.push_back(kernel);
    }
    std::vector<const PModifier*> listed;
    for (const PModifier* modifier = PModifier::getFirst(); modifier != nullptr;
         modifier = modifier->getNext()) {
        // Inserting at the front turns the newest-first list round, so that index 0 is the record
        // registered first and the indices below count in start-up order.
        listed.insert(listed.begin(), modifier);
    }
    ASSERT_EQ(listed, expected);
    for (const PModifier* modifier : expected) {
        EXPECT_EQ(PModifier::findModifier(modifier->getName()), modifier) << modifier->getName();
    }
    // The fixed positions pin the borders between the groups: transforms take 0 to 13, the nine
    // morphs 14 to 22, the 34 conversions 23 to 56, and triangle culling begins at 57. A record
    // added to a group shifts the later numbers.
    EXPECT_STREQ(listed[0]->getName(), "ScreenTransform");
    EXPECT_STREQ(listed[13]->getName(), "SkinToScreenTransform");
    EXPECT_STREQ(listed[14]->getName(), "Morph22");
    EXPECT_STREQ(listed[22]->getName(), "Morph44");
    EXPECT_STREQ(listed[56]->getName(), "11_11_10ToFloat3");
    EXPECT_STREQ(listed[57]->getName(), "CullTriUShortWSTex");
    EXPECT_STREQ(listed[64]->getName(), "CullTriUIntLSUntex");

    // A second record of a registered name is refused and the first stays.
    static const PModifierStream stream[1] = {{&PRenderDataType::vertex, 2, 0}};
    // A local object, so the refusal matters beyond the name: the list links the records
    // themselves, and one taken from here would dangle once the test returns.
    PModifier impostor("ScreenTransform", nullptr, nullptr, 1, 1, stream, stream, 0, nullptr, 0);
    EXPECT_EQ(PModifier::registerModifier(&impostor), PE_DUPLICATE_NAME);
    EXPECT_EQ(PModifier::findModifier("ScreenTransform"), listed[0]);
    // A null name is a valid question with no answer, and the lookup tells upper from lower case.
    EXPECT_EQ(PModifier::findModifier(nullptr), nullptr);
    EXPECT_EQ(PModifier::findModifier("screentransform"), nullptr);

    std::vector<std::string> fromFloat, toFloat;
    // The family lists are newest first as well, hence the same insertion at the front. The two
    // families of 17 together make up the 34 conversions.
    for (const PModifier* m = getFromFloatFamily(); m != nullptr; m = m->getFamilyNext()) {
        fromFloat.insert(fromFloat.begin(), m->getName());
    }
    for (const PModifier* m = getToFloatFamily(); m != nullptr; m = m->getFamilyNext()) {
        toFloat.insert(toFloat.begin(), m->getName());
    }
    ASSERT_EQ(fromFloat.size(), 17u);
    ASSERT_EQ(toFloat.size(), 17u);
    EXPECT_EQ(fromFloat.front(), "Float1ToHalf1");
    EXPECT_EQ(fromFloat.back(), "Float3To11_11_10");
    EXPECT_EQ(toFloat.front(), "UByte1ToFloat1");
    EXPECT_EQ(toFloat.back(), "11_11_10ToFloat3");
}

TEST(ModifierStartUp, TheNineNetworksAreBuiltAgainAtEveryStartUp) {
    PEngineRuntime engine;
    ASSERT_EQ(engine.start(), PE_NO_ERROR);

    struct Expected {
        const char* name;
        std::vector<std::string> entries;
        uint32_t inputs;
        uint32_t outputs;
        uint32_t outputBytes;
        uint32_t parameters;
    };
    // Rows stand in index order, and the numbers follow from the entries' streams. For
    // "skinTransformLight" the outputs are two of three floats and two of four: 12 + 12 + 16 + 16
    // = 56 bytes. "transformLight" has 3 inputs because ScreenTransform's vertex and BasicLight's
    // vertex count separately, plus the normal.
    const Expected table[PModifierNetwork::BUILT_IN_NETWORK_COUNT] = {
        {"transform", {"ScreenTransform"}, 1, 1, 16, 0},
        {"transformLight", {"ScreenTransform", "BasicLight"}, 3, 2, 32, 0},
        {"transformColorLight", {"ScreenTransform", "BasicMaterialLight"}, 3, 2, 32, 1},
        {"skinTransform", {"Skin", "WorldScreenTransform"}, 4, 3, 40, 0},
        {"skinTransformLight", {"Skin", "WorldScreenTransform", "BasicWorldLight"}, 4, 4, 56, 0},
        {"skinTransformColorLight", {"Skin", "WorldScreenTransform", "BasicWorldMaterialLight"}, 4, 4, 56, 1},
        {"skinTransformLocal", {"SkinLocal"}, 4, 2, 24, 0},
        {"skinVertexTransformLocal", {"SkinVertexLocal"}, 3, 1, 12, 0},
        {"skinTangentTransformLocal", {"SkinLocalTangent"}, 5, 3, 36, 0},
    };
    std::vector<const PModifierNetwork*> first;
    for (uint32_t i = 0; i < PModifierNetwork::BUILT_IN_NETWORK_COUNT; i++) {
        const PModifierNetwork* network = PModifierNetwork::getBuiltInNetwork(i);
        const Expected& row = table[i];
        SCOPED_TRACE(row.name);
        ASSERT_NE(network, nullptr);
        EXPECT_STREQ(network->getID(), row.name);
        EXPECT_EQ(network->getDatabase(), PDatabase::getInternalDatabasePointer());
        EXPECT_TRUE(network->isBuilt());
        EXPECT_EQ(entryNames(network), row.entries);
        EXPECT_EQ(network->getNetworkInputCount(), row.inputs);
        EXPECT_EQ(network->getNetworkOutputCount(), row.outputs);
        EXPECT_EQ(network->getOutputBytes(), row.outputBytes);
        EXPECT_EQ(network->getUniqueParameterCount(), row.parameters);
        EXPECT_EQ(network->getWritebackPairCount(), 0u);
        first.push_back(network);
    }
    // One past the last index, 8, must answer null instead of reading beyond the table.
    EXPECT_EQ(PModifierNetwork::getBuiltInNetwork(9), nullptr);

    // "skinTransformLight": Skin's four inputs in order, the later entries fully connected.
    const PModifierNetwork* lit = PModifierNetwork::getBuiltInNetwork(4);
    // With every input at entry 0, the world-space streams that the later entries read come from
    // inside the network and need no source.
    const PRenderDataType* inputs[4] = {&PRenderDataType::skinnableVertex, &PRenderDataType::skinnableNormal,
                                        &PRenderDataType::skinWeights, &PRenderDataType::skinIndices};
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(lit->getNetworkInput(i)->renderDataType, inputs[i]);
        EXPECT_EQ(lit->getNetworkInput(i)->entry, 0u);
    }
    // Outputs follow entry order: Skin's two, then WorldScreenTransform's, then BasicWorldLight's
    // colour.
    const PRenderDataType* outputs[4] = {&PRenderDataType::worldVertex, &PRenderDataType::worldNormal,
                                         &PRenderDataType::screenVertex, &PRenderDataType::color};
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(lit->getNetworkOutput(i)->renderDataType, outputs[i]);
    }

    // The network pointers fetched so far are not used after this point; the expected table holds
    // its own strings and serves again for the second start.
    engine.stop();
    EXPECT_EQ(PModifierNetwork::getBuiltInNetwork(0), nullptr)
        << "the table is cleared before the database goes";
    ASSERT_EQ(engine.start(), PE_NO_ERROR);
    for (uint32_t i = 0; i < PModifierNetwork::BUILT_IN_NETWORK_COUNT; i++) {
        const PModifierNetwork* network = PModifierNetwork::getBuiltInNetwork(i);
        ASSERT_NE(network, nullptr) << i;
        EXPECT_STREQ(network->getID(), table[i].name);
        EXPECT_TRUE(network->isBuilt());
        EXPECT_EQ(entryNames(network), table[i].entries);
    }
    // Index 4 is Skin's place in the transform table.
    EXPECT_EQ(PModifier::findModifier("Skin"), getTransformModifiers()[4]) << "the records stay registered";
}
