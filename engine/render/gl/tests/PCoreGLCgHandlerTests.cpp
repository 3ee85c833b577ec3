// Shader programs made from Cg-lite files with the whole engine started and the GL back end's Cg handler
// listed, on a thread without a GL context, as the game makes them on its input/output thread.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/gl/PCoreGLCgHandler.h"
#include "engine/render/image/PCrc32.h"
#include "engine/render/shading/PShaderProgram.h"
#include "engine/render/shading/PUtilityCg.h"
#include "engine/registration/PEngineRuntime.h"
#include "platform/cg/PCg.h"
#include "testing/streams/TempFolder.h"

using namespace VRDX;

namespace {

// The colour input and unusedTint are declared but never read, so the tests can tell declared
// names from referenced ones. Being an array, it has a sizeof that includes the terminating zero.
const char VERTEX_SOURCE[] =
    "struct VIn { float3 position : POSITION; float3 normal : NORMAL; float2 uv : TEXCOORD0;\n"
    "             half4 colour : COLOR0; };\n"
    "struct VOut { float4 position : POSITION; float2 uv : TEXCOORD0; float4 colour : COLOR0; };\n"
    "uniform float4 lightPosWS;\n"
    "uniform float4 unusedTint;\n"
    "VOut main(VIn IN, uniform float4x4 modelViewProj, uniform float4 lightColour)\n"
    "{\n"
    "    VOut OUT;\n"
    "    OUT.position = mul(modelViewProj, float4(IN.position, 1.0));\n"
    "    OUT.uv = IN.uv;\n"
    "    OUT.colour = lightColour * saturate(dot(IN.normal, normalize(lightPosWS.xyz - IN.position)));\n"
    "    return OUT;\n"
    "}\n";

// Starts the engine for each test, writes the lit vertex shader into a temporary folder and opens
// a database on that folder. The tests reach the database through a plain pointer, which is valid
// until TearDown deletes it.
class CgHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        ASSERT_TRUE(PCoreGLCgHandler::getHandler().isLinked());
        // Written in mixed case, while the tests ask for the file in upper case, once with
        // backslashes, so the file lookup has to bridge both differences.
        folder.write("Assets/GameData/Shaders/LIT_VERT.CGV", VERTEX_SOURCE);
        PResult result = PE_NO_ERROR;
        id = PDatabase::createDatabase("cg.vrdx", ("file:" + folder.path).c_str(), &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        // The lock is held just long enough to turn the id into a pointer and is released before
        // any test body runs.
        database = PLinkResolver::lockDatabase(id, false);
        ASSERT_NE(database, nullptr);
        database->unlock();
    }
    void TearDown() override {
        // The database goes while the engine is still running. Stopping the engine must then
        // unlink the Cg handler, which the last check confirms.
        EXPECT_EQ(PLinkResolver::deleteDatabase(id), PE_NO_ERROR);
        engine.stop();
        EXPECT_FALSE(PCoreGLCgHandler::getHandler().isLinked());
    }

    // Made on a thread of its own, which has no GL context.
    PShaderProgram* create(const char* objectId, const char* source, const char* binary, PResult* result) {
        PShaderProgram* program = nullptr;
        std::thread maker([&] {
            program = PUtilityCg::createShaderProgram(database, objectId, source, binary,
                                                      PShaderProgramCode::KIND_VERTEX, result);
        });
        // The thread writes program and the caller's result through references, so it has to
        // finish before this function returns; the join also makes both values visible to the
        // calling thread.
        maker.join();
        return program;
    }

    PEngineRuntime engine;
    Testing::TempFolder folder;
    PDatabaseKey id = 0;
    PDatabase* database = nullptr;
};

TEST_F(CgHandlerTest, ASourceFileGivesOneInspectedCgSourceBlock) {
    // Preset to an error, so that PE_NO_ERROR afterwards proves the call wrote the result.
    PResult result = PE_UNKNOWN_ERROR;
    PShaderProgram* program = create("litVertex", "ASSETS\\GAMEDATA\\SHADERS\\LIT_VERT.CGV", nullptr, &result);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(result, PE_NO_ERROR);
    ASSERT_EQ(program->getCodeCount(), 1u);
    const PShaderProgramCode* code = program->getCode(0);
    EXPECT_EQ(code->getCodeType(), &PShaderProgramCodeType::cgSource);
    EXPECT_EQ(code->getCodeSize(), sizeof(VERTEX_SOURCE)) << "the terminating zero counts";
    EXPECT_EQ(code->getProfile(), (uint32_t)CG_PROFILE_UNKNOWN);
    EXPECT_EQ(code->getProgramKind(), (uint32_t)PShaderProgramCode::KIND_VERTEX);

    // Referenced inputs only: the colour is never read.
    struct Stream {
        const char* name;
        const PRenderDataType* renderType;
        uint32_t dataType;
    };
    // Stream names carry the parameter's prefix, as in IN.uv, and the render type follows the
    // semantic: TEXCOORD0 becomes st. Data types come from the declared vector size.
    const Stream streams[] = {{"IN.position", &PRenderDataType::vertex, DATA_TYPE_FLOAT3},
                              {"IN.normal", &PRenderDataType::normal, DATA_TYPE_FLOAT3},
                              {"IN.uv", &PRenderDataType::st, DATA_TYPE_FLOAT2}};
    ASSERT_EQ(code->getStreamCount(), 3u);
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_STREQ(code->getStreamName(i), streams[i].name);
        EXPECT_EQ(code->getStreamRenderType(i), streams[i].renderType) << streams[i].name;
        EXPECT_EQ(code->getStreamDataType(i), streams[i].dataType) << streams[i].name;
    }
    struct Parameter {
        const char* name;
        uint32_t type;
        uint32_t format;
    };
    // The uniforms of main come first in their declared order, then the global lightPosWS,
    // although it stands earlier in the source; unusedTint is missing because nothing reads it.
    // lightColour and lightPosWS are both float4 without a semantic and still get different
    // parameter types.
    const Parameter parameters[] = {{"modelViewProj", SHADER_PARAMETER_MODELVIEWPROJ, DATA_TYPE_FLOAT4X4},
                                    {"lightColour", SHADER_PARAMETER_LIGHT_COLOR, DATA_TYPE_FLOAT4},
                                    {"lightPosWS", SHADER_PARAMETER_LIGHT_POSITION_WS, DATA_TYPE_FLOAT4}};
    ASSERT_EQ(code->getParameterCount(), 3u);
    for (uint32_t i = 0; i < 3; i++) {
        const PShaderParameterDefinition* definition = code->getParameterDefinition(i);
        EXPECT_STREQ(definition->name, parameters[i].name);
        EXPECT_EQ(definition->type, parameters[i].type) << parameters[i].name;
        EXPECT_EQ(definition->format, parameters[i].format) << parameters[i].name;
    }
    // The lists were filled during creation, on a thread without a context, so nothing is left to
    // inspect later.
    EXPECT_FALSE(code->isInspectionPending());
}

TEST_F(CgHandlerTest, APrecompiledFileComesFirstAndTheSourceSecond) {
    // The length is given because the data holds a zero byte; without it the string would end
    // after two bytes instead of six.
    const std::string binary("\x01\x02\x00\x03PO", 6);
    folder.write("Assets/GameData/Shaders/Compiled/LIT_VERT.CGVPO", binary);
    PResult result = PE_UNKNOWN_ERROR;
    PShaderProgram* program = create("litVertex", "ASSETS/GAMEDATA/SHADERS/LIT_VERT.CGV",
                                     "ASSETS/GAMEDATA/SHADERS/COMPILED/LIT_VERT.CGVPO", &result);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(result, PE_NO_ERROR);
    ASSERT_EQ(program->getCodeCount(), 2u);
    // The source is passed before the binary in the call, yet the binary becomes block 0 and the
    // source block 1.
    const PShaderProgramCode* first = program->getCode(0);
    EXPECT_EQ(first->getCodeType(), &PShaderProgramCodeType::cgBinary);
    ASSERT_EQ(first->getCodeSize(), binary.size());
    // Compared as a string of known length, since a C string comparison would stop at the zero
    // byte.
    EXPECT_EQ(std::string((const char*)first->getCode(), binary.size()), binary);
    EXPECT_EQ(first->getStreamCount(), 0u) << "no handler reads binaries";
    const PShaderProgramCode* second = program->getCode(1);
    EXPECT_EQ(second->getCodeType(), &PShaderProgramCodeType::cgSource);
    EXPECT_EQ(second->getStreamCount(), 3u);

    // The binary alone is a program too.
    EXPECT_NE(create("binaryOnly", nullptr, "ASSETS/GAMEDATA/SHADERS/COMPILED/LIT_VERT.CGVPO", &result), nullptr);
    EXPECT_EQ(result, PE_NO_ERROR);
}

TEST_F(CgHandlerTest, FailuresLeaveNothingInTheDatabase) {
    folder.write("Assets/GameData/Shaders/EMPTY.CGVPO", "");
    // The closing brace is left out on purpose, so the file can be read but does not compile.
    folder.write("Assets/GameData/Shaders/BROKEN.CGV", "float4 main(float4 p : POSITION) : POSITION { return p; ");
    struct Case {
        const char* id;
        const char* source;
        const char* binary;
        PResult result;
    };
    // Each row fails for a different reason: no file named at all, no object name, files that do
    // not exist, and a binary without content.
    const Case cases[] = {
        {"a", nullptr, nullptr, PE_NULL_POINTER},
        {nullptr, "ASSETS/GAMEDATA/SHADERS/LIT_VERT.CGV", nullptr, PE_NULL_POINTER},
        {"b", "ASSETS/GAMEDATA/SHADERS/MISSING.CGV", "ASSETS/GAMEDATA/SHADERS/MISSING.CGVPO", PE_FILE_NOT_FOUND},
        {"c", nullptr, "ASSETS/GAMEDATA/SHADERS/EMPTY.CGVPO", PE_INSUFFICIENT_DATA}, // an empty binary alone
    };
    for (const Case& c : cases) {
        // Preset to success, so the expected error can only come from the call.
        PResult result = PE_NO_ERROR;
        EXPECT_EQ(create(c.id, c.source, c.binary, &result), nullptr) << (c.id != nullptr ? c.id : "null");
        EXPECT_EQ(result, c.result) << (c.id != nullptr ? c.id : "null");
        // A failed creation must leave its name free. The null id is skipped because there is no
        // name to look up.
        EXPECT_TRUE(c.id == nullptr || !database->isNameInUse(c.id));
    }
    // An empty binary beside a source: the source alone.
    PResult result = PE_UNKNOWN_ERROR;
    // The same empty file that fails on its own in case c is passed over here, leaving a count of
    // one block.
    PShaderProgram* program =
        create("d", "ASSETS/GAMEDATA/SHADERS/LIT_VERT.CGV", "ASSETS/GAMEDATA/SHADERS/EMPTY.CGVPO", &result);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->getCodeCount(), 1u);
    // The name d now belongs to the program just made, so a second creation under it is refused,
    // even with a good source.
    EXPECT_EQ(create("d", "ASSETS/GAMEDATA/SHADERS/LIT_VERT.CGV", nullptr, &result), nullptr);
    EXPECT_EQ(result, PE_DUPLICATE_NAME);

    // A program that does not compile is made all the same, with empty lists.
    program = create("e", "ASSETS/GAMEDATA/SHADERS/BROKEN.CGV", nullptr, &result);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(result, PE_NO_ERROR);
    // Creation reports success although inspection found nothing, so a caller sees the compile
    // failure only through the empty lists or, as in the next check, by inspecting the block
    // directly.
    EXPECT_EQ(program->getCode(0)->getStreamCount(), 0u);
    EXPECT_EQ(PCoreGLCgHandler::getHandler().inspectCodeBlock(program->getCode(0)), PE_UNKNOWN_ERROR);
}

// A compressed shader file is decoded as it is read; one whose checks fail makes no program, even beside
// a sound file.
TEST_F(CgHandlerTest, DamagedCompressedFilesMakeNoProgram) {
    // A gzip member with one stored block around the source.
    const std::string text(VERTEX_SOURCE);
    // The length is explicit because these bytes include zeros, which would end a C string early.
    std::string packed("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\xFF\x01", 11);
    const uint16_t length = (uint16_t)text.size();
    // A stored block opens with its 16-bit length and the complement of that length, low byte
    // first. A length of 0x0300 would be written as 00 03 FF FC. The text must therefore stay
    // below 65536 bytes.
    for (uint16_t half : {length, (uint16_t)~length}) {
        packed += (char)(half & 0xFF);
        packed += (char)(half >> 8);
    }
    packed += text;
    // The gzip trailer is the CRC-32 of the unpacked text and then its size, four bytes each, low
    // byte first.
    for (uint32_t word : {crc32Update(0, text.data(), text.size()), (uint32_t)text.size()}) {
        for (int shift = 0; shift < 32; shift += 8) {
            packed += (char)(word >> shift);
        }
    }
    std::string wrongCrc = packed;
    // Eight bytes from the end is the first byte of the CRC. Flipping one bit there leaves the
    // text and the size intact, so only the checksum comparison can fail.
    wrongCrc[wrongCrc.size() - 8] ^= 0x20;
    folder.write("Assets/GameData/Shaders/PACKED.CGV", packed);
    folder.write("Assets/GameData/Shaders/WRONGCRC.CGV", wrongCrc);
    // Taking 5 bytes off leaves 3 of the 8 trailer bytes: the text is complete but its checksum is
    // not, which must count as missing data, not as corrupt data.
    folder.write("Assets/GameData/Shaders/CUT.CGV", packed.substr(0, packed.size() - 5));
    // Half the length ends inside the stored text, well before the trailer.
    folder.write("Assets/GameData/Shaders/Compiled/CUT.CGVPO", packed.substr(0, packed.size() / 2));

    PResult result = PE_UNKNOWN_ERROR;
    PShaderProgram* program = create("packed", "ASSETS/GAMEDATA/SHADERS/PACKED.CGV", nullptr, &result);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(result, PE_NO_ERROR);
    // Three streams show that the unpacked text reached the compiler, not the packed bytes.
    EXPECT_EQ(program->getCode(0)->getStreamCount(), 3u);

    // In the last row the source is the file that has just worked, so the failure comes from the
    // cut binary alone. An empty binary beside a source is skipped; a damaged one is not.
    const struct {
        const char* id;
        const char* source;
        const char* binary;
        PResult result;
    } cases[] = {
        {"wrong crc", "ASSETS/GAMEDATA/SHADERS/WRONGCRC.CGV", nullptr, PE_CORRUPT_DATA},
        {"cut source", "ASSETS/GAMEDATA/SHADERS/CUT.CGV", nullptr, PE_INSUFFICIENT_DATA},
        {"cut binary beside a sound source", "ASSETS/GAMEDATA/SHADERS/PACKED.CGV",
         "ASSETS/GAMEDATA/SHADERS/COMPILED/CUT.CGVPO", PE_INSUFFICIENT_DATA},
    };
    for (const auto& c : cases) {
        result = PE_NO_ERROR;
        EXPECT_EQ(create(c.id, c.source, c.binary, &result), nullptr) << c.id;
        EXPECT_EQ(result, c.result) << c.id;
        EXPECT_FALSE(database->isNameInUse(c.id)) << c.id;
    }
}

// Every compile names the depth-texture spellings; the vertex profile's options go after -profileopts.
TEST_F(CgHandlerTest, CompilesPassTheOptionsOfTheProfile) {
    // Added to the ARBVP1 options only, which lets the output show whose options a compile used.
    // The same object is passed to removeCompileOption below, so that later compiles for this
    // profile do not define EXTRA.
    PCgCompileOption extra;
    extra.text = "-DEXTRA=3";
    ASSERT_EQ(PUtilityCg::addCompileOption(CG_PROFILE_ARBVP1, &extra), PE_NO_ERROR);
    const PCgCompileOption* options = PUtilityCg::getCompileOptions(CG_PROFILE_ARBVP1);
    ASSERT_NE(options, nullptr);
    // The option registered at start-up is still at the front after the new one is added. Its
    // profileOption of 1 sends it behind -profileopts.
    EXPECT_STREQ(options->text, "MaxLocalParams=256");
    EXPECT_EQ(options->profileOption, 1);

    PShaderProgramCode code;
    const char text[] = "float4 main(float4 p : POSITION) : POSITION { return p * EXTRA; }";
    // This block names its own profile, unlike those made from files, and belongs to no database.
    ASSERT_EQ(code.setCode(text, sizeof(text), &PShaderProgramCodeType::cgSource, PShaderProgramCode::KIND_VERTEX,
                           CG_PROFILE_VP40),
              PE_NO_ERROR);
    CGcontext context = cgCreateContext();
    // With usable true the block's own VP40 is compiled; with false the compile falls back to
    // ARBVP1 for a vertex program.
    for (bool usable : {true, false}) {
        CGprogram program = nullptr;
        PCoreGLCgHandler::compileProgram(&code, context, &program, usable);
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(cgGetProgramProfile(program), usable ? CG_PROFILE_VP40 : CG_PROFILE_ARBVP1);
        const std::string glsl = cgGetProgramString(program, CG_COMPILED_PROGRAM);
        EXPECT_NE(glsl.find("#define texDepth2D tex2D\n#define texDepth2Dproj tex2Dproj\n"), std::string::npos);
        // Compares two truth values: the define must be found exactly when the fallback profile
        // was used.
        EXPECT_EQ(glsl.find("#define EXTRA 3\n") != std::string::npos, !usable) << "options of ARBVP1 only";
        cgDestroyProgram(program);
    }
    EXPECT_EQ(PUtilityCg::removeCompileOption(CG_PROFILE_ARBVP1, &extra), PE_NO_ERROR);
    // A block of neither kind and no profile is not compiled.
    ASSERT_EQ(code.setCode(text, sizeof(text), &PShaderProgramCodeType::cgSource, PShaderProgramCode::KIND_UNKNOWN,
                           CG_PROFILE_UNKNOWN),
              PE_NO_ERROR);
    // Starts as a made-up non-null handle that is never used as a program, so the null afterwards
    // shows that compileProgram cleared it.
    CGprogram program = reinterpret_cast<CGprogram>(&code);
    PCoreGLCgHandler::compileProgram(&code, context, &program, true);
    EXPECT_EQ(program, nullptr);
    cgDestroyContext(context);
}

} // namespace
