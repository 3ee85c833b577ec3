/*
 * Runs the database optimiser on small levels built in memory and checks which objects survive and
 * what the links reach afterwards. The fixture's helpers create textures, data blocks, programs,
 * groups and materials in one database, and each gets a user node or render instance whose link
 * shows, after a pass, where it was moved. Most merge checks work on copies made by saving that
 * database and loading the bytes again, so survivors are worked out from the loaded type order and
 * not assumed. Link tracking has to be chosen in start() before the first object is linked,
 * because the optimiser decides from the recorded links alone. Merging comes before removal: the
 * first only moves links, the second deletes what has lost them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PSegmentSet.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/shading/PShader.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderProgram.h"
#include "engine/render/shading/PShaderProgramCode.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/tools/PDatabaseOptimiser.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/render/StubShader.h"

namespace VRDX::Testing {

namespace {

// A render interface's shader, as far as the optimiser sees one: attached to a group.
class AttachedShader : public StubShader {
public:
    using StubShader::StubShader;
    // Reports this class's own type record, so that objects made through it are not taken for
    // plain PShader objects.
    PElementType* getType() const override { return &staticType; }
    // Both counts are accepted without storing anything: attaching to a group needs a shader that
    // answers without an error, not one that renders.
    PResult setStreamCount(uint32_t) override { return PE_NO_ERROR; }
    PResult setParameterCount(uint32_t) override { return PE_NO_ERROR; }
    static PElementType staticType;
};

PElementType AttachedShader::staticType("OPTIMISERTESTSHADER", &PObject::createFunction<AttachedShader>,
                                        &PShader::staticType, nullptr, 0);

class OptimiserTest : public ::testing::Test {
protected:
    // Must run first in a test, since the helpers create their objects in the database it sets.
    // The assertions return from this function only, which is why it returns void.
    void start(bool tracking) {
        AttachedShader::staticType.registerType();
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        // Set explicitly for on and off alike, because the switch belongs to PLinkResolver and not
        // to the fixture. It comes before any helper makes a link, as links made earlier would
        // have no record.
        PLinkResolver::setLinkTracking(tracking);
        database = createTestDatabase("level.vrdx");
        ASSERT_NE(database, nullptr);
    }
    // GoogleTest calls this even when an assertion has ended the test body early, so the runtime
    // is stopped on that path too.
    void TearDown() override { engine.stop(); }

    // Creates the object in the fixture's database unless another is given. Failures are reported
    // with EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value; the caller still receives whatever createObject returned.
    template <typename T> T* make(const std::string& id, PDatabase* into = nullptr) {
        PResult result = PE_UNKNOWN_ERROR;
        T* object = (into != nullptr ? into : database)->createObject<T>(id.c_str(), &result);
        EXPECT_EQ(result, PE_NO_ERROR) << id;
        return object;
    }

    // Fills the image with a pattern fixed by the seed and the byte position, so equal seeds and
    // equal texel counts give equal bytes whatever the shape. With seed 1, both 2 x 2 and 1 x 4
    // give 16 bytes running 1, 8, 15 up to 106, which leaves t1 and t4 different in their
    // dimensions alone. Seed 9 starts at 9 and differs from the first byte on.
    PTexture* texture(const std::string& id, uint32_t width, uint32_t height, uint8_t seed) {
        PTexture* made = make<PTexture>(id);
        EXPECT_EQ(made->setFormat2D(width, height, TEXEL_U8X4, 0), PE_NO_ERROR);
        uint8_t* pixels = made->getImageData(0);
        for (uint32_t i = 0; i < width * height * 4; i++) {
            // The cast keeps the low eight bits, so larger images or seeds wrap round at 256 and
            // stay repeatable.
            pixels[i] = (uint8_t)(seed + 7 * i);
        }
        return made;
    }

    // Makes a 16-byte block of four floats, of which only the first varies by caller. The stride
    // is a separate argument so that two blocks can hold identical data and still differ in their
    // stream descriptor.
    PDataBlock* block(const std::string& id, uint32_t stride, float first) {
        PDataBlock* made = make<PDataBlock>(id);
        EXPECT_EQ(made->initialiseSingleStream(2, getDataTypeInfo(DATA_TYPE_FLOAT), &PRenderDataType::vertex),
                  PE_NO_ERROR);
        // The copy below writes 16 bytes, four floats of four bytes, so the size has to be set
        // before the data pointer is fetched.
        EXPECT_EQ(made->setSize(16), PE_NO_ERROR);
        const float values[4] = {first, 2.0f, 3.0f, 4.0f};
        std::memcpy(made->getData(), values, sizeof values);
        // Written straight into the descriptor after the data is in place, so the bytes stay as
        // they are: d1 with stride 4 and d3 with stride 8 both hold 1, 2, 3, 4.
        const_cast<PStreamDescriptor*>(made->getStream(0))->stride = stride;
        return made;
    }

    // Gives the program one vertex-kind code block with the entry "main". Callers use it for
    // fragment programs as well, since the optimiser compares the code and does not run it.
    PShaderProgram* program(const std::string& id, const char* code) {
        PShaderProgram* made = make<PShaderProgram>(id);
        PShaderProgramCode* block = made->addCode(nullptr);
        EXPECT_NE(block, nullptr);
        // The length leaves out the terminating zero. A single character is enough to make
        // programs differ: "void main() {}" is 14 bytes and "void main() { }" is 15, which keeps
        // buildMaterials' vertex program apart from p1 and p2 when both sets share a database.
        EXPECT_EQ(block->setCode(code, (uint32_t)std::strlen(code), PShaderProgramCodeType::find("cgSource"),
                                 PShaderProgramCode::KIND_VERTEX, 0),
                  PE_NO_ERROR);
        EXPECT_EQ(block->setEntry("main"), PE_NO_ERROR);
        return made;
    }

    // Makes a one-pass group. The pass records its links in the name of the group, which is passed
    // along with each program, so these links are what the merge of programs re-points and what
    // keeps the programs from removal.
    PShaderGroup* group(const std::string& id, PShaderProgram* vertex, PShaderProgram* fragment) {
        PResult result = PE_UNKNOWN_ERROR;
        PShaderGroup* made = PShaderGroup::create(database, id.c_str(), &result);
        EXPECT_EQ(result, PE_NO_ERROR);
        EXPECT_EQ(made->setPassCount(1), PE_NO_ERROR);
        EXPECT_EQ(made->getPass(0)->setVertexProgram(made, vertex, PLinkHandler::getDefault()), PE_NO_ERROR);
        EXPECT_EQ(made->getPass(0)->setFragmentProgram(made, fragment, PLinkHandler::getDefault()), PE_NO_ERROR);
        made->getPass(0)->setDepthTest(true, COMPARE_LESS);
        return made;
    }

    // A node "user<id>" whose one user datum links to the object, as a material links its texture.
    void use(PObject* object, PDatabase* into = nullptr) {
        // The node id is derived from the object's id, and usedBy and optimise rebuild it the same
        // way. The id therefore names the object first linked, even after a merge has moved the
        // link: "usert2" may reach t1.
        PNode* user = make<PNode>(std::string("user") + object->getID(), into);
        EXPECT_EQ(user->addUserData(object, PLinkHandler::getDefault()), PE_NO_ERROR);
    }

    // Gives null both when the node is missing and when it has no user datum.
    static PObject* usedBy(PDatabase* in, const char* id) {
        PObject* user = in->findObject((std::string("user") + id).c_str());
        return user != nullptr ? user->getFirstUserData() : nullptr;
    }

    // The level's content: duplicate textures (t1 = t2; t4 has t1's bytes in another shape; t3 differs),
    // data blocks (d1 = d2; d3 differs from d1 only in stride), programs (p1 = p2) and the groups that use
    // them (g1 with p1, g2 with p2: equal once the programs are merged), each used by a node.
    void buildLevel() {
        // A braced list is evaluated from left to right, so the objects are created in the order
        // written. The tests still do not rely on that order for the survivor.
        for (PObject* object : std::vector<PObject*>{
                 texture("t1", 2, 2, 1), texture("t2", 2, 2, 1), texture("t3", 2, 2, 9), texture("t4", 1, 4, 1),
                 block("d1", 4, 1.0f), block("d2", 4, 1.0f), block("d3", 8, 1.0f)}) {
            use(object);
        }
        PShaderProgram* p1 = program("p1", "void main() {}");
        PShaderProgram* p2 = program("p2", "void main() {}");
        // Shared by both groups and not copied, so it adds no duplicate of its own and g1 and g2
        // differ only through p1 and p2.
        PShaderProgram* f = program("f", "float4 main() : COLOR { return 1; }");
        use(group("g1", p1, f));
        use(group("g2", p2, f));
    }

    // A group with a number parameter "fade" and a texture parameter "diffuse".
    PShaderGroup* materialGroup(const std::string& id, PShaderProgram* vertex, PShaderProgram* fragment,
                                bool depthTest) {
        // group() has already turned the depth test on; the next line sets it again from the
        // argument. That one pass field is all that separates gc from ga, whose parameters and
        // programs are the same.
        PShaderGroup* made = group(id, vertex, fragment);
        made->getPass(0)->setDepthTest(depthTest, COMPARE_LESS);
        EXPECT_EQ(made->setParameterCount(2), PE_NO_ERROR);
        EXPECT_EQ(made->setParameterDefinition(0, "fade", SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT), PE_NO_ERROR);
        EXPECT_EQ(made->setParameterDefinition(1, "diffuse", SHADER_PARAMETER_TEXTURE, DATA_TYPE_NONE), PE_NO_ERROR);
        return made;
    }

    // A shader instance of the group with the overrides given (a negative fade and a null texture: none),
    // and a render instance "ri<id>" that draws with it.
    PShaderInstance* material(const std::string& id, PShaderGroup* of, float fade, PTexture* diffuse) {
        PShaderInstance* made = make<PShaderInstance>(id);
        EXPECT_EQ(made->setShaderGroup(of), PE_NO_ERROR);
        // Zero counts as a real override here; only a negative value leaves "fade" unset, so that
        // the instance has one override fewer than its neighbours.
        if (fade >= 0.0f) {
            EXPECT_EQ(made->setParameterFloat("fade", fade), PE_NO_ERROR);
        }
        if (diffuse != nullptr) {
            EXPECT_EQ(made->setParameterTexture("diffuse", diffuse), PE_NO_ERROR);
        }
        // The link from this render instance is what keeps the material from removal, and its id,
        // "rim1" for m1, is how materialsDrawn finds it again.
        PRenderStreamInstance* drawn = make<PRenderStreamInstance>("ri" + id);
        EXPECT_EQ(drawn->setShaderInstance(made, false), PE_NO_ERROR);
        return made;
    }

    // Materials: m2 = m1; m3 = m1 once its group gb (a copy of ga) is merged; m4 differs from m1 in the
    // value of one override, m5 lacks m1's "fade" override, m6 has m1's overrides on another group.
    void buildMaterials() {
        PShaderProgram* v = program("mv", "void main() { }");
        PShaderProgram* f = program("mf", "float4 main() : COLOR { return 0.5; }");
        PShaderGroup* ga = materialGroup("ga", v, f, true);
        // Equal to ga in content but a separate object, so m3 can equal m1 only after the group
        // pass has moved m3's link. This makes the order of the passes matter to the result.
        PShaderGroup* gb = materialGroup("gb", v, f, true);
        PShaderGroup* gc = materialGroup("gc", v, f, false);
        PTexture* diffuse = texture("diffuse", 2, 2, 5);
        // All six materials share one texture object, so no difference between them comes from the
        // texture pass.
        material("m1", ga, 0.5f, diffuse);
        material("m2", ga, 0.5f, diffuse);
        material("m3", gb, 0.5f, diffuse);
        material("m4", ga, 0.25f, diffuse);
        material("m5", ga, -1.0f, diffuse);
        material("m6", gc, 0.5f, diffuse);
    }

    // What the render instances ri1 .. ri6 draw with: the shader instance's id, "-" for none.
    static std::vector<std::string> materialsDrawn(PDatabase* in) {
        // Ids are copied into strings, so the result stays usable after the objects it describes
        // have been deleted. The order is fixed by the list below: entry 0 is what rim1 draws
        // with, entry 5 what rim6 does.
        std::vector<std::string> drawn;
        for (const char* id : {"rim1", "rim2", "rim3", "rim4", "rim5", "rim6"}) {
            PRenderInstance* instance = castTo<PRenderInstance>(in->findObject(id));
            EXPECT_NE(instance, nullptr) << id;
            drawn.push_back(instance != nullptr && instance->getShaderInstance() != nullptr
                                ? instance->getShaderInstance()->getID()
                                : "-");
        }
        return drawn;
    }

    // The level saved and loaded into a fresh database, as a game level is loaded.
    PDatabase* reload(const char* name) {
        // The fixture's database must still exist here, because each call saves it anew; tests
        // that delete it do so after their last reload.
        std::string bytes;
        EXPECT_EQ(saveToBytes(database, true, &bytes), PE_NO_ERROR);
        PDatabase* loaded = createTestDatabase(name);
        EXPECT_EQ(loadFromBytes(loaded, bytes), PE_NO_ERROR);
        // Links to objects later in the file wait for a loading step, as the loading threads take them.
        while (PLinkRequestBase* request = PLinkResolver::takePendingRequest(true)) {
            // Requests are taken until none is left, so the caller gets a level whose links can be
            // followed and merged at once. The queue is asked without naming a database.
            EXPECT_EQ(PLinkResolver::resolveTakenRequest(request), PE_NO_ERROR);
        }
        return loaded;
    }

    // GoogleTest builds a new fixture for each test, so each has its own runtime and no level is
    // carried over.
    PEngineRuntime engine;
    // Null until start() has run. The helpers build in it by default, so they must not be called
    // after a test has deleted it.
    PDatabase* database = nullptr;
};

// Optimises a loaded copy of the level; the ids of what t2, d2, p2 and g2's users reach afterwards.
std::vector<std::string> optimise(PDatabase* level, Extra::PMergeStatistics* statistics) {
    // The order matters: without the merge the duplicates would still have their users' links and
    // removal would spare them.
    EXPECT_EQ(Extra::mergeDuplicateObjects(level, statistics), PE_NO_ERROR);
    EXPECT_EQ(Extra::removeUnusedObjects(level), PE_NO_ERROR);
    // Read after the removal, so each id comes from an object that survived it. The nine entries
    // follow the list below, and a moved link shows as another id: entry 1, for t2's user, reads
    // "t1" if t1 came first.
    std::vector<std::string> reached;
    for (const char* id : {"t1", "t2", "t3", "t4", "d1", "d2", "d3", "g1", "g2"}) {
        PObject* user = level->findObject((std::string("user") + id).c_str());
        EXPECT_NE(user, nullptr);
        reached.push_back(user != nullptr && user->getFirstUserData() != nullptr ? user->getFirstUserData()->getID()
                                                                                 : "-");
    }
    return reached;
}

TEST_F(OptimiserTest, DuplicatesCollapseToTheEarliestAndTheRestIsRemoved) {
    start(true);
    buildLevel();
    PDatabase* first = reload("first.vrdx");

    // Loaded before the first copy is optimised and before the source is deleted, so both copies
    // come from the same unmodified level.
    PDatabase* second = reload("second.vrdx");
    // With the source gone, the check that follows covers the records of the two loaded copies.
    // From here on only the databases returned by reload may be used.
    ASSERT_EQ(PLinkResolver::deleteDatabase(database->getId()), PE_NO_ERROR);
    ASSERT_TRUE(PLinkResolver::isTrackingComplete());

    // The survivor of equal objects is the earliest in the database's type order.
    auto earliest = [](PDatabase* in, const PElementType* type, std::vector<std::string> ids) {
        // Walks the type's own order and returns the first object whose id is among the
        // candidates, which is the same rule the merge uses; "?" matches no object and makes the
        // later comparison fail.
        for (PDatabase::TypeIterator it(in, type); it.get() != nullptr; it.next()) {
            for (const std::string& id : ids) {
                if (id == it.get()->getID()) {
                    return id;
                }
            }
        }
        return std::string("?");
    };
    // Worked out before optimising, while both candidates still exist. The local name hides the
    // fixture's texture() for the rest of the test.
    const std::string texture = earliest(first, &PTexture::staticType, {"t1", "t2"});
    const std::string data = earliest(first, &PDataBlock::staticType, {"d1", "d2"});
    const std::string vertex = earliest(first, &PShaderProgram::staticType, {"p1", "p2"});
    const std::string groupId = earliest(first, &PShaderGroup::staticType, {"g1", "g2"});

    Extra::PMergeStatistics statistics;
    const std::vector<std::string> reached = optimise(first, &statistics);
    const std::vector<std::string> expected = {texture, texture, "t3", "t4", data, data, "d3", groupId, groupId};
    EXPECT_EQ(reached, expected);
    // One merge for each equal pair: t1 and t2, d1 and d2, p1 and p2, then g1 and g2. The last
    // pair counts only because the programs were merged before the groups were compared.
    EXPECT_EQ(statistics.merged, 4u) << "a texture, a data block, a program and a group";
    // A lower bound, because a merge needs at least one full comparison while unequal objects that
    // share a hash can add more.
    EXPECT_GE(statistics.fullComparisons, 4u);

    // The duplicates are gone; the one program left is used by the surviving group.
    for (const char* id : {"t1", "t2", "d1", "d2", "p1", "p2", "g1", "g2"}) {
        // These comparisons are by text, since the right-hand side is a std::string; exactly one
        // id of each pair passes.
        const bool survivor = id == texture || id == data || id == vertex || id == groupId;
        EXPECT_EQ(first->findObject(id) != nullptr, survivor) << id;
    }
    PShaderGroup* survivor = castTo<PShaderGroup>(first->findObject(groupId.c_str()));
    ASSERT_NE(survivor, nullptr);
    // The surviving group and program are chosen independently. If g2 and p1 survive, g2's pass
    // began with p2 and must have been re-pointed.
    EXPECT_STREQ(survivor->getPass(0)->getVertexProgram()->getID(), vertex.c_str());

    // Another load of the same file gives the same survivors.
    EXPECT_EQ(optimise(second, nullptr), reached);
}

TEST_F(OptimiserTest, DuplicateShaderInstancesCollapseAndTheirRenderInstancesFollow) {
    start(true);
    buildMaterials();
    PDatabase* first = reload("materials1.vrdx");
    PDatabase* second = reload("materials2.vrdx");
    ASSERT_EQ(PLinkResolver::deleteDatabase(database->getId()), PE_NO_ERROR);
    ASSERT_TRUE(PLinkResolver::isTrackingComplete());

    // The first of the three equal materials in type order, copied as a string because merging and
    // removal may delete the others. It is taken from the first copy and expected of the second
    // too, as both were loaded from the same level.
    std::string survivor = "?";
    for (PDatabase::TypeIterator it(first, &PShaderInstance::staticType); it.get() != nullptr; it.next()) {
        const std::string id = it.get()->getID();
        if (survivor == "?" && (id == "m1" || id == "m2" || id == "m3")) {
            survivor = id;
        }
    }
    for (PDatabase* level : {first, second}) {
        SCOPED_TRACE(level->getName());
        Extra::PMergeStatistics statistics;
        ASSERT_EQ(Extra::mergeDuplicateObjects(level, &statistics), PE_NO_ERROR);
        // ga and gb make one merge; then m1, m2 and m3 share a group and two of them go to the
        // third. gc stays because of its depth test, and m6 stays with it.
        EXPECT_EQ(statistics.merged, 3u) << "a group and two shader instances";
        ASSERT_EQ(Extra::removeUnusedObjects(level), PE_NO_ERROR);

        // m1, m2 and m3 are one material, drawn by all three render instances; the rest stay apart.
        const std::vector<std::string> expected = {survivor, survivor, survivor, "m4", "m5", "m6"};
        EXPECT_EQ(materialsDrawn(level), expected);
        for (const char* id : {"m1", "m2", "m3", "m4", "m5", "m6"}) {
            // The second character is the digit, so m4, m5 and m6 pass the second half and only
            // the survivor passes the first.
            const bool kept = id == survivor || id[1] > '3';
            EXPECT_EQ(level->findObject(id) != nullptr, kept) << id;
        }
        const PShaderInstance* kept = castTo<PShaderInstance>(level->findObject(survivor.c_str()));
        ASSERT_NE(kept, nullptr);
        // Exact comparison is sound, since 0.5 has an exact binary form.
        EXPECT_EQ(kept->getParameterValueByName("fade")->data[0], 0.5f);
        EXPECT_STREQ(kept->getParameterValueByName("diffuse")->getTexture()->getID(), "diffuse");
    }
}

// The content test of shader instances, asked both ways round.
TEST_F(OptimiserTest, ShaderInstancesDifferingInAnOverrideOrTheirGroupAreNotEqual) {
    start(true);
    PShaderProgram* v = program("v", "void main() {}");
    PShaderProgram* f = program("f", "float4 main() : COLOR { return 1; }");
    PShaderGroup* ga = materialGroup("ga", v, f, true);
    // No merge pass runs in this test, so the two groups remain separate objects and an instance
    // of gb must compare unequal to one of ga.
    PShaderGroup* gb = materialGroup("gb", v, f, true); // equal content, another group
    PTexture* diffuse = texture("diffuse", 2, 2, 5);
    PTexture* other = texture("other", 2, 2, 6);
    PShaderInstance* base = material("base", ga, 0.5f, diffuse);
    struct Case {
        const char* name;
        PShaderInstance* other;
        bool equal;
    };
    PShaderInstance* rekeyed = material("rekeyed", ga, 0.5f, diffuse);
    // Moves the key by 4096 from that of base, so the two differ in the sort key while group and
    // overrides agree.
    rekeyed->setSortKey(base->getSortKey() + (1u << 12));
    const Case cases[] = {
        {"the same overrides", material("same", ga, 0.5f, diffuse), true},
        {"another number", material("number", ga, 0.25f, diffuse), false},
        {"another texture", material("texture", ga, 0.5f, other), false},
        {"without the number", material("noNumber", ga, -1.0f, diffuse), false},
        {"without the texture", material("noTexture", ga, 0.5f, nullptr), false},
        {"another group", material("group", gb, 0.5f, diffuse), false},
        {"another sort key", rekeyed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Extra::haveEqualContent(base, c.other), c.equal);
        // The reverse question catches a test that looks through one side's overrides only: all
        // that "noNumber" has is also in base, yet base has "fade" besides.
        EXPECT_EQ(Extra::haveEqualContent(c.other, base), c.equal);
    }
}

// Removal finds shader instances and modifier networks; an unused instance's group goes with it.
TEST_F(OptimiserTest, RemovalTakesUnusedShaderInstancesAndModifierNetworks) {
    start(true);
    PShaderProgram* v = program("v", "void main() {}");
    PShaderProgram* f = program("f", "float4 main() : COLOR { return 1; }");
    material("drawn", materialGroup("drawnGroup", v, f, true), 0.5f, nullptr);
    // Made without material(), so no render instance links to it.
    PShaderInstance* idle = make<PShaderInstance>("idle");
    // The instance is the group's only user. Removing the instance releases that link, and the
    // group can then go in its turn, while v and f stay because drawnGroup links to them.
    ASSERT_EQ(idle->setShaderGroup(materialGroup("idleGroup", v, f, false)), PE_NO_ERROR);
    PResult result = PE_UNKNOWN_ERROR;
    PModifierNetwork* usedNetwork = PModifierNetwork::create(database, "usedNetwork", &result);
    ASSERT_EQ(result, PE_NO_ERROR);
    use(usedNetwork);
    // Gets no user node, which is the one difference from the network above.
    ASSERT_NE(PModifierNetwork::create(database, "idleNetwork", &result), nullptr);

    ASSERT_EQ(Extra::removeUnusedObjects(database), PE_NO_ERROR);
    for (const char* id : {"drawn", "drawnGroup", "usedNetwork", "v", "f"}) {
        EXPECT_NE(database->findObject(id), nullptr) << id;
    }
    for (const char* id : {"idle", "idleGroup", "idleNetwork"}) {
        EXPECT_EQ(database->findObject(id), nullptr) << id;
    }
}

TEST_F(OptimiserTest, GroupsWithAnAttachedShaderOrOtherDefaultsNeverMerge) {
    start(true);
    PShaderProgram* v = program("v", "void main() {}");
    PShaderProgram* f = program("f", "float4 main() : COLOR { return 1; }");
    PShaderGroup* plain = group("plain", v, f);
    PShaderGroup* same = group("same", v, f);
    PShaderGroup* shaded = group("shaded", v, f);
    EXPECT_TRUE(Extra::haveEqualContent(plain, same));
    // Only one side has the shader, so the two questions below show that it is noticed on either.
    ASSERT_EQ(shaded->attachShader(make<AttachedShader>("glShader")), PE_NO_ERROR);
    EXPECT_FALSE(Extra::haveEqualContent(plain, shaded));
    EXPECT_FALSE(Extra::haveEqualContent(shaded, plain));

    // A default value that only one of two groups has: unequal whichever is asked first.
    for (PShaderGroup* g : {plain, same}) {
        // Both groups receive the same definition without a value, so they are equal again before
        // the defaults are set one at a time.
        ASSERT_EQ(g->setParameterCount(1), PE_NO_ERROR);
        ASSERT_EQ(g->setParameterDefinition(0, "fade", SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT), PE_NO_ERROR);
    }
    EXPECT_TRUE(Extra::haveEqualContent(plain, same));
    ASSERT_EQ(same->setParameterFloat("fade", 0.5f), PE_NO_ERROR);
    EXPECT_FALSE(Extra::haveEqualContent(plain, same));
    EXPECT_FALSE(Extra::haveEqualContent(same, plain));
    ASSERT_EQ(plain->setParameterFloat("fade", 0.5f), PE_NO_ERROR);
    EXPECT_TRUE(Extra::haveEqualContent(plain, same));

    use(plain);
    use(shaded);
    ASSERT_EQ(Extra::mergeDuplicateObjects(database), PE_NO_ERROR);
    // Comparing pointers is enough: merging moves links and deletes nothing, so an unmoved link
    // still reaches this very object.
    EXPECT_EQ(usedBy(database, "shaded"), shaded);
}

TEST_F(OptimiserTest, WithTrackingOffEveryStepRefusesAndNothingChanges) {
    start(false);
    buildLevel();
    buildMaterials();
    PDatabase* level = reload("level2.vrdx");
    // Taken before the three calls, so a deletion by one of them would show in the second count.
    const uint32_t objects = countObjects(level);
    EXPECT_EQ(Extra::mergeDuplicateObjects(level), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(Extra::removeUnusedObjects(level), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(Extra::removeUnusedSegmentSets(level), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(countObjects(level), objects);
    // The count alone would miss a merge, which only moves links; this user and the materials
    // below show that none moved.
    EXPECT_STREQ(usedBy(level, "t2")->getID(), "t2");
    const std::vector<std::string> own = {"m1", "m2", "m3", "m4", "m5", "m6"};
    EXPECT_EQ(materialsDrawn(level), own);

    // Not even a database without a single link is optimised while tracking is off.
    PDatabase* empty = createTestDatabase("empty.vrdx");
    // Has no user, so with tracking on it would be removed; it must stay because an absent record
    // does not prove an absent link.
    make<PTexture>("lonely", empty);
    EXPECT_EQ(Extra::removeUnusedObjects(empty), PE_INSUFFICIENT_INFORMATION);
    EXPECT_NE(empty->findObject("lonely"), nullptr);
}

TEST_F(OptimiserTest, RemovalSparesExternalAndLinkedObjectsAndSegmentSetsInUse) {
    start(true);
    PTexture* kept = texture("kept", 2, 2, 3);
    use(kept);
    texture("unused", 2, 2, 4);
    PDataBlock* owned = block("owned", 4, 5.0f);
    PNode* owner = make<PNode>("owner");
    // Nothing else links to this block, so its survival depends on having a parent.
    ASSERT_EQ(setParentObject(owned, owner), PE_NO_ERROR);

    PSegmentSet* idle = make<PSegmentSet>("idle");
    PSegmentSet* drawn = make<PSegmentSet>("drawn");
    PSegmentSet* whole = make<PSegmentSet>("whole");
    for (PSegmentSet* set : {idle, drawn, whole}) {
        ASSERT_EQ(set->setSegmentCount(1), PE_NO_ERROR);
        // The id comes from the set, "idlePart" for idle, and is what the checks on the segments
        // look up.
        PRenderDataSource* source = make<PRenderDataSource>(std::string(set->getID()) + "Part");
        ASSERT_EQ(set->setSegment(0, source), PE_NO_ERROR);
    }
    use(drawn->getSegment(0)); // a link to one of its segments keeps a set
    use(whole);                // as does a link to the set

    // The segment sets are expected to be handled by this one call; removeUnusedSegmentSets is not
    // called separately.
    ASSERT_EQ(Extra::removeUnusedObjects(database), PE_NO_ERROR);
    EXPECT_NE(database->findObject("kept"), nullptr);
    EXPECT_EQ(database->findObject("unused"), nullptr);
    EXPECT_NE(database->findObject("owned"), nullptr) << "external objects belong to their owner";
    // As a local it is destroyed when the test body ends, before TearDown stops the runtime.
    POwner<PObject> ownersPart(owned); // the plain node that owns it here does not delete it itself
    EXPECT_EQ(database->findObject("idle"), nullptr);
    EXPECT_EQ(database->findObject("idlePart"), nullptr) << "the set's segments went with it";
    EXPECT_NE(database->findObject("drawn"), nullptr);
    EXPECT_NE(database->findObject("whole"), nullptr);
}

} // namespace

} // namespace VRDX::Testing
