#include <cstdlib>
#include <string>

#include "engine/core/database/PLinkResolver.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/PMorphModifiers.h"
#include "engine/modifiers/particles/PParticleKernels.h"
#include "engine/modifiers/particles/PParticleModifierBehavior.h"
#include "engine/modifiers/particles/PParticleModifierNetworkInstance.h"
#include "engine/modifiers/particles/PParticleStreamTypes.h"
#include "testing/PrintCapture.h"
#include "testing/SeedCorpus.h"
#include "tools/content/tests/ContentLoadTest.h"

namespace VRDX::Testing {

namespace {

const char* const PARTICLE_FILES[] = {"scenes/particles.vrdx", "scenes/xml/particles.vrdx"};

using Instance = PParticleModifierNetworkInstance;
using Behavior = PParticleModifierBehavior;

class ParticleFixtureLoad : public ContentLoadTest {};

} // namespace

// Both files give the same three instances: a behaviour after the instance's element, one from its user data,
// and a stray element that prints once and stays unattached; unregistered handler names load as null.
TEST_F(ParticleFixtureLoad, BehavioursReachTheirInstances) {
    const std::string message =
        "PParticleModifierNetworkInstance::load : Expected PParticleModifierBehavior, found MORPHMODIFIERWEIGHTS\n";
    for (const char* file : PARTICLE_FILES) {
        SCOPED_TRACE(file);
        PrintCapture capture;
        PDatabase* database = loadScene(file);
        ASSERT_NE(database, nullptr);
        EXPECT_NE(capture.output.find(message), std::string::npos) << capture.output;
        EXPECT_EQ(capture.output.find(message), capture.output.rfind(message));

        const PModifierNetwork* network = find<PModifierNetwork>(database, "particleQuads");
        ASSERT_NE(network, nullptr);
        EXPECT_EQ(network->getModifier(0), &PParticleKernels::rotatedQuadExplode);

        Instance* nested = find<Instance>(database, "particleInstance");
        ASSERT_NE(nested, nullptr);
        const Behavior* behavior = nested->getBehavior();
        ASSERT_NE(behavior, nullptr);
        EXPECT_STREQ(behavior->getName(), "particleQuads");
        EXPECT_EQ(behavior->getEmissionRate(), 50.0f);
        EXPECT_EQ(behavior->getSortType(), (uint32_t)Behavior::SORT_CAMERA_DEC);
        EXPECT_EQ(behavior->getSortRenderDataType(), &PParticleStreamTypes::lifetime);
        ASSERT_EQ(behavior->getSortMappingCount(), 2u);
        EXPECT_EQ(behavior->getSortMapping(1)->targetRenderDataType, &PParticleStreamTypes::quadColor);
        ASSERT_EQ(behavior->getElementCount(), 5u);
        EXPECT_EQ(behavior->getElement(4)->renderDataType, &PParticleStreamTypes::color);
        EXPECT_EQ(behavior->getElement(0)->emissionType, nullptr) << "\"Sparkle\" is registered nowhere";
        ASSERT_EQ(behavior->getAnimationCount(), 1u);
        EXPECT_EQ(behavior->getAnimation(0)->animationType, nullptr) << "nor is \"Fade\"";
        EXPECT_EQ(behavior->getAnimation(0)->animationDivsU, 4u);
        EXPECT_EQ(nested->getPositionBounds(), nullptr) << "the quad kernel keeps no bounds";

        Instance* held = find<Instance>(database, "userDataInstance");
        ASSERT_NE(held, nullptr);
        ASSERT_NE(held->getBehavior(), nullptr);
        EXPECT_STREQ(held->getBehavior()->getID(), "heldBehavior");
        EXPECT_EQ(held->getFirstUserData(), nullptr);

        Instance* stray = find<Instance>(database, "strayInstance");
        ASSERT_NE(stray, nullptr);
        EXPECT_EQ(stray->getBehavior(), nullptr);
        EXPECT_NE(find<PMorphModifierWeightsUserDataObject>(database, "strayWeights"), nullptr);

        // Every third of the fifty particles is alive: 17 quads, drawn packet by packet.
        ASSERT_TRUE(nested->isBuilt() || nested->rebuild() == PE_NO_ERROR);
        std::vector<uint8_t> vertices(nested->getVertexBytesNeeded() + 16);
        ASSERT_TRUE(nested->updateForTraversal(1, nullptr));
        ASSERT_TRUE(nested->startProcessing(nullptr, vertices.data(), nullptr));
        while (!nested->isProcessingFinished(nullptr)) {
        }
        EXPECT_EQ(nested->getLastElementCount(), 4u * 17);
        // The two files make databases of one name: the first goes before the second comes.
        EXPECT_EQ(PLinkResolver::deleteDatabase(database->getId()), PE_NO_ERROR);
    }
}

// With VRDX_SEED_CORPUS set, writes the fixture as seeds into that folder: "particle-fixture" (the binary
// file) for the binary scene fuzzer, "particle-fixture.xml" for the XML one.
TEST_F(ParticleFixtureLoad, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    writeSeeds(folder, {{"particle-fixture", fileBytes(PARTICLE_FILES[0])},
                        {"particle-fixture.xml", fileBytes(PARTICLE_FILES[1])}});
}

} // namespace VRDX::Testing
