/*
 * Checks how a data block hands out one binding per render interface and when it refreshes, drops
 * or frees it. The fixture's block is bound through RecordingRenderInterface, which counts
 * creates, uploads and releases and can be told to replace, drop or refuse bindings. The first
 * getBoundData creates a binding and fills a record; marks then set dirty bits in the records, and
 * the next getBoundData uploads and clears them. Records are matched by the interface's serial,
 * which later lookups, releases and the block's destruction depend on.
 */
#include "engine/render/data/tests/RenderDataTest.h"

#include "testing/RetainModeScope.h"

namespace VRDX::Testing {

namespace {

// Bindings through a data block, the simplest bound object: one buffer per render interface.
class BoundDataTest : public RenderDataTest {
protected:
    // The base set-up runs first because make needs the database it prepares.
    void SetUp() override {
        RenderDataTest::SetUp();
        block = make<PDataBlock>("block");
        ASSERT_NE(block, nullptr);
        // Four FLOAT3 elements take 4 * 12 = 48 bytes, the size from which the size changes in the
        // tests start.
        ASSERT_EQ(block->initialiseSingleStream(4, type(DATA_TYPE_FLOAT3), &PRenderDataType::vertex),
                  PE_NO_ERROR);
    }

    const RecordingRenderInterface::Counts& counts(const RecordingRenderInterface& renderInterface) const {
        return renderInterface.getCounts(RecordingRenderInterface::DATA_BLOCK);
    }

    PDataBlock* block = nullptr;
};

} // namespace

TEST_F(BoundDataTest, TheBindingIsMadeOnceAndUploadedOnlyWhenMarkedDirty) {
    RecordingRenderInterface renderInterface;
    PRenderBinding* binding = block->getBoundData(&renderInterface);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(block->getBoundData(&renderInterface), binding);
    EXPECT_EQ(counts(renderInterface).creates, 1u);
    EXPECT_EQ(counts(renderInterface).uploads, 0u) << "a new binding holds the contents already";

    // Each step names a way to dirty the block and the exact mask the interface must then receive.
    // Bit 0 stands for contents and bit 1 for a new size: a contents mark gives 0x...F1, growing
    // gives 0x...F3, and a mark with both arguments false leaves just the high bits, 0x...F0.
    struct Step {
        const char* change;
        uint32_t dirty;
    };
    const Step steps[] = {{"contents", 0xFFFFFFF1u},
                          {"same size", 0xFFFFFFF1u},
                          {"new size", 0xFFFFFFF3u},
                          {"back end", 0xFFFFFFF0u}};
    uint32_t uploads = 0;
    for (const Step& step : steps) {
        const std::string change = step.change;
        if (change == "contents") {
            block->markBoundDataDirty(true, false);
        } else if (change == "same size") {
            // Setting the size it already has still counts as a contents change, so an upload
            // follows without bit 1.
            ASSERT_EQ(block->setSize(block->getSize()), PE_NO_ERROR);
        } else if (change == "new size") {
            // One more FLOAT3 takes the block from 48 to 60 bytes.
            ASSERT_EQ(block->setSize(block->getSize() + 12), PE_NO_ERROR);
        } else {
            block->markBoundDataDirty(false, false);
        }
        // Asking twice but expecting one more upload shows that the first call cleared the dirty
        // bits. If they stayed set, the count would run ahead of uploads.
        EXPECT_EQ(block->getBoundData(&renderInterface), binding) << change;
        EXPECT_EQ(block->getBoundData(&renderInterface), binding) << change;
        EXPECT_EQ(counts(renderInterface).uploads, ++uploads) << change;
        EXPECT_EQ(counts(renderInterface).lastDirty, step.dirty) << change;
    }
    EXPECT_EQ(counts(renderInterface).creates, 1u);
    EXPECT_EQ(block->getFirstBoundRecord()->dirty, 0u);
}

TEST_F(BoundDataTest, TheUploadsAnswerIsTheBindingKept) {
    RecordingRenderInterface renderInterface;
    // From here an upload answers with a new binding instead of refreshing the old one, so the
    // record has to store the returned pointer.
    renderInterface.replaceOnUpload = true;
    // The first binding is freed when the upload replaces it, and the heap may hand its address to the
    // second: the bindings are told apart by the serial the interface gives each, not by address.
    PRenderBinding* first = block->getBoundData(&renderInterface);
    ASSERT_NE(first, nullptr);
    // The serial is read now because the upload below frees the first binding, and first must not
    // be dereferenced after that.
    const uint32_t firstSerial = static_cast<RecordingRenderInterface::Binding*>(first)->serial;
    block->markBoundDataDirty(true, false);
    PRenderBinding* second = block->getBoundData(&renderInterface);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(static_cast<RecordingRenderInterface::Binding*>(second)->serial, firstSerial);
    EXPECT_EQ(block->getFirstBoundRecord()->data, second);
    EXPECT_EQ(renderInterface.getLiveBindingCount(), 1u);

    // A back end that keeps no copy any more leaves a record without data, which marks do not touch.
    renderInterface.dropOnUpload = true;
    // This mark still reaches a record that has data, so the next call uploads once more, and that
    // upload returns null.
    block->markBoundDataDirty(true, true);
    EXPECT_EQ(block->getBoundData(&renderInterface), nullptr);
    // With no data in the record this mark leaves dirty at 0, so the later getBoundData neither
    // uploads nor creates. The counts stay at two uploads and one create.
    block->markBoundDataDirty(true, true);
    EXPECT_EQ(block->getFirstBoundRecord()->dirty, 0u);
    EXPECT_EQ(block->getFirstBoundRecord()->serial, renderInterface.getSerial());
    EXPECT_EQ(block->getBoundData(&renderInterface), nullptr);
    EXPECT_EQ(counts(renderInterface).uploads, 2u);
    EXPECT_EQ(counts(renderInterface).creates, 1u) << "the record stays: no binding is made again";
}

TEST_F(BoundDataTest, ANullBindingOrAnObjectWithoutAutomaticBindKeepsNoRecord) {
    RecordingRenderInterface renderInterface;
    renderInterface.refuseBindings = true;
    EXPECT_EQ(block->getBoundData(&renderInterface), nullptr);
    EXPECT_EQ(block->getBoundData(&renderInterface), nullptr);
    // The interface counts a refused request as a create too, so two calls that each ask again
    // give 2.
    EXPECT_EQ(counts(renderInterface).creates, 2u) << "nothing was cached";
    // Serial 0 with every dirty bit set is the state of a first record that belongs to no
    // interface.
    EXPECT_EQ(block->getFirstBoundRecord()->serial, 0u);
    EXPECT_EQ(block->getFirstBoundRecord()->dirty, 0xFFFFFFFFu);

    PTestCodec codec(database);
    scriptBlockStart(codec, "manual", 0, 0, 0).number(PRenderInterfaceBound::attributeAutomaticBind, 0);
    codec.end();
    PDataBlock* manual = load<PDataBlock>(codec, "manual");
    ASSERT_NE(manual, nullptr);
    // Refusal is switched off so that the null below can come only from the object's own setting.
    // The create count staying at 2 shows that the interface was not even asked.
    renderInterface.refuseBindings = false;
    EXPECT_EQ(manual->getBoundData(&renderInterface), nullptr);
    EXPECT_EQ(counts(renderInterface).creates, 2u);
}

TEST_F(BoundDataTest, EachRenderInterfaceHasItsOwnRecordNewestFirst) {
    RecordingRenderInterface first;
    RecordingRenderInterface second;
    PRenderBinding* one = block->getBoundData(&first);
    PRenderBinding* two = block->getBoundData(&second);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    // The newest record takes the place inside the object and the older one moves to next.
    EXPECT_EQ(block->getFirstBoundRecord()->serial, second.getSerial());
    EXPECT_EQ(block->getFirstBoundRecord()->next->serial, first.getSerial());
    EXPECT_EQ(block->findBoundRecord(first.getSerial())->data, one);
    EXPECT_EQ(block->getBoundData(&first), one);

    // One mark dirties the records of both interfaces, but the getBoundData that follows clears
    // the bits of the first alone.
    block->markBoundDataDirty(true, false);
    block->getBoundData(&first);
    EXPECT_EQ(counts(first).uploads, 1u);
    EXPECT_EQ(counts(second).uploads, 0u) << "each record keeps its own dirty bits";
    EXPECT_EQ(block->findBoundRecord(second.getSerial())->dirty, 0xFFFFFFF1u);

    // Dropping the inner record moves the second one into its place.
    block->releaseBoundDataFor(&second);
    EXPECT_EQ(counts(second).releases, 1u);
    EXPECT_EQ(block->getFirstBoundRecord()->serial, first.getSerial());
    EXPECT_EQ(block->getFirstBoundRecord()->next, nullptr);
    EXPECT_EQ(block->findBoundRecord(second.getSerial()), nullptr);
    // Releasing for an interface without a record does nothing, so the count stays at 1.
    block->releaseBoundDataFor(&second);
    EXPECT_EQ(counts(second).releases, 1u);
    // Dropping the last record resets the inner one to its empty state rather than removing it.
    block->releaseBoundDataFor(&first);
    EXPECT_EQ(block->getFirstBoundRecord()->serial, 0u);
    EXPECT_EQ(block->getFirstBoundRecord()->dirty, 0xFFFFFFFFu);
    EXPECT_EQ(first.getLiveBindingCount() + second.getLiveBindingCount(), 0u);
}

TEST_F(BoundDataTest, DestroyingTheObjectReleasesThroughEveryInterfaceStillAlive) {
    // Made with new so that it can be destroyed while the block still holds a record with its
    // serial.
    RecordingRenderInterface* gone = new RecordingRenderInterface();
    RecordingRenderInterface kept;
    block->getBoundData(gone);
    block->getBoundData(&kept);
    delete gone; // frees its bindings with it; the block must not release through it
    // kept is still alive here, so its binding is released exactly once. The block is not used
    // after this line.
    delete block;
    EXPECT_EQ(counts(kept).releases, 1u);
    EXPECT_EQ(kept.getLiveBindingCount(), 0u);
    EXPECT_EQ(database->findObject("block"), nullptr);
}

TEST_F(BoundDataTest, TheLocalCopyGoesAfterTheFirstBindingUnlessTheEngineRetainsIt) {
    RecordingRenderInterface renderInterface;
    block->setDiscardLocalAfterBind(true);
    ASSERT_TRUE(block->getBoundData(&renderInterface) != nullptr);
    EXPECT_FALSE(block->hasLocalData());
    EXPECT_EQ(block->getData(), nullptr);

    // Without local data a new size makes no buffer.
    block->markBoundDataDirty(true, false);
    ASSERT_EQ(block->setSize(64), PE_NO_ERROR);
    EXPECT_EQ(block->getData(), nullptr);
    block->getBoundData(&renderInterface);
    // The contents mark gave 0xFFFFFFF1 and the size change 0xFFFFFFF3. Marks add up by OR until
    // the next upload, even when there is no local data.
    EXPECT_EQ(counts(renderInterface).lastDirty, 0xFFFFFFF3u) << "the earlier mark and the size change";

    // Retain mode lasts until the end of the test and overrides the discard setting, for the
    // create as well as for the upload after it.
    RetainModeScope retain(true);
    PDataBlock* kept = make<PDataBlock>("kept");
    ASSERT_EQ(kept->initialiseSingleStream(2, type(DATA_TYPE_FLOAT), &PRenderDataType::vertex), PE_NO_ERROR);
    kept->setDiscardLocalAfterBind(true);
    kept->getBoundData(&renderInterface);
    kept->markBoundDataDirty(true, false);
    kept->getBoundData(&renderInterface);
    EXPECT_TRUE(kept->hasLocalData());
    EXPECT_NE(kept->getData(), nullptr);
}

TEST_F(BoundDataTest, CopiedSettingsMakeOrDropTheTargetsLocalCopy) {
    PTestCodec codec(database);
    scriptBlockStart(codec, "remote", 0, 0, 32)
        .number(PRenderInterfaceBound::attributeLocalData, 0)
        .number(PRenderInterfaceBound::attributeIsRenderTarget, 1)
        .number(PRenderInterfaceBound::attributeAutomaticBind, 0)
        .number(PRenderInterfaceBound::attributeAllocationStrategy, 128);
    codec.end();
    PDataBlock* remote = load<PDataBlock>(codec, "remote");
    ASSERT_NE(remote, nullptr);
    ASSERT_EQ(remote->getData(), nullptr);

    // block (local, strategy 0) -> remote: remote makes a copy at its size and takes every flag.
    ASSERT_EQ(block->copyBoundSettings(remote), PE_NO_ERROR);
    EXPECT_EQ(remote->getBoundFlags(), block->getBoundFlags());
    EXPECT_NE(remote->getData(), nullptr);
    EXPECT_TRUE(remote->ownsData());

    // And back: a target without local data drops its buffer.
    PDataBlock* bare = make<PDataBlock>("bare");
    // The 8 byte buffer gives the copy something to drop.
    ASSERT_EQ(bare->setSize(8), PE_NO_ERROR);
    ASSERT_NE(bare->getData(), nullptr);
    PTestCodec again(database);
    scriptBlockStart(again, "template", 0, 0, 0)
        .number(PRenderInterfaceBound::attributeLocalData, 0)
        .number(PRenderInterfaceBound::attributeAllocateSystem, 1);
    again.end();
    PDataBlock* source = load<PDataBlock>(again, "template");
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->copyBoundSettings(bare), PE_NO_ERROR);
    EXPECT_EQ(bare->getData(), nullptr);
    EXPECT_EQ(bare->getBoundFlags(), source->getBoundFlags());
    // Comparing with the number 0x5C (0x40 + 0x10 + 0x08 + 0x04) pins the layout of the flag bits,
    // which comparing two objects alone would not.
    EXPECT_EQ(bare->getBoundFlags(), 0x5Cu);
}

} // namespace VRDX::Testing
