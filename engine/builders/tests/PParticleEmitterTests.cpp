#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/PTimeController.h"
#include "engine/core/base/PError.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/memory/PFreelist.h"
#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/builders/PParticleEmitterBuilders.h"
#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/modifiers/particles/PParticleKernels.h"
#include "engine/modifiers/particles/PParticleModifier.h"
#include "engine/modifiers/particles/PParticleModifierBehavior.h"
#include "engine/modifiers/particles/PParticleModifierNetworkInstance.h"
#include "engine/modifiers/particles/PParticleStreamTypes.h"
#include "engine/modifiers/particles/effects/PEffectKernels.h"
#include "engine/modifiers/particles/effects/PEffectModifiers.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PSegmentSet.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderProgram.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "testing/PrintCapture.h"

namespace VRDX::Testing {

namespace {

const PParticleModifier* effectModifier(const char* name) {
    const PModifier* record = PParticleModifierMixin::findByName(name);
    const PParticleModifierMixin* mixin = PParticleModifierMixin::find(record);
    return static_cast<const PParticleModifier*>(mixin);
}

// The whole engine with a database, a root node, a camera and a material whose vertex program takes the quad
// streams (declared, not compiled: nothing here draws).
class EmitterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        PResult result = PE_NO_ERROR;
        const PDatabaseKey id = PDatabase::createDatabase("emitters", "file:.", &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        database = PLinkResolver::findDatabase(id);
        ASSERT_NE(database, nullptr);
        root = database->createObject<PNode>("root", &result);
        camera = database->createObject<PCameraNode>("camera", &result);
        ASSERT_NE(camera, nullptr);
        material = makeMaterial();
        ASSERT_NE(material, nullptr);
        ashes = effectModifier("ashesModifier");
        ASSERT_NE(ashes, nullptr);
        PTimeController::setGlobalTime(0.0f);
    }
    void TearDown() override { engine.stop(); }

    PShaderInstance* makeMaterial() {
        PShaderProgram* vertex = database->createObject<PShaderProgram>("quadV", nullptr);
        PShaderProgram* fragment = database->createObject<PShaderProgram>("quadF", nullptr);
        static const char text[] = "// declared only";
        for (PShaderProgram* program : {vertex, fragment}) {
            PShaderProgramCode* code = program->addCode(nullptr);
            const bool isVertex = program == vertex;
            if (code->setCode(text, sizeof(text), &PShaderProgramCodeType::cgSource,
                              isVertex ? PShaderProgramCode::KIND_VERTEX : PShaderProgramCode::KIND_FRAGMENT,
                              PShaderProgramCode::PROFILE_ANY) != PE_NO_ERROR ||
                code->setEntry("main") != PE_NO_ERROR || code->setStreamCount(isVertex ? 3 : 0) != PE_NO_ERROR) {
                return nullptr;
            }
            if (isVertex && (code->setStream(0, "ParticleQuadPosition", &PParticleStreamTypes::quadPosition,
                                             DATA_TYPE_FLOAT3) != PE_NO_ERROR ||
                             code->setStream(1, "ParticleQuadColor", &PParticleStreamTypes::quadColor,
                                             DATA_TYPE_FLOAT4) != PE_NO_ERROR ||
                             code->setStream(2, "ST", &PRenderDataType::st, DATA_TYPE_FLOAT2) != PE_NO_ERROR)) {
                return nullptr;
            }
        }
        PShaderGroup* group = Extra::createShaderGroup(vertex, fragment, database, "particleShader", nullptr);
        PShaderInstance* made = group != nullptr ? database->createObject<PShaderInstance>("particleMaterial", nullptr)
                                                 : nullptr;
        return made != nullptr && made->setShaderGroup(group) == PE_NO_ERROR ? made : nullptr;
    }

    PVisibleParticleEmitterNode* build(const PParticleModifier* modifier, uint32_t particles, uint32_t packet,
                                       PResult* result) {
        const PModifier* quads = &PParticleKernels::rotatedQuadExplode;
        return Extra::createParticleEmitterNode(database, modifier, &quads, 1, 0, root, particles, packet, material,
                                                result);
    }

    static PParticleModifierNetworkInstance* firstInstance(const PVisibleRenderNode* node) {
        return castTo<PParticleModifierNetworkInstance>(node->getRenderInstanceList());
    }

    // One frame at the given engine time: prepare, process, wait. Answers the vertices the quads made.
    uint32_t frame(PParticleModifierNetworkInstance* instance, float time) {
        PTimeController::setGlobalTime(time);
        EXPECT_EQ(PScratchAllocator::get().newFrame(), PE_NO_ERROR);
        vertices.assign(instance->getVertexBytesNeeded() + 16, 0);
        const int64_t needed = instance->getIndexCountNeeded();
        indices.assign((size_t)(needed < 0 ? -needed * 2 : needed * 4) + 16, 0);
        EXPECT_TRUE(instance->updateForTraversal(++stamp, camera));
        EXPECT_TRUE(instance->startProcessing(nullptr, vertices.data(), needed != 0 ? indices.data() : nullptr));
        while (!instance->isProcessingFinished(nullptr)) {
        }
        return instance->getLastElementCount();
    }

    // The lifetimes of the source's particles.
    static std::vector<float> lifetimes(const PParticleModifierNetworkInstance* instance) {
        const PRenderDataSource* source = instance->getSource(0);
        for (uint32_t s = 0; s < source->getStreamCount(); s++) {
            const PRenderStream* stream = source->getStream(s);
            if (stream->getDataBlock()->getStream(0)->renderType == &PParticleStreamTypes::lifetime) {
                const float* data = (const float*)stream->getDataBlock()->getData();
                return std::vector<float>(data, data + stream->getDataBlock()->getElementCount());
            }
        }
        return {};
    }
    static uint32_t alive(const PParticleModifierNetworkInstance* instance) {
        uint32_t n = 0;
        for (float l : lifetimes(instance)) {
            n += l > 0.0f ? 1 : 0;
        }
        return n;
    }

    PEngineRuntime engine;
    PDatabase* database = nullptr;
    PNode* root = nullptr;
    PCameraNode* camera = nullptr;
    PShaderInstance* material = nullptr;
    const PParticleModifier* ashes = nullptr;
    std::vector<uint8_t> vertices;
    std::vector<uint8_t> indices;
    uint32_t stamp = 0;
};

} // namespace

// 50 particles in packets of 16: four packets (16, 16, 16, 2) in one list, the quad kernel's inputs fed by the
// particle modifier's outputs, one instance with a behaviour named after the modifier, every particle dead.
TEST_F(EmitterTest, BuildsTheWholeEmitter) {
    PResult result = PE_UNKNOWN_ERROR;
    PVisibleParticleEmitterNode* node = build(ashes, 50, 16, &result);
    ASSERT_NE(node, nullptr) << PError::getErrorString(result);
    EXPECT_EQ(result, PE_NO_ERROR);
    EXPECT_EQ(node->getParent(), root);
    EXPECT_STREQ(node->getType()->getName(), "VISIBLEPARTICLEEMITTERNODE");
    EXPECT_EQ(node->getRenderInstanceCount(), 1u);

    PParticleModifierNetworkInstance* instance = firstInstance(node);
    ASSERT_NE(instance, nullptr);
    const PModifierNetwork* network = instance->getNetwork();
    ASSERT_NE(network, nullptr);
    ASSERT_EQ(network->getModifierCount(), 2u);
    EXPECT_EQ(network->getModifier(0), ashes->getModifier());
    EXPECT_EQ(network->getModifier(1), &PParticleKernels::rotatedQuadExplode);
    const PModifierNetworkEntry* quad = network->getEntry(1);
    for (uint32_t k = 0; k < PParticleKernels::rotatedQuadExplode.getInputCount(); k++) {
        const PModifierNetworkConnection& c = quad->connections[k];
        ASSERT_EQ(c.sourceEntry, 0u) << k;
        EXPECT_EQ(ashes->getModifier()->getOutputStream(c.sourceOutput)->renderDataType,
                  PParticleKernels::rotatedQuadExplode.getInputStream(k)->renderDataType);
    }

    const PRenderDataSource* source = instance->getSource(0);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(instance->getIndexSource(), source);
    ASSERT_EQ(source->getPacketCount(), 4u);
    ASSERT_EQ(source->getPacketListCount(), 1u);
    const uint32_t* packets = source->getPacketList(0);
    EXPECT_EQ(std::vector<uint32_t>(packets, packets + 4), std::vector<uint32_t>({16, 16, 16, 2}));
    EXPECT_EQ(source->getStreamCount(), 7u);
    for (uint32_t s = 0; s < source->getStreamCount(); s++) {
        const PDataBlock* block = source->getStream(s)->getDataBlock();
        EXPECT_EQ(source->getStreamPacketList(s), 0);
        EXPECT_EQ(block->getElementCount(), 50u);
        EXPECT_FALSE(block->isAutomaticBind());
        for (uint32_t b = 0; b < block->getSize(); b++) {
            ASSERT_EQ(block->getData()[b], 0) << "stream " << s;
        }
    }

    const PParticleModifierBehavior* behavior = instance->getBehavior();
    ASSERT_NE(behavior, nullptr);
    EXPECT_STREQ(behavior->getName(), "ashesModifier");
    EXPECT_EQ(behavior->getElementCount(), 7u);
    EXPECT_EQ(behavior->getEmissionRate(), 0.0f);
    EXPECT_EQ(node->getBehavior(), behavior);
    EXPECT_EQ(node->getBehaviorElement(2)->emissionValue1[2], 5.0f); // ashes' velocity base

    // 64 particles make four full packets.
    PVisibleParticleEmitterNode* full = build(ashes, 64, 16, &result);
    ASSERT_NE(full, nullptr);
    const PRenderDataSource* fullSource = firstInstance(full)->getSource(0);
    ASSERT_EQ(fullSource->getPacketCount(), 4u);
    EXPECT_EQ(fullSource->getPacketList(0)[3], 16u);
}

// A behaviour that cannot be made fails the build with its code: null is answered, the node stays under its
// parent with its network, segment set and instances, none of them with a behaviour (every getter answers
// zero), and a later bindBehavior finishes it. The behaviours' pool is replaced by one that cannot grow.
TEST_F(EmitterTest, ABehaviourThatCannotBeMadeFailsTheBuild) {
    PElementType* type = &PParticleModifierBehavior::staticType;
    PTypeListEntry* entry = database->getTypeEntry(type->getPoolIndex());
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(type->getInstanceSize() != 0 && type->getTypeIndex() >= 0) << "behaviours come from a pool";
    ASSERT_EQ(entry->pool, nullptr) << "no behaviour was made in this database yet";
    const uint32_t elementSize = (uint32_t)(sizeof(PParticleModifierBehavior) + sizeof(PInstanceHeader));
    entry->pool = PMemory::create<PFreelist>(elementSize, 0u, "full");
    ASSERT_NE(entry->pool, nullptr);

    PResult result = PE_NO_ERROR;
    EXPECT_EQ(build(ashes, 50, 16, &result), nullptr);
    EXPECT_EQ(result, PE_OUT_OF_MEMORY);
    PVisibleParticleEmitterNode* node =
        castTo<PVisibleParticleEmitterNode>(database->findObject("particleNode"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getParent(), root);
    PParticleModifierNetworkInstance* instance = firstInstance(node);
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance->getNetwork(), nullptr);
    EXPECT_NE(instance->getSource(0), nullptr);
    EXPECT_EQ(node->getBehavior(), nullptr);
    EXPECT_EQ(node->getElementCount(), 0u);
    EXPECT_EQ(database->findObject("Behavior"), nullptr);
    EXPECT_EQ(node->setEmissionRate(30.0f), PE_NO_ERROR);
    EXPECT_EQ(node->getEmissionRate(), 0.0f);

    PMemory::destroy(entry->pool); // an ordinary pool again, made on the next creation
    entry->pool = nullptr;
    EXPECT_EQ(node->bindBehavior(ashes), PE_NO_ERROR);
    ASSERT_NE(node->getBehavior(), nullptr);
    EXPECT_EQ(node->getElementCount(), 7u);
}

// Every object of a second emitter in the same database gets a name of its own.
TEST_F(EmitterTest, TwoEmittersHaveDistinctNames) {
    PResult result = PE_NO_ERROR;
    const PVisibleParticleEmitterNode* nodes[2] = {build(ashes, 16, 16, &result), build(ashes, 16, 16, &result)};
    ASSERT_NE(nodes[0], nullptr);
    ASSERT_NE(nodes[1], nullptr);
    std::set<std::string> names;
    for (const PVisibleParticleEmitterNode* node : nodes) {
        const PParticleModifierNetworkInstance* instance = firstInstance(node);
        for (const PObject* object : {(const PObject*)node, (const PObject*)instance->getNetwork(),
                                      (const PObject*)instance->getSource(0)->getParentObject(),
                                      (const PObject*)instance, (const PObject*)instance->getBehavior()}) {
            ASSERT_NE(object, nullptr);
            EXPECT_TRUE(names.insert(object->getID()).second) << object->getID();
        }
    }
    EXPECT_EQ(names.count("particleNode"), 1u);
    EXPECT_EQ(names.count("particleNetwork"), 1u);
    EXPECT_EQ(names.count("particleSegmentSet"), 1u);
    EXPECT_EQ(names.count("particleInstance"), 1u);
    EXPECT_EQ(names.count("Behavior"), 1u);
}

// A stream whose bytes per packet miss a multiple of 16 is named once; the emitter is built all the same.
// A packet size of 0 is refused.
TEST_F(EmitterTest, PacketSizeWarningAndZeroPacketSize) {
    PrintCapture print;
    PResult result = PE_UNKNOWN_ERROR;
    ASSERT_NE(build(ashes, 3, 3, &result), nullptr);
    EXPECT_EQ(result, PE_NO_ERROR);
    const std::string float3 = "Warning : Particle stream packet size (36) for float3 is not multiple of 16.\n";
    const std::string scalar = "Warning : Particle stream packet size (12) for float is not multiple of 16.\n";
    size_t threes = 0, ones = 0;
    for (size_t at = print.output.find(float3); at != std::string::npos; at = print.output.find(float3, at + 1)) {
        threes++;
    }
    for (size_t at = print.output.find(scalar); at != std::string::npos; at = print.output.find(scalar, at + 1)) {
        ones++;
    }
    EXPECT_EQ(threes, 2u); // position, velocity
    EXPECT_EQ(ones, 4u);   // lifetime, size, angle, angular velocity; the float4 colour is 48 bytes
    EXPECT_EQ(print.output.find("float4"), std::string::npos);

    print.clear();
    ASSERT_NE(build(ashes, 64, 16, &result), nullptr);
    EXPECT_EQ(print.output.find("Warning"), std::string::npos);

    EXPECT_EQ(build(ashes, 50, 0, &result), nullptr);
    EXPECT_EQ(result, PE_INVALID_VALUE);
    PSegmentSet* none = Extra::createPacketedParticleSegmentSet(database, ashes->getModifier()->getInputCount(),
                                                                ashes->getModifier()->getInputStream(0), 50, 0,
                                                                &result);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(result, PE_INVALID_VALUE);
}

// Nothing is emitted at rate 0. At 24 a second in steps of 1/16 s (exact in binary): the first step of a new
// instance has dt 0, then 1.5 particles are owed (one emitted, a half kept), then two more; the quads follow
// the living ones and the node's box holds them.
TEST_F(EmitterTest, EmissionFollowsTheRate) {
    PResult result = PE_NO_ERROR;
    PVisibleParticleEmitterNode* node = build(ashes, 50, 16, &result);
    ASSERT_NE(node, nullptr);
    PParticleModifierNetworkInstance* instance = firstInstance(node);
    ASSERT_TRUE(instance->isBuilt());
    node->setBounds(PVector3(-7.0f), PVector3(7.0f));

    const float step = 0.0625f;
    float time = 1.0f;
    for (int i = 0; i < 4; i++, time += step) {
        EXPECT_EQ(frame(instance, time), 0u);
        EXPECT_EQ(alive(instance), 0u);
    }
    // No living particle: the kernel's box is empty (+-1000000 turned inside out).
    ASSERT_NE(instance->getPositionBounds(), nullptr);
    EXPECT_EQ(instance->getPositionBounds()[0].x, 1000000.0f);
    // ... which the node does not take: a culled emitter with that box would never be processed again.
    node->updateBounds();
    EXPECT_EQ(node->getBoundsMin().x, -7.0f);
    EXPECT_EQ(node->getBoundsMax().x, 7.0f);

    ASSERT_EQ(node->setEmissionRate(24.0f, 0), PE_NO_ERROR);
    EXPECT_EQ(node->getEmissionRate(), 24.0f);
    const uint32_t expected[] = {1, 3, 4, 6};
    for (uint32_t want : expected) {
        EXPECT_EQ(frame(instance, time), 4 * want);
        EXPECT_EQ(alive(instance), want);
        time += step;
    }
    node->updateBounds();
    const PVector3* bounds = instance->getPositionBounds();
    EXPECT_EQ(node->getBoundsMin().x, bounds[0].x);
    EXPECT_EQ(node->getBoundsMax().z, bounds[1].z);
    EXPECT_GT(node->getBoundsMax().z, 0.0f); // ashes rise along z
    EXPECT_LT(node->getBoundsMax().z, 7.0f);

    // Stopping the emission lets the living particles run out (ashes live 2 s).
    ASSERT_EQ(node->setEmissionRate(0.0f), PE_NO_ERROR);
    for (int i = 0; i < 40; i++, time += step) {
        (void)frame(instance, time);
    }
    EXPECT_EQ(alive(instance), 0u);
    node->updateBounds();
    EXPECT_LE(node->getBoundsMin().x, node->getBoundsMax().x);
    EXPECT_LT(node->getBoundsMax().z, 7.0f);
}

// An emitter whose list holds no particle instance keeps its box and has no behaviour to change.
TEST_F(EmitterTest, AnEmitterWithoutBehaviour) {
    PResult result = PE_NO_ERROR;
    PParticleEmitterNode* node = database->createObject<PParticleEmitterNode>("bare", &result);
    ASSERT_NE(node, nullptr);
    node->setBounds(PVector3(-2.0f), PVector3(3.0f));
    node->updateBounds();
    EXPECT_EQ(node->getBoundsMin().x, -2.0f);
    EXPECT_EQ(node->getBoundsMax().y, 3.0f);

    const PParticleEmission record = {&PParticleStreamTypes::position, {1, 2, 3, 0}, {}};
    EXPECT_EQ(node->getBehavior(), nullptr);
    EXPECT_EQ(node->setEmissionRate(5.0f), PE_NO_ERROR);
    EXPECT_EQ(node->getEmissionRate(), 0.0f);
    EXPECT_EQ(node->setElementEmissionValues(&record, 0), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(node->setElementCount(3), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(node->setElements(&record, 1), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(node->setForcefield(PVector3(1.0f)), PE_NO_ERROR);
    node->setCollisionPlane(PVector4(1, 1, 1, 1));
    node->setCoeffRestitution(3.0f);
    EXPECT_EQ(node->getForcefield()->y, 0.0f);
    EXPECT_EQ(node->getCollisionPlane()->x, 0.0f);
    EXPECT_EQ(node->getCollisionPlane()->w, 0.0f);
    EXPECT_EQ(node->getCoeffRestitution(), 0.0f);
    EXPECT_EQ(node->getElementCount(), 0u);
    EXPECT_EQ(node->getBehaviorElement(0), nullptr);
    EXPECT_EQ(PParticleEmitterNodeMixin::of(node), node);
    EXPECT_EQ(PParticleEmitterNodeMixin::of(root), nullptr);
}

// The element operations on a behaviour: emission values at index = count answer 3, setElements keeps the data
// type and handler of elements that were there, bindBehavior makes nothing when every instance has one.
TEST_F(EmitterTest, ElementOperationsAndBindBehavior) {
    PResult result = PE_NO_ERROR;
    PVisibleParticleEmitterNode* node = build(ashes, 16, 16, &result);
    ASSERT_NE(node, nullptr);
    PParticleModifierBehavior* behavior = node->getBehavior();
    ASSERT_NE(behavior, nullptr);

    const PParticleEmission moved = {&PParticleStreamTypes::velocity, {4, 5, 6, 7}, {8, 9, 10, 11}};
    EXPECT_EQ(node->setElementEmissionValues(&moved, 7), PE_OUT_OF_RANGE);
    ASSERT_EQ(node->setElementEmissionValues(&moved, 0), PE_NO_ERROR);
    EXPECT_EQ(behavior->getElement(0)->renderDataType, &PParticleStreamTypes::position); // kept
    EXPECT_EQ(behavior->getElement(0)->emissionValue1[3], 7.0f);
    EXPECT_EQ(behavior->getElement(0)->emissionValue2[0], 8.0f);

    behavior->getElement(1)->dataType = DATA_TYPE_FLOAT;
    const PParticleEmission records[9] = {{&PParticleStreamTypes::size, {1}, {}},
                                          {&PParticleStreamTypes::color, {2}, {}}};
    ASSERT_EQ(node->setElements(records, 9), PE_NO_ERROR);
    EXPECT_EQ(node->getElementCount(), 9u);
    EXPECT_EQ(behavior->getElement(1)->renderDataType, &PParticleStreamTypes::color);
    EXPECT_EQ(behavior->getElement(1)->emissionValue1[0], 2.0f);
    EXPECT_EQ(behavior->getElement(1)->dataType, (uint32_t)DATA_TYPE_FLOAT);
    EXPECT_EQ(behavior->getElement(8)->dataType, 0u);
    EXPECT_EQ(behavior->getElement(8)->emissionType, nullptr);

    node->setCollisionPlane(PVector4(0, 0, 1, 2));
    node->setCoeffRestitution(0.5f);
    ASSERT_EQ(node->setForcefield(PVector3(0, 0, -1)), PE_NO_ERROR);
    EXPECT_EQ(node->getCollisionPlane()->w, 2.0f);
    EXPECT_EQ(node->getCoeffRestitution(), 0.5f);
    EXPECT_EQ(node->getForcefield()->z, -1.0f);

    EXPECT_EQ(node->bindBehavior(ashes), PE_NO_ERROR);
    EXPECT_EQ(node->getBehavior(), behavior);
    EXPECT_EQ(database->findObject("BehaviorB"), nullptr); // no second behaviour was made

    // An instance that lost its behaviour gets a new one from the modifier's defaults.
    ASSERT_EQ(firstInstance(node)->setBehavior(nullptr), PE_NO_ERROR);
    EXPECT_EQ(node->getBehavior(), nullptr);
    EXPECT_EQ(node->bindBehavior(ashes), PE_NO_ERROR);
    ASSERT_NE(node->getBehavior(), nullptr);
    EXPECT_EQ(node->getElementCount(), 7u);
}

// The thirty effect modifiers are listed in table order (so the last one heads the list) with the tendrils'
// sort modifier, each over the seven written-back streams with its effect's defaults and a bounds binding at
// the start of its 32-byte state; an engine restart keeps them.
TEST_F(EmitterTest, TheEffectModifiersAreListed) {
    for (int start = 0; start < 2; start++) {
        uint32_t n = EFFECT_COUNT;
        for (const PParticleModifierMixin* mixin = PParticleModifierMixin::getFirst(); mixin != nullptr && n > 0;
             mixin = mixin->getNext()) {
            const PEffect& effect = EFFECTS[--n];
            SCOPED_TRACE(effect.name);
            const PModifier* record = mixin->getModifier();
            ASSERT_STREQ(record->getName(), effect.modifierName);
            EXPECT_EQ(mixin, getEffectModifier(n));
            EXPECT_EQ(PModifier::findModifier(effect.modifierName), nullptr) << "not in the global list";
            EXPECT_EQ(record->getStateSize(), 32u);
            ASSERT_EQ(record->getInputCount(), 7u);
            ASSERT_EQ(record->getOutputCount(), 7u);
            for (uint32_t s = 0; s < 7; s++) {
                EXPECT_EQ(record->getOutputStream(s)->writebackId, s + 1);
                EXPECT_EQ(record->getInputStream(s)->writebackId, s + 1);
            }
            EXPECT_EQ(record->getInputStream(0)->renderDataType, &PParticleStreamTypes::position);
            EXPECT_EQ(record->getInputStream(6)->renderDataType, &PParticleStreamTypes::screenSpaceAngularVelocity);
            ASSERT_EQ(mixin->getDefaultCount(), 7u);
            for (uint32_t s = 0; s < 7; s++) {
                EXPECT_EQ(mixin->getDefaults()[s].renderDataType, record->getInputStream(s)->renderDataType);
                EXPECT_EQ(0, std::memcmp(mixin->getDefaults()[s].value1, effect.defaults[s][0], 16));
                EXPECT_EQ(0, std::memcmp(mixin->getDefaults()[s].value2, effect.defaults[s][1], 16));
            }
            ASSERT_EQ(mixin->getBoundsBindingCount(), 1u);
            EXPECT_EQ(mixin->getBoundsBindings()[0].renderDataType, &PParticleStreamTypes::position);
            EXPECT_EQ(mixin->getBoundsBindings()[0].index, 0u);
            EXPECT_EQ(mixin->getBoundsBindings()[0].offset, 0u);
        }
        EXPECT_EQ(n, 0u);
        const PModifier* sort = PParticleSortModifierMixin::findByName("explosion_tendrilSortModifier");
        ASSERT_NE(sort, nullptr);
        EXPECT_EQ(sort->getInputCount(), 3u);
        EXPECT_EQ(sort->getOutputStream(1)->renderDataType, &PParticleStreamTypes::color);
        EXPECT_EQ(sort->getOutputStream(1)->writebackId, 0u);
        engine.stop();
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
    }
}

// The prepare step: the clock steps with the engine-wide time, rate x dt joins the accumulator and its whole
// part is the block's budget; the behaviour's plane, force, restitution and emission values fill the rest.
// Without a behaviour only dt and the budget are set.
TEST_F(EmitterTest, ThePrepareStepWritesTheBlock) {
    PResult result = PE_NO_ERROR;
    PVisibleParticleEmitterNode* node = build(ashes, 16, 16, &result);
    ASSERT_NE(node, nullptr);
    PParticleModifierNetworkInstance* instance = firstInstance(node);
    ASSERT_EQ(node->setEmissionRate(10.0f), PE_NO_ERROR);
    ASSERT_EQ(node->setForcefield(PVector3(1, 2, 3)), PE_NO_ERROR);
    node->setCollisionPlane(PVector4(0, 0, 1, -4));
    node->setCoeffRestitution(0.25f);
    const PModifierPrepareFunction prepare = ashes->getModifier()->getPrepare();
    uint32_t size = 0;
    ASSERT_EQ(PScratchAllocator::get().newFrame(), PE_NO_ERROR);
    PTimeController::setGlobalTime(2.0f);
    (void)prepare(1, instance, camera, &size); // the first step: dt 0
    PTimeController::setGlobalTime(2.25f);
    size = 0;
    const float* words = (const float*)prepare(2, instance, camera, &size);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(size, 116u);
    EXPECT_EQ(words[2], 1.0f);   // plane c
    EXPECT_EQ(words[3], -4.0f);  // plane d
    EXPECT_EQ(words[5], 2.0f);   // force y
    EXPECT_EQ(words[8], 0.25f);  // dt
    EXPECT_EQ(((const uint32_t*)words)[9], 2u); // 2.5 owed
    EXPECT_EQ(words[10], 0.25f); // restitution
    EXPECT_EQ(words[11 + 3], 2.0f); // lifetime base
    EXPECT_EQ(words[11 + 6], 5.0f); // velocity base z
    EXPECT_EQ(words[11 + 9], 2.0f); // velocity spread z
    EXPECT_EQ(instance->getEmissionAccumulator(), 0.5f);

    ASSERT_EQ(instance->setBehavior(nullptr), PE_NO_ERROR);
    PTimeController::setGlobalTime(2.5f);
    const uint32_t* bare = (const uint32_t*)prepare(3, instance, camera, &size);
    ASSERT_NE(bare, nullptr);
    for (uint32_t w = 0; w < 29; w++) {
        if (w == 7) {
            continue;                   // the random seed the effect kernels draw this frame's spreads from
        }
        if (w == 8) {
            EXPECT_EQ(((const float*)bare)[w], 0.25f);
        } else {
            EXPECT_EQ(bare[w], 0u) << w;
        }
    }
}

} // namespace VRDX::Testing
