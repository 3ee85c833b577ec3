// The game's shader files as the content tool wrote them: each translates to GLSL that the reference
// compiler accepts, and each becomes an inspected program through the engine, with the parameters the
// game sets by name.

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/core/database/PLinkResolver.h"
#include "engine/render/shading/PShaderProgram.h"
#include "engine/render/shading/PUtilityCg.h"
#include "testing/cg/GlslValidator.h"
#include "tools/content/ShaderSources.h"
#include "tools/content/tests/ContentLoadTest.h"

namespace VRDX::Testing {

using Tools::ShaderSources;

namespace {

class ShaderSourceLoad : public ContentLoadTest {};

// The text read back from disk, not the table's copy, is what goes to the translator, so the
// shipped bytes themselves are validated. The file is opened in binary so that no line-ending
// conversion can upset the exact comparison. Both checks are EXPECTs, so one bad shader does not
// hide the results of those after it.
TEST_F(ShaderSourceLoad, EveryFileIsWrittenAndCompilesAsGlsl120) {
    for (uint32_t i = 0; i < ShaderSources::FILE_COUNT; i++) {
        const ShaderSources::File& file = ShaderSources::FILES[i];
        std::ifstream in(contentFolder() + "/" + ShaderSources::FOLDER + "/" + file.name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), file.text) << file.name;
        std::string messages;
        // file.vertex selects the stage to validate for, and the messages are printed only when
        // the check fails.
        EXPECT_TRUE(GlslValidator::translateAndValidate(text.str().c_str(), file.vertex, &messages))
            << file.name << "\n" << messages;
    }
}

// The names the game sets on each program, and their parameter types.
TEST_F(ShaderSourceLoad, ProgramsListTheParametersTheGameSets) {
    // What one program must report. The set makes the order of parameters irrelevant, while names,
    // types and the stream count must match exactly.
    struct Expected {
        const char* file;
        std::set<std::string> parameters; // "name:type"
        uint32_t streams;
    };
    const Expected expected[] = {
        {"DECAL_VERT.CGV", {"modelViewProj:modelviewproj"}, 2},
        {"DECAL_FRAG.CGF", {"lTexture:texture", "lfCol:constant"}, 1},
        {"2DIMAGE_VERT.CGV",
         {"lTransform0:constant", "lTransform1:constant", "lTransform2:constant", "lTransform3:constant"},
         3},
        {"2DIMAGE_FRAG.CGF", {"textureMap:texture", "flashAmmount:constant"}, 2},
        {"TEXT_FRAG.CGF", {"textureMap:texture", "strokeCol:constant"}, 2},
        {"PARTICLERENDERFRAG.CGF", {"diffuse:texture"}, 2},
        {"BLOOM_VERT.CGV", {"fUVOffset:constant"}, 2},
        {"BLOOM_FRAG_CLAMP.CGF", {"texture:texture", "vBloomSubtractor:constant"}, 1},
        {"BLUR_FRAG_COMPOSITE.CGF", {"texture:texture", "screenbuf:texture", "fBlurParameter:constant"}, 1},
        {"FINAL_COMP.CGF",
         {"screenbuffer:texture", "texture:texture", "fireLookup:texture", "vignette:texture", "fSepia:constant"},
         1},
        {"FEEDBACK.CGF", {"texture:texture", "turbulence:texture"}, 2},
    };
    PResult result = PE_NO_ERROR;
    const PDatabaseKey id = PDatabase::createDatabase("programs", ("file:" + contentFolder()).c_str(), &result);
    ASSERT_EQ(result, PE_NO_ERROR);
    // The lock is held just long enough to turn the key into a pointer. The loop then uses the
    // database unlocked, so it must not be deleted until the loop has ended.
    PDatabase* database = PLinkResolver::lockDatabase(id, false);
    ASSERT_NE(database, nullptr);
    database->unlock();
    for (const Expected& e : expected) {
        const std::string path = std::string("ASSETS/GAMEDATA/SHADERS/") + e.file;
        // The compiled name is the whole source name with PO added: DECAL_VERT.CGV gives
        // ASSETS/GAMEDATA/SHADERS/COMPILED/DECAL_VERT.CGVPO.
        const std::string binary = std::string("ASSETS/GAMEDATA/SHADERS/COMPILED/") + e.file + "PO";
        // The extension decides the kind: BLOOM_VERT.CGV is created as a vertex program,
        // BLOOM_FRAG_CLAMP.CGF as a fragment program.
        const bool vertex = std::string(e.file).find(".CGV") != std::string::npos;
        PShaderProgram* program =
            PUtilityCg::createShaderProgram(database, e.file, path.c_str(), binary.c_str(),
                                            vertex ? PShaderProgramCode::KIND_VERTEX : PShaderProgramCode::KIND_FRAGMENT,
                                            &result);
        ASSERT_NE(program, nullptr) << e.file;
        // Exactly one code object is required, so index 0 below covers the whole program.
        ASSERT_EQ(program->getCodeCount(), 1u) << "no precompiled files are shipped";
        const PShaderProgramCode* code = program->getCode(0);
        std::set<std::string> found;
        for (uint32_t i = 0; i < code->getParameterCount(); i++) {
            const PShaderParameterDefinition* definition = code->getParameterDefinition(i);
            // Builds the same "name:type" form as the table, for example "lfCol:constant", so that
            // the two sets compare directly.
            found.insert(std::string(definition->name) + ":" + getShaderParameterTypeName(definition->type));
        }
        // Whole sets are compared, so a parameter the table does not list fails the test just as a
        // missing one does. A new shader parameter therefore needs an entry above.
        EXPECT_EQ(found, e.parameters) << e.file;
        EXPECT_EQ(code->getStreamCount(), e.streams) << e.file;
    }
    EXPECT_EQ(PLinkResolver::deleteDatabase(id), PE_NO_ERROR);
}

} // namespace

} // namespace VRDX::Testing
