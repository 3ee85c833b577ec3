/*
 * Fills a database with the demo objects and leaves saving to SceneFile, which calls addObjects
 * once for each of the two files. addObjects makes the programs, textures and value object first,
 * then passes them to addTexturedShader and addOutlineShader, which wrap the same two programs in
 * separate groups. When an object cannot be made or a checked call fails, false travels back up
 * and SceneFile deletes the half-filled database.
 */
#include "tools/content/ShaderScene.h"

#include <cstring>

#include "engine/core/database/PLinkHandler.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/interface/PRenderFlag.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderParameterObject.h"
#include "engine/render/shading/PShaderProgram.h"
#include "tools/content/DemoTextures.h"
#include "tools/content/SceneFile.h"

namespace VRDX::Tools {

namespace {

// One input of a program. The name is the path in the Cg text, with the name of main's argument in
// front, as in "IN.position".
struct Stream {
    const char* name;
    uint32_t dataType;
    const PRenderDataType* renderType;
};

// One uniform of a program, under the name it has in the Cg text.
struct Parameter {
    const char* name;
    uint32_t type;
    uint32_t format;
};

// A program of one "CgSource" block (the text with its terminating zero) and its lists.
PShaderProgram* addProgram(PDatabase* database, const char* id, const char* source, uint32_t kind,
                           std::initializer_list<Stream> streams,
                           std::initializer_list<Parameter> parameters) {
    PShaderProgram* program = database->createObject<PShaderProgram>(id, nullptr);
    PShaderProgramCode* code = program != nullptr ? program->addCode(nullptr) : nullptr;
    // The tests run left to right: the null check guards the calls on code, and both counts are
    // set before the loops below fill the entries by index.
    if (code == nullptr ||
        code->setCode(source, (uint32_t)std::strlen(source) + 1, &PShaderProgramCodeType::cgSource, kind,
                      PShaderProgramCode::PROFILE_ANY) != PE_NO_ERROR ||
        code->setEntry("main") != PE_NO_ERROR ||
        code->setStreamCount((uint32_t)streams.size()) != PE_NO_ERROR ||
        code->setParameterCount((uint32_t)parameters.size()) != PE_NO_ERROR) {
        return nullptr;
    }
    uint32_t i = 0;
    for (const Stream& stream : streams) {
        if (code->setStream(i++, stream.name, stream.renderType, stream.dataType) != PE_NO_ERROR) {
            return nullptr;
        }
    }
    // Parameters are numbered from zero again, apart from the streams.
    i = 0;
    for (const Parameter& parameter : parameters) {
        if (code->setParameter(i++, parameter.name, parameter.type, parameter.format) != PE_NO_ERROR) {
            return nullptr;
        }
    }
    return program;
}

bool addTexturedShader(PDatabase* database, PShaderProgram* vertex, PShaderProgram* fragment,
                       PTexture* checker, PShaderParameterObject* fade) {
    PShaderGroup* group = Extra::createShaderGroup(vertex, fragment, database, "texturedShader", nullptr);
    if (group == nullptr) {
        return false;
    }
    // The fragment program multiplies by tint, so white leaves the texture's colours as they are.
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    PShaderGroupPass* pass = group->getPass(0);
    pass->setDepthTest(true, COMPARE_LEQUAL);
    pass->setCullFace(CULL_CCW);
    // The fragment program scales alpha by time as well. With time at 0.75, an opaque texel gets
    // alpha 0.75 and lets a quarter of the target show through.
    pass->setBlend(true, BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces depend on the order in which they are drawn.
    group->setInstancesRequireSorting(true);
    // The three names must match uniforms of the fragment program. The chain stops at the first
    // call that fails.
    return group->setParameterVector("tint", white) == PE_NO_ERROR &&
           group->setParameterTexture("diffuseMap", group, checker) == PE_NO_ERROR &&
           group->setParameterObject("time", group, fade) == PE_NO_ERROR &&
           group->addFlag(PRenderFlag::findOrCreate("opaque", true)) == PE_NO_ERROR;
}

bool addOutlineShader(PDatabase* database, PShaderProgram* vertex, PShaderProgram* fragment, PTexture* glow) {
    PShaderGroup* group = Extra::createShaderGroup(vertex, fragment, database, "outlineShader", nullptr);
    // The second pass starts as a copy of the first, which gives it the same programs. The copy is
    // made before either pass gets its own state, so the stencil marking below stays out of the
    // line pass.
    if (group == nullptr || group->setPassCount(2) != PE_NO_ERROR ||
        group->copyPass(0, 1, PLinkHandler::getDefault()) != PE_NO_ERROR) {
        return false;
    }
    PStencilFace front;
    front.reference = 1;
    front.pass = STENCIL_OP_REPLACE;
    // The back faces share the reference and the replace operation; they differ only when the
    // depth test fails, where the stored value is counted up and wraps to zero past its maximum.
    PStencilFace back = front;
    back.depthFail = STENCIL_OP_INCR_WRAP;
    PShaderGroupPass* mark = group->getPass(0);
    mark->setStencilTwoSided(1, front, back);
    // With colour and depth writes off, the stencil is what this pass leaves behind.
    mark->setColorMask(false, false, false, false);
    mark->setDepthMask(false);
    mark->setClearMask(0x8);
    if (mark->setRenderTarget(group, 0, glow, 0, 0, PLinkHandler::getDefault()) != PE_NO_ERROR) {
        return false;
    }
    PStencilFace test;
    // Pixels marked with 1 by the first pass fail this test, so lines appear only outside the
    // marked area.
    test.compare = COMPARE_NOTEQUAL;
    test.reference = 1;
    PShaderGroupPass* lines = group->getPass(1);
    lines->setStencil(true, test);
    lines->setPolygonFill(POLYGON_FILL_LINE);
    lines->setLineWidth(2.0f);
    // Negative offsets bring the lines nearer to the viewer than a surface at the same depth.
    lines->setPolygonOffset(true, -1.0f, -1.0f);
    lines->setPassConfigMask(0x3);
    return true;
}

bool addObjects(PDatabase* database) {
    // The lists repeat by hand what the Cg text declares, so a change to the inputs or uniforms
    // there needs the same change here.
    PShaderProgram* vertex =
        addProgram(database, "texturedV", ShaderScene::VERTEX_SOURCE, PShaderProgramCode::KIND_VERTEX,
                   {{"IN.position", DATA_TYPE_FLOAT3, &PRenderDataType::vertex},
                    {"IN.uv", DATA_TYPE_FLOAT2, &PRenderDataType::st}},
                   {{"modelViewProj", SHADER_PARAMETER_MODELVIEWPROJ, DATA_TYPE_FLOAT4X4}});
    PShaderProgram* fragment =
        addProgram(database, "texturedF", ShaderScene::FRAGMENT_SOURCE, PShaderProgramCode::KIND_FRAGMENT,
                   {{"IN.uv", DATA_TYPE_FLOAT2, &PRenderDataType::st}},
                   {{"diffuseMap", SHADER_PARAMETER_TEXTURE, DATA_TYPE_NONE},
                    {"tint", SHADER_PARAMETER_COLOR, DATA_TYPE_FLOAT4},
                    {"time", SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT}});
    PTexture* checker = DemoTextures::makeChecker(database, "checker");
    PTexture* glow = database->createObject<PTexture>("glowTarget", nullptr);
    PShaderParameterObject* fade = database->createObject<PShaderParameterObject>("fade", nullptr);
    // setFormat comes last, so it is reached only when glow exists, and it must succeed before the
    // image data is cleared below.
    if (vertex == nullptr || fragment == nullptr || checker == nullptr || glow == nullptr ||
        fade == nullptr || glow->setFormat(8, 8, 1, TEXEL_U8X4, 0) != PE_NO_ERROR) {
        return false;
    }
    // A render target's pixels are undefined until something draws into it: the file holds zeros, the same
    // bytes on every run.
    std::memset(glow->getImageData(0), 0, (size_t)glow->getImageSize(8, 8, 1));
    // Type and format equal those listed for "time" in the fragment program, which this object
    // feeds. A single float uses only data[0].
    fade->type = SHADER_PARAMETER_CONSTANT;
    fade->format = DATA_TYPE_FLOAT;
    fade->data[0] = 0.75f;
    fade->stamp();
    return addTexturedShader(database, vertex, fragment, checker, fade) &&
           addOutlineShader(database, vertex, fragment, glow);
}

} // namespace

// storeName matters only for gzip output, so false changes nothing here. Success adds two to
// fileCount.
bool ShaderScene::write(const std::string& root, int* fileCount) {
    return SceneFile::writeBinaryAndXml(root, "shaders.vrdx", SceneFile::BINARY, false, addObjects,
                                        fileCount);
}

} // namespace VRDX::Tools
