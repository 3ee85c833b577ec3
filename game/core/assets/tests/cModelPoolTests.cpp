/*
 * Checks pooled models from the asset rows they are cloned from, through synchronous or queued
 * creation, to the release of their materials and the timing of their animation. The fixtures
 * start a real engine and build small databases in code or write them to a temporary folder, while
 * the player side is played by a recorder whose call log the tests read back. Queued work runs
 * when a test calls RunNextJob, so a create call is made once to queue, then the job is run, then
 * the same call is repeated to collect the finished pool. The pool, the models and the rows share
 * raw pointers into the scene and asset databases, so the engine has to be running for as long as
 * they are used.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/PTimeController.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderParameterType.h"
#include "engine/render/shading/PShaderParameterValue.h"
#include "engine/scene/math/PRandom.h"
#include "engine/scene/nodes/PJointNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "game/core/assets/cAssetPath.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/engine/cEngineObjects.h"
#include "game/core/assets/cRenderList.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "game/core/services/null/cNullRoles.h"
#include "testing/game/cCallLog.h"
#include "testing/game/cGlobalScene.h"
#include "testing/game/cRecordingRoles.h"
#include "testing/game/cTestLevel.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;

namespace {

// IsOpenable judges the text of a name and needs no file to exist. The cases pair near misses: two
// dots inside a name (A..B) are fine while a step of two dots is not, with either kind of slash,
// and a "file:" prefix counts once, with something relative required after it.
TEST(cAssetPathTest, OnlyPathsBelowTheGameFolderOpen) {
    struct Case {
        const char* name;
        bool openable;
    };
    const Case cases[] = {
        {"ASSETS/GAMEDATA/PROPS/CRATE.VRDX.GZ", true},
        {"file:ASSETS/GAMEDATA/LEVELS/ARENA1/ARENA1", true},
        {"ASSETS/A..B/C", true},
        {"", false},
        {"file:", false},
        {"/etc/passwd", false},
        {"\\\\server\\share", false},
        {"file:/etc/passwd", false},
        {"C:/GAME/X.VRDX", false},
        {"http://host/x.vrdx", false},
        {"ASSETS/../../X", false},
        {"..", false},
        {"ASSETS\\..\\X", false},
        {"file:file:X", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cAssetPath::IsOpenable(c.name), c.openable) << c.name;
    }
    char name[cAssetPath::SIZE];
    // "file:" is 5 characters, so 250 letters give a text of 255, which still fits with its
    // terminator. The extra X below makes it 256, and Format must then fail and leave an empty
    // string instead of a cut-off path.
    EXPECT_TRUE(cAssetPath::Format(name, "file:%s", std::string(250, 'A').c_str()));
    EXPECT_EQ(std::strlen(name), 255u);
    EXPECT_FALSE(cAssetPath::Format(name, "file:%sX", std::string(250, 'A').c_str()));
    EXPECT_STREQ(name, "");                     // an overlong name names no file
    char mixed[] = "file:Assets\\GameData/x.tga";
    // The pointer skips the 5 characters of "file:", so the prefix keeps its lower case while the
    // rest is upper-cased and its backslashes become forward slashes.
    cAssetPath::Normalise(mixed + 5);
    EXPECT_STREQ(mixed, "file:ASSETS/GAMEDATA/X.TGA");
}

// The engine, a scene database with a root node, and an asset database built in code.
class cModelPoolTest : public ::testing::Test {
protected:
    // The engine starts before any database is created. The helper is wrapped in
    // ASSERT_NO_FATAL_FAILURE because a fatal assertion inside a called function returns from that
    // function alone, and the setup would otherwise carry on without a scene.
    void SetUp() override {
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        ASSERT_NO_FATAL_FAILURE(CreateGlobalScene(&scene, &sceneRoot));
        renderList.SetDatabase(scene);

        PResult result = PE_NO_ERROR;
        const PDatabaseKey assetId = PDatabase::createDatabase("crate.vrdx", nullptr, &result);
        asset = PLinkResolver::findDatabase(assetId);
        ASSERT_NE(asset, nullptr);
        PRootNode* root = cDatabase::CreateRootNode(asset, "crate", &result);
        ASSERT_NE(root, nullptr);
        // The root gets both a turn and a position, so the template matrix test can tell that the
        // turn survives cloning while the position is dropped.
        PMatrix4 turned = PMatrix4::rotationY(0.5f);
        turned.setCol(3, PVector4(4.0f, 5.0f, 6.0f, 1.0f));
        root->setLocalMatrix(turned);
        ASSERT_NE(cNode::CreateChildRenderNode(root, "crateBox", &result), nullptr);
        table = std::make_unique<cAssetTable>();
        // Row 41 is filled in by hand as if its file had been loaded: the database's key and the
        // node to clone are what the pool tests rely on.
        cAssetEntry* row = table->GetRow(41);
        row->database = assetId;
        row->node = root;
        // Row 1 has a path and no database. Character pools derive the name of their variant list
        // from this path: ZOMBIES.VRDX.GZ becomes ZOMBIES.txt in the same folder.
        cAssetEntry* zombies = table->GetRow(1);
        std::snprintf(zombies->path, sizeof(zombies->path), "ASSETS/GAMEDATA/CHARACTERS/ZOMBIES/ZOMBIES.VRDX.GZ");

        ioThread.Init();
        // The rows stand in heap order, so the Characters heap has to be the last one, at index
        // HEAP_CHARACTERS. Its size of 65536 leaves room for the pools made here; a later test
        // uses 1024 to run out on purpose.
        const cHeapConfig rows[HEAP_CHARACTERS + 1] = {
            {HEAP_KIND_LINEAR, "Static Heap", 0},
            {HEAP_KIND_LINEAR, "Graphics", 0},
            {HEAP_KIND_LINEAR, "Characters", 1 << 16},
        };
        ASSERT_TRUE(heaps.Setup(rows, HEAP_CHARACTERS + 1));
        context.assets = table.get();
        context.renderList = &renderList;
        context.ioThread = &ioThread;
        context.files = &files;
        context.heaps = &heaps;
        context.characterModels = &models;
    }
    // Runs before the fixture's members are destroyed. After the engine has stopped, the raw
    // database and node pointers kept in the fixture must not be followed.
    void TearDown() override { engine.stop(); }

    PEngineRuntime engine;
    PDatabaseKey scene = 0;
    PRootNode* sceneRoot = nullptr;
    PDatabase* asset = nullptr;
    cRenderList renderList;
    std::unique_ptr<cAssetTable> table;
    cTkIOThread ioThread;
    cMemoryFileDevice files;
    cHeapManager heaps;
    cCallLog log;
    // The recorder writes into log, so log has to stay declared above it: members are initialised
    // in the order of their declaration.
    cRecordingCharacterModels models{log};
    // Holds pointers to the members above. A test that needs another heap or player side changes
    // the context, or a copy of it, before Bind.
    cModelPool::cContext context;
};

// Creates three items from row 41 and checks where they live, how they are parked, and the order
// in which they are handed out. Reset follows Bind and comes before the first Create, as in the
// other pool tests.
TEST_F(cModelPoolTest, CreateClonesParkedItemsOnceAndKeepsTheTemplate) {
    cModelPool pool;
    pool.Bind(context);
    pool.Reset();
    ASSERT_TRUE(pool.Create(3, 41));
    ASSERT_EQ(pool.GetCapacity(), 3);
    const cHeap* characters = heaps.GetHeap(HEAP_CHARACTERS);
    for (int32_t i = 0; i < 3; ++i) {
        cModelItem* item = pool.GetItem(i);
        EXPECT_TRUE(characters->Owns(item));
        EXPECT_EQ((uintptr_t)item % cModelPool::ITEM_ALIGNMENT, 0u);
        ASSERT_NE(item->GetNode(), nullptr);
        // Parked means having no parent: the clone lives in the scene's database but hangs under
        // no node of the scene's tree.
        EXPECT_EQ(item->GetNode()->getParent(), nullptr);
        EXPECT_EQ(item->GetNode()->getDatabase()->getId(), scene);
        // The child is checked as well, because a clone that copied the root alone would still
        // point into the asset's database.
        EXPECT_EQ(item->GetNode()->getFirstChild()->getDatabase()->getId(), scene);
    }
    // The first item's local matrix: the asset's turn, at the origin.
    const PMatrix4& m = pool.GetTemplateMatrix();
    const PMatrix4 turn = PMatrix4::rotationY(0.5f);
    // For a turn about Y the x and z parts of the first three columns carry the angle, so these
    // are the parts compared.
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(m.getCol(c).x, turn.getCol(c).x);
        EXPECT_FLOAT_EQ(m.getCol(c).z, turn.getCol(c).z);
    }
    // The asset's root stood at 4, 5, 6. The position is cleared in the template, and w stays 1 so
    // that the matrix remains a valid transform.
    EXPECT_EQ(m.getCol(3).x, 0.0f);
    EXPECT_EQ(m.getCol(3).w, 1.0f);

    // A second creation changes nothing.
    cModelItem* first = pool.GetItem(0);
    // Asking for 5 items from a pool that has 3 reports success and keeps both the capacity and
    // the items, so pointers handed out earlier stay valid.
    EXPECT_TRUE(pool.Create(5, 41));
    EXPECT_EQ(pool.GetCapacity(), 3);
    EXPECT_EQ(pool.GetItem(0), first);

    // Pop and Push follow the ring: the last slot first, a returned item after those free before it.
    cModelItem* a = pool.Pop();
    cModelItem* b = pool.Pop();
    EXPECT_EQ(a, pool.GetItem(2));
    EXPECT_EQ(b, pool.GetItem(1));
    // Slots 2 and 1 are out and slot 0 is free. Pushing slot 2 back queues it behind slot 0, so
    // the next pops give 0, then 2, then null because the ring is empty.
    EXPECT_TRUE(pool.Push(a));
    EXPECT_EQ(pool.GetFreeCount(), 2);
    EXPECT_EQ(pool.Pop(), pool.GetItem(0));
    EXPECT_EQ(pool.Pop(), a);
    EXPECT_EQ(pool.Pop(), nullptr);
}

// Row 9 is not filled in by the fixture, so there is no node to clone. The pool still reaches its
// full capacity, and users of its items have to expect a null node; nothing is added under the
// scene's root either.
TEST_F(cModelPoolTest, AnAssetWithoutADatabaseGivesItemsWithoutNodes) {
    cModelPool pool;
    pool.Bind(context);
    pool.Reset();
    EXPECT_TRUE(pool.Create(2, 9));             // a row that loaded nothing
    ASSERT_EQ(pool.GetCapacity(), 2);
    EXPECT_EQ(pool.GetItem(0)->GetNode(), nullptr);
    EXPECT_EQ(pool.GetItem(1)->GetNode(), nullptr);
    EXPECT_EQ(sceneRoot->getFirstChild(), nullptr);
}

TEST_F(cModelPoolTest, AHeapThatRunsOutGivesASmallerPoolNeverANullItem) {
    const cHeapConfig rows[HEAP_CHARACTERS + 1] = {
        {HEAP_KIND_LINEAR, "Static Heap", 0},
        {HEAP_KIND_LINEAR, "Graphics", 0},
        {HEAP_KIND_LINEAR, "Characters", 1024},
    };
    // The local heap manager replaces the fixture's in the context, and it is declared before the
    // pool so that it outlives the pool's items.
    cHeapManager small;
    ASSERT_TRUE(small.Setup(rows, HEAP_CHARACTERS + 1));
    context.heaps = &small;
    cModelPool pool;
    pool.Bind(context);
    pool.Reset();
    // Create reports success even though it made fewer than the 40 items asked for, so a caller
    // has to read GetCapacity to learn how many there are.
    EXPECT_TRUE(pool.Create(40, 41));
    EXPECT_GT(pool.GetCapacity(), 0);
    EXPECT_LT(pool.GetCapacity(), 40);
    // Popping exactly as many items as the capacity, with none of them null, and then getting null
    // shows that the capacity counts real items and not the number requested.
    for (int32_t i = 0; i < pool.GetCapacity(); ++i) {
        EXPECT_NE(pool.Pop(), nullptr);
    }
    EXPECT_EQ(pool.Pop(), nullptr);
}

// Follows the polling protocol of CreateAsync: false while the job is queued, true once it has
// run. A caller may repeat the call each frame, since the second call leaves the job count at 1.
TEST_F(cModelPoolTest, StreamedItemsAreMadeByTheJob) {
    cModelPool pool;
    pool.Bind(context);
    pool.Reset();
    EXPECT_FALSE(pool.CreateAsync(2, 41));
    EXPECT_TRUE(pool.IsLoading());
    EXPECT_FALSE(pool.CreateAsync(2, 41));      // waiting: nothing queued again
    EXPECT_EQ(ioThread.GetJobCount(), 1);
    ASSERT_TRUE(ioThread.RunNextJob());
    EXPECT_TRUE(pool.CreateAsync(2, 41));
    EXPECT_TRUE(pool.IsCreated());
    for (int32_t i = 0; i < 2; ++i) {
        // The cast relies on CreateAsync filling the pool with cStreamedModel items, unlike the
        // plain Create.
        const cStreamedModel* item = static_cast<const cStreamedModel*>(pool.GetItem(i));
        ASSERT_NE(item->GetNode(), nullptr);
        EXPECT_EQ(item->GetNode()->getParent(), nullptr);
        EXPECT_EQ(item->GetSceneDatabase(), scene);
        EXPECT_EQ(item->GetAssetDatabase(), table->GetRow(41)->database);
    }
    // One animation network is built for each of the two items.
    EXPECT_EQ(log.Starting("BuildAnimationNetworkB").size(), 2u);
}

// Replays the random draws from the same seed and compares them with the variants passed to the
// player side. Each pass of the loop uses a fresh pool.
TEST_F(cModelPoolTest, CharacterJobsDrawTheBodyVariantFirst) {
    files.files["ASSETS/GAMEDATA/CHARACTERS/ZOMBIES/ZOMBIES.txt"] = "0 10 Walk 1.0\n";
    struct Case {
        int32_t a;
        int32_t b;
        uint32_t seed;
    };
    // The counts include 0 for both, which must not lead to a division by zero, and pairs in which
    // either count is the larger, so that swapped draws show up.
    for (const Case& c : {Case{0, 0, 1}, Case{3, 5, 7}, Case{4, 1, 99}, Case{2, 6, 12345}}) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        // The log is shared by all passes, and the call counts below hold for one pass alone.
        log.calls.clear();
        cModelPool pool;
        pool.Bind(context);
        pool.Reset();
        // The seed has to be set before the queueing call, because that is where the variants are
        // drawn. The same seed is set again further down to repeat the sequence.
        seedRandom(c.seed);
        EXPECT_FALSE(pool.CreateCharactersAsync(3, 1, c.a, c.b));
        // The items exist as soon as the job is queued, and the capacity is already 3; the job
        // adds the variant list and the assembling.
        EXPECT_EQ(log.Starting("MakeCharacter").size(), 3u);       // the items are the player side's
        EXPECT_EQ(pool.GetCapacity(), 3);
        EXPECT_STREQ(pool.GetVariantListPath(), "ASSETS/GAMEDATA/CHARACTERS/ZOMBIES/ZOMBIES.txt");
        ASSERT_TRUE(ioThread.RunNextJob());
        EXPECT_TRUE(pool.CreateCharactersAsync(3, 1, c.a, c.b));
        // The text "0 10 Walk 1.0" has 13 characters and the line feed makes 14; the terminator is
        // not counted.
        EXPECT_EQ(pool.GetVariantListSize(), 14);
        EXPECT_STREQ(cModelPool::GetVariantList(), "0 10 Walk 1.0\n");

        seedRandom(c.seed);
        const std::vector<std::string> calls = log.Starting("Assemble");
        ASSERT_EQ(calls.size(), 3u);
        for (int32_t i = 0; i < 3; ++i) {
            // Each item takes two draws, b first and then a, so the order of these two lines
            // matters. With a = 3 and b = 5 the first draw is taken modulo 5 and the second modulo
            // 3. A count of 0 is treated as 1: the result is 0, but the draw is still used up and
            // the next item's values do not shift.
            const int32_t b = random15() % (c.b > 0 ? c.b : 1);
            const int32_t a = random15() % (c.a > 0 ? c.a : 1);
            const std::string head = "Assemble " + log.Name(pool.GetItem(i)) + " ";
            const std::string tail = " 14 " + std::to_string(a) + " " + std::to_string(b);
            // Only the start and the end of the call are compared, which leaves the text for the
            // list in the middle unchecked.
            EXPECT_EQ(calls[i].substr(0, head.size()), head) << calls[i];
            EXPECT_EQ(calls[i].substr(calls[i].size() - tail.size()), tail) << calls[i];
        }
    }
}

// The variants are fixed when the job is queued: the calling thread's draws between the queueing and the job
// (an input/output thread that runs late) change neither what the items wear nor the calling thread's
// sequence, so two loads from one seed give the same characters whenever the job runs.
TEST_F(cModelPoolTest, CharacterVariantsDoNotFollowWhenTheJobRuns) {
    files.files["ASSETS/GAMEDATA/CHARACTERS/ZOMBIES/ZOMBIES.txt"] = "0 10 Walk 1.0\n";
    struct Load {
        std::vector<std::string> variants;      // each item's "head body"
        std::vector<int32_t> laterDraws;        // the calling thread's draws once the pool is made
    };
    // Loads one pool of six from a fixed seed, with a chosen number of draws between the queueing
    // and the job. It uses EXPECT and not ASSERT because a fatal assertion cannot be used in a
    // function that returns a value.
    const auto load = [this](int32_t drawsBeforeTheJob) {
        log.calls.clear();
        Load out;
        cModelPool pool;
        pool.Bind(context);
        pool.Reset();
        seedRandom(2024);
        EXPECT_FALSE(pool.CreateCharactersAsync(6, 1, 5, 7));
        for (int32_t i = 0; i < drawsBeforeTheJob; ++i) {
            out.laterDraws.push_back(random15());
        }
        EXPECT_TRUE(ioThread.RunNextJob());
        EXPECT_TRUE(pool.CreateCharactersAsync(6, 1, 5, 7));
        // Tops the draws up to ten. With three draws before the job, seven follow it, and the ten
        // together must equal those of the undisturbed load; a draw made by the job from this
        // sequence would shift the later ones.
        while ((int32_t)out.laterDraws.size() < 10) {
            out.laterDraws.push_back(random15());
        }
        for (const std::string& call : log.Starting("Assemble")) {
            // "Assemble <item> <list> <size> <a> <b>": the last two words.
            const size_t b = call.rfind(' ');
            // The search starts one character before the last space, so it finds the space in
            // front of a, and the text after it is the pair "a b".
            const size_t a = call.rfind(' ', b - 1);
            out.variants.push_back(call.substr(a + 1));
        }
        return out;
    };
    const Load onTime = load(0);
    ASSERT_EQ(onTime.variants.size(), 6u);
    // Guards the comparison below: if all six items had the same pair, equal lists would prove
    // little.
    EXPECT_GT(std::set<std::string>(onTime.variants.begin(), onTime.variants.end()).size(), 1u)
        << "the seed draws one variant pair for all";
    for (int32_t late : {1, 3, 10}) {
        SCOPED_TRACE(late);
        const Load delayed = load(late);
        EXPECT_EQ(delayed.variants, onTime.variants);
        EXPECT_EQ(delayed.laterDraws, onTime.laterDraws);
    }
}

// The null role makes no characters. The load still runs to its end and reports true, so a caller
// that waits for the pool does not wait forever; it gets a pool of capacity 0.
TEST_F(cModelPoolTest, WithoutThePlayerSideACharacterPoolStaysEmpty) {
    cNullCharacterModels nulls;
    // A copy is changed, so the fixture's context keeps its recorder.
    cModelPool::cContext without = context;
    without.characterModels = &nulls;
    cModelPool pool;
    pool.Bind(without);
    pool.Reset();
    EXPECT_FALSE(pool.CreateCharactersAsync(3, 1, 1, 1));
    ASSERT_TRUE(ioThread.RunNextJob());
    EXPECT_TRUE(pool.CreateCharactersAsync(3, 1, 1, 1));
    EXPECT_EQ(pool.GetCapacity(), 0);
    EXPECT_EQ(pool.Pop(), nullptr);
}

// Tests both sides of the limit. A list of exactly VARIANT_LIST_SIZE characters leaves no place
// for the terminator and is refused whole, not cut short; one character less is accepted.
TEST_F(cModelPoolTest, AVariantListTooLargeForTheSharedBufferIsNotRead) {
    files.files["ASSETS/GAMEDATA/CHARACTERS/ZOMBIES/ZOMBIES.txt"] = std::string(cModelPool::VARIANT_LIST_SIZE, 'x');
    cModelPool pool;
    pool.Bind(context);
    pool.Reset();
    EXPECT_FALSE(pool.CreateCharactersAsync(1, 1, 1, 1));
    ASSERT_TRUE(ioThread.RunNextJob());
    EXPECT_TRUE(pool.CreateCharactersAsync(1, 1, 1, 1));
    EXPECT_EQ(pool.GetVariantListSize(), 0);
    // The buffer belongs to the class and not to a pool, so a refused list must leave it as an
    // empty string instead of the text of an earlier load.
    EXPECT_EQ(cModelPool::GetVariantList()[0], 0);

    files.files["ASSETS/GAMEDATA/CHARACTERS/ZOMBIES/ZOMBIES.txt"] =
        std::string(cModelPool::VARIANT_LIST_SIZE - 1, 'y');
    cModelPool full;
    full.Bind(context);
    full.Reset();
    EXPECT_FALSE(full.CreateCharactersAsync(1, 1, 1, 1));
    ASSERT_TRUE(ioThread.RunNextJob());
    EXPECT_TRUE(full.CreateCharactersAsync(1, 1, 1, 1));
    EXPECT_EQ(full.GetVariantListSize(), cModelPool::VARIANT_LIST_SIZE - 1);
    // The length found by strlen equals the reported size, so the text is terminated in the
    // buffer's last place.
    EXPECT_EQ(std::strlen(cModelPool::GetVariantList()), (size_t)cModelPool::VARIANT_LIST_SIZE - 1);
}

// Materials with the parameters the setters write.
class cModelItemTest : public cModelPoolTest {
protected:
    // Makes the shader group on the first call and reuses it afterwards, so all materials of one
    // test share their parameter indices. Group and materials are made in the asset's database,
    // which is what makes clones depend on the asset.
    PShaderInstance* MakeMaterial(const std::string& id) {
        if (group == nullptr) {
            group = asset->createObject<PShaderGroup>("group", nullptr);
            const struct {
                const char* name;
                uint32_t format;
            } parameters[] = {{"fireAmount", DATA_TYPE_FLOAT},       {"AmbiColor", DATA_TYPE_FLOAT4},
                              {"fadeOutAmount", DATA_TYPE_FLOAT},    {"fDisintegrateAmt", DATA_TYPE_FLOAT},
                              {"fadeOutEndTime", DATA_TYPE_FLOAT},   {"fadeOutStartTime", DATA_TYPE_FLOAT}};
            // Six constants take indices 0 to 5 and the sampler takes 6. The end time stands
            // before the start time, so a setter that writes the start first cannot be merely
            // following the group's order.
            EXPECT_EQ(group->setParameterCount(7), PE_NO_ERROR);
            for (uint32_t i = 0; i < 6; ++i) {
                EXPECT_EQ(group->setParameterDefinition(i, parameters[i].name, SHADER_PARAMETER_CONSTANT,
                                                        parameters[i].format),
                          PE_NO_ERROR);
            }
            EXPECT_EQ(group->setParameterDefinition(6, "ColorSampler", SHADER_PARAMETER_TEXTURE, DATA_TYPE_NONE),
                      PE_NO_ERROR);
        }
        return cShaderGroup::CreateInstance(group, asset, id.c_str(), nullptr);
    }

    // Gives null both when the group lacks the parameter and when the material holds no value for
    // it yet. The tests use the second case to show that a setter wrote nothing.
    static const PShaderParameterValue* Value(PShaderInstance* material, const char* name) {
        const int32_t index = material->getParameterIndex(name, 0);
        return index >= 0 ? material->findParameterValue((uint32_t)index) : nullptr;
    }

    // The asset's crate draws with a material of the asset's own, so that each clone takes a copy of it.
    void DrawCrateWithAMaterial() {
        // Looks up the box made in SetUp. This must run before the first clone is made, because a
        // clone gets copies of the materials the asset draws with at that time.
        PNode* box = castTo<PNode>(asset->findObject("crateBox"));
        ASSERT_NE(box, nullptr);
        PShaderInstance* skin = MakeMaterial("skin");
        ASSERT_NE(skin, nullptr);
        PResult result = PE_NO_ERROR;
        PRenderStreamInstance* drawing = asset->createObject<PRenderStreamInstance>("drawing", &result);
        ASSERT_NE(drawing, nullptr);
        ASSERT_EQ(drawing->setShaderInstance(skin, PLinkHandler::getDefault()), PE_NO_ERROR);
        ASSERT_EQ(static_cast<PVisibleRenderNode*>(box)->addRenderInstance(drawing), PE_NO_ERROR);
    }

    // Walks all objects of the shader instance type in one database, so it also finds materials
    // that no model lists any more.
    static int32_t MaterialsIn(PDatabase* database) {
        int32_t count = 0;
        for (PDatabase::TypeIterator it(database, &PShaderInstance::staticType); it.get() != nullptr; it.next()) {
            ++count;
        }
        return count;
    }

    // Null at the start of each test, as the framework builds a new fixture object for every one.
    PShaderGroup* group = nullptr;
};

// Covers a model with no materials, one with two, and a pooled model offered more than it can
// hold.
TEST_F(cModelItemTest, SettersWriteEveryMaterialAndNothingWithoutMaterials) {
    PShaderInstance* first = MakeMaterial("first");
    PShaderInstance* second = MakeMaterial("second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    cPooledModel empty;
    empty.SetFireAmount(0.5f);
    empty.SetAmbientColour(0.1f, 0.2f, 0.3f);
    empty.SetFadeOutTimes(1.0f, 2.0f);
    // No value at all has been stored, so the empty model's setters did not reach materials that
    // were never added to it.
    EXPECT_EQ(Value(first, "fireAmount"), nullptr);
    EXPECT_EQ(Value(first, "fadeOutStartTime"), nullptr);

    cStreamedModel model;
    EXPECT_TRUE(model.AddMaterial(first));
    EXPECT_TRUE(model.AddMaterial(second));
    EXPECT_FALSE(model.AddMaterial(first));     // each once
    model.SetAmbientColour(0.1f, 0.2f, 0.3f);
    model.SetFadeOutAmount(0.75f);
    model.SetDisintegrateAmount(0.25f);
    model.SetFadeOutTimes(3.0f, 4.0f);
    for (PShaderInstance* material : {first, second}) {
        const PShaderParameterValue* colour = Value(material, "AmbiColor");
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(colour->data[0], 0.1f);
        EXPECT_EQ(colour->data[2], 0.3f);
        // The setter takes three components, and the fourth is written as 1.
        EXPECT_EQ(colour->data[3], 1.0f);
        EXPECT_EQ(Value(material, "fadeOutAmount")->data[0], 0.75f);
        EXPECT_EQ(Value(material, "fDisintegrateAmt")->data[0], 0.25f);
        const PShaderParameterValue* start = Value(material, "fadeOutStartTime");
        const PShaderParameterValue* end = Value(material, "fadeOutEndTime");
        EXPECT_EQ(start->data[0], 3.0f);
        EXPECT_EQ(end->data[0], 4.0f);
        // The change stamps grow with each write, so comparing them recovers the order in which
        // the values were written.
        EXPECT_LT(start->changeStamp, end->changeStamp);       // start is written first
    }
    // Each material is written whole before the next.
    EXPECT_LT(Value(first, "fadeOutEndTime")->changeStamp, Value(second, "fadeOutStartTime")->changeStamp);

    // Samplers: every material, when no node is named.
    PTexture* skin = asset->createObject<PTexture>("skin", nullptr);
    model.SetSamplerTexture("ColorSampler", nullptr, skin);
    for (PShaderInstance* material : {first, second}) {
        ASSERT_NE(Value(material, "ColorSampler"), nullptr);
        EXPECT_EQ(Value(material, "ColorSampler")->getTexture(), skin);
    }

    // A pooled model holds six materials.
    cPooledModel pooled;
    for (int i = 0; i < 8; ++i) {
        (void)pooled.AddMaterial(MakeMaterial(join("m", i)));
    }
    EXPECT_EQ(pooled.GetMaterialCount(), cPooledModel::MATERIAL_CAPACITY);
    pooled.SetFireAmount(0.5f);
    // Index 5 is the last place of the six, so a setter that stopped short of the full list would
    // fail here.
    EXPECT_EQ(Value(pooled.GetMaterial(5), "fireAmount")->data[0], 0.5f);
}

// The setters remember where each material of a slot keeps a parameter: a material put in a slot that held
// another is written where it keeps the parameter (first, not where the last one kept it), a material without
// it is left alone however often it is asked, and the next material in that slot that has it is written.
TEST_F(cModelItemTest, EachMaterialIsWrittenWhereItKeepsTheParameterWhateverItsSlotHeldBefore) {
    PShaderInstance* usual = MakeMaterial("usual");     // the ambient colour second, the disintegration fourth
    ASSERT_NE(usual, nullptr);
    PShaderGroup* first = asset->createObject<PShaderGroup>("ambientFirst", nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->setParameterCount(2), PE_NO_ERROR);
    // The two parameters swap places against the usual group, where fireAmount is 0 and AmbiColor
    // is 1. An index remembered from the usual material would put the colour into fireAmount.
    ASSERT_EQ(first->setParameterDefinition(0, "AmbiColor", SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT4), PE_NO_ERROR);
    ASSERT_EQ(first->setParameterDefinition(1, "fireAmount", SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT), PE_NO_ERROR);
    PShaderInstance* reordered = cShaderGroup::CreateInstance(first, asset, "reordered", nullptr);
    ASSERT_NE(reordered, nullptr);

    cStreamedModel model;
    ASSERT_TRUE(model.AddMaterial(usual));
    model.SetAmbientColour(0.1f, 0.2f, 0.3f);
    ASSERT_NE(Value(usual, "AmbiColor"), nullptr);
    EXPECT_EQ(Value(usual, "AmbiColor")->data[0], 0.1f);

    // Emptying the list frees slot 0 for the next material, which is the case where a remembered
    // index could go stale.
    model.ClearMaterials();
    ASSERT_TRUE(model.AddMaterial(reordered));
    // Two rounds are needed: the first has to find the parameter anew, and the second uses
    // whatever was remembered from the first. The missing disintegration parameter is asked for
    // twice for the same reason.
    for (float red : {0.4f, 0.5f}) {
        model.SetAmbientColour(red, 0.2f, 0.3f);
        ASSERT_NE(Value(reordered, "AmbiColor"), nullptr);
        EXPECT_EQ(Value(reordered, "AmbiColor")->data[0], red);
        EXPECT_EQ(Value(reordered, "fireAmount"), nullptr) << "nothing where the last material kept it";
        model.SetDisintegrateAmount(0.5f);      // it has none: nothing written, asked twice
    }
    // The usual material left the list before the later writes, so its colour must still be the
    // first one.
    EXPECT_EQ(Value(usual, "AmbiColor")->data[0], 0.1f);

    model.ClearMaterials();
    ASSERT_TRUE(model.AddMaterial(usual));
    // The slot last held a material without this parameter, and that answer must not carry over to
    // this one.
    model.SetDisintegrateAmount(0.25f);
    ASSERT_NE(Value(usual, "fDisintegrateAmt"), nullptr);
    EXPECT_EQ(Value(usual, "fDisintegrateAmt")->data[0], 0.25f);
}

// Without the engine's link records (the game runs without them), a released clone takes its own shader
// instances with it: kept, their links to the asset's shader group would hold the asset's database, and it
// could not be unloaded. A material another clone still draws with stays.
TEST_F(cModelItemTest, ReleasedClonesLeaveNothingThatHoldsTheAsset) {
    // The test depends on link tracking being off; with it on, the engine's own records could
    // change what happens on release.
    ASSERT_FALSE(PLinkResolver::isLinkTracking());
    ASSERT_NO_FATAL_FAILURE(DrawCrateWithAMaterial());
    PDatabase* sceneDatabase = PLinkResolver::findDatabase(scene);
    const auto materialsInScene = [&] { return MaterialsIn(sceneDatabase); };
    cPooledModel first;
    cPooledModel second;
    ASSERT_TRUE(cModelItem::CloneFromEntry(renderList, table->GetRow(41), &first, nullptr));
    ASSERT_TRUE(cModelItem::CloneFromEntry(renderList, table->GetRow(41), &second, nullptr));
    ASSERT_EQ(first.GetMaterialCount(), 1);
    ASSERT_EQ(second.GetMaterialCount(), 1);
    // Kept for the checks after the first release, which must delete the first clone's material
    // and leave this one in place.
    PShaderInstance* kept = second.GetMaterial(0);
    EXPECT_NE(first.GetMaterial(0), kept);                  // each clone its own
    EXPECT_EQ(kept->getDatabase(), sceneDatabase);
    EXPECT_EQ(materialsInScene(), 2);

    first.ReleaseClone(&renderList);
    EXPECT_EQ(first.GetNode(), nullptr);
    EXPECT_EQ(materialsInScene(), 1);
    EXPECT_EQ(sceneDatabase->findObject(kept->getID()), kept);
    EXPECT_EQ(kept->getShaderGroup(), group);
    // The remaining clone's material links to the asset's shader group, so the unload is refused
    // and the asset stays loaded for the steps below.
    EXPECT_EQ(unloadDatabaseAndDependencies(asset->getId()), PE_INSUFFICIENT_INFORMATION)
        << "the second clone still draws with the asset";

    second.ReleaseClone(&renderList);
    EXPECT_EQ(materialsInScene(), 0);
    EXPECT_EQ(asset->getReferenceCount(), 0u);
    // Counted before the unload, so that a difference of exactly one shows that the asset went and
    // the scene's database stayed.
    const uint32_t databases = PDatabase::getDatabaseCount();
    EXPECT_EQ(unloadDatabaseAndDependencies(asset->getId()), PE_NO_ERROR);
    EXPECT_EQ(PDatabase::getDatabaseCount(), databases - 1);
}

// Clones released together (a level's cells: each taken out, then one look for the materials left unused)
// leave what a clone that stays still draws with, even a material one of them brought, and take the rest;
// once the last clone is gone nothing holds the asset. A list released with no clone in it changes nothing.
TEST_F(cModelItemTest, ClonesReleasedTogetherKeepOnlyWhatAStayingCloneDrawsWith) {
    ASSERT_FALSE(PLinkResolver::isLinkTracking());
    ASSERT_NO_FATAL_FAILURE(DrawCrateWithAMaterial());
    PDatabase* sceneDatabase = PLinkResolver::findDatabase(scene);
    const auto materialsInScene = [&] { return MaterialsIn(sceneDatabase); };
    cPooledModel clones[4];
    for (cPooledModel& clone : clones) {
        ASSERT_TRUE(cModelItem::CloneFromEntry(renderList, table->GetRow(41), &clone, nullptr));
        ASSERT_EQ(clone.GetMaterialCount(), 1);
    }
    EXPECT_EQ(materialsInScene(), 4);
    // The staying clone (3) draws with clone 0's material as well as its own.
    PShaderInstance* borrowed = clones[0].GetMaterial(0);
    PShaderInstance* stayingOwn = clones[3].GetMaterial(0);
    PVisibleRenderNode* stayingNode = nullptr;
    // The clone's own node is not the one that draws, so the walk goes down from it in pre-order
    // and stops at the first visible render node.
    for (PNode* at = clones[3].GetNode(); at != nullptr && stayingNode == nullptr;
         at = at->getNextInPreOrder(clones[3].GetNode())) {
        stayingNode = castTo<PVisibleRenderNode>(at);
    }
    ASSERT_NE(stayingNode, nullptr);
    PResult result = PE_NO_ERROR;
    // The extra instance is made in the scene's database and hung on the node directly. The
    // staying clone's material list does not learn about the borrowed material, so release has to
    // look at what is really being drawn.
    PRenderStreamInstance* extra = sceneDatabase->createObject<PRenderStreamInstance>("extra", &result);
    ASSERT_NE(extra, nullptr);
    ASSERT_EQ(extra->setShaderInstance(borrowed, PLinkHandler::getDefault()), PE_NO_ERROR);
    ASSERT_EQ(stayingNode->addRenderInstance(extra), PE_NO_ERROR);

    PArray<PShaderInstance*> materials;
    // An empty list must not be taken as a request to look through the whole scene: all four
    // materials remain.
    cModelItem::DeleteUnusedMaterials(&materials);
    EXPECT_EQ(materialsInScene(), 4);
    for (int32_t i = 0; i < 3; ++i) {
        // Taking a clone out clears its node and appends its material to the list, leaving the
        // decision about deleting for one pass at the end.
        clones[i].TakeOutClone(&renderList, &materials);
        EXPECT_EQ(clones[i].GetNode(), nullptr) << i;
    }
    EXPECT_EQ(materials.size(), 3u);
    // Of the three candidates, those of clones 1 and 2 are no longer drawn with and go, while
    // clone 0's is still used by clone 3. Four materials less two leaves two, and the list is
    // emptied for reuse.
    cModelItem::DeleteUnusedMaterials(&materials);
    EXPECT_TRUE(materials.isEmpty());
    EXPECT_EQ(materialsInScene(), 2) << "the borrowed material and the staying clone's own";
    EXPECT_EQ(sceneDatabase->findObject(borrowed->getID()), borrowed);
    EXPECT_EQ(sceneDatabase->findObject(stayingOwn->getID()), stayingOwn);
    EXPECT_EQ(borrowed->getShaderGroup(), group);

    // Releasing the last clone must remove the borrowed material along with its own, since either
    // one would keep a reference to the asset.
    clones[3].ReleaseClone(&renderList);
    EXPECT_EQ(materialsInScene(), 0);
    EXPECT_EQ(asset->getReferenceCount(), 0u);
    const uint32_t databases = PDatabase::getDatabaseCount();
    EXPECT_EQ(unloadDatabaseAndDependencies(asset->getId()), PE_NO_ERROR);
    EXPECT_EQ(PDatabase::getDatabaseCount(), databases - 1);
}

// The streamed network's clock: time controller -> scale/offset controller; the clip's time is S - start.
TEST_F(cModelItemTest, SyncAndStartAnimTimeSetTheClipTimeThroughTheScaleOffsetController) {
    // Both controllers belong to the asset's database; the models below just point at them.
    PTimeController* source = asset->createObject<PTimeController>("clock", nullptr);
    PTimeScaleOffsetController* scaled = asset->createObject<PTimeScaleOffsetController>("scaled", nullptr);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(scaled, nullptr);
    ASSERT_EQ(scaled->setParent(source, PLinkHandler::getDefault()), PE_NO_ERROR);
    struct Case {
        float now;
        float scale;
        float start;
        float t;
    };
    const Case cases[] = {
        {2.0f, 1.0f, 0.5f, 1.0f},               // clip time 1.0 at 2.0
        {10.0f, 2.0f, 3.0f, 0.25f},             // the scale stays: later frames run twice as fast
        {0.0f, 1.0f, 0.0f, 0.0f},
    };
    // In the second case the scaled time must be 3.25 at the moment of syncing, which is start 3
    // plus clip time 0.25. One second later it is 5.25, as the scale of 2 still applies.
    for (const Case& c : cases) {
        PTimeController::setGlobalTime(c.now);
        cStreamedModel model;
        model.GetNetwork().timeController = source;
        model.GetNetwork().scaleOffset = scaled;
        model.GetNetwork().start = c.start;
        scaled->setScale(c.scale);
        // A leftover offset that SyncAnimTime has to replace rather than add to.
        scaled->setOffset(5.0f);
        model.SyncAnimTime(c.t);
        EXPECT_FLOAT_EQ(scaled->getTime() - c.start, c.t) << c.now;
        EXPECT_EQ(scaled->getScale(), c.scale);
        PTimeController::setGlobalTime(c.now + 1.0f);
        EXPECT_FLOAT_EQ(scaled->getTime() - c.start, c.t + c.scale) << c.now;

        // Called with the clock one second further on and the scale possibly at 2. The scaled time
        // must return to the start value, which is clip time 0, and the scale to 1.
        model.StartAnimTime();                  // from the first frame, at rate 1
        EXPECT_FLOAT_EQ(scaled->getTime(), c.start);
        EXPECT_EQ(scaled->getScale(), 1.0f);
    }
    // A recognisable value: if either call below touched the controller without a time source, the
    // offset would no longer be 4.
    scaled->setOffset(4.0f);
    cStreamedModel without;
    without.GetNetwork().scaleOffset = scaled;  // no time controller: nothing happens
    without.SyncAnimTime(1.0f);
    without.StartAnimTime();
    EXPECT_EQ(scaled->getOffset(), 4.0f);
}

// Scene files written here and read back through the asset rows.
class cAssetEntryTest : public ::testing::Test {
protected:
    // Works inside a temporary folder because the rows open relative paths such as
    // ASSETS/HEADS.VRDX. The process id in its name keeps runs at the same time apart, and the old
    // working folder is saved before the change, which affects the whole process.
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / (join("asset_entry_", getpid()));
        std::filesystem::create_directories(folder / "ASSETS");
        ASSERT_NE(getcwd(oldFolder, sizeof(oldFolder)), nullptr);
        ASSERT_EQ(chdir(folder.c_str()), 0);
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
    }
    // Stops the engine first, then leaves the folder before deleting it, so that later tests do
    // not run from a working folder that is gone.
    void TearDown() override {
        engine.stop();
        EXPECT_EQ(chdir(oldFolder), 0);
        std::filesystem::remove_all(folder);
    }

    // A scene of a root node, a bundle node when asked, and nodes of the given names under it.
    void Write(const char* file, bool bundle, const std::vector<std::string>& names) {
        PResult result = PE_NO_ERROR;
        const std::string base = "file:" + (folder / "ASSETS").string();
        const PDatabaseKey id = PDatabase::createDatabase(file, base.c_str(), &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        {
            // The write lock lives in its own block, so it is released before the database is
            // saved and deleted below.
            PDatabaseWriteLock lock(id, false);
            PRootNode* root = cDatabase::CreateRootNode(lock.get(), (std::string(file) + "Root").c_str(), &result);
            ASSERT_NE(root, nullptr);
            PNode* parent = root;
            if (bundle) {
                parent = lock.get()->createObject<PBundleNode>("bundle", nullptr);
                ASSERT_EQ(root->appendChild(parent), PE_NO_ERROR);
            }
            for (const std::string& name : names) {
                ASSERT_EQ(parent->appendChild(lock.get()->createObject<PNode>(name.c_str(), nullptr)), PE_NO_ERROR);
            }
        }
        ASSERT_EQ(saveDatabase(id, true), PE_NO_ERROR);
        // The database is removed from memory after saving, so the first Load of the file has to
        // read it from disk.
        ASSERT_EQ(PLinkResolver::deleteDatabase(id), PE_NO_ERROR);
    }

    PEngineRuntime engine;
    std::filesystem::path folder;
    char oldFolder[4096] = {};
};

// Counting starts at number 0 and ends at the first gap. Head0 to Head2 give 3, whereas Body1
// without Body0 gives 0.
TEST_F(cAssetEntryTest, VariantCountsStopAtTheFirstMissingName) {
    Write("heads.vrdx", true, {"Head0", "Head1", "Head2", "Body1"});
    Write("prop.vrdx", false, {"Head0"});
    cAssetEntry heads;
    heads.Clear();
    ASSERT_TRUE(heads.Load("ASSETS/HEADS.VRDX", false));
    EXPECT_EQ(heads.character, 1);
    EXPECT_EQ(heads.headCount, 3);
    EXPECT_EQ(heads.bodyCount, 0);
    // With a bundle node the row keeps the bundle and marks the asset as a character; the prop
    // below has no bundle, so it keeps its root, and its Head0 is not counted.
    EXPECT_STREQ(heads.node->getID(), "bundle");

    cAssetEntry prop;
    prop.Clear();
    ASSERT_TRUE(prop.Load("ASSETS/PROP.VRDX", false));
    EXPECT_EQ(prop.character, 0);
    EXPECT_EQ(prop.headCount, 0);
    EXPECT_STREQ(prop.node->getID(), "prop.vrdxRoot");

    // A file loaded already answers with its database.
    cAssetEntry again;
    again.Clear();
    ASSERT_TRUE(again.Load("ASSETS/HEADS.VRDX", false));
    // Both rows now name the same database, so neither can unload it without affecting the other.
    EXPECT_EQ(again.database, heads.database);

    // Missing, outside the game's folder, or too long: an empty row.
    for (const std::string& path : {std::string("ASSETS/MISSING.VRDX"), std::string("../ASSETS/HEADS.VRDX"),
                                    (folder / "ASSETS/HEADS.VRDX").string(), std::string(300, 'A')}) {
        cAssetEntry missing;
        missing.Clear();
        EXPECT_FALSE(missing.Load(path.c_str(), true)) << path;
        // The key and the node are both checked, so that a failed load leaves nothing that a pool
        // could try to clone.
        EXPECT_EQ(missing.database, 0u);
        EXPECT_EQ(missing.node, nullptr);
    }
}

} // namespace
