// Shader instances: sort keys against an outside computation of the hash, effective values over the
// group's defaults, the file form in both codecs, the post-load check and the copies.

#include <string>

#include "engine/core/types/PHashName.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderParameterObject.h"
#include "engine/render/shading/tests/ShadingTest.h"

namespace VRDX::Testing {

namespace {

// The engine's name hash, written out here as the reference.
uint32_t referenceHash(const std::string& text) {
    // Unsigned arithmetic wraps modulo 2^32, so long names need no special care. An empty text
    // gives the seed 1973 unchanged, and "a" gives 1973 * 33 + 1 = 65110.
    uint32_t h = 1973;
    for (unsigned char c : text) {
        // Only the low five bits of a character count, so upper and lower case hash alike: 'S'
        // (0x53) and 's' (0x73) both add 19. Some unlike characters also meet, such as '.' and
        // 'n', which both add 14.
        h = h * 33 + (c & 31);
    }
    return h;
}

// Gives each test a fresh five-parameter group with one default value, and a helper that makes
// instances of it. Tests may change the group freely, because GoogleTest builds a new fixture
// object for each one.
class ShaderInstanceTest : public ShadingTest {
protected:
    void SetUp() override {
        ShadingTest::SetUp();
        // The order here fixes the indices the tests use: tint 0, diffuse 1, detail 2, sun 3, fade
        // 4. Inserting or moving a parameter breaks lookups such as getEffectiveParameterValue(4).
        group = makeGroup("lit", {{"tint", SHADER_PARAMETER_COLOR, DATA_TYPE_FLOAT4},
                                  {"diffuse", SHADER_PARAMETER_TEXTURE, DATA_TYPE_NONE},
                                  {"detail", SHADER_PARAMETER_TEXTURE, DATA_TYPE_NONE},
                                  {"sun", SHADER_PARAMETER_LIGHT_COLOR, DATA_TYPE_FLOAT4},
                                  {"fade", SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT}});
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to use a
        // null group.
        ASSERT_NE(group, nullptr);
        // The lower 28 bits are filled on purpose, so a test can tell the raw priority from a
        // computed key, which keeps just the leading 6.
        group->setDefaultRenderSortPriority(0x6ABCDEF1u);
        // Tint is the only parameter with a default. 0.5 is exact in binary floating point, which
        // lets the tests compare with EXPECT_EQ.
        const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        ASSERT_EQ(group->setParameterVector("tint", grey), PE_NO_ERROR);
    }

    PShaderInstance* makeInstance(const char* id) {
        PShaderInstance* instance = make<PShaderInstance>(id);
        // EXPECT rather than ASSERT, because the fatal macros return without a value and cannot be
        // used in a function that returns a pointer.
        EXPECT_EQ(instance->setShaderGroup(group), PE_NO_ERROR);
        return instance;
    }

    PShaderGroup* group = nullptr;
};

TEST_F(ShaderInstanceTest, SortKeysComeFromThePriorityAndTheTextures) {
    PShaderInstance* plain = makeInstance("plain");
    EXPECT_EQ(plain->getSortKey(), 0x6ABCDEF1u) << "the raw priority until the key is computed";
    EXPECT_EQ(plain->updateSortKey(), 0x60000000u);
    EXPECT_EQ(plain->getSortKey(), 0x60000000u) << "no textures: the group's top four bits alone";

    // A second database makes it possible to have two textures with the same ID, showing that the
    // database's name is part of the key as well as the texture's.
    PDatabase* other = createTestDatabase("other textures.vrdx");
    PTexture* stone = make<PTexture>("stone");
    PTexture* moss = make<PTexture>("moss");
    PTexture* foreignStone = make<PTexture>("stone", other);
    PShaderInstance* a = makeInstance("a");
    PShaderInstance* b = makeInstance("b");
    ASSERT_EQ(a->setParameterTexture("diffuse", stone), PE_NO_ERROR);
    ASSERT_EQ(a->setParameterTexture("detail", moss), PE_NO_ERROR);
    // The same two textures as in a, but in swapped slots and set in the opposite order. XOR does
    // not depend on order, so both keys must still agree.
    ASSERT_EQ(b->setParameterTexture("detail", stone), PE_NO_ERROR);
    ASSERT_EQ(b->setParameterTexture("diffuse", moss), PE_NO_ERROR);
    ASSERT_EQ(b->setParameterFloat("fade", 0.25f), PE_NO_ERROR);
    // Both textures live in the same database, so its hash occurs twice and cancels out: h is just
    // the hash of "stone" XOR the hash of "moss".
    const uint32_t h = referenceHash("stone") ^ referenceHash("shading.vrdx") ^ referenceHash("moss") ^
                       referenceHash("shading.vrdx");
    // Key layout: the priority's top four bits in 28 to 31, sixteen hash bits in 12 to 27, and
    // zeros below. The hash bits are bits 4 to 19 of h, so h = 0x000ABCD0 would give 0x6ABCD000.
    // No updateSortKey call comes first, so setting a texture must refresh the key by itself.
    EXPECT_EQ(a->getSortKey(), 0x60000000u | (((h >> 4) & 0xFFFFu) << 12));
    EXPECT_EQ(b->getSortKey(), a->getSortKey()) << "same textures, other values";

    ASSERT_EQ(b->setParameterTexture("detail", foreignStone), PE_NO_ERROR);
    // Now the database names differ and no longer cancel, so the key changes although the texture
    // IDs are still "stone" and "moss".
    const uint32_t foreign = referenceHash("moss") ^ referenceHash("shading.vrdx") ^ referenceHash("stone") ^
                             referenceHash("other textures.vrdx");
    EXPECT_EQ(b->getSortKey(), 0x60000000u | (((foreign >> 4) & 0xFFFFu) << 12));
    EXPECT_EQ(b->getSortKey() & 0xFFFu, 0u);

    // Without a group: no priority bits.
    PShaderInstance* loose = make<PShaderInstance>("loose");
    EXPECT_EQ(loose->updateSortKey(), 0u);
    EXPECT_EQ(loose->getSortKey(), 0u);
}

TEST_F(ShaderInstanceTest, TheGroupIsSetOnceAndValuesFallBackToItsDefaults) {
    PShaderInstance* instance = makeInstance("m");
    EXPECT_EQ(instance->getParameterCount(), 5u);
    PShaderGroup* second = makeGroup("second", {{"tint", SHADER_PARAMETER_COLOR, DATA_TYPE_FLOAT4}});
    // The refusal must leave the instance as it was: still the first group and its five slots, not
    // the single one of the second group.
    EXPECT_EQ(instance->setShaderGroup(second), PE_ALREADY_SET);
    EXPECT_EQ(instance->getShaderGroup(), group);
    EXPECT_EQ(instance->getParameterCount(), 5u);

    EXPECT_EQ(instance->getEffectiveParameterValue(0)->data[0], 0.5f) << "the group's default";
    // Lookup by name reports only what the instance itself holds, so null here means "not
    // overridden", while the effective value at index 0 is still the grey default.
    EXPECT_EQ(instance->getParameterValueByName("tint"), nullptr) << "no fallback by name";
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_EQ(instance->setParameterVector("tint", red), PE_NO_ERROR);
    EXPECT_EQ(instance->getEffectiveParameterValue(0)->data[0], 1.0f);
    EXPECT_EQ(group->findParameterValue(0)->data[0], 0.5f) << "the group keeps its default";
    // Clearing removes the override instead of writing zeros, which is why the default shows
    // through again on the next line.
    ASSERT_EQ(instance->clearParameter("tint"), PE_NO_ERROR);
    EXPECT_EQ(instance->getEffectiveParameterValue(0)->data[0], 0.5f);
    // Null has two causes here: index 4 (fade) exists but has no value in the instance or the
    // group, while index 9 lies beyond the five parameters.
    EXPECT_EQ(instance->getEffectiveParameterValue(4), nullptr) << "neither has a value";
    EXPECT_EQ(instance->getEffectiveParameterValue(9), nullptr);

    // A shared object's value stands in for the value that links it.
    PShaderParameterObject* shared = make<PShaderParameterObject>("shared");
    // Type and format match the definition of fade, the slot this object is linked to below.
    shared->type = SHADER_PARAMETER_CONSTANT;
    shared->format = DATA_TYPE_FLOAT;
    shared->data[0] = 7.0f;
    ASSERT_EQ(instance->setParameterObject("fade", shared), PE_NO_ERROR);
    EXPECT_EQ(instance->getEffectiveParameterValue(4)->data[0], 7.0f);
    // An unknown name and a known name of the wrong type give different errors: diffuse exists,
    // but it is a texture and cannot take a float.
    EXPECT_EQ(instance->setParameterFloat("missing", 1.0f), PE_OUT_OF_RANGE);
    EXPECT_EQ(instance->setParameterFloat("diffuse", 1.0f), PE_INVALID_VALUE);
}

TEST_F(ShaderInstanceTest, InstancesComeBackThroughBothCodecsWithTheirKeyComputed) {
    PTexture* stone = make<PTexture>("stone");
    PShaderInstance* instance = makeInstance("m");
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_EQ(instance->setParameterVector("tint", red), PE_NO_ERROR);
    ASSERT_EQ(instance->setParameterTexture("diffuse", stone), PE_NO_ERROR);
    const uint32_t key = instance->getSortKey();
    // 0x12345678 is 305419896 in decimal, the text looked for in the XML form below.
    instance->setSortKey(0x12345678u); // saved as it stands; the load computes it anew
    for (bool binary : {true, false}) {
        const std::string bytes = savedBytes(database, binary);
        if (!binary) {
            EXPECT_NE(bytes.find("renderSortPriority=\"305419896\""), std::string::npos) << bytes;
        }
        // Each codec reloads under its own file name. That name enters the texture's hash, so the
        // expected key differs between the two passes and also from the key before saving.
        PDatabase* loaded = reloadBytes(binary ? "binary.vrdx" : "text.vrdx", bytes);
        const PShaderInstance* again = castTo<PShaderInstance>(loaded->findObject("m"));
        ASSERT_NE(again, nullptr);
        ASSERT_NE(again->getShaderGroup(), nullptr);
        EXPECT_STREQ(again->getShaderGroup()->getID(), "lit");
        // The link must lead to the group loaded from the same bytes, not to the "lit" group still
        // present in the fixture's database.
        EXPECT_EQ(again->getShaderGroup()->getDatabase(), loaded);
        EXPECT_EQ(again->getParameterCount(), 5u);
        // Five slots but two values: only tint and diffuse were set, and the group's defaults are
        // not counted as the instance's own.
        EXPECT_EQ(again->countPresentValues(), 2u);
        EXPECT_EQ(again->findParameterValue(0)->data[0], 1.0f);
        EXPECT_STREQ(again->findParameterValue(1)->getTexture()->getID(), "stone");
        const uint32_t h = referenceHash("stone") ^ referenceHash(binary ? "binary.vrdx" : "text.vrdx");
        EXPECT_EQ(again->getSortKey(), 0x60000000u | (((h >> 4) & 0xFFFFu) << 12));
    }
    // Shows that the marker really replaced another value; had the two been equal, overwriting the
    // key before saving would have proved nothing.
    EXPECT_NE(key, 0x12345678u);
}

TEST_F(ShaderInstanceTest, IncompleteOrDamagedElementsAreRefused) {
    const std::string groupElement =
        "<SHADERGROUP id=\"g\" parameterCount=\"1\" parameterSavedCount=\"0\" parameterStreamCount=\"0\" "
        "defaultRenderSortPriority=\"0\" passCount=\"0\" >\n"
        "<SHADERINPUTDEFINITION name=\"a\" type=\"color\" format=\"float4\" />\n</SHADERGROUP>\n";
    // The first four each leave out one required attribute: shaderGroup, parameterCount,
    // parameterSavedCount, renderSortPriority. The rest have a negative count, a huge count that
    // still fits a signed 32-bit integer, more saved values than parameters, a promised value that
    // is not there, and parameterID 1 where only 0 is valid.
    const char* cases[] = {
        "<SHADERINSTANCE id=\"m\" parameterCount=\"1\" parameterSavedCount=\"0\" renderSortPriority=\"0\" />",
        "<SHADERINSTANCE id=\"m\" shaderGroup=\"#g\" parameterSavedCount=\"0\" renderSortPriority=\"0\" />",
        "<SHADERINSTANCE id=\"m\" shaderGroup=\"#g\" parameterCount=\"1\" renderSortPriority=\"0\" />",
        "<SHADERINSTANCE id=\"m\" shaderGroup=\"#g\" parameterCount=\"1\" parameterSavedCount=\"0\" />",
        "<SHADERINSTANCE id=\"m\" shaderGroup=\"#g\" parameterCount=\"-1\" parameterSavedCount=\"0\" "
        "renderSortPriority=\"0\" />",
        "<SHADERINSTANCE id=\"m\" shaderGroup=\"#g\" parameterCount=\"2000000000\" parameterSavedCount=\"0\" "
        "renderSortPriority=\"0\" />",
        "<SHADERINSTANCE id=\"m\" shaderGroup=\"#g\" parameterCount=\"1\" parameterSavedCount=\"2\" "
        "renderSortPriority=\"0\" />",
        "<SHADERINSTANCE id=\"m\" shaderGroup=\"#g\" parameterCount=\"1\" parameterSavedCount=\"1\" "
        "renderSortPriority=\"0\" />",
        "<SHADERINSTANCE id=\"m\" shaderGroup=\"#g\" parameterCount=\"1\" parameterSavedCount=\"1\" "
        "renderSortPriority=\"0\" >\n<SHADERINPUT parameterID=\"1\" type=\"color\" /></SHADERINSTANCE>",
    };
    for (const char* element : cases) {
        EXPECT_EQ(loadXml(groupElement + element), PE_CORRUPT_DATA) << element;
    }
    // The control case: the same group with a complete instance loads, so the refusals above come
    // from the instance elements and not from the shared group text.
    EXPECT_EQ(loadXml(groupElement + "<SHADERINSTANCE id=\"m\" shaderGroup=\"#g\" parameterCount=\"1\" "
                                     "parameterSavedCount=\"0\" renderSortPriority=\"0\" />"),
              PE_NO_ERROR);
}

// After the links resolve the instance is checked against its group as it now stands.
TEST_F(ShaderInstanceTest, PostLoadCheckFindsCountsAndTypesThatNoLongerFit) {
    // The priority is written as a signed number: -1879048192 is 0x90000000 as 32 unsigned bits,
    // so the expected key starts with 9.
    const std::string groupElement =
        "<SHADERGROUP id=\"g\" parameterCount=\"3\" parameterSavedCount=\"0\" parameterStreamCount=\"0\" "
        "defaultRenderSortPriority=\"-1879048192\" passCount=\"0\" >\n"
        "<SHADERINPUTDEFINITION name=\"a\" type=\"color\" format=\"float4\" />\n"
        "<SHADERINPUTDEFINITION name=\"b\" type=\"constant\" format=\"float\" />\n"
        "<SHADERINPUTDEFINITION name=\"c\" type=\"constant\" format=\"float4\" />\n</SHADERGROUP>\n";
    // The check result serves twice: as the answer of the load and as that of a later direct call
    // to postLoadCheck.
    struct Case {
        const char* instance;
        PResult check;
    };
    // In order: a float3 value for the float4 parameter c, a color value for the constant b
    // although the format agrees, two parameters where the group has three, and an instance that
    // fits.
    const Case cases[] = {
        {"<SHADERINSTANCE id=\"m\" shaderGroup=\"#g\" parameterCount=\"3\" parameterSavedCount=\"1\" "
         "renderSortPriority=\"5\" >\n<SHADERINPUT parameterID=\"2\" type=\"constant\" format=\"float3\" >\n"
         "1 2 3 </SHADERINPUT>\n</SHADERINSTANCE>",
         PE_LINK_INVALIDATED},
        {"<SHADERINSTANCE id=\"m\" shaderGroup=\"#g\" parameterCount=\"3\" parameterSavedCount=\"1\" "
         "renderSortPriority=\"5\" >\n<SHADERINPUT parameterID=\"1\" type=\"color\" format=\"float\" >\n"
         "1 </SHADERINPUT>\n</SHADERINSTANCE>",
         PE_LINK_INVALIDATED},
        {"<SHADERINSTANCE id=\"m\" shaderGroup=\"#g\" parameterCount=\"2\" parameterSavedCount=\"0\" "
         "renderSortPriority=\"5\" />",
         PE_LINK_INVALIDATED},
        {"<SHADERINSTANCE id=\"m\" shaderGroup=\"#g\" parameterCount=\"3\" parameterSavedCount=\"1\" "
         "renderSortPriority=\"5\" >\n<SHADERINPUT parameterID=\"2\" type=\"constant\" format=\"float4\" >\n"
         "1 2 3 4 </SHADERINPUT>\n</SHADERINSTANCE>",
         PE_NO_ERROR},
    };
    for (const Case& c : cases) {
        PDatabase* loaded = nullptr;
        // Unlike corrupt data, a mismatch with the group still hands back the database with the
        // instance in it, and the lines below rely on that.
        EXPECT_EQ(loadXml(groupElement + c.instance, &loaded), c.check) << "the fix-ups' answer";
        PShaderInstance* instance = castTo<PShaderInstance>(loaded->findObject("m"));
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->postLoadCheck(), c.check) << c.instance;
        // The file says 5, yet the key is the group's top four bits with no texture bits, and this
        // holds for the mismatched instances too.
        EXPECT_EQ(instance->getSortKey(), 0x90000000u) << "the loaded priority is never the key";
    }
}

TEST_F(ShaderInstanceTest, ParametersCopyByNameIntoAnotherGroup) {
    PTexture* stone = make<PTexture>("stone");
    // Compared with "lit", the order differs, sun is absent, tint is a constant instead of a
    // color, and detail is a color instead of a texture. Matching by index would therefore pair
    // the wrong parameters.
    PShaderGroup* otherGroup = makeGroup("other", {{"fade", SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT},
                                                   {"diffuse", SHADER_PARAMETER_TEXTURE, DATA_TYPE_NONE},
                                                   {"tint", SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT4},
                                                   {"detail", SHADER_PARAMETER_COLOR, DATA_TYPE_FLOAT4}});
    otherGroup->setDefaultRenderSortPriority(0x30000000u);
    PShaderInstance* source = makeInstance("source");
    ASSERT_EQ(source->setParameterFloat("fade", 0.75f), PE_NO_ERROR);
    ASSERT_EQ(source->setParameterTexture("diffuse", stone), PE_NO_ERROR);
    ASSERT_EQ(source->setParameterTexture("detail", stone), PE_NO_ERROR);
    PShaderInstance* target = make<PShaderInstance>("target");
    // The call copies from the object it is made on into its argument, so here the side without a
    // group is the one being read.
    EXPECT_EQ(target->copyParametersByName(source, PLinkHandler::getDefault()), PE_NOT_INITIALIZED);
    ASSERT_EQ(target->setShaderGroup(otherGroup), PE_NO_ERROR);
    ASSERT_EQ(source->copyParametersByName(target, PLinkHandler::getDefault()), PE_NO_ERROR);
    EXPECT_EQ(target->getParameterValueByName("fade")->data[0], 0.75f);
    EXPECT_EQ(target->getParameterValueByName("diffuse")->getTexture(), stone);
    // The 3 comes from the target's own group (0x30000000); the source's priority of 6 is not
    // carried over.
    EXPECT_EQ(target->getSortKey() >> 28, 3u) << "re-sorted by its texture";
    EXPECT_NE(target->getSortKey() & 0x0FFFF000u, 0u);
    // The source never set tint itself. Its group's default becomes a value of the target's own,
    // since lookup by name has no fallback, and color to constant is accepted here with both being
    // float4.
    EXPECT_EQ(target->getParameterValueByName("tint")->data[0], 0.5f) << "the source group's default";
    EXPECT_EQ(target->getParameterValueByName("detail"), nullptr) << "another type there is passed over";

    // Where the target's group has a default of its own, the source's default does not replace it.
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    ASSERT_EQ(otherGroup->setParameterVector("tint", blue), PE_NO_ERROR);
    // The first copy left grey in the target as its own value. Without clearing it, the null check
    // below would fail whatever the second copy did.
    ASSERT_EQ(target->clearParameter("tint"), PE_NO_ERROR);
    ASSERT_EQ(source->copyParametersByName(target, PLinkHandler::getDefault()), PE_NO_ERROR);
    EXPECT_EQ(target->getParameterValueByName("tint"), nullptr);
    // Index 2 is tint in the other group, and the blue component of that group's default is 1.
    EXPECT_EQ(target->getEffectiveParameterValue(2)->data[2], 1.0f);
}

TEST_F(ShaderInstanceTest, CopiesShareTheGroupAndTakeTheValues) {
    PTexture* stone = make<PTexture>("stone");
    PShaderInstance* instance = makeInstance("m");
    ASSERT_EQ(instance->setParameterTexture("diffuse", stone), PE_NO_ERROR);
    // Starts as an error so that PE_NO_ERROR below can only have been written by cloneObject.
    PResult result = PE_UNKNOWN_ERROR;
    PShaderInstance* copy = castTo<PShaderInstance>(PDatabase::cloneObject(instance, database,
                                                                           PLinkHandler::getDefault(), &result));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(result, PE_NO_ERROR);
    EXPECT_EQ(copy->getShaderGroup(), group);
    EXPECT_EQ(copy->findParameterValue(1)->getTexture(), stone);
    EXPECT_EQ(copy->getSortKey(), instance->getSortKey());
    PShaderInstance* taken = makeInstance("taken");
    // The target already has a group, and a group can be set only once, so the copy is refused
    // even though both sides use the same one.
    EXPECT_EQ(instance->copyInto(taken, PLinkHandler::getDefault()), PE_ALREADY_SET);
}

} // namespace

} // namespace VRDX::Testing
