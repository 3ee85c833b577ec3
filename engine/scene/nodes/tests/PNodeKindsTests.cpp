#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/database/PElementTypeInstances.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/memory/PPageAllocator.h"
#include "engine/scene/math/PProjection.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PLightInfluenceNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "engine/scene/nodes/PTraversalContext.h"
#include "testing/PrintCapture.h"
#include "testing/database/SceneFiles.h"
#include "testing/scene/NodeTest.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

class NodeKindsTest : public NodeTest {
protected:
    void TearDown() override {
        getFramePageAllocator().reset();
        NodeTest::TearDown();
    }

    template <typename T> T* make(const char* id) {
        T* node = database->createObject<T>(id, nullptr);
        EXPECT_NE(node, nullptr) << id;
        return node;
    }

    PLightNode* light(const char* id, float x = 0.0f) {
        PLightNode* node = make<PLightNode>(id);
        node->setLocalMatrix(translation(x, 0.0f, 0.0f));
        return node;
    }

    static std::string lightIds(const PRootNode* root) {
        std::string ids;
        for (const PPointerList::Node* n = root->getLights().getFirst(); n->next != nullptr; n = n->next) {
            ids += ids.empty() ? "" : ",";
            ids += ((PNode*)n->value)->getID();
        }
        return ids;
    }

    static std::string contextIds(uintptr_t argument) {
        const PTraversalContext* context = PTraversalContext::fromArgument(argument);
        std::string ids;
        for (uint32_t i = 0; context != nullptr && i < context->lightCount; i++) {
            ids += ids.empty() ? "" : ",";
            ids += context->lights[i]->getID();
        }
        return ids;
    }

    // A context in the frame pages holding the given lights.
    static uintptr_t contextOf(const std::vector<PLightNode*>& lights) {
        PTraversalContext* context = PTraversalContext::create();
        EXPECT_TRUE(context->allocateLights((uint32_t)lights.size()));
        for (PLightNode* l : lights) {
            context->lights[context->lightCount++] = l;
        }
        return PTraversalContext::toArgument(context);
    }
};

} // namespace

// Lights enter every root above them once, in the order they came, follow re-parenting within the root,
// leave when unlinked or deleted; a root's children get its enabled lights, in list order, brought up to
// date, in a copy of the incoming context.
TEST_F(NodeKindsTest, RootListsItsLightsAndHandsTheEnabledOnesOn) {
    PRootNode* root = make<PRootNode>("root");
    PNode* group = makeNode("group");
    PNode* other = makeNode("other");
    PLightNode* a = light("a", 1.0f);
    PLightNode* b = light("b", 2.0f);
    PLightNode* c = light("c", 3.0f);
    ASSERT_EQ(group->addChild(a), PE_NO_ERROR);
    ASSERT_EQ(a->addChild(b), PE_NO_ERROR); // lights below lights count too
    ASSERT_EQ(root->addChild(group), PE_NO_ERROR);
    ASSERT_EQ(root->addChild(other), PE_NO_ERROR);
    ASSERT_EQ(other->addChild(c), PE_NO_ERROR);
    EXPECT_EQ(lightIds(root), "a,b,c");

    EXPECT_EQ(root->addLight(a), PE_INVALID_VALUE);
    ASSERT_EQ(other->addChild(a), PE_NO_ERROR) << "a moves with b under the same root";
    EXPECT_EQ(lightIds(root), "c,a,b") << "each light once";

    // Nested roots: the inner one lists what is below it, the outer one everything.
    PRootNode* inner = make<PRootNode>("inner");
    PLightNode* d = light("d");
    ASSERT_EQ(inner->addChild(d), PE_NO_ERROR);
    ASSERT_EQ(group->addChild(inner), PE_NO_ERROR);
    EXPECT_EQ(lightIds(inner), "d");
    EXPECT_EQ(lightIds(root), "c,a,b,d");
    EXPECT_TRUE(inner->removeFromParent());
    EXPECT_EQ(lightIds(root), "c,a,b");
    EXPECT_EQ(lightIds(inner), "d");

    // Three lights, one disabled: the children's context holds two, in list order, with current matrices.
    EXPECT_EQ(PE_NO_ERROR, b->setEnabled(false));
    root->setLocalMatrix(translation(0.0f, 10.0f, 0.0f));
    root->updateWorldMatrix();
    root->setFrameStamp(77); // as a walker stamps the node it is at: the lights' chains climb to it
    PTraversalContext* incoming = PTraversalContext::create();
    incoming->value = 2.5f;
    const uintptr_t handed = root->childArgument(PTraversalContext::toArgument(incoming), 0);
    ASSERT_NE(handed, PTraversalContext::toArgument(incoming));
    EXPECT_EQ(contextIds(handed), "c,a");
    EXPECT_EQ(PTraversalContext::fromArgument(handed)->value, 2.5f) << "a copy of the incoming context";
    EXPECT_EQ(incoming->lightCount, 0u) << "the incoming context is not changed";
    EXPECT_EQ(c->getWorldMatrix().getCol(3).y, 10.0f);
    EXPECT_EQ(a->getWorldMatrix().getCol(3).x, 1.0f);
    EXPECT_EQ(root->childArgument(0, 0), 0u) << "a null argument stays null";

    // A clone lists the lights of its own copied tree.
    PRootNode* copy = castTo<PRootNode>(root->clone(nullptr, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getLightCount(), 3u);
    EXPECT_FALSE(copy->hasLight(a));
    delete copy;

    // Deleting a light (with the light below it) takes them off the list.
    delete a;
    EXPECT_EQ(lightIds(root), "c");
    EXPECT_EQ(root->removeLight(b), PE_INVALID_VALUE);

    // The root leaves its database's scenes when it goes.
    ASSERT_EQ(database->addScene(root), PE_NO_ERROR);
    delete root;
    EXPECT_EQ(database->getFirstScene(), nullptr);
    delete inner;
}

// Loading a scene lists every light of the file with its root (each once), through both codecs.
TEST_F(NodeKindsTest, LoadedRootsListTheirLights) {
    PRootNode* root = make<PRootNode>("scene");
    PNode* group = makeNode("group");
    PRootNode* character = make<PRootNode>("character");
    ASSERT_EQ(root->addChild(group), PE_NO_ERROR);
    ASSERT_EQ(group->addChild(light("sun")), PE_NO_ERROR);
    ASSERT_EQ(root->addChild(light("lamp")), PE_NO_ERROR);
    ASSERT_EQ(group->addChild(character), PE_NO_ERROR);
    ASSERT_EQ(character->addChild(light("torch")), PE_NO_ERROR);
    ASSERT_EQ(database->addScene(root), PE_NO_ERROR);
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "XML");
        PDatabase* copy = reloadBytes(binary ? "binary.vrdx" : "xml.vrdx", savedBytes(database, binary));
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy->getFirstScene(), nullptr);
        PRootNode* loaded = castTo<PRootNode>(copy->getFirstScene()->root);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(copy->getFirstScene()->next, nullptr) << "only top-level roots are scenes";
        // Children load in reverse file order: the file holds lamp, group; group holds character, sun.
        // The file holds lamp, group (character (torch), sun); the load reverses each list, and the root
        // walks its loaded tree in pre-order.
        EXPECT_EQ(lightIds(loaded), "sun,torch,lamp");
        EXPECT_EQ(lightIds(castTo<PRootNode>(copy->findObject("character"))), "torch");
    }
}

// A scene of many lights lists them in time linear in their count, when it loads and when its tree joins
// a root at once; it is deleted as quickly.
TEST_F(NodeKindsTest, ManyLightsRegisterInLinearTime) {
    const uint32_t COUNT = 100000;
    ASSERT_EQ(presize(&PLightNode::staticType, database, COUNT), PE_NO_ERROR);
    PRootNode* root = make<PRootNode>("scene");
    PNode* group = makeNode("group");
    for (uint32_t i = 0; i < COUNT; i++) {
        ASSERT_EQ(group->addChild(light((join("l", i)).c_str())), PE_NO_ERROR);
    }
    ASSERT_EQ(root->addChild(group), PE_NO_ERROR);
    EXPECT_EQ(root->getLightCount(), COUNT);
    EXPECT_STREQ(((PNode*)root->getLights().getFirst()->value)->getID(), (join("l", COUNT - 1)).c_str());
    ASSERT_EQ(database->addScene(root), PE_NO_ERROR);
    PDatabase* copy = reloadBytes("many.vrdx", savedBytes(database, true));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->getFirstScene(), nullptr);
    PRootNode* loaded = castTo<PRootNode>(copy->getFirstScene()->root);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getLightCount(), COUNT);
    delete group;
    EXPECT_EQ(root->getLightCount(), 0u);
}

// type is case-sensitive and required, color required; the rest keeps its defaults.
TEST_F(NodeKindsTest, LightElementsNeedAKnownTypeAndAColour) {
    const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    const float falloff[3] = {0.5f, 0.25f, 0.125f};
    static const struct {
        const char* type; // null: absent
        bool color;
        bool extras;
        PResult expected;
        uint32_t kind;
    } cases[] = {
        {"point", true, false, PE_NO_ERROR, LIGHT_POINT},
        {"directional", true, true, PE_NO_ERROR, LIGHT_DIRECTIONAL},
        {"ambient", true, false, PE_NO_ERROR, LIGHT_AMBIENT},
        {"spot", true, true, PE_NO_ERROR, LIGHT_SPOT},
        {"Point", true, false, PE_CORRUPT_DATA, 0},
        {"area", true, false, PE_CORRUPT_DATA, 0},
        {nullptr, true, false, PE_CORRUPT_DATA, 0},
        {"spot", false, false, PE_CORRUPT_DATA, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string id = join("light", n++);
        SCOPED_TRACE(id + " " + (c.type != nullptr ? c.type : "(none)"));
        PTestCodec file(database);
        file.element("LIGHTNODE").text(PObject::attributeId, id.c_str());
        if (c.type != nullptr) {
            file.text(PLightNode::attributeType, c.type);
        }
        if (c.color) {
            file.floats(PLightNode::attributeColor, orange, 4);
        }
        if (c.extras) {
            file.floats(PLightNode::attributeAttenuation, falloff, 3)
                .real(PLightNode::attributeOuterConeAngle, 30.0f);
            file.real(PLightNode::attributeInnerConeAngle, 10.0f);
        }
        scriptNodeData(file);
        file.end();
        EXPECT_EQ(loadFromCodec(database, file), c.expected);
        PLightNode* loaded = castTo<PLightNode>(database->findObject(id.c_str()));
        if (c.expected != PE_NO_ERROR) {
            continue;
        }
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->getKind(), c.kind);
        EXPECT_EQ(loaded->getColor().y, 0.5f);
        EXPECT_EQ(loaded->getAttenuation().x, c.extras ? 0.5f : 1.0f);
        EXPECT_EQ(loaded->getAttenuation().z, c.extras ? 0.125f : 0.0f);
        EXPECT_EQ(loaded->getInnerConeAngle(), c.extras ? 10.0f : 0.0f);
        EXPECT_EQ(loaded->getOuterConeAngle(), c.extras ? 30.0f : 45.0f);
    }

    PLightNode* fresh = make<PLightNode>("fresh");
    EXPECT_EQ(fresh->getColor().x, 0.5f);
    EXPECT_EQ(fresh->getColor().w, 0.5f);
    EXPECT_EQ(fresh->setKind(LIGHT_SPOT), (uint32_t)LIGHT_POINT);
    fresh->setColor(nullptr);
    EXPECT_EQ(fresh->getColor().x, 0.5f);
    fresh->setColor(0.1f, 0.2f, 0.3f);
    EXPECT_EQ(fresh->getColor().w, 0.5f) << "alpha unchanged";
    PTestCodec writer(database);
    ASSERT_EQ(fresh->saveElement(&writer), PE_NO_ERROR);
    EXPECT_EQ(writer.log.substr(0, writer.log.find("attr 1 stopTraversal")),
              "begin LIGHTNODE\nattr 2 type=spot\nattr 6 color=0.100000,0.200000,0.300000,0.500000\n"
              "attr 5 attenuation=1.000000,0.000000,0.000000\nattr 3 innerConeAngle=0.000000\n"
              "attr 3 outerConeAngle=45.000000\n");
}

// The n nearest lights, nearest first, earlier first among equals; no more lights than n keeps them all in
// their order.
TEST_F(NodeKindsTest, SelectNearestLights) {
    static const struct {
        std::vector<float> squares; // squared distances from the origin
        uint32_t n;
        std::vector<int> expected; // indices into the lights; -1 an empty slot
    } cases[] = {
        {{9, 1, 4}, 4, {0, 1, 2, -1}}, {{4, 1, 9, 1, 0}, 3, {4, 1, 3}},
        {{4, 0, 9, 1, 0}, 2, {1, 4}},  {{5, 6}, 0, {}},
        {{1, 1, 1}, 2, {0, 1}},
    };
    std::vector<PLightNode*> all;
    for (int i = 0; i < 5; i++) {
        all.push_back(light((join("l", i)).c_str()));
    }
    for (const auto& c : cases) {
        std::vector<PLightNode*> lights;
        for (size_t i = 0; i < c.squares.size(); i++) {
            all[i]->setLocalMatrix(translation(std::sqrt(c.squares[i]), 0.0f, 0.0f));
            all[i]->updateWorldMatrix();
            lights.push_back(all[i]);
        }
        std::vector<PLightNode*> out(c.n + 1, (PLightNode*)this);
        std::vector<float> distances(c.n + 1, -1.0f);
        PLightNode::selectNearestLights(PVector3(0.0f), c.n, (uint32_t)lights.size(), lights.data(),
                                        out.data(), distances.data());
        for (uint32_t i = 0; i < c.n; i++) {
            EXPECT_EQ(out[i], c.expected[i] < 0 ? nullptr : lights[c.expected[i]]) << i;
        }
        EXPECT_EQ(out[c.n], (PLightNode*)this) << "nothing past n is written";
        for (uint32_t i = 0; i < c.n; i++) {
            const float expected = c.expected[i] < 0 || lights.size() <= c.n
                                       ? std::numeric_limits<float>::max()
                                       : c.squares[c.expected[i]];
            EXPECT_EQ(distances[i], expected) << i;
        }
    }
}

// Default projection, the change-checking setters, orthographic aspect, sub-rectangles and depths.
TEST_F(NodeKindsTest, CameraProjections) {
    PCameraNode* camera = make<PCameraNode>("camera");
    const PMatrix4& projection = camera->getProjectionMatrix();
    EXPECT_EQ(projection.col[0].x, 2.4142137f);
    EXPECT_EQ(projection.col[1].y, 2.4142137f);
    EXPECT_EQ(projection.col[2].w, -1.0f) << "element (3, 2)";
    EXPECT_EQ(projection.col[3].w, 0.0f);

    // setFOV recomputes only on a change: a projection written over by hand shows whether it ran.
    struct Probe : PCameraNode {
        using PCameraNode::PCameraNode;
        void updateProjection() override {
            updates++;
            PCameraNode::updateProjection();
        }
        int updates = 0;
    };
    Probe probe(database, "probe");
    probe.setFOV(45.0f);
    probe.setAspect(1.0f);
    probe.setNearPlane(0.1f);
    probe.setFarPlane(10000.0f);
    probe.setPerspective(true);
    EXPECT_EQ(probe.updates, 0);
    probe.setFOV(60.0f);
    EXPECT_EQ(probe.updates, 1);
    EXPECT_FLOAT_EQ(probe.getProjectionMatrix().col[1].y, 1.7320508f);
    probe.setFOV(std::numeric_limits<float>::quiet_NaN());
    probe.setFOV(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(probe.updates, 3) << "a NaN always differs";

    // Orthographic, aspect 2: the vertical extent [-1, 1] becomes [-0.5, 0.5].
    camera->setPerspective(false);
    camera->setAspect(2.0f);
    const PMatrix4 expected = orthographicMatrix(-1.0f, 1.0f, -0.5f, 0.5f, 0.1f, 10000.0f);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(camera->getProjectionMatrix().getData()[i], expected.getData()[i]) << i;
    }
    EXPECT_EQ(camera->getProjectionMatrix().col[1].y, 2.0f);

    // Sub-rectangles: the full one gives the projection back; an empty one gives it exactly.
    for (bool perspective : {true, false}) {
        SCOPED_TRACE(perspective ? "perspective" : "orthographic");
        camera->setPerspective(perspective);
        camera->setAspect(perspective ? 1.5f : 1.0f);
        PMatrix4 out;
        camera->getSubRectProjection(&out, -1.0f, -1.0f, 1.0f, 1.0f);
        for (int i = 0; i < 16; i++) {
            EXPECT_FLOAT_EQ(out.getData()[i], camera->getProjectionMatrix().getData()[i]) << i;
        }
        camera->getSubRectProjection(&out, 0.25f, -1.0f, 0.25f, 1.0f);
        for (int i = 0; i < 16; i++) {
            EXPECT_EQ(out.getData()[i], camera->getProjectionMatrix().getData()[i]) << i;
        }
        // The right half of the view, [0, 1] x [-1, 1], maps a point at its left edge to x = -1.
        camera->getSubRectProjection(&out, 0.0f, -1.0f, 1.0f, 1.0f);
        const PVector4 edge = out.transformPoint(PVector3(0.0f, 0.0f, -5.0f));
        EXPECT_NEAR(edge.x / edge.w, -1.0f, 1e-6f);
    }

    // Depths: z / w for perspective, z for orthographic; the eye sits at z = 10 looking down -z.
    camera->setLocalMatrix(translation(0.0f, 0.0f, 10.0f));
    camera->updateWorldMatrix();
    camera->setPerspective(true);
    camera->updateViewMatrices();
    EXPECT_NEAR(camera->getProjectedDepth(PVector3(0.0f, 0.0f, 10.0f - 0.1f)), -1.0f, 1e-4f) << "near plane";
    EXPECT_NEAR(camera->getProjectedDepth(PVector3(0.0f, 0.0f, 10.0f - 10000.0f)), 1.0f, 1e-4f) << "far";
    camera->setPerspective(false);
    camera->updateViewMatrices();
    const PVector4 p = camera->getViewProjectionMatrix().transformPoint(PVector3(0.0f, 0.0f, 5.0f));
    EXPECT_EQ(camera->getProjectedDepth(PVector3(0.0f, 0.0f, 5.0f)), p.z);
}

// A camera writes only its kind's parameters; a file without isPerspective loads a perspective camera.
TEST_F(NodeKindsTest, CameraFilesHoldTheirKindsParameters) {
    PCameraNode* wide = make<PCameraNode>("wide");
    wide->setFOV(70.0f);
    wide->setAspect(1.75f);
    wide->setFarPlane(500.0f);
    PCameraNode* map = make<PCameraNode>("map");
    map->setPerspective(false);
    map->setExtents(4.0f, -2.0f, -3.0f, 5.0f);
    map->setNearPlane(1.0f);

    PTestCodec writer(database);
    ASSERT_EQ(map->saveElement(&writer), PE_NO_ERROR);
    EXPECT_EQ(
        writer.log.substr(0, writer.log.find("attr 1 stopTraversal")),
        "begin CAMERANODE\nattr 1 isPerspective=0\nattr 3 nearPlane=1.000000\nattr 3 farPlane=10000.000000\n"
        "attr 3 top=4.000000\nattr 3 bottom=-2.000000\nattr 3 left=-3.000000\nattr 3 right=5.000000\n");
    PTestCodec second(database);
    ASSERT_EQ(wide->saveElement(&second), PE_NO_ERROR);
    EXPECT_EQ(
        second.log.substr(0, second.log.find("attr 1 stopTraversal")),
        "begin CAMERANODE\nattr 1 isPerspective=1\nattr 3 nearPlane=0.100000\nattr 3 farPlane=500.000000\n"
        "attr 3 FOV=70.000000\nattr 3 aspect=1.750000\n");

    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "XML");
        PDatabase* copy = reloadBytes(binary ? "binary.vrdx" : "xml.vrdx", savedBytes(database, binary));
        ASSERT_NE(copy, nullptr);
        for (const PCameraNode* original : {wide, map}) {
            const PCameraNode* loaded = castTo<PCameraNode>(copy->findObject(original->getID()));
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(loaded->isPerspective(), original->isPerspective());
            for (int i = 0; i < 16; i++) {
                EXPECT_EQ(loaded->getProjectionMatrix().getData()[i],
                          original->getProjectionMatrix().getData()[i])
                    << original->getID() << " " << i;
            }
        }
    }

    // Extents of a perspective file and FOV of an orthographic one are not read.
    PTestCodec file(database);
    file.element("CAMERANODE").text(PObject::attributeId, "plain").real(PCameraNode::attributeTop, 9.0f);
    file.real(PCameraNode::attributeFOV, 90.0f);
    scriptNodeData(file);
    file.end();
    file.element("CAMERANODE")
        .text(PObject::attributeId, "flat")
        .number(PCameraNode::attributeIsPerspective, 0);
    file.real(PCameraNode::attributeFOV, 90.0f).real(PCameraNode::attributeTop, 9.0f);
    scriptNodeData(file);
    file.end();
    ASSERT_EQ(loadFromCodec(database, file), PE_NO_ERROR);
    const PCameraNode* plain = castTo<PCameraNode>(database->findObject("plain"));
    const PCameraNode* flat = castTo<PCameraNode>(database->findObject("flat"));
    ASSERT_TRUE(plain != nullptr && flat != nullptr);
    EXPECT_TRUE(plain->isPerspective());
    EXPECT_EQ(plain->getFOV(), 90.0f);
    EXPECT_EQ(plain->getTop(), 1.0f);
    EXPECT_FLOAT_EQ(plain->getProjectionMatrix().col[1].y, 1.0f) << "computed after the load";
    EXPECT_EQ(flat->getFOV(), 45.0f);
    EXPECT_EQ(flat->getTop(), 9.0f);

    // A copy carries the kind and its parameters.
    PCameraNode* copy = castTo<PCameraNode>(map->clone(nullptr, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isPerspective());
    EXPECT_EQ(copy->getProjectionMatrix().col[1].y, map->getProjectionMatrix().col[1].y);
}

// Behaviours against an incoming set of a, b (b listed twice by no one): what the children receive.
TEST_F(NodeKindsTest, LightInfluenceBehaviours) {
    PLightNode* a = light("a");
    PLightNode* b = light("b");
    PLightNode* c = light("c");
    PLightNode* off = light("off");
    EXPECT_EQ(PE_NO_ERROR, off->setEnabled(false));
    static const struct {
        const char* behavior;
        std::vector<const char*> influences;
        bool disabled;
        const char* expected;
    } cases[] = {
        {"Replace", {"c", "off", "a"}, false, "c,a"},
        {"Add", {"b", "c", "off"}, false, "a,b,c"}, // b is there already: no duplicate
        {"Add", {}, false, "a,b"},
        {"Subtract", {"b", "off"}, false, "a"},
        {"Subtract", {"c"}, false, "a,b"}, // not present: the same set
        {"Replace", {"c"}, true, "a,b"},   // a disabled node hands the set on
        {"replace", {"c"}, false, "c"},    // unknown names fall back to Replace
    };
    int n = 0;
    for (const auto& c_ : cases) {
        SCOPED_TRACE(std::string(c_.behavior) + " " + std::to_string(n));
        PTestCodec file(database);
        const std::string id = join("influence", n++);
        file.element("LIGHTINFLUENCENODE").text(PObject::attributeId, id.c_str());
        file.number(PLightInfluenceNode::attributeLightCount, (int32_t)c_.influences.size());
        file.text(PLightInfluenceNode::attributeBehavior, c_.behavior);
        file.number(PNode::attributeIsEnabled, c_.disabled ? 0 : 1);
        scriptNodeData(file);
        for (const char* target : c_.influences) {
            file.element("LIGHTINFLUENCE")
                .text(PLightInfluenceNode::attributeInfluence, (std::string("#") + target).c_str());
            file.end();
        }
        file.end();
        ASSERT_EQ(loadFromCodec(database, file), PE_NO_ERROR);
        (void)PLinkResolver::resolveRequestsForDatabase(database);
        PLightInfluenceNode* node = castTo<PLightInfluenceNode>(database->findObject(id.c_str()));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getBehavior(), PLightInfluenceBehavior::find(
                                           std::string(c_.behavior) == "replace" ? "Replace" : c_.behavior));
        EXPECT_EQ(node->getInfluenceCount(), c_.influences.size());

        const uintptr_t incoming = contextOf({a, b});
        for (int hook = 0; hook < 3; hook++) {
            const uintptr_t handed = hook == 0   ? node->visitVisible(incoming, nullptr)
                                     : hook == 1 ? node->renderVisible(incoming, nullptr)
                                                 : node->childArgument(incoming, 0);
            EXPECT_EQ(contextIds(handed), c_.expected) << "hook " << hook;
            EXPECT_EQ(contextIds(incoming), "a,b") << "the incoming set, as siblings see it, is unchanged";
            EXPECT_EQ(handed == incoming, c_.disabled);
        }
        EXPECT_EQ(node->visitVisible(0, nullptr), 0u) << "a null argument is handed on";
    }

    // Code: duplicates are refused; without a behaviour the set passes unchanged.
    PLightInfluenceNode* node = make<PLightInfluenceNode>("coded");
    EXPECT_EQ(node->getBehavior(), PLightInfluenceBehavior::find("Replace"));
    EXPECT_EQ(node->addInfluence(c), PE_NO_ERROR);
    EXPECT_EQ(node->addInfluence(c), PE_ALREADY_SET);
    EXPECT_TRUE(node->hasInfluence(c));
    node->setBehavior(nullptr);
    const uintptr_t incoming = contextOf({a});
    EXPECT_EQ(node->childArgument(incoming, 0), incoming);
    EXPECT_TRUE(node->isRenderable());
    EXPECT_TRUE(node->visitDeferred(nullptr));
}

// The influence element list: the count is required, each element must be LIGHTINFLUENCE with its link; a
// save writes the behaviour by name and one element per linked light.
TEST_F(NodeKindsTest, LightInfluenceFiles) {
    static const struct {
        int32_t count; // -1: absent
        int elements;  // LIGHTINFLUENCE elements scripted
        bool missingLink;
        PResult expected;
    } cases[] = {
        {2, 2, false, PE_NO_ERROR},     {-1, 0, false, PE_CORRUPT_DATA},
        {3, 2, false, PE_CORRUPT_DATA}, // claims more than the file holds
        {1, 1, true, PE_CORRUPT_DATA},  {1000000, 0, false, PE_CORRUPT_DATA},
    };
    light("x");
    light("y");
    int n = 0;
    for (const auto& c : cases) {
        const std::string id = join("file", n++);
        SCOPED_TRACE(id);
        PTestCodec file(database);
        file.element("LIGHTINFLUENCENODE").text(PObject::attributeId, id.c_str());
        if (c.count >= 0) {
            file.number(PLightInfluenceNode::attributeLightCount, c.count);
        }
        file.text(PLightInfluenceNode::attributeBehavior, "Subtract");
        scriptNodeData(file);
        for (int i = 0; i < c.elements; i++) {
            file.element("LIGHTINFLUENCE");
            if (!c.missingLink) {
                file.text(PLightInfluenceNode::attributeInfluence, i == 0 ? "#x" : "#y");
            }
            file.end();
        }
        file.end();
        EXPECT_EQ(loadFromCodec(database, file), c.expected);
    }
    (void)PLinkResolver::resolveRequestsForDatabase(database);
    PLightInfluenceNode* loaded = castTo<PLightInfluenceNode>(database->findObject("file0"));
    ASSERT_NE(loaded, nullptr);
    PTestCodec writer(database);
    ASSERT_EQ(loaded->saveElement(&writer), PE_NO_ERROR);
    EXPECT_EQ(writer.log.substr(0, writer.log.find("attr 1 stopTraversal")),
              "begin LIGHTINFLUENCENODE\nattr 1 lightCount=2\nattr 2 behavior=Subtract\n");
    EXPECT_NE(writer.log.find("end BOUNDINGBOX\nbegin LIGHTINFLUENCE\nlink influence=#x\nendEmpty\n"
                              "begin LIGHTINFLUENCE\nlink influence=#y\nendEmpty\nend LIGHTINFLUENCENODE\n"),
              std::string::npos)
        << writer.log;

    // A record whose link was released is not written: the file must load again.
    loaded->removeAllUserData();
    PTestCodec released(database);
    ASSERT_EQ(loaded->saveElement(&released), PE_NO_ERROR);
    EXPECT_NE(released.log.find("attr 1 lightCount=0"), std::string::npos);
    EXPECT_EQ(released.log.find("begin LIGHTINFLUENCE\n"), std::string::npos);

    // A clone lists the same lights with the same behaviour.
    PLightInfluenceNode* copy = castTo<PLightInfluenceNode>(
        castTo<PLightInfluenceNode>(database->findObject("file0"))->clone(nullptr, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getBehavior(), PLightInfluenceBehavior::find("Subtract"));
}

// Behaviour records: registration refuses unnamed and duplicate records; a record unregisters when it goes.
TEST_F(NodeKindsTest, BehaviourRegistry) {
    PLightInfluenceBehavior unnamed(nullptr, nullptr);
    EXPECT_EQ(unnamed.registerBehavior(), PE_INSUFFICIENT_DATA);
    PLightInfluenceBehavior twin("Add", nullptr);
    EXPECT_EQ(twin.registerBehavior(), PE_DUPLICATE_NAME);
    {
        PLightInfluenceBehavior custom("Custom", nullptr);
        EXPECT_EQ(custom.registerBehavior(), PE_NO_ERROR);
        EXPECT_EQ(PLightInfluenceBehavior::find("Custom"), &custom);
        EXPECT_EQ(PLightInfluenceBehavior::find("custom"), nullptr);
    }
    EXPECT_EQ(PLightInfluenceBehavior::find("Custom"), nullptr);
    EXPECT_NE(PLightInfluenceBehavior::find("Add"), nullptr) << "the built-in one stays";
}

} // namespace VRDX::Testing
