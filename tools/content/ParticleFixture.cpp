/*
 * Builds particle test data by hand and saves it through SceneFile: one quad-making network and
 * one particle source, shared by three instances that differ in how extra data hangs on them, plus
 * a scene with a working emitter. write prepares what build relies on, namely a second database
 * with the stray weights and the two registered handlers, then runs the save and takes both down
 * again. build makes the source and network first, since bind needs them for each instance. The
 * stream table fixes the order in which the source, the inputs and the behaviour elements are laid
 * out.
 */
#include "tools/content/ParticleFixture.h"

#include <cstring>

#include "engine/builders/PParticleEmitterBuilders.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/PMorphModifiers.h"
#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/modifiers/particles/PParticleKernels.h"
#include "engine/modifiers/particles/PParticleModifier.h"
#include "engine/modifiers/particles/PParticleModifierBehavior.h"
#include "engine/modifiers/particles/PParticleModifierNetworkInstance.h"
#include "engine/modifiers/particles/PParticleStreamTypes.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/scene/nodes/PRootNode.h"
#include "tools/content/ParticleScene.h"
#include "tools/content/ParticleTextures.h"
#include "tools/content/SceneFile.h"

namespace VRDX::Tools {

namespace {

using PS = PParticleStreamTypes;

// 50 particles in packets of 16 make four packets, the last only partly filled, so the source
// covers an uneven end.
constexpr uint32_t PARTICLES = 50;
constexpr uint32_t PACKET = 16;

// A handler registered only while the fixture is written: the files name it, no reader knows it.
struct NamedHandler : PParticleTypeHandler {
    explicit NamedHandler(const char* name) : PParticleTypeHandler(name) {}
    // One zeroed entry, static so that the returned pointer stays valid after the call.
    const PParticleHandlerParameter* getParameters() const override {
        static const PParticleHandlerParameter none[1] = {};
        return none;
    }
};

// These live at file scope because build stores their addresses in the behaviour and write
// registers and unregisters the same two objects.
NamedHandler sparkle("Sparkle");
NamedHandler fade("Fade");

// An instance whose element is followed by another object's element where a behaviour may stand.
class StrayElementInstance : public PParticleModifierNetworkInstance {
public:
    StrayElementInstance(PDatabase* database, const char* id) : PParticleModifierNetworkInstance(database, id) {}
    // Names PModifierNetworkInstance::save outright, so an override in
    // PParticleModifierNetworkInstance would not run. The stray element is written straight after
    // the instance's own, and only if that succeeded; an earlier error is returned as it is. With
    // stray null, this is a plain save.
    PResult save(PParser* writer) const override {
        const PResult result = PModifierNetworkInstance::save(writer);
        return result == PE_NO_ERROR && stray != nullptr ? stray->saveElement(writer) : result;
    }
    // Not owned: it belongs to strayDatabase, which has to outlive the saving of this instance.
    const PObject* stray = nullptr;
};

// The stray object lives in a database of its own that is never written.
PDatabase* strayDatabase = nullptr;

// The index is the contract here: position 0, angle 1, size 2, lifetime 3, colour 4. makeSource
// fetches its pointers by these numbers, bind feeds input i from stream i, and makeBehavior fills
// element s from entry s. A reordering has to be carried into makeSource, and a new entry into the
// literal 5s as well.
const PModifierStream particleStreams[5] = {
    {&PS::position, DATA_TYPE_FLOAT3, 0}, {&PS::screenSpaceAngle, DATA_TYPE_FLOAT, 0},
    {&PS::size, DATA_TYPE_FLOAT, 0},      {&PS::lifetime, DATA_TYPE_FLOAT, 0},
    {&PS::color, DATA_TYPE_FLOAT4, 0},
};

PRenderDataSource* makeSource(PDatabase* database) {
    PRenderDataSource* source = database->createObject<PRenderDataSource>("particleSource", nullptr);
    if (source == nullptr || source->createStreams(5, false) != PE_NO_ERROR) {
        return nullptr;
    }
    for (uint32_t s = 0; s < 5; s++) {
        PDataBlock* block = source->getStream(s)->getDataBlock();
        if (block->initialiseSingleStream(PARTICLES, getDataTypeInfo(particleStreams[s].dataType),
                                          particleStreams[s].renderDataType) != PE_NO_ERROR) {
            return nullptr;
        }
        // The fill below touches only one particle in three, so the others must already read as
        // zero.
        std::memset(block->getData(), 0, block->getSize());
    }
    float* position = (float*)source->getStream(0)->getElementData();
    float* angle = (float*)source->getStream(1)->getElementData();
    float* size = (float*)source->getStream(2)->getElementData();
    float* lifetime = (float*)source->getStream(3)->getElementData();
    float* color = (float*)source->getStream(4)->getElementData();
    // Sets particles 0, 3, 6 up to 48, which is 17 of the 50; the rest keep a lifetime of 0.
    // Particle 48 gets x = 12, angle 6 and lifetime 4. Position steps by three floats and colour
    // by four, as each stream has a block to itself.
    for (uint32_t i = 0; i < PARTICLES; i += 3) {
        position[3 * i] = 0.25f * (float)i;
        position[3 * i + 1] = 1.0f;
        angle[i] = 0.125f * (float)i;
        size[i] = 0.5f;
        lifetime[i] = 1.0f + 0.0625f * (float)i;
        const float tint[4] = {1.0f, 0.5f, 0.25f, 1.0f};
        std::memcpy(color + 4 * i, tint, sizeof tint);
    }
    uint32_t sizes[(PARTICLES + PACKET - 1) / PACKET];
    // Rounds up: (50 + 15) / 16 = 4.
    const uint32_t packets = (PARTICLES + PACKET - 1) / PACKET;
    for (uint32_t p = 0; p < packets; p++) {
        // Full packets except the last, which takes the remainder: 50 - 16 x 3 = 2.
        sizes[p] = p + 1 < packets ? PACKET : PARTICLES - PACKET * (packets - 1);
    }
    // One packet list is set up as number 0, and the loop below points each of the five streams at
    // it, so they are all split alike.
    if (source->initialisePackets(packets, 1) != PE_NO_ERROR || source->setPacket(0, sizes) != PE_NO_ERROR) {
        return nullptr;
    }
    for (uint32_t s = 0; s < 5; s++) {
        if (source->setStreamPacketList(s, 0) != PE_NO_ERROR) {
            return nullptr;
        }
    }
    return source;
}

// The instance over the source and network: quads, colours and texture corners as its dynamic streams.
bool bind(PParticleModifierNetworkInstance* instance, PRenderDataSource* source, PModifierNetwork* network) {
    // The network must have been built before this is called. Source, index source, network and
    // stream count are set in that order, and the first error skips the rest. Outputs and inputs
    // are mapped next, and rebuild comes last so that it sees the finished set-up.
    if (instance->addSource(source, PLinkHandler::getDefault()) != PE_NO_ERROR ||
        instance->setIndexSource(source, PLinkHandler::getDefault()) != PE_NO_ERROR ||
        instance->setNetwork(network, true) != PE_NO_ERROR || instance->setDynamicStreamCount(3, true) != PE_NO_ERROR) {
        return false;
    }
    for (uint32_t d = 0; d < 3; d++) {
        if (instance->setDynamicStreamOutput(d, d) != PE_NO_ERROR) {
            return false;
        }
    }
    for (uint32_t i = 0; i < 5; i++) {
        if (instance->setModifierInput(i, 0, (int32_t)i) != PE_NO_ERROR) {
            return false;
        }
    }
    return instance->rebuild() == PE_NO_ERROR;
}

// Returns an unattached behaviour: the caller decides whether it goes in through setBehavior or as
// user data. Its name is that of the network made in build.
PParticleModifierBehavior* makeBehavior(PDatabase* database, const char* id, float rate) {
    PParticleModifierBehavior* behavior = database->createObject<PParticleModifierBehavior>(id, nullptr);
    if (behavior == nullptr || behavior->setName("particleQuads") != PE_NO_ERROR ||
        behavior->setElementCount(5) != PE_NO_ERROR) {
        return nullptr;
    }
    (void)behavior->setEmissionRate(rate);
    for (uint32_t s = 0; s < 5; s++) {
        PParticleBehaviorElement* element = behavior->getElement(s);
        element->renderDataType = particleStreams[s].renderDataType;
        element->dataType = particleStreams[s].dataType;
        // The values vary with the stream so that elements can be told apart in the files: element
        // 2 gets 3 and 1, element 4 gets 5 and 2. Only these two components are set here.
        element->emissionValue1[0] = 1.0f + (float)s;
        element->emissionValue2[3] = 0.5f * (float)s;
    }
    return behavior;
}

// The scene of the file: the root "spray" over the emitter "fountain", the gas effect's particles turned into
// quads, 30 a second.
bool addEmitter(PDatabase* database) {
    PRootNode* root = database->createObject<PRootNode>("spray", nullptr);
    if (root == nullptr || database->addScene(root) != PE_NO_ERROR) {
        return false;
    }
    const PParticleModifier* modifier = static_cast<const PParticleModifier*>(
        PParticleModifierMixin::find(PParticleModifierMixin::findByName("zombie_gas_cloudModifier")));
    const ParticleTextures::Sprite* sprite = ParticleTextures::find("GAS");
    PShaderGroup* group = ParticleScene::addShaderGroup(database, "sprayLook", ParticleScene::ADDITIVE);
    PTexture* texture = sprite != nullptr ? ParticleTextures::makeTexture(database, *sprite) : nullptr;
    // The material is attempted only with both a shader group and a texture, so the single check
    // below also covers a missing sprite, group or texture.
    PShaderInstance* material =
        group != nullptr && texture != nullptr ? ParticleScene::addMaterial(database, "sprayMaterial", group, texture)
                                               : nullptr;
    if (modifier == nullptr || material == nullptr) {
        return false;
    }
    const PModifier* quads = &PParticleKernels::rotatedQuadExplode;
    PResult result = PE_NO_ERROR;
    // The particle count and packet size come from ParticleScene, not from the constants at the
    // top, which shape only the hand-made source. quads is passed as an array of one modifier.
    PVisibleParticleEmitterNode* fountain = Extra::createParticleEmitterNode(
        database, modifier, &quads, 1, 0, root, ParticleScene::PARTICLES, ParticleScene::PACKET_SIZE, material, &result);
    return fountain != nullptr && fountain->setID("fountain") == PE_NO_ERROR &&
           fountain->setEmissionRate(30.0f) == PE_NO_ERROR;
}

// SceneFile calls this to fill the database it is about to save. It needs strayDatabase to hold
// "strayWeights" already, so it works only from within write.
bool build(PDatabase* database) {
    PModifierNetwork* network = PModifierNetwork::create(database, "particleQuads", nullptr);
    PRenderDataSource* source = makeSource(database);
    if (network == nullptr || source == nullptr || network->setModifierCount(1) != PE_NO_ERROR ||
        network->setModifier(0, &PParticleKernels::rotatedQuadExplode) != PE_NO_ERROR ||
        network->build() != PE_NO_ERROR) {
        return false;
    }

    auto* nested = database->createObject<PParticleModifierNetworkInstance>("particleInstance", nullptr);
    PParticleModifierBehavior* behavior = makeBehavior(database, "Behavior", 50.0f);
    if (nested == nullptr || behavior == nullptr || !bind(nested, source, network) ||
        behavior->setSortMappingCount(2) != PE_NO_ERROR || behavior->setAnimationCount(1) != PE_NO_ERROR) {
        return false;
    }
    (void)behavior->setSortRenderDataType(&PS::lifetime);
    (void)behavior->setSortType(PParticleModifierBehavior::SORT_CAMERA_DEC);
    *behavior->getSortMapping(0) = {&PS::position, &PS::quadPosition};
    *behavior->getSortMapping(1) = {&PS::color, &PS::quadColor};
    // Only element 0 names an emission handler, and the one animation names the other, so each
    // custom type appears once in this behaviour. The animation reads lifetime and drives colour.
    behavior->getElement(0)->emissionType = &sparkle;
    PParticleBehaviorAnimation* animation = behavior->getAnimation(0);
    animation->animationType = &fade;
    animation->sourceRenderDataType = &PS::lifetime;
    animation->targetRenderDataType = &PS::color;
    animation->animationValues[0][0] = 1.0f;
    animation->animationValues[4][3] = 0.5f;
    animation->animationDivsU = 4;
    animation->animationDivsV = 2;
    // The behaviour is attached after its sort mappings, element and animation are filled in.
    if (nested->setBehavior(behavior) != PE_NO_ERROR) {
        return false;
    }

    // The second instance carries a behaviour as ordinary user data instead of through
    // setBehavior, and this one has no sort mappings or animations set.
    auto* held = database->createObject<PParticleModifierNetworkInstance>("userDataInstance", nullptr);
    PParticleModifierBehavior* datum = makeBehavior(database, "heldBehavior", 20.0f);
    if (held == nullptr || datum == nullptr || !bind(held, source, network) ||
        held->addUserData(datum, PLinkHandler::getDefault()) != PE_NO_ERROR) {
        return false;
    }

    // The subclass is constructed through PObject::createFunction and given to the database by a
    // separate addObject call, so that the object has the overridden save.
    auto* stray = static_cast<StrayElementInstance*>(
        PObject::createFunction<StrayElementInstance>(nullptr, database, "strayInstance"));
    if (stray == nullptr || database->addObject(stray) != PE_NO_ERROR || !bind(stray, source, network)) {
        delete stray;
        return false;
    }
    // Points into the other database, so the weights are not among the objects of the saved one
    // and reach the file only through the overridden save.
    stray->stray = strayDatabase->findObject("strayWeights");
    return stray->stray != nullptr && addEmitter(database);
}

} // namespace

bool ParticleFixture::write(const std::string& root, bool storeNames, int* fileCount) {
    PResult result = PE_NO_ERROR;
    const PDatabaseKey key = PDatabase::createDatabase("particleStrayElements", nullptr, &result);
    strayDatabase = result == PE_NO_ERROR ? PLinkResolver::findDatabase(key) : nullptr;
    PMorphModifierWeightsUserDataObject* weights =
        strayDatabase != nullptr
            ? strayDatabase->createObject<PMorphModifierWeightsUserDataObject>("strayWeights", nullptr)
            : nullptr;
    // Two weights of 0.75 and 0.25, which add up to 1.
    bool written = weights != nullptr && weights->setWeightCount(2) == PE_NO_ERROR;
    if (written) {
        weights->setWeight(0, 0.75f);
        weights->setWeight(1, 0.25f);
        written = PParticleModifierBehavior::registerEmissionType(&sparkle) == PE_NO_ERROR &&
                  PParticleModifierBehavior::registerAnimationType(&fade) == PE_NO_ERROR;
    }
    // Skipped when any preparation failed. There is no early return, so the clean-up below runs on
    // failure too, even if a handler was never registered.
    written = written && SceneFile::writeBinaryAndXml(root, "particles.vrdx", SceneFile::BINARY, storeNames, build,
                                                      fileCount);
    (void)PParticleModifierBehavior::unregisterEmissionType(&sparkle);
    (void)PParticleModifierBehavior::unregisterAnimationType(&fade);
    // Must follow the writing, because build looks the weights up here and the stray instance's
    // save reads them. Clearing the pointer keeps a later call from seeing a deleted database.
    if (strayDatabase != nullptr) {
        (void)PLinkResolver::deleteDatabase(key);
        strayDatabase = nullptr;
    }
    return written;
}

} // namespace VRDX::Tools
