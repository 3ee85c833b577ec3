// Render instances in scene files: both codecs carry every field, and damaged or incomplete elements fail.

#include <string>

#include "engine/render/instances/tests/RenderInstanceTest.h"
#include "engine/core/types/PHashName.h"
#include "testing/database/SceneFiles.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

const PRenderDataType* const VERTEX = &PRenderDataType::vertex;
const PRenderDataType* const ST = &PRenderDataType::st;

class RenderInstanceFileTest : public RenderInstanceTest {
protected:
    // Loads into a new database under a numbered name. The load's result is taken before the links
    // are resolved and the resolver's own result is dropped, so callers see what reading the
    // elements gave. The database is handed out even when the load failed.
    PResult loadRaw(const std::string& bytes, PDatabase** loaded) {
        const std::string name = join("loaded", loads++, ".vrdx");
        PDatabase* into = createTestDatabase(name.c_str());
        const PResult result = loadFromBytes(into, bytes);
        (void)PLinkResolver::resolveRequestsForDatabase(into);
        if (loaded != nullptr) {
            *loaded = into;
        }
        return result;
    }

    // The objects elements link to (a source with the stream "s", the material "m"), saved from code so that
    // every link resolves and the fix-ups run, in two halves: the file up to its closing tag and the rest, for
    // elements to go between.
    void saveLinkTargets(std::string* head, std::string* tail) {
        // The ASSERT macros leave only this helper, not the calling test, so callers wrap the call
        // in ASSERT_NO_FATAL_FAILURE.
        PRenderDataSource* source = makeSource("source", {VERTEX});
        ASSERT_EQ(source->getStream(0)->setID("s"), PE_NO_ERROR);
        makeMaterial("m", makeGroup("g", {VERTEX, ST}));
        const std::string saved = savedBytes(database, false);
        // The closing tag goes into the tail. Elements put between the halves therefore stay
        // inside the root element and come after the objects they link to.
        const size_t end = saved.find("</VRDXDATABASE>");
        ASSERT_NE(end, std::string::npos);
        *head = saved.substr(0, end);
        *tail = saved.substr(end);
    }

    // Keeps the names of several loads within one test apart.
    uint32_t loads = 0;
};

// Two sources, the indices source, a no-save stream in a slot, render flags and a multi-instance.
TEST_F(RenderInstanceFileTest, StreamInstancesComeBackThroughBothCodecs) {
    PRenderDataSource* a = makeSource("a", {VERTEX, ST});
    PRenderDataSource* b = makeSource("b", {ST});
    PShaderInstance* material = makeMaterial("m", makeGroup("g", {ST, VERTEX, ST}));
    PRenderStreamMultiInstance* instance = make<PRenderStreamMultiInstance>("ri");
    ASSERT_EQ(instance->addSource(a, PLinkHandler::getDefault()), PE_NO_ERROR);
    ASSERT_EQ(instance->addSource(b, PLinkHandler::getDefault()), PE_NO_ERROR);
    ASSERT_EQ(instance->setIndexSource(b, PLinkHandler::getDefault()), PE_NO_ERROR);
    ASSERT_EQ(instance->setShaderInstance(material, true), PE_NO_ERROR);
    // Each slot reads as binding=resolved stream, both as source.stream. The first ST definition
    // takes a's stream 1, VERTEX takes a's stream 0, and the second ST finds a's used and takes
    // b's stream 0, giving 0.1, 0.0 and 1.0.
    ASSERT_EQ(slots(instance), "0.1=0.1 0.0=0.0 1.0=1.0");
    instance->setInstanceCount(7);
    ASSERT_EQ(instance->addFlag(PRenderFlag::findOrCreate("glow", true)), PE_NO_ERROR);
    // A stream that is not saved: its RISTREAM goes, the slot's binding stays.
    PRenderStream* loose = make<PRenderStream>("loose");
    loose->setFlags(1);
    ASSERT_EQ(instance->setStream(2, loose, PLinkHandler::getDefault()), PE_NO_ERROR);
    for (bool binary : {true, false}) {
        const std::string bytes = savedBytes(database, binary);
        if (!binary) {
            EXPECT_EQ(bytes.find("#loose"), std::string::npos);
            // Only the third slot is bound to 1.0, so this text shows that its pair was written
            // although its stream was not.
            EXPECT_NE(bytes.find("<RENDERINSTANCESTREAM sourceID=\"1\" streamID=\"0\""), std::string::npos) << bytes;
        }
        PDatabase* loaded = reloadBytes(binary ? "binary.vrdx" : "text.vrdx", bytes);
        PRenderStreamMultiInstance* again = castTo<PRenderStreamMultiInstance>(loaded->findObject("ri"));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->getInstanceCount(), 7u);
        ASSERT_NE(again->getShaderInstance(), nullptr);
        // The original database still holds a material of the same name, so the link has to be
        // shown to end in the loaded one.
        EXPECT_EQ(again->getShaderInstance()->getDatabase(), loaded);
        EXPECT_EQ(again->getSourceCount(), 2u);
        EXPECT_STREQ(again->getIndexSource()->getID(), "b");
        EXPECT_TRUE(again->hasFlag(PRenderFlag::findOrCreate("glow", false)));
        EXPECT_EQ(again->getCombinedFlags(), again->getMask());
        EXPECT_TRUE(again->isBuilt()) << "the post-load check rebuilt it";
        EXPECT_EQ(slots(again), "0.1=0.1 0.0=0.0 1.0=1.0") << "the unsaved slot resolved from its binding";
        // The expected bits are worked out from the streams the loaded slots really hold: their ID
        // hashes XORed, the low 4 bits dropped, the next 12 kept. Bits computed before the third
        // slot was resolved would lack b's stream and fail here.
        uint32_t hash = 0;
        for (uint32_t i = 0; i < 3; i++) {
            hash ^= hashName(again->getStream(i)->getID(), NAME_HASH_SEED, 0);
        }
        EXPECT_EQ(again->getStreamSortBits(), (hash >> 4) & 0xFFFu);
    }
}

TEST_F(RenderInstanceFileTest, DamagedOrIncompleteElementsAreRefused) {
    std::string objects;
    std::string tail;
    ASSERT_NO_FATAL_FAILURE(saveLinkTargets(&objects, &tail));
    // Two slots bound to nothing, -1 standing for no source and no stream. Two is also the number
    // of definitions in the group behind the material "m", so the whole element agrees with its
    // shader.
    const std::string good = "<RENDERINSTANCESTREAM sourceID=\"-1\" streamID=\"-1\" />\n"
                             "<RENDERINSTANCESTREAM sourceID=\"-1\" streamID=\"-1\" />\n";
    struct Case {
        const char* name;
        std::string element;
        PResult result;
    };
    // The first row is sound and the others each break one thing: a required attribute, a slot
    // number outside 0 to 1, a link without its stream, one binding for two slots, or a count the
    // children do not bear out. The counts of 2000000000 must end as corrupt data like the rest,
    // not as a failed allocation. A negative instance count is tried on the multi-instance, the
    // type that carries one.
    const Case cases[] = {
        {"whole", "<RENDERSTREAMINSTANCE id=\"ri\" sourceCount=\"0\" streamCount=\"2\" shader=\"#m\" >\n"
                  "<RISTREAM stream=\"#s\" id=\"1\" />\n" + good + "</RENDERSTREAMINSTANCE>",
         PE_NO_ERROR},
        {"no sourceCount", "<RENDERSTREAMINSTANCE id=\"ri\" streamCount=\"2\" shader=\"#m\" >\n" + good +
                               "</RENDERSTREAMINSTANCE>",
         PE_CORRUPT_DATA},
        {"no streamCount", "<RENDERSTREAMINSTANCE id=\"ri\" sourceCount=\"0\" shader=\"#m\" >\n" + good +
                               "</RENDERSTREAMINSTANCE>",
         PE_CORRUPT_DATA},
        {"no shader", "<RENDERSTREAMINSTANCE id=\"ri\" sourceCount=\"0\" streamCount=\"2\" >\n" + good +
                          "</RENDERSTREAMINSTANCE>",
         PE_CORRUPT_DATA},
        {"RISTREAM id beyond the slots",
         "<RENDERSTREAMINSTANCE id=\"ri\" sourceCount=\"0\" streamCount=\"2\" shader=\"#m\" >\n"
         "<RISTREAM stream=\"#s\" id=\"2\" />\n" + good + "</RENDERSTREAMINSTANCE>",
         PE_CORRUPT_DATA},
        {"RISTREAM id below 0",
         "<RENDERSTREAMINSTANCE id=\"ri\" sourceCount=\"0\" streamCount=\"2\" shader=\"#m\" >\n"
         "<RISTREAM stream=\"#s\" id=\"-1\" />\n" + good + "</RENDERSTREAMINSTANCE>",
         PE_CORRUPT_DATA},
        {"RISTREAM without stream",
         "<RENDERSTREAMINSTANCE id=\"ri\" sourceCount=\"0\" streamCount=\"2\" shader=\"#m\" >\n"
         "<RISTREAM id=\"0\" />\n" + good + "</RENDERSTREAMINSTANCE>",
         PE_CORRUPT_DATA},
        {"too few RENDERINSTANCESTREAM",
         "<RENDERSTREAMINSTANCE id=\"ri\" sourceCount=\"0\" streamCount=\"2\" shader=\"#m\" >\n"
         "<RENDERINSTANCESTREAM sourceID=\"-1\" streamID=\"-1\" />\n</RENDERSTREAMINSTANCE>",
         PE_CORRUPT_DATA},
        {"a source missing", "<RENDERSTREAMINSTANCE id=\"ri\" sourceCount=\"1\" streamCount=\"2\" shader=\"#m\" >\n" +
                                 good + "</RENDERSTREAMINSTANCE>",
         PE_CORRUPT_DATA},
        {"a claimed count far beyond the children",
         "<RENDERSTREAMINSTANCE id=\"ri\" sourceCount=\"2000000000\" streamCount=\"2\" shader=\"#m\" >\n" + good +
             "</RENDERSTREAMINSTANCE>",
         PE_CORRUPT_DATA},
        {"a stream count beyond any group",
         "<RENDERSTREAMINSTANCE id=\"ri\" sourceCount=\"0\" streamCount=\"2000000000\" shader=\"#m\" >\n" + good +
             "</RENDERSTREAMINSTANCE>",
         PE_CORRUPT_DATA},
        {"instance count below 0",
         "<RENDERSTREAMMULTIINSTANCE id=\"ri\" instanceCount=\"-1\" sourceCount=\"0\" streamCount=\"2\" "
         "shader=\"#m\" >\n" + good + "</RENDERSTREAMMULTIINSTANCE>",
         PE_CORRUPT_DATA},
    };
    for (const Case& c : cases) {
        PDatabase* loaded = nullptr;
        EXPECT_EQ(loadRaw(objects + c.element + "\n" + tail, &loaded), c.result) << c.name;
        if (c.result == PE_NO_ERROR) {
            const PRenderStreamInstance* instance = castTo<PRenderStreamInstance>(loaded->findObject("ri"));
            ASSERT_NE(instance, nullptr);
            // The RISTREAM id is the slot number, so the stream is in slot 1. Slot 0 is empty and
            // adds nothing, which leaves the hash of "s" alone in the sort bits.
            EXPECT_STREQ(instance->getStream(1)->getID(), "s");
            EXPECT_EQ(instance->getStreamSortBits(), (hashName("s", NAME_HASH_SEED, 0) >> 4) & 0xFFFu);
        }
    }
    // Slots unlike the group's stream definitions load, and the post-load check finds them.
    PDatabase* loaded = nullptr;
    // One slot against the group's two definitions is no error while reading, since the element
    // agrees with itself. The mismatch shows only when the slots are compared with the shader
    // group, so the check is called by hand below.
    ASSERT_EQ(loadRaw(objects +
                          "<RENDERSTREAMINSTANCE id=\"ri\" sourceCount=\"0\" streamCount=\"1\" shader=\"#m\" >\n"
                          "<RENDERINSTANCESTREAM sourceID=\"-1\" streamID=\"-1\" />\n</RENDERSTREAMINSTANCE>\n" +
                          tail,
                      &loaded),
              PE_NO_ERROR);
    PRenderStreamInstance* mismatched = castTo<PRenderStreamInstance>(loaded->findObject("ri"));
    ASSERT_NE(mismatched, nullptr);
    EXPECT_EQ(mismatched->postLoadCheck(), PE_LINK_INVALIDATED);
}

// A stream whose own data block never arrives holds back the link to it. Such a link is saved as it was
// read, so the file says the same whichever comes first in it: the instance or the stream.
TEST_F(RenderInstanceFileTest, ALinkToAnIncompleteStreamIsSavedAsRead) {
    std::string objects;
    std::string tail;
    ASSERT_NO_FATAL_FAILURE(saveLinkTargets(&objects, &tail));
    // Nothing in the file has the ID "nowhere", so this stream's data block link stays open for
    // good.
    const std::string stream =
        "<RENDERSTREAM dataBlock=\"#nowhere\" subStream=\"0\" id=\"late\" >\n</RENDERSTREAM>\n";
    const std::string instance = "<RENDERSTREAMINSTANCE id=\"ri\" sourceCount=\"0\" streamCount=\"2\" "
                                 "shader=\"#m\" >\n"
                                 "<RISTREAM stream=\"#s\" id=\"0\" />\n"
                                 "<RISTREAM stream=\"#late\" id=\"1\" />\n"
                                 "<RENDERINSTANCESTREAM sourceID=\"-1\" streamID=\"-1\" />\n"
                                 "<RENDERINSTANCESTREAM sourceID=\"-1\" streamID=\"-1\" />\n"
                                 "</RENDERSTREAMINSTANCE>\n";
    // With the stream first, its element has been read when the instance asks for it; with the
    // instance first, the request comes before the stream's element. Both must save the same
    // links.
    for (bool streamFirst : {true, false}) {
        PDatabase* loaded = nullptr;
        (void)loadRaw(objects + (streamFirst ? stream + instance : instance + stream) + tail, &loaded);
        ASSERT_NE(loaded->findObject("ri"), nullptr) << streamFirst;
        for (bool binary : {false, true}) {
            // Four reloads happen in this test, and the codec and the order together give each its
            // own name.
            const std::string name = std::string(binary ? "binary" : "text") + (streamFirst ? "1" : "2") + ".vrdx";
            PDatabase* again = reloadBytes(name, savedBytes(loaded, binary));
            // Saving the reloaded database as text lets one search serve both codecs. It also
            // makes the open link survive two rounds: saved from the first load, read back, and
            // saved again.
            const std::string text = savedBytes(again, false);
            EXPECT_NE(text.find("<RISTREAM stream=\"#s\" id=\"0\""), std::string::npos) << streamFirst << binary;
            EXPECT_NE(text.find("<RISTREAM stream=\"#late\" id=\"1\""), std::string::npos) << streamFirst << binary
                                                                                            << text;
        }
    }
}

} // namespace

} // namespace VRDX::Testing
