/*
 * Tests shader groups through their whole life: setting up parameters, streams and passes, saving
 * and loading, cloning, merging definitions from programs, and owning shaders. Most comparisons go
 * through describe(), which turns a group into text, so a loaded or cloned group can be held
 * against its source in one check. The fixture supplies a one-pass group loaded from XML
 * attributes and a group filled by hand with many kinds of content. Links are followed by placing
 * their targets in a second database and reading that database's reference count. Setting a count
 * comes before filling the slots it makes.
 */
#include "engine/render/shading/tests/ShadingTest.h"

#include <cstdio>
#include <string>

#include "engine/core/database/PLinkHandler.h"
#include "engine/core/types/PHashName.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/interface/PShaderContext.h"
#include "engine/render/shading/PShaderParameterCustomSource.h"
#include "engine/render/shading/PShaderParameterObject.h"
#include "engine/render/shading/PShaderProgram.h"
#include "engine/scene/nodes/PLightNode.h"
#include "testing/PrintCapture.h"

namespace VRDX::Testing {

namespace {

std::string text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string text(const char* format, ...) {
    // Output beyond 511 characters is cut off by vsnprintf, not overrun, so one call should format
    // one or two lines and longer text be joined from several calls. The attribute on the
    // declaration lets the compiler check the arguments against the format.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

std::string idOf(const PObject* object) {
    // Gives "-" for null, so an unset link still prints and %s gets a real string. Comparing ids
    // rather than addresses lets a link in a reloaded group match the original's.
    return object != nullptr ? object->getID() : "-";
}

std::string face(const PStencilFace& f) {
    // The order is compare, reference, compare mask, fail, depth fail, pass, write mask, with the
    // reference and masks in hex. So "4/4/5/2/3/0/6" means compare 4, reference 4, mask 5,
    // operations 2, 3 and 0, and write mask 6.
    return text("%u/%x/%x/%u/%u/%u/%x", f.compare, f.reference, f.compareMask, f.fail, f.depthFail, f.pass,
                f.writeMask);
}

// Everything a group holds that a scene file carries, as one text to compare.
std::string describe(const PShaderGroup* group) {
    // The group's own id is left out, so groups with different ids can still compare equal. The
    // tests search for pieces of this text, so a change to a format string here must be carried
    // into their expected strings.
    std::string out =
        text("sorting %d priority %08x parameters %u streams %u passes %u flags %llx union %x\n",
             group->getInstancesRequireSorting(), group->getDefaultRenderSortPriority(),
             group->getParameterCount(), group->getStreamCount(), group->getPassCount(),
             (unsigned long long)group->getMask(), group->getPassConfigUnion());
    for (uint32_t i = 0; i < group->getParameterCount(); i++) {
        const PShaderParameterDefinition* d = group->getParameterDefinition(i);
        out += text("def %s %u %u", d->name != nullptr ? d->name : "-", d->type, d->format);
        const PShaderParameterValue* v = group->findParameterValue(i);
        // A parameter without a value ends its line right after the format, which is how the tests
        // recognise one. For a value, the first four floats and the last are printed, so a matrix
        // that lost its tail is noticed without listing all sixteen.
        if (v != nullptr) {
            out += text(" = %u %u [%g %g %g %g .. %g] tex %s light %s object %s", v->type, v->format,
                        v->data[0], v->data[1], v->data[2], v->data[3], v->data[15], idOf(v->texture).c_str(),
                        idOf(v->light).c_str(), idOf(v->object).c_str());
        }
        out += "\n";
    }
    for (uint32_t i = 0; i < group->getStreamCount(); i++) {
        const PShaderStreamDefinition* s = group->getStreamDefinition(i);
        out += text("stream %s %s\n", s->name, s->renderType->getName());
    }
    for (uint32_t i = 0; i < group->getPassCount(); i++) {
        const PShaderGroupPass* p = group->getPass(i);
        const PShaderPassStates& s = p->getStates();
        out +=
            text("pass %s %s override %x config %x targets %x clear %x\n",
                 idOf(p->getVertexProgram()).c_str(), idOf(p->getFragmentProgram()).c_str(),
                 p->getOverrideMask(), p->getPassConfigMask(), p->getRenderTargetMask(), p->getClearMask());
        out += text(" blend %u %u %u eq %u %u alpha %u %u %g dither %u %u depth %u %u %u cull %u fill %u\n",
                    s.blendEnable, s.blendSource, s.blendDestination, s.blendEquationColour,
                    s.blendEquationAlpha, s.alphaTestEnable, s.alphaTestFunction, s.alphaTestReference,
                    s.alphaToDitherEnable, s.alphaToDitherLevel, s.depthTestEnable, s.depthTestFunction,
                    s.depthMaskEnable, s.cullType, s.polygonFill);
        out += text(" offset %u %g %g mask %u%u%u%u stencil %u %s %s point %g %x normalize %u line %g\n",
                    s.polygonOffsetEnable, s.polygonOffsetFactor, s.polygonOffsetUnits, s.colourMask[0],
                    s.colourMask[1], s.colourMask[2], s.colourMask[3], s.stencilMode,
                    face(s.stencilFront).c_str(), face(s.stencilBack).c_str(), s.pointSize,
                    s.pointTexCoordMask, s.normalizeEnable, s.lineWidth);
        // Bit t of the mask stands for target t, and only targets whose bit is set are printed.
        // What an unused slot holds does not affect the comparison.
        for (uint32_t t = 0; t < PShaderGroupPass::RENDER_TARGET_COUNT; t++) {
            if ((p->getRenderTargetMask() & (1u << t)) != 0) {
                const PRenderTargetRecord& r = p->getRenderTarget(t);
                out += text(" target %u %s %u %u\n", t, idOf(r.texture).c_str(), r.face, r.mip);
            }
        }
    }
    // Follows the group's list from its head, so the order of the shaders is compared as well as
    // their ids and table sizes.
    for (const PShader* shader = group->getFirstShader(); shader != nullptr;
         shader = shader->getNextShader()) {
        out +=
            text("shader %s %u %u\n", shader->getID(), shader->getStreamCount(), shader->getParameterCount());
    }
    return out;
}

PShaderProgram* makeProgram(PDatabase* database, const char* id) {
    // The EXPECT reports a program that could not be created but does not stop the test; the
    // caller goes on with the null it gets back.
    PShaderProgram* program = database->createObject<PShaderProgram>(id, nullptr);
    EXPECT_NE(program, nullptr) << id;
    return program;
}

} // namespace

// Fixture for the group tests. loadPass() goes through the XML loader to see how attributes are
// read, while buildRichGroup() uses the setters to get a group worth saving, copying or cloning.
class ShaderGroupTest : public ShadingTest {
protected:
    // Loads a group with one pass of the given attributes (and children); the group, or null when the
    // load failed (with the expected code).
    const PShaderGroupPass* loadPass(const std::string& attributes, const std::string& children = "",
                                     PResult expected = PE_NO_ERROR) {
        // The header declares no parameters or streams, so the pass is the only child and a
        // failure points at the given attributes. What comes back is the pass itself, from which
        // getGroup() leads to its group; it is null when the database holds no group "g".
        PDatabase* loaded = nullptr;
        const std::string element =
            "<SHADERGROUP id=\"g\" parameterCount=\"0\" parameterSavedCount=\"0\" "
            "parameterStreamCount=\"0\" defaultRenderSortPriority=\"0\" passCount=\"1\" >\n"
            "<SHADERGROUPPASS " +
            attributes + (children.empty() ? " />\n" : " >\n" + children + "</SHADERGROUPPASS>\n") +
            "</SHADERGROUP>";
        EXPECT_EQ(loadXml(element, &loaded), expected) << attributes;
        const PShaderGroup* group = castTo<PShaderGroup>(loaded->findObject("g"));
        return group != nullptr ? group->getPass(0) : nullptr;
    }

    // A group with a bit of everything a file carries.
    PShaderGroup* buildRichGroup() {
        // The order fixes the indices used later: "time" is parameter 2. The kinds differ on
        // purpose: a vector, a texture, a shared object, a light, a full matrix and a
        // half-precision pair. "unset" is given no value, so its absence has to survive saving
        // too.
        PShaderGroup* group =
            makeGroup("rich", {{"tint", SHADER_PARAMETER_COLOR, DATA_TYPE_FLOAT4},
                               {"diffuseMap", SHADER_PARAMETER_TEXTURE, DATA_TYPE_NONE},
                               {"time", SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT},
                               {"lamp", SHADER_PARAMETER_LIGHT_POSITION_OS, DATA_TYPE_FLOAT4},
                               {"bones", SHADER_PARAMETER_TEXTURE_MATRIX, DATA_TYPE_FLOAT4X4},
                               {"soft", SHADER_PARAMETER_CONSTANT, DATA_TYPE_HALF2},
                               {"unset", SHADER_PARAMETER_EYE_POSITION_WS, DATA_TYPE_FLOAT4}});
        PTexture* texture = make<PTexture>("checker");
        PTexture* target = make<PTexture>("target");
        PShaderParameterObject* time = make<PShaderParameterObject>("clock");
        time->type = SHADER_PARAMETER_CONSTANT;
        time->format = DATA_TYPE_FLOAT;
        time->data[0] = 12.5f;
        PLightNode* light = make<PLightNode>("sun");
        const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        float bones[16];
        for (int i = 0; i < 16; i++) {
            // Gives 0, -0.5, -1 and so on down to -7.5 at index 15. No two elements are equal, so
            // a shifted or transposed matrix shows. The first is a negative zero, which prints as
            // "-0".
            bones[i] = (float)i * -0.5f;
        }
        // 1.5 and -3 are exact in half precision, so storing them in a HALF2 parameter loses
        // nothing and the text comparison can be exact.
        const float soft[2] = {1.5f, -3.0f};
        EXPECT_EQ(group->setParameterVector("tint", tint), PE_NO_ERROR);
        EXPECT_EQ(group->setParameterTexture("diffuseMap", group, texture), PE_NO_ERROR);
        EXPECT_EQ(group->setParameterObject("time", group, time), PE_NO_ERROR);
        EXPECT_EQ(group->setParameterLight("lamp", group, light), PE_NO_ERROR);
        EXPECT_EQ(group->setParameterValue("bones", bones), PE_NO_ERROR);
        EXPECT_EQ(group->setParameterValue("soft", soft), PE_NO_ERROR);

        EXPECT_EQ(group->setStreamCount(2), PE_NO_ERROR);
        EXPECT_EQ(group->setStreamDefinition(0, "position", &PRenderDataType::vertex), PE_NO_ERROR);
        EXPECT_EQ(group->setStreamDefinition(1, "uv", &PRenderDataType::st), PE_NO_ERROR);
        EXPECT_EQ(group->addFlag(PRenderFlag::findOrCreate("decal", true)), PE_NO_ERROR);
        EXPECT_EQ(group->addFlag(PRenderFlag::findOrCreate("shadow", true)), PE_NO_ERROR);
        group->setInstancesRequireSorting(true);
        // The top bit is set and so is the lowest, so a priority cut short or read as a small
        // signed number would come back changed.
        group->setDefaultRenderSortPriority(0xA0000001u);

        // The passes must exist before getPass() can return them. The pointers below are taken
        // only after the count is final, because a later change of the count may move the passes.
        EXPECT_EQ(group->setPassCount(2), PE_NO_ERROR);
        PLinkHandler* handler = PLinkHandler::getDefault();
        PShaderGroupPass* first = group->getPass(0);
        EXPECT_EQ(first->setVertexProgram(group, makeProgram(database, "vp"), handler), PE_NO_ERROR);
        EXPECT_EQ(first->setFragmentProgram(group, makeProgram(database, "fp"), handler), PE_NO_ERROR);
        first->setBlend(true, BLEND_ONE, BLEND_ONE_MINUS_SRC_COLOR);
        first->setBlendEquation(BLEND_EQUATION_REVERSE_SUBTRACT, BLEND_EQUATION_MAX);
        first->setDepthTest(true, COMPARE_LEQUAL);
        first->setDepthMask(false);
        first->setCullFace(CULL_CW);
        first->setPolygonOffset(true, -1.5f, 2.0f);
        PStencilFace front;
        front.compare = COMPARE_EQUAL;
        front.reference = 3;
        front.compareMask = 0xF0;
        front.fail = STENCIL_OP_ZERO;
        front.depthFail = STENCIL_OP_INCR_WRAP;
        front.pass = STENCIL_OP_REPLACE;
        front.writeMask = 0x0F;
        // The back face starts as a copy of the front and differs in two fields, enough to show a
        // loader or copier that swaps the faces or writes one over both.
        PStencilFace back = front;
        back.compare = COMPARE_NOTEQUAL;
        back.pass = STENCIL_OP_INVERT;
        first->setStencilTwoSided(1, front, back);
        // One colour target and the depth target share a texture but differ in face and mip, so
        // the two records cannot be confused when they are read back.
        EXPECT_EQ(first->setRenderTarget(group, 1, target, 2, 3, handler), PE_NO_ERROR);
        EXPECT_EQ(first->setDepthTarget(group, target, 0, 1, handler), PE_NO_ERROR);
        first->setClearMask(0xB);

        // This pass sets the states the first leaves alone, so between them the round trip covers
        // most of what a pass can hold. Stencil is set in both, two-sided in the first and
        // one-sided here.
        PShaderGroupPass* second = group->getPass(1);
        second->setAlphaTest(true, COMPARE_GREATER, 0.25f);
        second->setAlphaToDither(true, 3);
        second->setPolygonFill(POLYGON_FILL_LINE);
        second->setColorMask(true, false, true, false);
        second->setStencil(true, front);
        second->setPointSize(4.0f);
        second->setPointTexCoordMask(0x5);
        second->setNormalize(true);
        second->setLineWidth(2.5f);
        // The first pass keeps the default mask of 1, so the group's union of the two is 1 | 6 =
        // 7, which describe() prints in its first line.
        second->setPassConfigMask(0x6);

        // Attached last, when the group has 2 streams and 7 parameters. The shader takes over
        // these counts, and describe() prints them.
        EXPECT_EQ(group->attachShader(make<PTestShader>("glShader")), PE_NO_ERROR);
        return group;
    }
};

// Attributes that belong together count only when all of them are present. blendEnable and
// blendSource without blendDest leave the override bit clear and the states at their defaults, "0
// 6 7". A name that is present but unknown still completes its set: NOT_A_FACTOR raises bit 0x1
// and is read as factor 1.
TEST_F(ShaderGroupTest, AStateGroupIsTakenOnlyWhole) {
    const struct {
        const char* attributes;
        // Bits of the pass's override mask. Depth test and depth mask are separate sets, so giving
        // both yields 0x4 | 0x8 = 0xC; cull and fill likewise give 0x10 | 0x20 = 0x30.
        // depthTestEnable without its function yields 0.
        uint32_t overrides;
        const char* check; // what describe() shows of the first state line, or "" for nothing
    } cases[] = {
        {"blendEnable=\"1\" blendSource=\"ONE\"", 0x0, " blend 0 6 7 "},
        {"blendEnable=\"1\" blendSource=\"NOT_A_FACTOR\" blendDest=\"ZERO\"", 0x1, " blend 1 1 0 "},
        {"blendEquationColor=\"MAX\"", 0x0, "eq 0 0 "},
        {"alphaTestEnable=\"1\" alphaTestFunc=\"SOMETIMES\" alphaTestRef=\"0.5\"", 0x2, "alpha 1 7 0.5 "},
        {"alphaToDitherEnable=\"1\" alphaToDitherLevel=\"4\"", 0x4000, "dither 1 4 "},
        {"depthTestEnable=\"1\"", 0x0, "depth 0 1 1 "},
        {"depthTestEnable=\"0\" depthTestFunc=\"GEQUAL\" depthMaskEnable=\"0\"", 0xC, "depth 0 6 0 "},
        {"cullFaceType=\"CW\" polyFillType=\"DOTS\"", 0x30, "cull 2 fill 2"},
        {"cullFaceType=\"SIDEWAYS\" polyFillType=\"LINE\"", 0x30, "cull 0 fill 1"},
    };
    for (const auto& test : cases) {
        // Both masks are required of a pass, so they are added to each case; without them the load
        // would fail before the states could be looked at.
        const PShaderGroupPass* pass =
            loadPass(std::string(test.attributes) + " renderTargetMask=\"0\" clearMask=\"0\"");
        ASSERT_NE(pass, nullptr) << test.attributes;
        EXPECT_EQ(pass->getOverrideMask(), test.overrides) << test.attributes;
        EXPECT_NE(describe(pass->getGroup()).find(test.check), std::string::npos)
            << test.attributes << "\n"
            << describe(pass->getGroup());
    }
}

// Two-sided stencil needs every back and front attribute; "NONE" alone switches stencil off; one-sided
// stencil gives the back face the front's settings.
TEST_F(ShaderGroupTest, StencilModesNeedTheirFaces) {
    // Read back, this face is "1/1/2/1/7/6/3": LESS is 1, reference 1, mask 2, then ZERO 1, INVERT
    // 7, DECR_WRAP 6 and write mask 3.
    const std::string back =
        "2SidedStencilBackFunc=\"LESS\" 2SidedStencilBackRef=\"1\" 2SidedStencilBackMask=\"2\" "
        "2SidedStencilBackFailOp=\"ZERO\" 2SidedStencilBackZFailOp=\"INVERT\" "
        "2SidedStencilBackZPassOp=\"DECR_WRAP\" 2SidedStencilBackStencilMask=\"3\" ";
    // Lacks only the write mask, the smallest gap that must make the face incomplete. BOGUS is an
    // unknown operation and reads as 0, yet the attribute counts as given.
    const std::string frontWithoutMask =
        "2SidedStencilFrontFunc=\"GREATER\" 2SidedStencilFrontRef=\"4\" 2SidedStencilFrontMask=\"5\" "
        "2SidedStencilFrontFailOp=\"REPLACE\" 2SidedStencilFrontZFailOp=\"INCR_NO_WRAP\" "
        "2SidedStencilFrontZPassOp=\"BOGUS\" ";
    const std::string front = frontWithoutMask + "2SidedStencilFrontStencilMask=\"6\" ";
    const std::string masks = "renderTargetMask=\"0\" clearMask=\"0\"";
    const struct {
        std::string attributes;
        // Whether the pass takes over the stencil state. The mode is stored even where this is
        // false: two-sided with an incomplete face keeps mode 2, but both faces stay at their
        // defaults and the override bit stays clear.
        bool overridden;
        uint32_t mode;
        // The default face is "7/ffffffff/ffffffff/0/0/0/ffffffff". In the complete one-sided case
        // the front's text appears twice, because the back takes the same settings.
        const char* faces; // front, then back
    } cases[] = {
        {"stencilMode=\"NONE\" " + masks, true, 0,
         "7/ffffffff/ffffffff/0/0/0/ffffffff 7/ffffffff/ffffffff/0/0/0/ffffffff"},
        {"stencilMode=\"TWOSIDEDSTENCILTEST\" " + back + frontWithoutMask + masks, false, 2,
         "7/ffffffff/ffffffff/0/0/0/ffffffff 7/ffffffff/ffffffff/0/0/0/ffffffff"},
        {"stencilMode=\"TWOSIDEDSTENCILTEST\" " + front + masks, false, 2,
         "7/ffffffff/ffffffff/0/0/0/ffffffff 7/ffffffff/ffffffff/0/0/0/ffffffff"},
        {"stencilMode=\"TWOSIDEDSTENCILTEST\" " + back + front + masks, true, 2,
         "4/4/5/2/3/0/6 1/1/2/1/7/6/3"},
        {"stencilMode=\"STENCILTEST\" " + front + masks, true, 1, "4/4/5/2/3/0/6 4/4/5/2/3/0/6"},
        {"stencilMode=\"STENCILTEST\" " + back + masks, false, 1,
         "7/ffffffff/ffffffff/0/0/0/ffffffff 7/ffffffff/ffffffff/0/0/0/ffffffff"},
    };
    for (const auto& test : cases) {
        const PShaderGroupPass* pass = loadPass(test.attributes);
        ASSERT_NE(pass, nullptr) << test.attributes;
        EXPECT_EQ(pass->overrides(PShaderGroupPass::OVERRIDE_STENCIL), test.overridden) << test.attributes;
        EXPECT_EQ(pass->getStates().stencilMode, test.mode) << test.attributes;
        EXPECT_EQ(face(pass->getStates().stencilFront) + " " + face(pass->getStates().stencilBack),
                  test.faces)
            << test.attributes;
    }
}

TEST_F(ShaderGroupTest, MasksAndRenderTargetsOfAPassFile) {
    // With either mask absent the load reports corrupt data and leaves no group to find, so
    // loadPass() returns null.
    EXPECT_EQ(loadPass("clearMask=\"0\"", "", PE_CORRUPT_DATA), nullptr) << "renderTargetMask is required";
    EXPECT_EQ(loadPass("renderTargetMask=\"0\"", "", PE_CORRUPT_DATA), nullptr) << "clearMask is required";
    const PShaderGroupPass* pass = loadPass("renderTargetMask=\"0\" clearMask=\"0\"");
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->getPassConfigMask(), 1u) << "the default";
    EXPECT_EQ(pass->getGroup()->getPassConfigUnion(), 1u);

    // The elements carry no target number. They are matched to the set bits from the lowest up: 18
    // is 2 + 16, so the first element goes to target 1 and the second to target 4, the depth
    // target.
    const char* targets = "<RENDERTARGET texture=\"#rt\" face=\"0\" mip=\"1\" />\n"
                          "<RENDERTARGET texture=\"#rt\" face=\"5\" mip=\"0\" />\n";
    pass = loadPass("renderTargetMask=\"18\" clearMask=\"3\" passConfigMask=\"6\"", targets);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->getRenderTarget(1).mip, 1u);
    EXPECT_EQ(pass->getRenderTarget(PShaderGroupPass::DEPTH_TARGET).face, 5u);
    EXPECT_EQ(pass->getClearMask(), 3u);
    // With a single pass, the group's union is that pass's own mask.
    EXPECT_EQ(pass->getGroup()->getPassConfigUnion(), 6u);
    // Two bits are set but only one element follows, so the second target has nothing to read.
    EXPECT_EQ(loadPass("renderTargetMask=\"18\" clearMask=\"3\"",
                       "<RENDERTARGET texture=\"#rt\" face=\"0\" mip=\"1\" />\n", PE_CORRUPT_DATA),
              nullptr)
        << "a set target without its element";
    EXPECT_EQ(loadPass("renderTargetMask=\"1\" clearMask=\"3\"",
                       "<RENDERTARGET texture=\"#rt\" face=\"0\" />\n", PE_CORRUPT_DATA),
              nullptr)
        << "a target without its mip";
}

TEST_F(ShaderGroupTest, AValueNoRowHoldsIsWrittenAsUnknownAndReadsAsTheDefault) {
    PShaderGroup* group = make<PShaderGroup>("g");
    ASSERT_EQ(group->setPassCount(1), PE_NO_ERROR);
    // None of the three values given here, 99, 8 and 3, has a name in its table. The setters
    // accept them, so the writer has to cope with numbers it cannot name.
    group->getPass(0)->setBlend(true, 99, BLEND_ZERO);
    group->getPass(0)->setDepthTest(true, 8);
    group->getPass(0)->setPolygonFill(3);
    const std::string saved = savedBytes(database, false);
    // BLEND_ZERO keeps its name beside the unknown source, so one bad value does not spoil the
    // rest of its set.
    EXPECT_NE(saved.find("blendSource=\"UNKNOWN\" blendDest=\"ZERO\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("depthTestFunc=\"UNKNOWN\""), std::string::npos);
    PDatabase* loaded = reloadBytes("again.vrdx", saved);
    const PShaderGroupPass* pass = castTo<PShaderGroup>(loaded->findObject("g"))->getPass(0);
    EXPECT_EQ(pass->getStates().blendSource, (uint32_t)BLEND_ONE);
    EXPECT_EQ(pass->getStates().depthTestFunction, (uint32_t)COMPARE_ALWAYS);
    EXPECT_EQ(pass->getStates().polygonFill, (uint32_t)POLYGON_FILL_SOLID);
    // Blend 0x1, depth test 0x4 and polygon fill 0x20 make 0x25. The attributes were written, if
    // only as UNKNOWN, so the sets are complete and the pass still overrides them with the default
    // values.
    EXPECT_EQ(pass->getOverrideMask(), 0x25u);
}

TEST_F(ShaderGroupTest, AGroupComesBackWholeThroughBothCodecs) {
    PShaderGroup* group = buildRichGroup();
    // Taken once before saving, so both codecs are held against the same text and a save that
    // altered the group would show in the comparison.
    const std::string expected = describe(group);
    for (bool binary : {true, false}) {
        PDatabase* loaded = reloadBytes(binary ? "binary.vrdx" : "text.vrdx", savedBytes(database, binary));
        const PShaderGroup* again = castTo<PShaderGroup>(loaded->findObject("rich"));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(describe(again), expected) << (binary ? "binary" : "XML");
        // describe() follows the links from the group outwards only, so the shader's pointer back
        // to its group is checked separately.
        EXPECT_EQ(again->getFirstShader()->getShaderGroup(), again);
        // describe() prints only the id of a shared object. Reading 12.5 through getEffective()
        // shows that parameter 2 is really linked to the reloaded object and that the object's own
        // data came back.
        EXPECT_EQ(again->findParameterValue(2)->getEffective()->data[0], 12.5f) << "the shared object";
    }
    // The newline right after the format proves that no value was written for it.
    EXPECT_NE(expected.find("def unset 17 3\n"), std::string::npos) << "a parameter without value stays so";
    EXPECT_NE(expected.find("[1.5 -3 0 0"), std::string::npos) << expected;
}

// Counts only claim: a count far beyond what follows fails on the missing child, having made room for no
// more than what arrived.
TEST_F(ShaderGroupTest, ClaimedCountsBeyondTheChildrenFail) {
    // One count at a time is set to two billion while the element has no children at all, so the
    // first child looked for is already absent. A count of -1 must end in the same error and not
    // be taken for a huge unsigned number.
    const char* counts[] = {
        "parameterCount=\"2000000000\" parameterSavedCount=\"0\" parameterStreamCount=\"0\" "
        "passCount=\"0\"",
        "parameterCount=\"0\" parameterSavedCount=\"2000000000\" parameterStreamCount=\"0\" "
        "passCount=\"0\"",
        "parameterCount=\"0\" parameterSavedCount=\"0\" parameterStreamCount=\"2000000000\" "
        "passCount=\"0\"",
        "parameterCount=\"0\" parameterSavedCount=\"0\" parameterStreamCount=\"0\" "
        "passCount=\"2000000000\"",
        "parameterCount=\"-1\" parameterSavedCount=\"0\" parameterStreamCount=\"0\" "
        "passCount=\"0\""};
    for (const char* attributes : counts) {
        EXPECT_EQ(loadXml(std::string("<SHADERGROUP id=\"g\" defaultRenderSortPriority=\"0\" ") + attributes +
                          " />"),
                  PE_CORRUPT_DATA)
            << attributes;
    }
}

// Passes kept by a new count keep their states and links (a link still waiting for its target too);
// passes dropped release theirs.
TEST_F(ShaderGroupTest, PassCountKeepsThePassesItKeeps) {
    // The programs live in a second database, so its reference count tells how many links the
    // passes hold: 2 after both are set, 2 after growing, then 1 and 0 as passes are dropped.
    PDatabase* other = createTestDatabase("other.vrdx");
    PShaderGroup* group = make<PShaderGroup>("g");
    ASSERT_EQ(group->setPassCount(2), PE_NO_ERROR);
    PLinkHandler* handler = PLinkHandler::getDefault();
    ASSERT_EQ(group->getPass(0)->setVertexProgram(group, makeProgram(other, "vp"), handler), PE_NO_ERROR);
    ASSERT_EQ(group->getPass(1)->setFragmentProgram(group, makeProgram(other, "fp"), handler), PE_NO_ERROR);
    group->getPass(1)->setCullFace(CULL_CCW);
    EXPECT_EQ(other->getReferenceCount(), 2u);
    // Read before the count grows. The check below expects exactly one more after setNormalize(),
    // so growing the pass list by itself must not count as a state change.
    const uint32_t changes = group->getStateChangeCounter();

    ASSERT_EQ(group->setPassCount(3), PE_NO_ERROR);
    EXPECT_STREQ(group->getPass(0)->getVertexProgram()->getID(), "vp");
    EXPECT_STREQ(group->getPass(1)->getFragmentProgram()->getID(), "fp");
    EXPECT_EQ(group->getPass(1)->getStates().cullType, (uint32_t)CULL_CCW);
    // An added pass starts with no overrides and with its group pointer set. Without that pointer,
    // a setter on the new pass could not raise the group's counter.
    EXPECT_EQ(group->getPass(2)->getOverrideMask(), 0u);
    EXPECT_EQ(group->getPass(2)->getGroup(), group);
    EXPECT_EQ(other->getReferenceCount(), 2u);
    group->getPass(2)->setNormalize(true);
    EXPECT_EQ(group->getStateChangeCounter(), changes + 1) << "the new passes count on their group";

    // Drops passes 1 and 2. Pass 1 held the link to "fp", so one reference goes; pass 0 keeps its
    // link to "vp" until the count reaches 0.
    ASSERT_EQ(group->setPassCount(1), PE_NO_ERROR);
    EXPECT_EQ(other->getReferenceCount(), 1u);
    ASSERT_EQ(group->setPassCount(0), PE_NO_ERROR);
    EXPECT_EQ(group->getPass(0), nullptr);
    EXPECT_EQ(other->getReferenceCount(), 0u);

    PDatabase* loaded = nullptr;
    // "#later" names an object that does not exist yet. The load still succeeds and the link waits
    // in the pass as a request.
    ASSERT_EQ(
        loadXml(
            "<SHADERGROUP id=\"w\" parameterCount=\"0\" parameterSavedCount=\"0\" parameterStreamCount=\"0\" "
            "defaultRenderSortPriority=\"0\" passCount=\"1\" >\n"
            "<SHADERGROUPPASS vertexProgram=\"#later\" renderTargetMask=\"0\" clearMask=\"0\" />\n"
            "</SHADERGROUP>",
            &loaded),
        PE_NO_ERROR);
    PShaderGroup* waiting = castTo<PShaderGroup>(loaded->findObject("w"));
    // A jump from 1 to 100 makes it likely that the passes need new storage, so a request that
    // still pointed at the old slot would fill the wrong memory.
    ASSERT_EQ(waiting->setPassCount(100), PE_NO_ERROR);
    // The program is created in the same database only now, and resolving the waiting requests
    // must find pass 0 at its present place.
    PShaderProgram* later = makeProgram(loaded, "later");
    ASSERT_EQ(PLinkResolver::resolveRequestsForDatabase(loaded), PE_NO_ERROR);
    EXPECT_EQ(waiting->getPass(0)->getVertexProgram(), later) << "the waiting link fills the moved pass";
}

// A link whose target is in a file not loaded yet is saved as it was asked for, not dropped.
TEST_F(ShaderGroupTest, LinksStillWaitingAreSavedAsRequested) {
    // No database named far.vrdx is loaded here, so every link in this text stays a request. The
    // cases cover texture, object and light links of parameter values and a program link of a
    // pass.
    PDatabase* loaded = nullptr;
    ASSERT_EQ(
        loadXml(
            "<SHADERGROUP id=\"g\" parameterCount=\"2\" parameterSavedCount=\"2\" parameterStreamCount=\"0\" "
            "defaultRenderSortPriority=\"0\" passCount=\"1\" >\n"
            "<SHADERINPUTDEFINITION name=\"map\" type=\"texture\" />\n"
            "<SHADERINPUTDEFINITION name=\"sun\" type=\"lightColor\" />\n"
            "<SHADERINPUT parameterID=\"0\" type=\"texture\" texture=\"far.vrdx#map\" object=\"far.vrdx#o\" "
            "/>\n"
            "<SHADERINPUT parameterID=\"1\" type=\"lightColor\" light=\"far.vrdx#sun\" />\n"
            "<SHADERGROUPPASS vertexProgram=\"far.vrdx#vp\" renderTargetMask=\"0\" clearMask=\"0\" />\n"
            "</SHADERGROUP>",
            &loaded),
        PE_NO_ERROR);
    // The saved text must repeat the file name and id as they were given. Writing only resolved
    // links would silently lose these four on a load followed by a save.
    const std::string saved = savedBytes(loaded, false);
    for (const char* link : {"texture=\"far.vrdx#map\"", "object=\"far.vrdx#o\"", "light=\"far.vrdx#sun\"",
                             "vertexProgram=\"far.vrdx#vp\""}) {
        EXPECT_NE(saved.find(link), std::string::npos) << link << "\n" << saved;
    }
    EXPECT_EQ(saved.find("fragmentProgram"), std::string::npos) << "a link never asked for is not written";
}

TEST_F(ShaderGroupTest, CopyPassCopiesStatesAndLinks) {
    PShaderGroup* group = buildRichGroup();
    // The group has passes 0 and 1, so 2 is just past the end and is refused before anything is
    // copied.
    EXPECT_EQ(group->copyPass(0, 2, PLinkHandler::getDefault()), PE_OUT_OF_RANGE);
    ASSERT_EQ(group->copyPass(0, 1, PLinkHandler::getDefault()), PE_NO_ERROR);
    const std::string all = describe(group);
    // Pass 1 had no programs before the copy and printed as "pass - -", so finding a second "pass
    // vp" already shows that the links were copied.
    const size_t first = all.find("pass vp");
    const size_t second = all.find("pass vp", first + 1);
    ASSERT_NE(second, std::string::npos) << all;
    // The first piece runs from one pass to the next, the second from there to the shader line
    // that follows the passes. Equal pieces mean equal programs, masks, states, stencil faces and
    // render targets.
    EXPECT_EQ(all.substr(first, second - first), all.substr(second, all.find("shader") - second));
}

// Definitions from two programs: streams unique by render type and the name after its last '.', parameters
// by name (unnamed ones by type and format), each program once; shared and custom parameters bound; the
// fragment programs' ids mixed into the priority.
TEST_F(ShaderGroupTest, BuildDefinitionsMergesWhatThePassProgramsDeclare) {
    PShaderProgram* vertex = makeProgram(database, "vp");
    PShaderProgram* fragment = makeProgram(database, "fp");
    PShaderProgram* extra = makeProgram(database, "fp2");
    PShaderProgramCode* a = vertex->addCode(nullptr);
    // Six streams with only five filled: the last stays without name and type. Neither it nor
    // "noType", which has a name but no render type, may reach the group.
    ASSERT_EQ(a->setStreamCount(6), PE_NO_ERROR);
    // This stream and the next both reduce to "position" with the vertex type and become one. The
    // third has the same short name but the normal type, so it stays a stream of its own.
    ASSERT_EQ(a->setStream(0, "IN.position", &PRenderDataType::vertex, DATA_TYPE_FLOAT3), PE_NO_ERROR);
    ASSERT_EQ(a->setStream(1, "position", &PRenderDataType::vertex, DATA_TYPE_FLOAT3), PE_NO_ERROR);
    ASSERT_EQ(a->setStream(2, "IN.position", &PRenderDataType::normal, DATA_TYPE_FLOAT3), PE_NO_ERROR);
    ASSERT_EQ(a->setStream(3, "IN.uv", &PRenderDataType::st, DATA_TYPE_FLOAT2), PE_NO_ERROR);
    ASSERT_EQ(a->setStream(4, "noType", nullptr, DATA_TYPE_FLOAT2), PE_NO_ERROR);
    ASSERT_EQ(a->setParameterCount(3), PE_NO_ERROR);
    ASSERT_EQ(a->setParameter(0, "time", SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT), PE_NO_ERROR);
    ASSERT_EQ(a->setParameter(1, "tint", SHADER_PARAMETER_COLOR, DATA_TYPE_FLOAT4), PE_NO_ERROR);
    PShaderProgramCode* b = fragment->addCode(nullptr);
    // Slot 2 is skipped by the named calls and filled below without a name. "tint" is declared by
    // both programs and must appear once.
    ASSERT_EQ(b->setParameterCount(5), PE_NO_ERROR);
    ASSERT_EQ(b->setParameter(0, "tint", SHADER_PARAMETER_COLOR, DATA_TYPE_FLOAT4), PE_NO_ERROR);
    ASSERT_EQ(b->setParameter(1, "diffuseMap", SHADER_PARAMETER_TEXTURE, DATA_TYPE_NONE), PE_NO_ERROR);
    ASSERT_EQ(b->setParameter(3, "wind", SHADER_PARAMETER_CUSTOM, DATA_TYPE_NONE), PE_NO_ERROR);
    ASSERT_EQ(b->setParameter(4, "gust", SHADER_PARAMETER_CUSTOM, DATA_TYPE_NONE), PE_NO_ERROR);
    // The definition is edited in place so that its name stays null. This one and unnamedB have
    // the same type and format, which is all that identifies them, so they merge into one entry.
    PShaderParameterDefinition* unnamedA =
        const_cast<PShaderParameterDefinition*>(a->getParameterDefinition(2));
    unnamedA->type = SHADER_PARAMETER_CONSTANT;
    unnamedA->format = DATA_TYPE_FLOAT;
    PShaderParameterDefinition* unnamedB =
        const_cast<PShaderParameterDefinition*>(b->getParameterDefinition(2));
    unnamedB->type = SHADER_PARAMETER_CONSTANT;
    unnamedB->format = DATA_TYPE_FLOAT;
    PShaderProgramCode* c = extra->addCode(nullptr);
    ASSERT_EQ(c->setParameterCount(1), PE_NO_ERROR);
    ASSERT_EQ(c->setParameter(0, "extra", SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT2), PE_NO_ERROR);

    // Its type and format differ from those the program declares for "time", a constant float. The
    // result can therefore show which of the two the group ends up with.
    PShaderParameterObject* clock = make<PShaderParameterObject>("clock");
    clock->type = SHADER_PARAMETER_TEXTURE_MATRIX;
    clock->format = DATA_TYPE_FLOAT4X4;
    // Static, so the registered record outlives the test body. The source named "wind" is a local
    // variable and has to be unregistered before the test returns.
    static PShaderSharedParameter shared;
    ASSERT_EQ(PShaderGroup::registerSharedParameter(&shared, "time", clock), PE_NO_ERROR);
    PShaderParameterCustomSource wind("wind", nullptr, PShaderParameterCustomSource::PER_SHADER_INSTANCE);
    ASSERT_EQ(PShaderParameterCustomSource::registerSource(&wind), PE_NO_ERROR);

    PShaderGroup* group = make<PShaderGroup>("g");
    // The group starts with a "uv" stream of its own. It keeps index 0, and the program's "IN.uv"
    // merges into it, so the final order is uv, position, position.
    ASSERT_EQ(group->setStreamCount(1), PE_NO_ERROR);
    ASSERT_EQ(group->setStreamDefinition(0, "uv", &PRenderDataType::st), PE_NO_ERROR);
    ASSERT_EQ(group->setPassCount(2), PE_NO_ERROR);
    PLinkHandler* handler = PLinkHandler::getDefault();
    ASSERT_EQ(group->getPass(0)->setVertexProgram(group, vertex, handler), PE_NO_ERROR);
    ASSERT_EQ(group->getPass(0)->setFragmentProgram(group, fragment, handler), PE_NO_ERROR);
    // The vertex program is used by both passes, so its declarations are met twice but may be
    // collected only once.
    ASSERT_EQ(group->getPass(1)->setVertexProgram(group, vertex, handler), PE_NO_ERROR);
    ASSERT_EQ(group->getPass(1)->setFragmentProgram(group, extra, handler), PE_NO_ERROR);
    // Attached before the definitions are built, when the group has no parameters yet. The shader
    // can only reach the final counts of 3 and 7 if buildDefinitions() passes them on.
    PTestShader* shader = make<PTestShader>("glShader");
    ASSERT_EQ(group->attachShader(shader), PE_NO_ERROR);

    ASSERT_EQ(group->buildDefinitions(), PE_NO_ERROR);
    std::string streams;
    for (uint32_t i = 0; i < group->getStreamCount(); i++) {
        streams += std::string(group->getStreamDefinition(i)->name) + "/" +
                   group->getStreamDefinition(i)->renderType->getName() + " ";
    }
    EXPECT_EQ(streams, "uv/ST position/Vertex position/Normal ");
    std::string parameters;
    // The expected order follows the passes: time, tint and the unnamed one from the vertex
    // program, then diffuseMap, wind and gust from the first fragment program, then extra from the
    // second.
    for (uint32_t i = 0; i < group->getParameterCount(); i++) {
        const PShaderParameterDefinition* d = group->getParameterDefinition(i);
        parameters += text("%s:%u:%u ", d->name != nullptr ? d->name : "-", d->type, d->format);
    }
    EXPECT_EQ(parameters, text("time:%u:%u tint:1:3 -:0:0 diffuseMap:3:37 wind:45:37 gust:45:37 extra:0:1 ",
                               SHADER_PARAMETER_TEXTURE_MATRIX, DATA_TYPE_FLOAT4X4))
        << "time takes the shared value's type and format";
    EXPECT_EQ(group->findParameterValue(0)->getEffective(), clock);
    // Both wind and gust are declared as custom, but only wind has a registered source. A custom
    // parameter without one is kept in the list with no value, and the build still succeeds.
    EXPECT_EQ(group->findParameterValue(4)->custom, &wind);
    EXPECT_EQ(group->findParameterValue(5), nullptr) << "no source of that name";
    EXPECT_EQ(shader->getStreamCount(), 3u) << "the shader is told the counts";
    EXPECT_EQ(shader->getParameterCount(), 7u);
    // Exclusive or gives the same result in any order, so the order of the passes does not change
    // the priority. The ids of the vertex programs do not enter it.
    EXPECT_EQ(group->getDefaultRenderSortPriority(), PShaderGroup::DEFAULT_PRIORITY ^
                                                         hashName("fp", NAME_HASH_SEED, 0) ^
                                                         hashName("fp2", NAME_HASH_SEED, 0))
        << "all 32 bits, the top four included";
    PShaderParameterCustomSource::unregisterSource(&wind);
}

TEST_F(ShaderGroupTest, CreateShaderGroupMakesOnePassGroupsOrNothing) {
    PDatabase* programs = createTestDatabase("programs.vrdx");
    PShaderProgram* vertex = makeProgram(programs, "decalV");
    PShaderProgram* fragment = makeProgram(programs, "decalF");
    PShaderProgramCode* code = fragment->addCode(nullptr);
    ASSERT_EQ(code->setParameterCount(1), PE_NO_ERROR);
    ASSERT_EQ(code->setParameter(0, "ColorSampler", SHADER_PARAMETER_TEXTURE, DATA_TYPE_NONE), PE_NO_ERROR);

    // Starts as an error, so the later comparison shows that success was really written.
    PResult result = PE_UNKNOWN_ERROR;
    PShaderGroup* group = Extra::createShaderGroup(vertex, fragment, database, "decal", &result);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(result, PE_NO_ERROR);
    ASSERT_EQ(group->getPassCount(), 1u);
    EXPECT_EQ(group->getPass(0)->getVertexProgram(), vertex);
    EXPECT_EQ(group->getPass(0)->getFragmentProgram(), fragment);
    // The caller never asks for definitions to be built, so finding the sampler at index 0 shows
    // that createShaderGroup() does it.
    EXPECT_EQ(group->getParameterIndex("ColorSampler"), 0);
    // The programs are in another database than the group, so their two links appear in its
    // reference count.
    EXPECT_EQ(programs->getReferenceCount(), 2u);

    // The same id in the same database is refused with a null group. The count staying at 2 shows
    // that links made on the way, if there were any, were released again.
    EXPECT_EQ(Extra::createShaderGroup(vertex, fragment, database, "decal", &result), nullptr);
    EXPECT_EQ(result, PE_OUT_OF_MEMORY) << "the id is taken: the group gets none";
    EXPECT_EQ(programs->getReferenceCount(), 2u) << "nothing is left of the refused group";
}

TEST_F(ShaderGroupTest, ShadersAreAttachedOnceAndOnlyInTheirDatabase) {
    PShaderGroup* group = make<PShaderGroup>("g");
    ASSERT_EQ(group->setParameterCount(2), PE_NO_ERROR);
    ASSERT_EQ(group->setPassCount(2), PE_NO_ERROR);
    group->getPass(1)->setPassConfigMask(0x2);
    PTestShader* shader = make<PTestShader>("s");
    PTestShader* second = make<PTestShader>("t");
    PDatabase* other = createTestDatabase("other.vrdx");
    // Lives in another database than the group. Attaching it must fail and leave both sides
    // untouched: no group on the shader and nothing in the group's list.
    PTestShader* stranger = make<PTestShader>("x", other);

    EXPECT_EQ(group->attachShader(stranger), PE_INVALID_VALUE);
    EXPECT_EQ(stranger->getShaderGroup(), nullptr);
    EXPECT_EQ(group->getFirstShader(), nullptr);
    // Attaching the same shader twice succeeds without listing it again. New shaders go to the
    // front, so after "s" and then "t" the list reads t, s.
    ASSERT_EQ(group->attachShader(shader), PE_NO_ERROR);
    ASSERT_EQ(group->attachShader(shader), PE_NO_ERROR);
    ASSERT_EQ(group->attachShader(second), PE_NO_ERROR);
    EXPECT_EQ(group->getFirstShader(), second);
    EXPECT_EQ(second->getNextShader(), shader);
    EXPECT_EQ(shader->getNextShader(), nullptr) << "listed once";
    EXPECT_EQ(shader->getParameterCount(), 2u);
    // Changing a count later reaches shaders that are already attached, not only those that come
    // after.
    ASSERT_EQ(group->setStreamCount(3), PE_NO_ERROR);
    EXPECT_EQ(shader->getStreamCount(), 3u);
    group->bringShaderToFront(&PTestShader::staticType);
    EXPECT_EQ(group->getFirstShader(), second) << "the first of the type is at the front already";

    // A pass is enabled when its config mask shares a bit with the context's. Pass 0 has the
    // default 1, and 1 & 2 is 0; pass 1 was given 2. An index past the last pass and a shader
    // without a group both give false.
    PShaderContext context(nullptr, nullptr, 0x2);
    EXPECT_FALSE(shader->isPassEnabled(&context, 0)) << "config 1 shares no bit with 2";
    EXPECT_TRUE(shader->isPassEnabled(&context, 1));
    EXPECT_FALSE(shader->isPassEnabled(&context, 2)) << "no such pass";
    EXPECT_FALSE(stranger->isPassEnabled(&context, 0)) << "no group";

    PShaderGroup* another = make<PShaderGroup>("h");
    // A shader belongs to one group at a time, so attaching it elsewhere takes it off the first
    // list.
    ASSERT_EQ(another->attachShader(second), PE_NO_ERROR);
    EXPECT_EQ(group->getFirstShader(), shader) << "a shader moving on leaves its old group's list";
    // Deleting a shader directly also takes it off its group's list, which would otherwise keep a
    // dangling head.
    delete shader;
    EXPECT_EQ(group->getFirstShader(), nullptr);
    // The two shaders destroyed by now are the one deleted above and "t", which had moved to this
    // group.
    delete another;
    EXPECT_EQ(PTestShader::destroyed, 2) << "a group takes its shaders with it";
}

// After the database's links resolve, each parameter with a shared parameter of its name is bound to it.
TEST_F(ShaderGroupTest, LoadedGroupsBindSharedParametersByName) {
    PShaderParameterObject* time = make<PShaderParameterObject>("time");
    // Differs from the color and float4 that the file declares, so the checks can show that the
    // definition takes over the shared parameter's type and format.
    time->type = SHADER_PARAMETER_CONSTANT;
    time->format = DATA_TYPE_FLOAT;
    // Static for the same reason as in the build test: the registration must not be left pointing
    // at a local that is gone.
    static PShaderSharedParameter record;
    ASSERT_EQ(PShaderGroup::registerSharedParameter(&record, "time", time), PE_NO_ERROR);
    PDatabase* loaded = nullptr;
    ASSERT_EQ(
        loadXml(
            "<SHADERGROUP id=\"g\" parameterCount=\"2\" parameterSavedCount=\"0\" parameterStreamCount=\"0\" "
            "defaultRenderSortPriority=\"0\" passCount=\"0\" >\n"
            "<SHADERINPUTDEFINITION name=\"time\" type=\"color\" format=\"float4\" />\n"
            "<SHADERINPUTDEFINITION name=\"Time\" type=\"color\" format=\"float4\" />\n"
            "</SHADERGROUP>",
            &loaded),
        PE_NO_ERROR);
    PShaderGroup* group = castTo<PShaderGroup>(loaded->findObject("g"));
    ASSERT_NE(group, nullptr);
    // The file carries no values at all, so this one can only come from the binding done by name
    // at the end of the load. "Time" differs in one letter's case and stays without a value.
    EXPECT_EQ(group->findParameterValue(0)->getEffective(), time);
    EXPECT_EQ(group->getParameterDefinition(0)->type, (uint32_t)SHADER_PARAMETER_CONSTANT);
    EXPECT_EQ(group->getParameterDefinition(0)->format, (uint32_t)DATA_TYPE_FLOAT);
    EXPECT_EQ(group->findParameterValue(1), nullptr) << "names compare byte for byte";
    // Runs the binding again on a group that has it already; the parameter must keep pointing at
    // the same object.
    EXPECT_EQ(group->fixup(), PE_NO_ERROR) << "a second fix-up changes nothing";
    EXPECT_EQ(group->findParameterValue(0)->getEffective(), time);
}

// A shader that cannot size its tables to its group's fails the group's load and its clone: the group would
// hold a shader with fewer parameter slots than it has parameters.
TEST_F(ShaderGroupTest, AShaderWithoutRoomForTheGroupsParametersFailsTheLoadAndTheClone) {
    // The shader's own element asks for one parameter, which fits. The failure comes when it is
    // told the group's count of two, so the load has to pass on the result of that step.
    EXPECT_EQ(
        loadXml(
            "<SHADERGROUP id=\"g\" parameterCount=\"2\" parameterSavedCount=\"0\" parameterStreamCount=\"0\" "
            "defaultRenderSortPriority=\"0\" passCount=\"0\" >\n"
            "<SHADERINPUTDEFINITION name=\"a\" type=\"color\" format=\"float4\" />\n"
            "<SHADERINPUTDEFINITION name=\"b\" type=\"color\" format=\"float4\" />\n"
            "<SMALLSHADER id=\"s\" streamCount=\"0\" parameterCount=\"1\" />\n"
            "</SHADERGROUP>"),
        PE_OUT_OF_MEMORY);

    PShaderGroup* group = makeGroup("h", {{"a", SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT4},
                                          {"b", SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT4}});
    ASSERT_NE(group, nullptr);
    PSmallShader* small = make<PSmallShader>("small");
    ASSERT_NE(small, nullptr);
    // The error does not undo the attachment. This leaves a listed shader whose table is too
    // small, just the state needed to see whether cloning reports the failure as well.
    EXPECT_EQ(group->attachShader(small), PE_OUT_OF_MEMORY);
    ASSERT_EQ(group->getFirstShader(), small) << "listed even so";
    // Starts as success, so the comparison below shows that the clone wrote its error and did not
    // merely return null.
    PResult result = PE_NO_ERROR;
    EXPECT_EQ(
        PDatabase::cloneObject(group, createTestDatabase("copy.vrdx"), PLinkHandler::getDefault(), &result),
        nullptr);
    EXPECT_EQ(result, PE_OUT_OF_MEMORY);
}

TEST_F(ShaderGroupTest, ACloneCopiesEverythingAndClonesItsShaders) {
    PShaderGroup* group = buildRichGroup();
    PDatabase* target = createTestDatabase("copy.vrdx");
    PResult result = PE_UNKNOWN_ERROR;
    PShaderGroup* copy =
        castTo<PShaderGroup>(PDatabase::cloneObject(group, target, PLinkHandler::getDefault(), &result));
    ASSERT_EQ(result, PE_NO_ERROR);
    ASSERT_NE(copy, nullptr);
    // The group's id is not part of the text, but the ids of its shaders and linked objects are,
    // so the cloned shader must have kept its id.
    EXPECT_EQ(describe(copy), describe(group));
    // Ownership decides what is duplicated: the group owns its shaders, so the copy gets its own
    // in the target database. Programs are only linked, so both groups point at the same one.
    EXPECT_NE(copy->getFirstShader(), group->getFirstShader());
    EXPECT_EQ(copy->getFirstShader()->getDatabase(), target);
    EXPECT_EQ(copy->getPass(0)->getVertexProgram(), group->getPass(0)->getVertexProgram())
        << "links are shared";
}

// Shader elements follow the passes inside the group element; an object of a type under SHADER that is no
// shader stays in the database, reported.
TEST_F(ShaderGroupTest, ShadersLoadIntoTheirGroup) {
    // Declared before the load so that it catches what the load prints. The final comparison is
    // against the whole output, so any further message fails the test too.
    PrintCapture capture;
    PDatabase* loaded = nullptr;
    ASSERT_EQ(
        loadXml(
            "<SHADERGROUP id=\"g\" parameterCount=\"0\" parameterSavedCount=\"0\" parameterStreamCount=\"0\" "
            "defaultRenderSortPriority=\"0\" passCount=\"0\" >\n"
            "<TESTSHADER id=\"s\" streamCount=\"2\" parameterCount=\"1\" />\n"
            "<STRAYSHADER id=\"p\" >\n<SHADERINPUT parameterID=\"0\" type=\"constant\" />\n</STRAYSHADER>\n"
            "<TESTSHADER id=\"t\" streamCount=\"0\" parameterCount=\"0\" />\n"
            "</SHADERGROUP>",
            &loaded),
        PE_NO_ERROR);
    const PShaderGroup* group = castTo<PShaderGroup>(loaded->findObject("g"));
    ASSERT_NE(group, nullptr);
    // Shaders are attached in file order, each at the front, so the last one read, "t", heads the
    // list. That "s" follows it shows that the stray object in between neither stopped the loading
    // nor entered the list.
    EXPECT_EQ(group->getFirstShader(), loaded->findObject("t"));
    EXPECT_EQ(group->getFirstShader()->getNextShader(), loaded->findObject("s"));
    // The file gives "s" two streams, but the group has none, and the group's count wins.
    EXPECT_EQ(group->getFirstShader()->getNextShader()->getStreamCount(), 0u) << "told the group's counts";
    // The stray object is not thrown away: it stays in the database under its id, as the type it
    // really has.
    EXPECT_NE(castTo<PShaderParameterObject>(loaded->findObject("p")), nullptr);
    EXPECT_EQ(
        capture.output,
        "PShaderGroup::load : Expected PShader object, found SHADERPARAMETEROBJECT whilst loading shaders\n");
}

} // namespace VRDX::Testing
