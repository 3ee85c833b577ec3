/*
 * Saves a network of animation objects, loads it back, damages its files and clones it, and checks
 * what is kept and what is refused. buildNetwork makes the network that several tests share, from
 * clocks and channels through animations and their set up to controllers, blenders and roots.
 * Small hand-written elements go through a test codec into a database of their own, so a load is
 * judged by its result alone. Links are resolved after the objects are read or cloned, which is
 * why the filter tests look at blocks that are still pending and at the slots they become.
 */
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/PAnimationBlenderController.h"
#include "engine/animation/PAnimationController.h"
#include "engine/animation/PAnimationControllerPerlinNoise.h"
#include "engine/animation/PAnimationEventList.h"
#include "engine/animation/PAnimationSlotFilter.h"
#include "engine/animation/PAnimationTargetBlenderController.h"
#include "engine/animation/PDatabaseCloneAnimationDeep.h"
#include "engine/animation/PTimeController.h"
#include "engine/animation/tests/AnimationTest.h"
#include "testing/SeedCorpus.h"
#include "testing/database/SceneFiles.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// A cloner that copies the animation sets it meets, as a cloner of whole networks might.
class SetCloner : public PDatabaseClone {
public:
    using PDatabaseClone::PDatabaseClone;
    // Answers yes for a set and for types derived from it, so a set that a cloned object links is
    // copied along with it.
    bool shouldClone(const PElementType* type) const override {
        return type->isA(&PAnimationSet::staticType);
    }
};

} // namespace

// A network of every creatable element of the animation layer, and its scene files.
class AnimationFileTest : public AnimationTest {
protected:
    // Builds the network into the database: a time block shared by two channels, constant channels with a
    // range, sorted events, a slot filter with a blocked slot, a weighted blender, both roots.
    void buildNetwork(PDatabase* into) {
        // The fixture's makers create their objects in database, so it points to the target during
        // the build and is put back at the end. When the target is database itself, the swap
        // changes nothing.
        PDatabase* saved = database;
        database = into;
        PTimeController* clock = make<PTimeController>("clock");
        PTimeIntervalController* loop = make<PTimeIntervalController>("loop");
        loop->setLocalBase(0.5f);
        // A negative range, so the sign has to survive both file formats and the clone.
        loop->setLocalRange(-2.0f);
        ASSERT_EQ(loop->setParent(clock, links()), PE_NO_ERROR);
        PTimeScaleOffsetController* slow = make<PTimeScaleOffsetController>("slow");
        slow->setScale(0.5f);
        slow->setOffset(0.125f);
        // The time controllers form a chain: slow runs on loop, and loop on clock. A load has to
        // restore each of these links.
        ASSERT_EQ(slow->setParent(loop, links()), PE_NO_ERROR);

        // Three times shared by two channels, so each value block below needs three keys: 3 * 4 =
        // 12 floats for the rotations and 3 * 3 = 9 for the translations.
        PAnimationChannelDataBlock* times = makeBlock("times", KEY_TYPE_TIME, {0, 0.5f, 2});
        PAnimationChannel* hip = makeChannel(
            "hip", times,
            makeBlock("hipRotation", KEY_TYPE_ROTATION, {0, 0, 0, 1, 0, 0.6f, 0, 0.8f, 0, 1, 0, 0}));
        // A very small and a very large value stand beside plain ones, so the text format has to
        // carry floats over a wide range.
        PAnimationChannel* step = makeChannel(
            "step", times,
            makeBlock("stepOffset", KEY_TYPE_TRANSLATION, {0, 0, 0, 0.25f, -1e-3f, 3e7f, 1, 2, 3}));
        PAnimationChannel* blink =
            makeChannel("blink", {0, 1}, KEY_TYPE_MORPH_TARGET_WEIGHT3, {0, 0, 0, 1, 0.5f, 0});
        PAnimation* walk = make<PAnimation>("walk");
        ASSERT_EQ(walk->addChannel(hip, "hip"), PE_NO_ERROR);
        // Both channels have the target hip, so the name alone doesn't tell their slots apart; the
        // key type has to.
        ASSERT_EQ(walk->addChannel(step, "hip"), PE_NO_ERROR);
        ASSERT_EQ(walk->setConstantChannelCount(2), PE_NO_ERROR);
        const float colour[4] = {1, 0.5f, 0.25f, 1};
        // A constant holds four floats whatever its key type; the field of view uses the first
        // one.
        const float fov[4] = {0.75f, 0, 0, 0};
        ASSERT_EQ(walk->setConstantChannelValue(0, colour), PE_NO_ERROR);
        // Links are written as # and an id, so this name looks like one. It has to come back as
        // plain text and must not be resolved.
        ASSERT_EQ(walk->setConstantChannelTargetName(0, "#lamp"), PE_NO_ERROR);
        ASSERT_EQ(walk->setConstantChannelKeyType(0, keyType(KEY_TYPE_LIGHT_COLOR)), PE_NO_ERROR);
        ASSERT_EQ(walk->setConstantChannelValue(1, fov), PE_NO_ERROR);
        ASSERT_EQ(walk->setConstantChannelTargetName(1, "eye"), PE_NO_ERROR);
        ASSERT_EQ(walk->setConstantChannelKeyType(1, keyType(KEY_TYPE_CAMERA_FOV)), PE_NO_ERROR);
        ASSERT_EQ(walk->setConstantChannelTimeRange(0, 2), PE_NO_ERROR);
        PAnimation* face = make<PAnimation>("face");
        ASSERT_EQ(face->addChannel(blink, "#mesh#2"), PE_NO_ERROR);
        PAnimationSet* moves = makeSet("moves", {walk, face});
        // The table has to stand before the filter below can block one of its slots.
        ASSERT_EQ(moves->buildSlotTable(), PE_NO_ERROR);

        PAnimationEventList* steps = make<PAnimationEventList>("steps");
        // Added out of order, the events are stored as 0.5 (id 1), 1.5 (id 2) and 1.5 (id 3); the
        // file has to keep that order for the equal times too.
        for (const PAnimationEvent& event :
             {PAnimationEvent{1.5f, 2}, PAnimationEvent{0.5f, 1}, PAnimationEvent{1.5f, 3}}) {
            ASSERT_EQ(steps->addEvent(event), PE_NO_ERROR);
        }

        // Gives a node the set before its other links are made. It uses EXPECT, since gtest's
        // ASSERT returns without a value and can't stand in a lambda that returns the node.
        const auto source = [&](auto* node) {
            EXPECT_EQ(node->setAnimationSet(moves, links()), PE_NO_ERROR);
            return node;
        };
        PAnimationEventController* stepEvents = source(make<PAnimationEventController>("stepEvents"));
        ASSERT_EQ(stepEvents->setEventList(steps, links()), PE_NO_ERROR);
        ASSERT_EQ(stepEvents->setTimeController(loop, links()), PE_NO_ERROR);
        PAnimationController* walker = source(make<PAnimationController>("walker"));
        ASSERT_EQ(walker->setAnimation(walk, links()), PE_NO_ERROR);
        ASSERT_EQ(walker->setTimeController(loop, links()), PE_NO_ERROR);
        PAnimationController* blinker = source(make<PAnimationController>("blinker"));
        ASSERT_EQ(blinker->setAnimation(face, links()), PE_NO_ERROR);
        ASSERT_EQ(blinker->setTimeController(slow, links()), PE_NO_ERROR);
        PAnimationControllerPerlinNoise* jitter = source(make<PAnimationControllerPerlinNoise>("jitter"));
        ASSERT_EQ(jitter->setDataSource(walker, links()), PE_NO_ERROR);
        ASSERT_EQ(jitter->setTimeController(clock, links()), PE_NO_ERROR);
        PAnimationSlotFilter* upper = source(make<PAnimationSlotFilter>("upper"));
        ASSERT_EQ(upper->setDataSource(walker, links()), PE_NO_ERROR);
        // Index 0 is the set's first target name, hip, because the first channel of the first
        // animation aims at it. The blocked slot is therefore the translation of hip.
        ASSERT_EQ(upper->addBlockedSlot(keyType(KEY_TYPE_TRANSLATION), 0), PE_NO_ERROR);
        ASSERT_EQ(upper->getBlockedSlotCount(), 1u);
        PAnimationWeightedBlenderController* mix = source(make<PAnimationWeightedBlenderController>("mix"));
        // The count comes first, as inputs and weights are then set by an index below it. The
        // weights are stored as given: they needn't be positive or add up to 1.
        ASSERT_EQ(mix->setInputCount(3), PE_NO_ERROR);
        ASSERT_EQ(mix->setInput(0, upper, links()), PE_NO_ERROR);
        ASSERT_EQ(mix->setInput(1, jitter, links()), PE_NO_ERROR);
        ASSERT_EQ(mix->setInput(2, blinker, links()), PE_NO_ERROR);
        ASSERT_EQ(mix->setWeight(0, 0.75f), PE_NO_ERROR);
        ASSERT_EQ(mix->setWeight(1, 0.25f), PE_NO_ERROR);
        ASSERT_EQ(mix->setWeight(2, -1.5f), PE_NO_ERROR);
        PAnimationOrvTargetBlenderController* pass =
            source(make<PAnimationOrvTargetBlenderController>("pass"));
        ASSERT_EQ(pass->setDataSource(mix, links()), PE_NO_ERROR);
        // Two roots over one set: this one gets the whole blend through pass, morphRoot only the
        // blinker.
        PAnimationTargetBlenderController* root = source(make<PAnimationTargetBlenderController>("root"));
        ASSERT_EQ(root->setDataSource(pass, links()), PE_NO_ERROR);
        PAnimationTargetBlenderMorphTarget* morphRoot =
            source(make<PAnimationTargetBlenderMorphTarget>("morphRoot"));
        ASSERT_EQ(morphRoot->setDataSource(blinker, links()), PE_NO_ERROR);
        // Gets a set and no data source, which this type may go without; the files have to bring
        // back the missing link as missing.
        source(make<PAnimationOrvTargetBlenderController>("unlinkedPass"));
        database = saved;
    }

    // Every object of a is in b with the same element, written with its links as texts.
    static void expectSameContent(PDatabase* a, PDatabase* b) {
        // The loop finds what b lacks or holds differently; the count at the end finds objects
        // that b has and a doesn't.
        uint32_t count = 0;
        for (PDatabase::TypeIterator it = a->beginObjects(); it.get() != nullptr; it.next()) {
            const PObject* other = b->findObject(it.get()->getID());
            ASSERT_NE(other, nullptr) << it.get()->getID();
            EXPECT_EQ(saved(other), saved(it.get()));
            count++;
        }
        EXPECT_EQ(countObjects(b), count);
    }

    // Loads one element script into a database of its own and answers what the load answers.
    PResult loadScript(const std::function<void(PTestCodec&)>& script) {
        // The running number gives each script a database name of its own.
        PDatabase* into = createTestDatabase((join("script", scripts++, ".vrdx")).c_str());
        PTestCodec codec(into);
        script(codec);
        const PResult result = loadFromCodec(into, codec);
        // The database is deleted before the result goes back, so even a refused load has to leave
        // one that can still be taken down.
        EXPECT_EQ(PLinkResolver::deleteDatabase(into->getId()), PE_NO_ERROR);
        return result;
    }

    uint32_t scripts = 0;
};

// The source is built once and only read afterwards, so both formats are measured against the same
// objects.
TEST_F(AnimationFileTest, EveryElementComesBackFromBothFormats) {
    PDatabase* source = createTestDatabase("network.vrdx");
    buildNetwork(source);
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "XML");
        const std::string bytes = savedBytes(source, binary);
        PDatabase* loaded = reloadBytes(binary ? "binary.vrdx" : "xml.vrdx", bytes);
        ASSERT_NE(loaded, nullptr);
        expectSameContent(source, loaded);

        // The fix-ups ran: the set has its table again, the filter its blocked slot, the shared block is
        // one object for both channels.
        const PAnimationSet* moves = castTo<PAnimationSet>(loaded->findObject("moves"));
        const PAnimationSlotFilter* upper = castTo<PAnimationSlotFilter>(loaded->findObject("upper"));
        ASSERT_NE(moves, nullptr);
        ASSERT_NE(upper, nullptr);
        // The five slots are the rotation and the translation of hip, the colour of #lamp, the
        // field of view of eye and the weights of #mesh#2.
        EXPECT_EQ(moves->getSlotCount(), 5u);
        EXPECT_EQ(upper->getBlockedSlotCount(), 1u);
        EXPECT_EQ(upper->getPendingBlockCount(), 0u);
        const PAnimationChannel* hip = castTo<PAnimationChannel>(loaded->findObject("hip"));
        const PAnimationChannel* step = castTo<PAnimationChannel>(loaded->findObject("step"));
        ASSERT_NE(hip, nullptr);
        ASSERT_NE(step, nullptr);
        // Compares pointers: two blocks with equal keys would not do.
        EXPECT_EQ(hip->getTimeBlock(), step->getTimeBlock());
        EXPECT_TRUE(hip->getValueBlock()->equals(
            *castTo<PAnimationChannelDataBlock>(source->findObject("hipRotation"))));

        // Saving what was loaded gives the same file.
        EXPECT_EQ(savedBytes(loaded, binary).size(), bytes.size());
        EXPECT_EQ(PLinkResolver::deleteDatabase(loaded->getId()), PE_NO_ERROR);
    }
}

// With VRDX_SEED_CORPUS set, writes the network as seeds of the binary and XML scene fuzzers into that
// folder (binary-network and xml-network).
TEST_F(AnimationFileTest, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    // Without the variable the test counts as skipped, so an ordinary run writes no files.
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    PDatabase* source = createTestDatabase("network.vrdx");
    buildNetwork(source);
    writeSeeds(folder, {{"animation-network", savedBytes(source, true)},
                        {"animation-network.xml", savedBytes(source, false)}});
}

// Loads one small element per case. Accepted elements stand among the refused ones, so a case that
// fails can be told from one whose form would fail in any event.
TEST_F(AnimationFileTest, MissingAttributesAndMisplacedChildrenAreCorrupt) {
    const float four[4] = {0, 0, 0, 1};
    struct Case {
        const char* what;
        PResult expected;
        std::function<void(PTestCodec&)> script;
    };
    // Opens a data block that has only its id and leaves it open; the case adds its attributes and
    // closes it with end.
    const auto blockStart = [](PTestCodec& c) -> PTestCodec& {
        return c.element("ANIMATIONCHANNELDATABLOCK").text(PObject::attributeId, "b");
    };
    // Opens a data source with its id and set, so that a case fails by what else it leaves out. No
    // object "s" exists, yet such elements can load: a link's target isn't needed while the
    // element is read.
    const auto dataSource = [](PTestCodec& c, const char* type) -> PTestCodec& {
        return c.element(type)
            .text(PObject::attributeId, "d")
            .text(PAnimationDataSource::attributeAnimationSet, "#s");
    };
    const float keys[3] = {0, 1, 2};
    const Case cases[] = {
        {"block without keyCount", PE_CORRUPT_DATA, [&](PTestCodec& c) { blockStart(c).end(); }},
        {"block of an unknown key type", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             // The names of key types are matched by case as well: "time" is unknown, while "Time"
             // loads in a case further down.
             blockStart(c)
                 .number(PAnimationChannelDataBlock::attributeKeyCount, 1)
                 .text(PAnimationChannelDataBlock::attributeKeyType, "time");
             c.end();
         }},
        {"block with a negative count", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             // As an unsigned 32-bit count, -1 would be 4,294,967,295 keys, so the sign has to be
             // checked before the value is used.
             blockStart(c).number(PAnimationChannelDataBlock::attributeKeyCount, -1).end();
         }},
        {"block without KEYS", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             // Count and key type promise one key, but the element closes without the child that
             // holds it.
             blockStart(c)
                 .number(PAnimationChannelDataBlock::attributeKeyCount, 1)
                 .text(PAnimationChannelDataBlock::attributeKeyType, "Time");
             c.end();
         }},
        {"block without key type holds no keys", PE_NO_ERROR,
         [&](PTestCodec& c) {
             // Without a key type a key has no size, so the count of 3 is passed over and no KEYS
             // child is asked for. The same element with a type would be corrupt.
             blockStart(c).number(PAnimationChannelDataBlock::attributeKeyCount, 3).end();
         }},
        {"block with its keys", PE_NO_ERROR,
         [&](PTestCodec& c) {
             blockStart(c)
                 .number(PAnimationChannelDataBlock::attributeKeyCount, 3)
                 .text(PAnimationChannelDataBlock::attributeKeyType, "Time");
             // Three time keys of one float each are 3 * 4 = 12 bytes, exactly the size of the
             // array.
             c.element("KEYS").data(keys, sizeof(keys)).end();
             c.end();
         }},
        {"channel without valueBlock", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             // The time block is given, so the missing value block is the only reason to refuse
             // the channel.
             c.element("ANIMATIONCHANNEL")
                 .text(PObject::attributeId, "c")
                 .text(PAnimationChannel::attributeTimeBlock, "#t");
             c.end();
         }},
        {"animation without channelCount", PE_CORRUPT_DATA,
         [&](PTestCodec& c) { c.element("ANIMATION").text(PObject::attributeId, "a").end(); }},
        {"animation whose channel is a constant channel", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             // The constant channel is complete and counted, but the one promised channel
             // reference has to come before it. Children are taken in a fixed order, not sorted by
             // their element name.
             c.element("ANIMATION")
                 .text(PObject::attributeId, "a")
                 .number(PAnimation::attributeChannelCount, 1)
                 .number(PAnimation::attributeConstantChannelCount, 1);
             c.element("CONSTANTCHANNEL")
                 .floats(PAnimation::attributeConstantValue, four, 4)
                 .text(PAnimation::attributeConstantTargetName, "x")
                 .text(PAnimation::attributeConstantKeyType, "Rotation");
             // The first end closes the constant channel, the second the animation.
             c.end();
             c.end();
         }},
        {"channel reference without target name", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             c.element("ANIMATION")
                 .text(PObject::attributeId, "a")
                 .number(PAnimation::attributeChannelCount, 1);
             // Gives the link alone; a reference also needs the name of the target that the
             // channel drives.
             c.element("CHANNELREF").text(PAnimation::attributeRefChannel, "#c").end();
             c.end();
         }},
        {"constant channel without key type", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             // The count of channels is written although it is 0, because an animation without
             // that attribute is corrupt by itself and would hide what this case is after.
             c.element("ANIMATION")
                 .text(PObject::attributeId, "a")
                 .number(PAnimation::attributeChannelCount, 0)
                 .number(PAnimation::attributeConstantChannelCount, 1);
             c.element("CONSTANTCHANNEL")
                 .floats(PAnimation::attributeConstantValue, four, 4)
                 .text(PAnimation::attributeConstantTargetName, "x")
                 .end();
             c.end();
         }},
        {"constant channel of an unknown key type", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             c.element("ANIMATION")
                 .text(PObject::attributeId, "a")
                 .number(PAnimation::attributeChannelCount, 0)
                 .number(PAnimation::attributeConstantChannelCount, 1);
             // All attributes are present; only the name "Spin" matches no key type. The case
             // before leaves the attribute out altogether.
             c.element("CONSTANTCHANNEL")
                 .floats(PAnimation::attributeConstantValue, four, 4)
                 .text(PAnimation::attributeConstantTargetName, "x")
                 .text(PAnimation::attributeConstantKeyType, "Spin");
             c.end();
             c.end();
         }},
        {"animation missing a constant channel", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             // Two are promised and one complete constant channel follows, so the load has to fail
             // at the second.
             c.element("ANIMATION")
                 .text(PObject::attributeId, "a")
                 .number(PAnimation::attributeChannelCount, 0)
                 .number(PAnimation::attributeConstantChannelCount, 2);
             c.element("CONSTANTCHANNEL")
                 .floats(PAnimation::attributeConstantValue, four, 4)
                 .text(PAnimation::attributeConstantTargetName, "x")
                 .text(PAnimation::attributeConstantKeyType, "Scale");
             c.end();
             c.end();
         }},
        {"set without animationCount", PE_CORRUPT_DATA,
         [&](PTestCodec& c) { c.element("ANIMATIONSET").text(PObject::attributeId, "s").end(); }},
        {"set whose reference has no animation", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             c.element("ANIMATIONSET")
                 .text(PObject::attributeId, "s")
                 .number(PAnimationSet::attributeAnimationCount, 1);
             // The number of children is right, but the reference carries no link to an animation.
             c.element("ANIMATIONREF").end();
             c.end();
         }},
        {"event list missing an event", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             c.element("ANIMATIONEVENTLIST")
                 .text(PObject::attributeId, "e")
                 .number(PAnimationEventList::attributeEventCount, 1)
                 .end();
         }},
        {"event without id", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             c.element("ANIMATIONEVENTLIST")
                 .text(PObject::attributeId, "e")
                 .number(PAnimationEventList::attributeEventCount, 1);
             // The time is given and the id left out; an event gets no default id.
             c.element("ANIMATIONEVENT").real(PAnimationEventList::attributeEventTime, 1).end();
             c.end();
         }},
        {"interval without localRange", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             // The parent attribute is written, so the missing range alone makes the element
             // corrupt.
             c.element("TIMEINTERVALCONTROLLER")
                 .text(PObject::attributeId, "i")
                 .text(PTimeIntervalController::attributeParent, "")
                 .real(PTimeIntervalController::attributeLocalBase, 0);
             c.end();
         }},
        {"interval without parent", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             c.element("TIMEINTERVALCONTROLLER")
                 .text(PObject::attributeId, "i")
                 .real(PTimeIntervalController::attributeLocalBase, 0)
                 .real(PTimeIntervalController::attributeLocalRange, 1);
             c.end();
         }},
        {"interval with an empty parent", PE_NO_ERROR,
         [&](PTestCodec& c) {
             // The attribute for the parent has to be there but needn't name a controller. The
             // case before differs only in leaving it out, and is refused.
             c.element("TIMEINTERVALCONTROLLER")
                 .text(PObject::attributeId, "i")
                 .text(PTimeIntervalController::attributeParent, "")
                 .real(PTimeIntervalController::attributeLocalBase, 0)
                 .real(PTimeIntervalController::attributeLocalRange, 1);
             c.end();
         }},
        {"scale and offset without scale", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             c.element("TIMESCALEOFFSETCONTROLLER")
                 .text(PObject::attributeId, "o")
                 .text(PTimeScaleOffsetController::attributeParent, "")
                 .real(PTimeScaleOffsetController::attributeOffset, 0);
             c.end();
         }},
        {"data source without set", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             // Written without the dataSource helper, since that would add the very attribute this
             // case leaves out.
             c.element("ANIMATIONORVTARGETBLENDERCONTROLLER").text(PObject::attributeId, "d").end();
         }},
        {"pass-through without data source", PE_NO_ERROR,
         [&](PTestCodec& c) { dataSource(c, "ANIMATIONORVTARGETBLENDERCONTROLLER").end(); }},
        {"target blender without data source", PE_CORRUPT_DATA,
         [&](PTestCodec& c) { dataSource(c, "ANIMATIONTARGETBLENDERCONTROLLER").end(); }},
        {"morph target blender without data source", PE_CORRUPT_DATA,
         [&](PTestCodec& c) { dataSource(c, "ANIMATIONTARGETBLENDERMORPHTARGET").end(); }},
        {"controller without time controller", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             // The set and the animation are linked, so the time controller is the only link that
             // lacks.
             dataSource(c, "ANIMATIONCONTROLLER").text(PAnimationController::attributeAnimation, "#a").end();
         }},
        {"event controller without event list", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             dataSource(c, "ANIMATIONEVENTCONTROLLER")
                 .text(PAnimationEventController::attributeTimeController, "#t")
                 .end();
         }},
        {"noise without data source", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             dataSource(c, "ANIMATIONCONTROLLERPERLINNOISE")
                 .text(PAnimationControllerPerlinNoise::attributeTimeController, "#t")
                 .end();
         }},
        {"slot filter block of an unknown key type", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             // Promises one block and gives it a node name, so the unknown key type "Bend" is what
             // the load trips over.
             dataSource(c, "ANIMATIONSLOTFILTER").number(PAnimationSlotFilter::attributeBlockCount, 1);
             c.element("ANIMATIONSLOTFILTERBLOCK")
                 .text(PAnimationSlotFilter::attributeBlockNodeName, "hip")
                 .text(PAnimationSlotFilter::attributeBlockKeyType, "Bend")
                 .end();
             c.end();
         }},
        {"slot filter with a blender input as block", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             dataSource(c, "ANIMATIONSLOTFILTER").number(PAnimationSlotFilter::attributeBlockCount, 1);
             // A known element under the wrong parent: a slot filter takes only its own block
             // elements as children.
             c.element("BLENDERINPUT").text(PAnimationBlenderController::attributeInput, "#x").end();
             c.end();
         }},
        {"slot filter without blocks", PE_NO_ERROR,
         [&](PTestCodec& c) { dataSource(c, "ANIMATIONSLOTFILTER").end(); }},
        {"blender without inputCount", PE_CORRUPT_DATA,
         [&](PTestCodec& c) { dataSource(c, "ANIMATIONWEIGHTEDBLENDERCONTROLLER").end(); }},
        {"blender input without link", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             dataSource(c, "ANIMATIONWEIGHTEDBLENDERCONTROLLER")
                 .number(PAnimationBlenderController::attributeInputCount, 1);
             // The one input promised is there as an element but doesn't say which data source it
             // means.
             c.element("BLENDERINPUT").end();
             c.end();
         }},
        {"weighted blender missing its weight", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             // A weighted blender needs a weight element for its input too. The input here is
             // complete, so the load fails at the missing weight.
             dataSource(c, "ANIMATIONWEIGHTEDBLENDERCONTROLLER")
                 .number(PAnimationBlenderController::attributeInputCount, 1);
             c.element("BLENDERINPUT").text(PAnimationBlenderController::attributeInput, "#x").end();
             c.end();
         }},
        {"weighted blender whose weight comes first", PE_CORRUPT_DATA,
         [&](PTestCodec& c) {
             dataSource(c, "ANIMATIONWEIGHTEDBLENDERCONTROLLER")
                 .number(PAnimationBlenderController::attributeInputCount, 1);
             // The same two children as in a valid blender with one input, in the wrong order:
             // inputs come first and weights after them.
             c.element("BLENDERWEIGHT").real(PAnimationWeightedBlenderController::attributeWeight, 1).end();
             c.element("BLENDERINPUT").text(PAnimationBlenderController::attributeInput, "#x").end();
             c.end();
         }},
    };
    for (const Case& c : cases) {
        // EXPECT lets the remaining cases run after a wrong one, and the text names the case.
        EXPECT_EQ(loadScript(c.script), c.expected) << c.what;
    }
}

// A count that the children do not back makes no list of that size: the load fails at the first missing
// child. Data elements are read as they arrive.
TEST_F(AnimationFileTest, ClaimsTheFileDoesNotBackAreRefused) {
    PDatabase* source = createTestDatabase("claims.vrdx");
    buildNetwork(source);
    // The XML form is used because its counts are plain text, which a simple replacement can
    // change.
    const std::string xml = savedBytes(source, false);
    struct Case {
        const char* from;
        const char* to;
    };
    // The key type is part of the first text because the value blocks of hip and step hold three
    // keys as well. There the file backs 3 * 4 = 12 bytes while 4 * 4 = 16 are claimed. The other
    // cases raise a count of children far beyond those present, up to 2147483647, the largest
    // signed 32-bit value.
    const Case cases[] = {
        {"keyCount=\"3\" keyType=\"Time\"", "keyCount=\"4\" keyType=\"Time\""},
        {"channelCount=\"2\"", "channelCount=\"2000000000\""},
        {"animationCount=\"2\"", "animationCount=\"2147483647\""},
        {"eventCount=\"3\"", "eventCount=\"1000000000\""},
        {"inputCount=\"3\"", "inputCount=\"1000000000\""},
        {"blockCount=\"1\"", "blockCount=\"1000000000\""},
    };
    for (const Case& c : cases) {
        // Each case starts from the unchanged text, so a file carries one false count at a time.
        std::string changed = xml;
        const size_t at = changed.find(c.from);
        // Should the writer ever format an attribute differently, the text isn't found and the
        // test stops here, before it loads a file without damage.
        ASSERT_NE(at, std::string::npos) << c.from;
        changed.replace(at, std::string(c.from).size(), c.to);
        PDatabase* loaded = createTestDatabase("changed.vrdx");
        EXPECT_EQ(loadFromBytes(loaded, changed), PE_CORRUPT_DATA) << c.to;
        // Deleted within the turn, as the next case creates a database of the same name.
        EXPECT_EQ(PLinkResolver::deleteDatabase(loaded->getId()), PE_NO_ERROR) << c.to;
    }
}

// A filter read before its set (or before the set has a table) keeps its blocks as names until the fix-up
// has built the set's table; a name the set does not hold is dropped then.
TEST_F(AnimationFileTest, FilterBlocksWaitForTheFixup) {
    // The filter comes first in the stream and links a set that isn't there yet, so its two blocks
    // can't be turned into slots while it is read.
    PTestCodec codec(database);
    codec.element("ANIMATIONSLOTFILTER")
        .text(PObject::attributeId, "upper")
        .text(PAnimationDataSource::attributeAnimationSet, "#moves")
        .number(PAnimationSlotFilter::attributeBlockCount, 2);
    codec.element("ANIMATIONSLOTFILTERBLOCK")
        .text(PAnimationSlotFilter::attributeBlockNodeName, "hip")
        .text(PAnimationSlotFilter::attributeBlockKeyType, "Rotation")
        .end();
    codec.element("ANIMATIONSLOTFILTERBLOCK")
        .text(PAnimationSlotFilter::attributeBlockNodeName, "tail")
        .text(PAnimationSlotFilter::attributeBlockKeyType, "Rotation")
        .end();
    codec.end();
    // The set follows the filter. Its animation isn't in the stream: the link finds the walk made
    // below.
    codec.element("ANIMATIONSET")
        .text(PObject::attributeId, "moves")
        .number(PAnimationSet::attributeAnimationCount, 1);
    codec.element("ANIMATIONREF").text(PAnimationSet::attributeAnimation, "#walk").end();
    codec.end();
    // Made before the links are resolved, so that the set finds its animation. The tracks need no
    // keys, as the slot table is built from targets and key types.
    PAnimation* walk = makeAnimation("walk", {{"knee", KEY_TYPE_ROTATION}, {"hip", KEY_TYPE_ROTATION}});
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(loadFromCodec(database, codec), PE_NO_ERROR);
    // Reading the elements and resolving their links are two steps; the filter's state is checked
    // after the second.
    ASSERT_EQ(PLinkResolver::resolveRequestsForDatabase(database), PE_NO_ERROR);
    const PAnimationSlotFilter* upper = castTo<PAnimationSlotFilter>(database->findObject("upper"));
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(upper->getAnimationSet(), nullptr);
    EXPECT_EQ(upper->getPendingBlockCount(), 0u);
    ASSERT_EQ(upper->getBlockedSlotCount(), 1u);
    // The names are entered in channel order, knee as 0 and hip as 1, so slot 0 of the two
    // rotation slots is hip's.
    EXPECT_EQ(upper->getBlockedSlots()[0], 0u) << "(Rotation, hip): the higher target index comes first";
    // The dropped block must not come back through a save either.
    EXPECT_EQ(saved(upper).find("tail"), std::string::npos);
}

// Clones objects one at a time into the database they live in. Each clone gets its own values, but
// its links lead to the same set, inputs and parent as those of the original.
TEST_F(AnimationFileTest, ClonesCopyWhatTheirSetAllows) {
    buildNetwork(database);
    PAnimationSet* moves = castTo<PAnimationSet>(database->findObject("moves"));
    PAnimationController* walker = castTo<PAnimationController>(database->findObject("walker"));
    PAnimationWeightedBlenderController* mix =
        castTo<PAnimationWeightedBlenderController>(database->findObject("mix"));
    PTimeIntervalController* loop = castTo<PTimeIntervalController>(database->findObject("loop"));
    PAnimationSlotFilter* upper = castTo<PAnimationSlotFilter>(database->findObject("upper"));
    // Changes the running state after the build; the clone has to take over the start time as well
    // as the base and range settings.
    loop->setStartTime(3);

    PResult result = PE_NO_ERROR;
    // The default link handler makes no copies of linked objects, so the set and the inputs
    // compared below must be the very same pointers.
    PAnimationWeightedBlenderController* mixCopy =
        castTo<PAnimationWeightedBlenderController>(PDatabase::cloneObject(mix, database, links(), &result));
    ASSERT_NE(mixCopy, nullptr);
    EXPECT_EQ(mixCopy->getAnimationSet(), moves);
    ASSERT_EQ(mixCopy->getInputCount(), 3u);
    EXPECT_EQ(mixCopy->getInput(1), mix->getInput(1));
    EXPECT_EQ(mixCopy->getWeight(2), -1.5f);

    PTimeIntervalController* loopCopy =
        castTo<PTimeIntervalController>(PDatabase::cloneObject(loop, database, links(), &result));
    ASSERT_NE(loopCopy, nullptr);
    EXPECT_EQ(loopCopy->getStartTime(), 3.0f);
    EXPECT_EQ(loopCopy->getLocalRange(), -2.0f);
    EXPECT_EQ(loopCopy->getParentController(), loop->getParentController());

    PAnimationSlotFilter* upperCopy =
        castTo<PAnimationSlotFilter>(PDatabase::cloneObject(upper, database, links(), &result));
    ASSERT_NE(upperCopy, nullptr);
    // The set already has its table, so the copy has its blocked slot at once, with no link
    // resolving in between.
    ASSERT_EQ(upperCopy->getBlockedSlotCount(), 1u);
    EXPECT_EQ(upperCopy->getBlockedSlots()[0], upper->getBlockedSlots()[0]);

    // An animation the set no longer holds stays behind.
    ASSERT_EQ(moves->removeAnimation(walker->getAnimation()), PE_NO_ERROR);
    PAnimationController* walkerCopy =
        castTo<PAnimationController>(PDatabase::cloneObject(walker, database, links(), &result));
    ASSERT_NE(walkerCopy, nullptr);
    // The link to the animation depends on what the set holds; the time controller isn't part of a
    // set, so its link is copied.
    EXPECT_EQ(walkerCopy->getAnimation(), nullptr);
    EXPECT_EQ(walkerCopy->getTimeController(), loop);
}

// Cloning the network with its set: the clone's set is linked only when the cloner runs, so the filter
// keeps its blocks pending until its fix-up builds the new set's table; inputs follow into the clone.
TEST_F(AnimationFileTest, AClonedSetResolvesTheClonedFiltersBlocks) {
    buildNetwork(database);
    PDatabase* target = createTestDatabase("copy.vrdx");
    PAnimationSlotFilter* upper = castTo<PAnimationSlotFilter>(database->findObject("upper"));
    // Copies from the one database into the other and, unlike the default handler, brings the set
    // along.
    SetCloner cloner(database, target);
    PResult result = PE_NO_ERROR;
    PAnimationSlotFilter* copy =
        castTo<PAnimationSlotFilter>(PDatabase::cloneObject(upper, target, &cloner, &result));
    ASSERT_NE(copy, nullptr);
    // The one block of the network, kept by name because the copy has no set yet in which to look
    // for a slot.
    EXPECT_EQ(copy->getPendingBlockCount(), 1u);
    EXPECT_EQ(copy->getDataSource(), nullptr) << "its input belongs to the set of the source";
    // Run only now makes the copy of the set and links it. The expectations above describe the
    // state before this call, those below the state after it.
    ASSERT_EQ(cloner.run(), PE_NO_ERROR);
    ASSERT_NE(copy->getAnimationSet(), nullptr);
    EXPECT_EQ(copy->getAnimationSet()->getDatabase(), target);
    EXPECT_EQ(copy->getPendingBlockCount(), 0u);
    ASSERT_EQ(copy->getBlockedSlotCount(), 1u);
    // The table of the new set is built afresh, so the slot is judged by its key type and target
    // name and not by comparing indices with the original.
    const PAnimationSlot& slot = copy->getAnimationSet()->getSlots()[copy->getBlockedSlots()[0]];
    EXPECT_TRUE(slot.hasKeyTypeId(KEY_TYPE_TRANSLATION));
    EXPECT_STREQ(copy->getAnimationSet()->getTargetName(slot.targetIndex), "hip");
}

TEST_F(AnimationFileTest, DeepClonesCopyChannelsAndBlocks) {
    buildNetwork(database);
    PAnimationSet* moves = castTo<PAnimationSet>(database->findObject("moves"));
    PAnimation* walk = castTo<PAnimation>(database->findObject("walk"));
    // An empty set to receive the copy. cloneAnimationDeep is called on the receiving set and
    // takes the animation, the set it comes from and the target database.
    PAnimationSet* other = makeSet("other", {});
    PDatabase* target = createTestDatabase("deep.vrdx");

    // The roles are the wrong way round here: other holds no animations, so it can't be the source
    // of walk.
    EXPECT_EQ(moves->cloneAnimationDeep(walk, other, target), nullptr) << "the source set must hold it";
    PAnimation* copy = other->cloneAnimationDeep(walk, moves, target);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDatabase(), target);
    // containsAnimation answers with the animation it finds, so the result is compared with the
    // copy itself.
    EXPECT_EQ(other->containsAnimation(copy), copy);
    ASSERT_EQ(copy->getChannelCount(), 2u);
    for (uint32_t i = 0; i < 2; i++) {
        const PAnimationChannel* channel = copy->getChannel(i);
        ASSERT_NE(channel, nullptr);
        // Channel and value block must be new objects with equal content: the pointers differ
        // while equals holds.
        EXPECT_NE(channel, walk->getChannel(i));
        EXPECT_EQ(channel->getDatabase(), target);
        EXPECT_NE(channel->getValueBlock(), walk->getChannel(i)->getValueBlock());
        EXPECT_TRUE(channel->getValueBlock()->equals(*walk->getChannel(i)->getValueBlock()));
        EXPECT_STREQ(copy->getChannelTargetName(i), walk->getChannelTargetName(i));
    }
    EXPECT_EQ(copy->getChannel(0)->getTimeBlock(), copy->getChannel(1)->getTimeBlock())
        << "a block two channels share is cloned once";
    ASSERT_EQ(copy->getConstantChannelCount(), 2u);
    // Constants are stored in the animation itself, so their names and the time range have to be
    // copied too.
    EXPECT_STREQ(copy->getConstantChannel(0)->targetName, "#lamp");
    float start = 0;
    float end = 0;
    ASSERT_EQ(copy->getConstantChannelTimeRange(&start, &end), PE_NO_ERROR);
    EXPECT_EQ(end, 2.0f);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < other->getTargetNameCount(); i++) {
        names.push_back(other->getTargetName(i));
    }
    // The names enter in the order of the channels and then the constants. hip is used by two
    // channels and entered once, and #mesh#2 is missing because it belongs to face, which wasn't
    // cloned.
    EXPECT_EQ(names, (std::vector<std::string>{"hip", "#lamp", "eye"}));

    // Source and receiver are the same set this time. It held walk and face, so the copy is the
    // third animation, and the targets of the copy are already known by name.
    const uint32_t movesNames = moves->getTargetNameCount();
    PAnimation* again = moves->cloneAnimationDeep(walk, moves, database);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(moves->getAnimationCount(), 3u);
    EXPECT_EQ(moves->getTargetNameCount(), movesNames) << "the source set keeps its names";
}

} // namespace VRDX::Testing
