#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/database/PDatabase.h"
#include "engine/core/memory/PPageAllocator.h"
#include "engine/render/interface/PRenderFlag.h"
#include "engine/render/nodes/PRenderNodeModule.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PSceneNodeTypes.h"
#include "engine/scene/nodes/PTraversalContext.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/render/ProcessingRenderInstance.h"
#include "testing/render/RenderRecords.h"

namespace VRDX::Testing {

/*
===============================================================================

    RenderSceneTest

    The object-model runtime with the scene nodes, the render records,
    the render nodes and the processing render instance registered as
    start-up registers them, a database "scene.vrdx" and a perspective
    camera at z = 10 looking down -z (its matrices current), with makers
    of shader groups, shader instances, render instances and render nodes.
    Header only: the test program links the render nodes.

===============================================================================
*/
class RenderSceneTest : public ::testing::Test {
protected:
    // extraRegistration registers a test's own records with the others.
    explicit RenderSceneTest(void (*extraRegistration)() = nullptr) : registration(extraRegistration) {}

    struct Registration {
        explicit Registration(void (*extra)()) {
            registerSceneNodeTypes();
            (void)setNodeInstanceSizes();
            registerRenderRecords();
            registerRenderNodeTypes();
            (void)setRenderNodeInstanceSizes();
            ProcessingRenderInstance::staticType.registerType();
            if (extra != nullptr) {
                extra();
            }
        }
    };

    void SetUp() override {
        ASSERT_EQ(runtime.result, PE_NO_ERROR);
        database = createTestDatabase("scene.vrdx");
        ASSERT_NE(database, nullptr);
        camera = make<PCameraNode>("camera");
        camera->setLocalMatrix(at(0.0f, 0.0f, 10.0f));
        camera->updateWorldMatrix();
        camera->updateViewMatrices();
    }
    void TearDown() override {
        getFramePageAllocator().reset();
        ProcessingRenderInstance::log = nullptr;
        (void)PRenderFlag::releaseNamedFlags();
    }

    template <typename T> T* make(const std::string& id, PDatabase* into = nullptr) {
        PResult result = PE_NO_ERROR;
        T* object = (into != nullptr ? into : database)->createObject<T>(id.c_str(), &result);
        EXPECT_EQ(result, PE_NO_ERROR) << id;
        return object;
    }

    static PMatrix4 at(float x, float y, float z) {
        PTransform3 t = PTransform3::identity();
        t.setTranslation(x, y, z);
        return PMatrix4::fromTransform3(t);
    }

    // A group of the given passes (configuration mask 1 each) and sort priority, its instances sorted by
    // depth when asked.
    PShaderGroup* makeGroup(const std::string& id, uint32_t passes = 1, uint32_t priority = 0x80000000u,
                            bool sorted = false, PDatabase* into = nullptr) {
        PShaderGroup* group = make<PShaderGroup>(id, into);
        EXPECT_EQ(group->setPassCount(passes), PE_NO_ERROR);
        group->setDefaultRenderSortPriority(priority);
        group->setInstancesRequireSorting(sorted);
        return group;
    }
    PShaderInstance* makeMaterial(const std::string& id, PShaderGroup* group) {
        PShaderInstance* material = make<PShaderInstance>(id, group->getDatabase());
        EXPECT_EQ(material->setShaderGroup(group), PE_NO_ERROR);
        (void)material->updateSortKey();
        return material;
    }
    // A processing instance of the material, in the node's list when one is given.
    ProcessingRenderInstance* makeInstance(const std::string& id, PShaderInstance* material,
                                           PVisibleRenderNode* node = nullptr) {
        PDatabase* into = material != nullptr ? material->getDatabase() : database;
        ProcessingRenderInstance* instance = make<ProcessingRenderInstance>(id, into);
        if (material != nullptr) {
            EXPECT_EQ(instance->setShaderInstance(material, true), PE_NO_ERROR);
        }
        if (node != nullptr) {
            EXPECT_EQ(node->addRenderInstance(instance), PE_NO_ERROR);
        }
        return instance;
    }
    // A node of kind T with a unit box at (x, y, z).
    template <typename T> T* makeNode(const std::string& id, float x = 0.0f, float y = 0.0f, float z = 0.0f) {
        T* node = make<T>(id);
        node->setBounds(PVector3(-1.0f), PVector3(1.0f));
        node->setLocalMatrix(at(x, y, z));
        return node;
    }

    Registration registration;
    DatabaseRuntime runtime;
    PDatabase* database = nullptr;
    PCameraNode* camera = nullptr;
};

} // namespace VRDX::Testing
