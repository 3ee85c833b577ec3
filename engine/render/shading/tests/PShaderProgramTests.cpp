/*
 * These tests follow the code blocks of a shader program through loading, saving, growing and
 * copying. Small helpers build the XML with counts a test can make wrong on purpose, and the
 * loader has to refuse a program whose counts and contents disagree. Bindings hang on a block by
 * serial number and belong to it: they are deleted when released, when the code is set again or
 * when the block is dropped, but they survive the block being moved. Since a program keeps its
 * blocks in storage that moves as it grows, a block pointer has to be fetched again after another
 * block is added.
 */
#include "engine/render/shading/tests/ShadingTest.h"

#include <cstring>
#include <string>

#include "engine/render/data/PRenderDataType.h"
#include "engine/render/shading/PShaderProgram.h"

namespace VRDX::Testing {

namespace {

// A back end's binding that counts its deletions into a counter that outlives the databases.
class CountedBinding : public PShaderProgramCodeBinding {
public:
    CountedBinding(uint32_t serial, int* deleted) : PShaderProgramCodeBinding(serial), deleted(deleted) {}
    // Counting in the destructor shows both that a block deletes its bindings and when.
    ~CountedBinding() override { (*deleted)++; }
    int* deleted;
};

// A program element of the given code elements.
std::string program(const char* id, int32_t codeCount, const std::string& blocks) {
    // The count is written as given and not derived from the blocks, so a test can declare more
    // blocks than it supplies.
    return std::string("<SHADERPROGRAM id=\"") + id + "\" codeCount=\"" + std::to_string(codeCount) +
           "\" >\n" + blocks + "</SHADERPROGRAM>";
}

// Without children the element closes itself; with them it gets a separate end tag. The counts in
// the attributes are again up to the caller.
std::string code(const char* attributes, const std::string& children = "") {
    return std::string("<SHADERPROGRAMCODE ") + attributes +
           (children.empty() ? " />\n" : " >\n" + children + "</SHADERPROGRAMCODE>\n");
}

} // namespace

using ShaderProgramTest = ShadingTest;

TEST_F(ShaderProgramTest, CodeBlocksLoadAndWaitForInspectionWithoutLists) {
    // The attributes the cases have in common. The case that leaves out the profile spells its own
    // list, and it fails for that reason.
    const char* counts = "codeSize=\"0\" profileType=\"1\" profile=\"6145\" ";
    // A block waits for inspection when both its parameter list and its stream list are empty; one
    // entry in either is enough to settle it. The failing cases declare more than they contain:
    // two streams with one given, two blocks with one given, five bytes with three given. The
    // counts of two thousand million must be refused as well.
    const struct {
        std::string element;
        PResult expected;
        int pending; // -1: not loaded
    } cases[] = {
        {program("p", 1, code((std::string(counts) + "parameterCount=\"0\" streamCount=\"0\"").c_str())),
         PE_NO_ERROR, 1},
        {program("p", 1,
                 code((std::string(counts) + "parameterCount=\"0\" streamCount=\"1\"").c_str(),
                      "<CGSTREAM cgStreamName=\"IN.position\" cgStreamDataType=\"float3\" "
                      "cgStreamRenderType=\"Vertex\" />\n")),
         PE_NO_ERROR, 0},
        {program("p", 1,
                 code((std::string(counts) + "parameterCount=\"1\" streamCount=\"0\"").c_str(),
                      "<SHADERINPUTDEFINITION name=\"tint\" type=\"color\" format=\"float4\" />\n")),
         PE_NO_ERROR, 0},
        {program("p", 1, code("codeSize=\"0\" profileType=\"1\" parameterCount=\"0\" streamCount=\"0\"")),
         PE_CORRUPT_DATA, -1},
        {program("p", 1,
                 code((std::string(counts) + "parameterCount=\"0\" streamCount=\"2\"").c_str(),
                      "<CGSTREAM cgStreamName=\"a\" />\n")),
         PE_CORRUPT_DATA, -1},
        {program("p", 2, code((std::string(counts) + "parameterCount=\"0\" streamCount=\"0\"").c_str())),
         PE_CORRUPT_DATA, -1},
        {program("p", 2000000000, ""), PE_CORRUPT_DATA, -1},
        {program("p", 1,
                 code((std::string(counts) + "parameterCount=\"2000000000\" streamCount=\"0\"").c_str())),
         PE_CORRUPT_DATA, -1},
        {program(
             "p", 1,
             code("codeSize=\"5\" profileType=\"1\" profile=\"6145\" parameterCount=\"0\" streamCount=\"0\"",
                  "<SHADERPROGRAMCODEBLOCK >\n61 62 63 </SHADERPROGRAMCODEBLOCK>\n")),
         PE_CORRUPT_DATA, -1},
    };
    for (const auto& test : cases) {
        PDatabase* loaded = nullptr;
        EXPECT_EQ(loadXml(test.element, &loaded), test.expected) << test.element;
        const PShaderProgram* read = castTo<PShaderProgram>(loaded->findObject("p"));
        // The loaded state has to agree with the table before the block is looked at; a failed
        // load leaves no program under the id.
        ASSERT_EQ(read != nullptr, test.pending >= 0) << test.element;
        if (read != nullptr) {
            ASSERT_EQ(read->getCodeCount(), 1u);
            EXPECT_EQ(read->getCode(0)->isInspectionPending(), test.pending == 1) << test.element;
        }
    }
}

TEST_F(ShaderProgramTest, AStreamOfAnUnknownRenderTypeKeepsNone) {
    PDatabase* loaded = nullptr;
    ASSERT_EQ(loadXml(program("p", 1,
                              code("codeSize=\"0\" profileType=\"2\" profile=\"7000\" parameterCount=\"0\" "
                                   "streamCount=\"2\" codeType=\"CgSource\" codeEntry=\"mainF\"",
                                   "<CGSTREAM cgStreamName=\"IN.colour\" cgStreamDataType=\"uchar4\" "
                                   "cgStreamRenderType=\"Paint\" />\n<CGSTREAM />\n")),
                      &loaded),
              PE_NO_ERROR);
    const PShaderProgramCode* block = castTo<PShaderProgram>(loaded->findObject("p"))->getCode(0);
    EXPECT_EQ(block->getCodeType(), &PShaderProgramCodeType::cgSource);
    // The kind comes from the number in profileType: 2 in the file is read as the fragment kind.
    EXPECT_EQ(block->getProgramKind(), (uint32_t)PShaderProgramCode::KIND_FRAGMENT);
    EXPECT_EQ(block->getProfile(), 7000u);
    EXPECT_STREQ(block->getEntry(), "mainF");
    EXPECT_STREQ(block->getStreamName(0), "IN.colour");
    EXPECT_EQ(block->getStreamDataType(0), (uint32_t)DATA_TYPE_UCHAR4);
    // "Paint" is no known render type. The stream keeps its name and data type and has a null
    // render type, and the load still succeeds.
    EXPECT_EQ(block->getStreamRenderType(0), nullptr);
    // A stream element without attributes is accepted too and counts as a stream, with a null name
    // and no data type.
    EXPECT_EQ(block->getStreamName(1), nullptr);
    EXPECT_EQ(block->getStreamDataType(1), (uint32_t)DATA_TYPE_NONE);
    EXPECT_EQ(block->getStreamName(2), nullptr) << "beyond the count";
    EXPECT_EQ(block->getStreamDataType(2), (uint32_t)DATA_TYPE_NONE);

    const std::string saved = savedBytes(loaded, false);
    // The unknown render type was not kept, so saving leaves the attribute out and "Paint" is gone
    // from the file. The search text has to match the writer's spacing exactly, both blanks before
    // the slash included.
    EXPECT_NE(saved.find("<CGSTREAM cgStreamName=\"IN.colour\" cgStreamDataType=\"uchar4\"  />"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("<CGSTREAM  />"), std::string::npos) << saved;
}

// Program text need not end with a zero in a file: the block keeps one after its bytes, which the size does
// not count and no save writes.
TEST_F(ShaderProgramTest, ProgramTextIsAlwaysFollowedByAZero) {
    PShaderProgram* source = make<PShaderProgram>("p");
    PShaderProgramCode* block = source->addCode(nullptr);
    ASSERT_NE(block, nullptr);
    const char text[] = "float4 main() : COLOR { return 1; }";
    const uint32_t size = (uint32_t)std::strlen(text); // no terminator
    ASSERT_EQ(block->setCode(text, size, &PShaderProgramCodeType::cgSource, PShaderProgramCode::KIND_FRAGMENT,
                             PShaderProgramCode::PROFILE_ANY),
              PE_NO_ERROR);
    // This reads the byte just past the counted ones, which is valid because the block stores a
    // zero there.
    EXPECT_EQ(block->getCode()[size], 0);
    // Both codecs are tried, as each has its own way of storing the bytes and either could lose
    // the added zero.
    for (bool binary : {true, false}) {
        const std::string saved = savedBytes(database, binary);
        PDatabase* loaded = reloadBytes(binary ? "binary.vrdx" : "text.vrdx", saved);
        const PShaderProgramCode* again = castTo<PShaderProgram>(loaded->findObject("p"))->getCode(0);
        ASSERT_EQ(again->getCodeSize(), size) << binary;
        EXPECT_EQ(std::memcmp(again->getCode(), text, size), 0);
        EXPECT_STREQ((const char*)again->getCode(), text) << "a C string however the file ended it";
        // The text has 35 bytes, so a size that took in the zero would be saved as 36 followed by
        // a closing quote. That sequence must not occur.
        EXPECT_EQ(savedBytes(loaded, binary).find(std::to_string(size + 1) + "\""), std::string::npos);
    }
    // Null code clears the block whatever size is passed: the 12 is ignored and the size becomes
    // 0.
    EXPECT_EQ(block->setCode(nullptr, 12, &PShaderProgramCodeType::cgSource, 1, 1), PE_NO_ERROR);
    EXPECT_EQ(block->getCode(), nullptr);
    EXPECT_EQ(block->getCodeSize(), 0u);
}

TEST_F(ShaderProgramTest, BindingsGoWheneverTheCodeIsSet) {
    PShaderProgram* program = make<PShaderProgram>("p");
    PShaderProgramCode* block = program->addCode(nullptr);
    // The counter is static because bindings still attached at the end may be deleted after the
    // test body has returned. It is set to zero separately, as a static is initialised just once
    // even if the test is repeated.
    static int deleted;
    deleted = 0;
    CountedBinding* first = new CountedBinding(1, &deleted);
    CountedBinding* second = new CountedBinding(2, &deleted);
    ASSERT_EQ(block->addBinding(first), PE_NO_ERROR);
    ASSERT_EQ(block->addBinding(second), PE_NO_ERROR);
    EXPECT_EQ(block->addBinding(first), PE_INVALID_VALUE) << "listed once";
    EXPECT_EQ(block->findBinding(1), first);
    EXPECT_EQ(block->findBinding(3), nullptr);
    // Releasing a serial that is not listed succeeds and does nothing, so a caller need not look
    // it up first.
    EXPECT_EQ(block->releaseBinding(3), PE_NO_ERROR);
    EXPECT_EQ(block->releaseBinding(1), PE_NO_ERROR);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(block->findBinding(1), nullptr);

    // Growing the program moves the first block with its code and bindings.
    ASSERT_EQ(block->setCode("abc", 3, &PShaderProgramCodeType::cgSource, 1, 6145), PE_NO_ERROR);
    EXPECT_EQ(deleted, 2) << "new code drops every binding";
    ASSERT_EQ(block->addBinding(new CountedBinding(5, &deleted)), PE_NO_ERROR);
    // Starting from an error shows that addCode writes the result itself when it succeeds.
    PResult result = PE_UNKNOWN_ERROR;
    PShaderProgramCode* added = program->addCode(&result);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(result, PE_NO_ERROR);
    // The old pointer leads into storage the program has left, so the block is fetched again
    // before it is used.
    block = program->getCode(0);
    EXPECT_STREQ((const char*)block->getCode(), "abc");
    ASSERT_NE(block->findBinding(5), nullptr);
    // The count is still two: moving a block hands its bindings over and must not delete them
    // along with the old storage.
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(added->getCode(), nullptr);
    // The added block has no code and is passed over, so the search by type finds the first block,
    // and none for the binary type.
    EXPECT_EQ(program->findCode(&PShaderProgramCodeType::cgSource), block);
    EXPECT_EQ(program->findCode(&PShaderProgramCodeType::cgBinary), nullptr);

    // Setting the code does not compare it with what is there, so a binding made for the old code
    // cannot outlive the call, even when the bytes are equal.
    ASSERT_EQ(block->setCode("abc", 3, &PShaderProgramCodeType::cgSource, 1, 6145), PE_NO_ERROR);
    EXPECT_EQ(deleted, 3) << "the same bytes again still drop the bindings";
    ASSERT_EQ(block->addBinding(new CountedBinding(6, &deleted)), PE_NO_ERROR);
    // Lowering the count clears the dropped blocks, which deletes the binding with serial 6 and
    // makes the fourth deletion.
    ASSERT_EQ(program->setCodeCount(0), PE_NO_ERROR);
    EXPECT_EQ(deleted, 4) << "a dropped block is cleared";
}

TEST_F(ShaderProgramTest, RecordSettersCheckTheirIndexAndName) {
    // A block can be used by itself, without a program around it.
    PShaderProgramCode block;
    // A new block has no streams, so even index 0 is out of range until setStreamCount has made
    // room.
    EXPECT_EQ(block.setStream(0, "a", &PRenderDataType::vertex, DATA_TYPE_FLOAT3), PE_OUT_OF_RANGE);
    ASSERT_EQ(block.setStreamCount(2), PE_NO_ERROR);
    // The index is valid here, so the refusal is for the null name alone.
    EXPECT_EQ(block.setStream(1, nullptr, &PRenderDataType::vertex, DATA_TYPE_FLOAT3), PE_NULL_POINTER);
    ASSERT_EQ(block.setStream(1, "IN.normal", &PRenderDataType::normal, DATA_TYPE_FLOAT3), PE_NO_ERROR);
    ASSERT_EQ(block.setParameterCount(1), PE_NO_ERROR);
    // Making room does not leave a definition undefined: until it is set, its type is
    // SHADER_PARAMETER_NONE.
    EXPECT_EQ(block.getParameterDefinition(0)->type, (uint32_t)SHADER_PARAMETER_NONE);
    EXPECT_STREQ(getShaderParameterTypeName(block.getParameterDefinition(0)->type), "unknown");
    EXPECT_EQ(block.setParameter(1, "x", 0, 0), PE_OUT_OF_RANGE);
    ASSERT_EQ(block.setParameter(0, "tint", SHADER_PARAMETER_COLOR, DATA_TYPE_FLOAT4), PE_NO_ERROR);
    ASSERT_EQ(block.setStreamCount(3), PE_NO_ERROR);
    EXPECT_STREQ(block.getStreamName(1), "IN.normal") << "kept as the list grows";
    EXPECT_EQ(block.getStreamRenderType(2), nullptr);
    // Shrinking to one drops the stream at index 1, and its name then reads as null, as for an
    // index that was not there before.
    ASSERT_EQ(block.setStreamCount(1), PE_NO_ERROR);
    EXPECT_EQ(block.getStreamName(1), nullptr);
    ASSERT_EQ(block.setListing("warning: nothing"), PE_NO_ERROR);
    block.clear();
    EXPECT_EQ(block.getStreamCount(), 0u);
    EXPECT_EQ(block.getParameterCount(), 0u);
    EXPECT_EQ(block.getListing(), nullptr);
}

// A program comes back whole through both codecs; a copy takes everything but the listing and the
// bindings.
TEST_F(ShaderProgramTest, ProgramsRoundTripAndCopy) {
    PShaderProgram* source = make<PShaderProgram>("p");
    PShaderProgramCode* binary = source->addCode(nullptr);
    // Zeros at both ends and a 255 catch a codec that treats the code as text: it would stop at
    // the first byte or lose the last.
    const uint8_t bytes[4] = {0, 255, 17, 0};
    ASSERT_EQ(binary->setCode(bytes, 4, &PShaderProgramCodeType::cgBinary, 1, 6150), PE_NO_ERROR);
    // Adding this block may move the first one, so the earlier pointer is not used from here on.
    PShaderProgramCode* text = source->addCode(nullptr);
    // The text has 13 characters and the size is 14, so here the closing zero is one of the
    // counted bytes and has to come back with them.
    ASSERT_EQ(text->setCode("void main(){}", 14, &PShaderProgramCodeType::cgSource, 1, 6145), PE_NO_ERROR);
    ASSERT_EQ(text->setEntry("main"), PE_NO_ERROR);
    ASSERT_EQ(text->setListing("ok"), PE_NO_ERROR);
    ASSERT_EQ(text->setStreamCount(1), PE_NO_ERROR);
    ASSERT_EQ(text->setStream(0, "IN.uv", &PRenderDataType::st, DATA_TYPE_FLOAT2), PE_NO_ERROR);
    ASSERT_EQ(text->setParameterCount(1), PE_NO_ERROR);
    ASSERT_EQ(text->setParameter(0, "diffuseMap", SHADER_PARAMETER_TEXTURE, DATA_TYPE_NONE), PE_NO_ERROR);
    static int deleted;
    deleted = 0;
    ASSERT_EQ(text->addBinding(new CountedBinding(1, &deleted)), PE_NO_ERROR);
    text->setFlags(0x6);

    // The last argument switches on the comparison of the flags, which is asked of the clone but
    // not of a reloaded program. The listing itself is expected to be null in both cases. The
    // assertions in here leave the lambda, not the test.
    const auto same = [](const PShaderProgram* a, const PShaderProgram* b, bool listing) {
        ASSERT_EQ(a->getCodeCount(), b->getCodeCount());
        for (uint32_t i = 0; i < a->getCodeCount(); i++) {
            const PShaderProgramCode* x = a->getCode(i);
            const PShaderProgramCode* y = b->getCode(i);
            // The strings are built with an explicit size, so bytes after a zero are compared as
            // well.
            EXPECT_EQ(std::string((const char*)x->getCode(), x->getCodeSize()),
                      std::string((const char*)y->getCode(), y->getCodeSize()));
            EXPECT_EQ(x->getCodeType(), y->getCodeType());
            EXPECT_EQ(x->getProfile(), y->getProfile());
            EXPECT_EQ(x->getProgramKind(), y->getProgramKind());
            EXPECT_EQ(x->getStreamCount(), y->getStreamCount());
            EXPECT_EQ(x->getParameterCount(), y->getParameterCount());
            if (listing) {
                EXPECT_EQ(x->getFlags(), y->getFlags());
            }
        }
        EXPECT_STREQ(b->getCode(1)->getEntry(), "main");
        EXPECT_STREQ(b->getCode(1)->getStreamName(0), "IN.uv");
        EXPECT_EQ(b->getCode(1)->getStreamRenderType(0), &PRenderDataType::st);
        EXPECT_STREQ(b->getCode(1)->getParameterDefinition(0)->name, "diffuseMap");
        EXPECT_EQ(b->getCode(1)->getListing(), nullptr);
        EXPECT_EQ(b->getCode(1)->getFirstBinding(), nullptr);
    };
    for (bool binaryCodec : {true, false}) {
        PDatabase* loaded =
            reloadBytes(binaryCodec ? "binary.vrdx" : "text.vrdx", savedBytes(database, binaryCodec));
        same(source, castTo<PShaderProgram>(loaded->findObject("p")), false);
    }
    PDatabase* target = createTestDatabase("copy.vrdx");
    PResult result = PE_UNKNOWN_ERROR;
    // The clone goes into another database, so it cannot lean on the storage of the source.
    PShaderProgram* copy =
        castTo<PShaderProgram>(PDatabase::cloneObject(source, target, PLinkHandler::getDefault(), &result));
    ASSERT_EQ(result, PE_NO_ERROR);
    ASSERT_NE(copy, nullptr);
    same(source, copy, true);
    // The binding stays with the source and is neither handed to the copy nor deleted by saving,
    // loading or cloning.
    EXPECT_EQ(deleted, 0);
}

TEST_F(ShaderProgramTest, CodeTypesAreFoundByExactName) {
    EXPECT_EQ(PShaderProgramCodeType::find("CgSource"), &PShaderProgramCodeType::cgSource);
    EXPECT_EQ(PShaderProgramCodeType::find("cgsource"), nullptr);
    EXPECT_EQ(PShaderProgramCodeType::find(PShaderProgramCodeType::cgBinary.getName()),
              &PShaderProgramCodeType::cgBinary);
    // This type has the same name as a built-in one and hides it while it is registered, because
    // new types go to the front of the list.
    PShaderProgramCodeType mine("CgSource");
    mine.registerType();
    mine.registerType();
    EXPECT_EQ(PShaderProgramCodeType::find("CgSource"), &mine) << "newest first";
    // The second registration must change nothing. Were the type linked in again, it would be its
    // own successor, and a walk through the list would not end.
    EXPECT_EQ(mine.getNext(), &PShaderProgramCodeType::cgBinaryAlternate) << "listed once";
    // The type is a local and the list holds its address, so it has to come out before the scope
    // ends. The built-in type is then found again.
    mine.unregister();
    EXPECT_EQ(PShaderProgramCodeType::find("CgSource"), &PShaderProgramCodeType::cgSource);

    // A code type that is not registered is no error in a file: the block loads with a null type,
    // so code that uses the type has to expect null.
    PDatabase* loaded = nullptr;
    ASSERT_EQ(loadXml(program("p", 1,
                              code("codeSize=\"0\" profileType=\"1\" profile=\"1\" parameterCount=\"0\" "
                                   "streamCount=\"0\" codeType=\"OtherBinary\"")),
                      &loaded),
              PE_NO_ERROR);
    EXPECT_EQ(castTo<PShaderProgram>(loaded->findObject("p"))->getCode(0)->getCodeType(), nullptr);
}

} // namespace VRDX::Testing
