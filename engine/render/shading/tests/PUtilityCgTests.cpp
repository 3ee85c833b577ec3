// The Cg plug-ins' tables and conversions, and program creation through the handler list with stand-in
// handlers (the GL back end's handler has tests of its own).

#include <string>
#include <vector>

#include "engine/render/data/PRenderDataType.h"
#include "engine/render/shading/PCgHandler.h"
#include "engine/render/shading/PShaderParameterCustomSource.h"
#include "engine/render/shading/PShaderParameterObject.h"
#include "engine/render/shading/PShaderProgram.h"
#include "engine/render/shading/PUtilityCg.h"
#include "engine/render/shading/PUtilitySemantic.h"
#include "engine/render/shading/tests/ShadingTest.h"
#include "platform/cg/PCg.h"
#include "testing/PrintCapture.h"

namespace VRDX::Testing {

namespace {

TEST(CgProfiles, AreFoundByNameWithoutCaseAndByCode) {
    // The leading "Cg" is optional: "CgARBVP1" and "arbvp1" both lead to row 3, and the table
    // itself holds names without it, as "ARBFP1" in row 6 shows.
    EXPECT_EQ(PUtilityCg::findProfileByName("CgARBVP1"), PUtilityCg::getProfile(3));
    EXPECT_EQ(PUtilityCg::findProfileByName("arbvp1"), PUtilityCg::getProfile(3));
    EXPECT_EQ(PUtilityCg::findProfileByName("cgfp40_bin"), PUtilityCg::getProfile(12));
    EXPECT_EQ(PUtilityCg::findProfileByName("GLSLV"), PUtilityCg::getProfile(0));
    EXPECT_EQ(PUtilityCg::findProfileByName(nullptr), PUtilityCg::getUnknownProfile());
    EXPECT_EQ(PUtilityCg::findProfileByCode(CG_PROFILE_ARBFP1), PUtilityCg::getProfile(6));
    EXPECT_EQ(PUtilityCg::findProfileByCode(CG_PROFILE_VP30), PUtilityCg::getProfile(2)) << "the first row of it";
    // A code that no row has falls back to row 0, the one "GLSLV" finds, and not to null. Callers
    // cannot tell an unknown code from that row by a null check.
    EXPECT_EQ(PUtilityCg::findProfileByCode(4242), PUtilityCg::getProfile(0));
    EXPECT_STREQ(PUtilityCg::getProfileName(6), "ARBFP1");
    EXPECT_EQ(PUtilityCg::getProfileName(PUtilityCg::PROFILE_ROW_COUNT), nullptr);
    // Reads one row field by field, so that a column swapped or shifted in the table is noticed.
    const PCgProfileRecord* row = PUtilityCg::getProfile(7);
    EXPECT_STREQ(row->name, "VP10");
    EXPECT_EQ(row->profile, 6148u);
    EXPECT_EQ(row->perKind, 7005u);
    EXPECT_EQ(row->kind, 1u);
}

TEST(CgCompileOptions, HaveOneListPerKnownProfile) {
    // The options are linked through their own next field and are not copied. They live on the
    // stack, so both have to be out of the list before the test returns.
    PCgCompileOption first;
    first.text = "-O3";
    PCgCompileOption second;
    second.text = "-fastmath";
    // Code 7001 has no list, so adding and removing are both refused and the record stays
    // unlinked.
    EXPECT_EQ(PUtilityCg::addCompileOption(7001, &first), PE_NOT_FOUND);
    EXPECT_EQ(PUtilityCg::removeCompileOption(7001, &first), PE_NOT_FOUND);
    EXPECT_EQ(PUtilityCg::getCompileOptions(CG_PROFILE_FP30), nullptr);
    ASSERT_EQ(PUtilityCg::addCompileOption(CG_PROFILE_FP30, &first), PE_NO_ERROR);
    ASSERT_EQ(PUtilityCg::addCompileOption(CG_PROFILE_FP30, &second), PE_NO_ERROR);
    // Adding the head again must change nothing. Were it appended a second time, second.next would
    // point back to first and the list would never end.
    ASSERT_EQ(PUtilityCg::addCompileOption(CG_PROFILE_FP30, &first), PE_NO_ERROR) << "listed once";
    EXPECT_EQ(PUtilityCg::getCompileOptions(CG_PROFILE_FP30), &first);
    EXPECT_EQ(first.next, &second);
    EXPECT_EQ(second.next, nullptr);
    // Removing the head makes second the new head and clears first.next, so the record can be
    // added again without dragging the old chain along.
    EXPECT_EQ(PUtilityCg::removeCompileOption(CG_PROFILE_FP30, &first), PE_NO_ERROR);
    EXPECT_EQ(PUtilityCg::getCompileOptions(CG_PROFILE_FP30), &second);
    EXPECT_EQ(first.next, nullptr);
    EXPECT_EQ(PUtilityCg::removeCompileOption(CG_PROFILE_FP30, &second), PE_NO_ERROR);
    EXPECT_EQ(PUtilityCg::getCompileOptions(CG_PROFILE_FP30), nullptr);
}

TEST(CgSemantics, MapToRenderTypesBothWays) {
    struct Case {
        const char* semantic;
        const PRenderDataType* type;
    };
    // Case is ignored and the whole name has to match: "texcoord3" is found, but "TEXCOORD10" is
    // not taken for TEXCOORD1 with something behind it. Attribute numbers have gaps, so ATTR7 has
    // a type and ATTR5 has none.
    for (const Case& c : {Case{"texcoord3", &PRenderDataType::st}, Case{"POSITION", &PRenderDataType::vertex},
                          Case{"Attr2", &PRenderDataType::normal}, Case{"COLOR1", &PRenderDataType::color},
                          Case{"bitangent", &PRenderDataType::binormal}, Case{"ATTR7", &PRenderDataType::skinIndices},
                          Case{"JOINTS_AND_WEIGHTS", &PRenderDataType::skinWeights},
                          Case{"bind_shape_normal", &PRenderDataType::skinnableNormal},
                          Case{"HPOS", &PRenderDataType::screenVertex}, Case{"ATTR5", nullptr},
                          Case{"TEXCOORD10", nullptr}}) {
        EXPECT_EQ(PUtilitySemantic::findRenderType(c.semantic), c.type) << c.semantic;
    }
    EXPECT_EQ(PUtilitySemantic::findRenderType(nullptr), nullptr);
    // Several semantics share one type, and the way back yields a single name for it. COLOR1 gives
    // the color type, but that type gives SPECULAR, so a round trip need not return the name it
    // began with.
    EXPECT_STREQ(PUtilitySemantic::findSemanticName(&PRenderDataType::color), "SPECULAR");
    EXPECT_STREQ(PUtilitySemantic::findSemanticName(&PRenderDataType::st), "TEXCOORD");
    EXPECT_EQ(PUtilitySemantic::findSemanticName(&PRenderDataType::lightMapST), nullptr);
    EXPECT_STREQ(PUtilitySemantic::getBindingName(PUtilitySemantic::BINDING_COUNT - 1), "HPOS");

    // A user binding comes first, matched byte for byte.
    PSemanticBinding user;
    user.name = "Glow";
    user.renderType = &PRenderDataType::lightMapST;
    PUtilitySemantic::addUserBinding(&user);
    EXPECT_EQ(PUtilitySemantic::findRenderType("Glow"), &PRenderDataType::lightMapST);
    EXPECT_EQ(PUtilitySemantic::findRenderType("GLOW"), nullptr);
    EXPECT_STREQ(PUtilitySemantic::findSemanticName(&PRenderDataType::lightMapST), "Glow");
    PrintCapture printed;
    PUtilitySemantic::dumpBindings(true);
    // Numbering starts at 000 in each section. The internal one ends with 051, directly followed
    // by the user heading, which makes 52 internal bindings; a new one shifts the expected text.
    EXPECT_NE(printed.output.find("Internal Bindings:\n000: POSITION binds to type Vertex\n"), std::string::npos);
    EXPECT_NE(printed.output.find("051: HPOS binds to type ScreenVertex\nUser Bindings:\n000: Glow binds to type "
                                  "LightMapST\n"),
              std::string::npos)
        << printed.output;
    PUtilitySemantic::removeUserBinding(&user);
    EXPECT_EQ(PUtilitySemantic::findRenderType("Glow"), nullptr);
    // The third argument lands in the highest byte, followed by the fourth, the first and the
    // second. Only the low eight bits of each count, so 0x133 enters as 0x33 and does not spill
    // into its neighbour.
    EXPECT_EQ(packBytes(0x11, 0x22, 0x133, 0x44), 0x33441122u);
}

// The parameter types that names imply, the examples of the conversion rules among them.
TEST(CgSemantics, ParameterNamesImplyParameterTypes) {
    struct Case {
        const char* name;
        uint32_t type;
    };
    // A name needs a subject and a property: "camera" has no property and "spotConeInner" no
    // light, so both stay unknown. The ending picks the space: World or WS gives world space, Cam
    // or CS camera space, and no ending object space. "Cam" at the front means the eye instead, as
    // in "camDirWS".
    for (const Case& c : {Case{"lightPosWorld", SHADER_PARAMETER_LIGHT_POSITION_WS},
                          Case{"lightPosWS", SHADER_PARAMETER_LIGHT_POSITION_WS},
                          Case{"LightDirCam", SHADER_PARAMETER_LIGHT_DIRECTION_CS},
                          Case{"lightColour", SHADER_PARAMETER_LIGHT_COLOR},
                          Case{"spotConeInner", SHADER_PARAMETER_UNKNOWN},
                          Case{"lightConeOuter", SHADER_PARAMETER_LIGHT_OUTER_CONE_ANGLE},
                          Case{"lightConeInner", SHADER_PARAMETER_LIGHT_INNER_CONE_ANGLE},
                          Case{"keyLightAtten", SHADER_PARAMETER_LIGHT_ATTENUATION},
                          Case{"lightPosition", SHADER_PARAMETER_LIGHT_POSITION_OS},
                          Case{"lightDirectionCS", SHADER_PARAMETER_LIGHT_DIRECTION_CS},
                          Case{"lightDir", SHADER_PARAMETER_LIGHT_DIRECTION_OS},
                          Case{"lightIntensity", SHADER_PARAMETER_UNKNOWN},
                          Case{"eyePos", SHADER_PARAMETER_EYE_POSITION_OS},
                          Case{"eyePosWorld", SHADER_PARAMETER_EYE_POSITION_WS},
                          Case{"camDirWS", SHADER_PARAMETER_EYE_DIRECTION_WS},
                          Case{"cameraDir", SHADER_PARAMETER_EYE_DIRECTION_OS},
                          Case{"camera", SHADER_PARAMETER_UNKNOWN}, Case{"diffuse", SHADER_PARAMETER_UNKNOWN},
                          Case{nullptr, SHADER_PARAMETER_UNKNOWN}}) {
        EXPECT_EQ(PUtilitySemantic::parseSemantic(c.name), c.type) << (c.name != nullptr ? c.name : "null");
    }
}

class CgConversionTest : public ShadingTest {};

TEST_F(CgConversionTest, UniformsConvertByTypeNameAndRegistrations) {
    PShaderParameterObject* time = make<PShaderParameterObject>("timeObject");
    ASSERT_NE(time, nullptr);
    // Type and format differ from what CG_FLOAT alone would give, so the sharedTime row can show
    // that the object's FLOAT2 is what comes out.
    time->type = SHADER_PARAMETER_COLOR;
    time->format = DATA_TYPE_FLOAT2;
    // Static, because the record stays registered after the test returns. A null name marks it as
    // not registered, so a repeated run in the same process registers it only when needed.
    static PShaderSharedParameter shared;
    if (shared.name == nullptr) {
        ASSERT_EQ(PShaderGroup::registerSharedParameter(&shared, "sharedTime", time), PE_NO_ERROR);
    }
    // On a repeated run the record is still listed but its object was cleared at the end of the
    // last run, so it is pointed at the new one here.
    shared.object = time;
    static PShaderParameterCustomSource wind("windSway", nullptr, PShaderParameterCustomSource::PER_RENDER_INSTANCE);
    ASSERT_EQ(PShaderParameterCustomSource::registerSource(&wind), PE_NO_ERROR);
    struct Case {
        const char* name;
        const char* semantic;
        uint32_t cgType;
        PResult result;
        uint32_t dataType;
        uint32_t parameterType;
    };
    // The rows fix which rule wins. A registered source beats the sampler type (windSway as
    // CG_SAMPLER2D is custom), and a shared parameter brings its own format. A sampler beats its
    // semantic (screenMap), and a semantic beats the name (lightColour with VIEW is a view
    // matrix). Structs and arrays are custom even without a name, matrices of one row become
    // vectors, and a name that implies nothing, such as "tint", ends as a constant.
    const Case cases[] = {
        {"diffuseMap", nullptr, CG_SAMPLER2D, PE_NO_ERROR, DATA_TYPE_FLOAT4, SHADER_PARAMETER_TEXTURE},
        {"lightPosWS", nullptr, CG_FLOAT4, PE_NO_ERROR, DATA_TYPE_FLOAT4, SHADER_PARAMETER_LIGHT_POSITION_WS},
        {"anything", nullptr, CG_STRUCT, PE_NO_ERROR, DATA_TYPE_NONE, SHADER_PARAMETER_CUSTOM},
        {nullptr, nullptr, CG_ARRAY, PE_NO_ERROR, DATA_TYPE_NONE, SHADER_PARAMETER_CUSTOM},
        {nullptr, nullptr, CG_FLOAT, PE_NULL_POINTER, DATA_TYPE_FLOAT, SHADER_PARAMETER_UNKNOWN},
        {"tint", nullptr, CG_HALF3, PE_NO_ERROR, DATA_TYPE_HALF3, SHADER_PARAMETER_CONSTANT},
        {"tint", nullptr, CG_HALF1x2, PE_NO_ERROR, DATA_TYPE_HALF2, SHADER_PARAMETER_CONSTANT},
        {"tint", nullptr, CG_FLOAT1x3, PE_NO_ERROR, DATA_TYPE_FLOAT3, SHADER_PARAMETER_CONSTANT},
        {"tint", nullptr, CG_FLOAT1x4, PE_NO_ERROR, DATA_TYPE_FLOAT4, SHADER_PARAMETER_CONSTANT},
        {"color", nullptr, CG_FLOAT4, PE_NO_ERROR, DATA_TYPE_FLOAT4, SHADER_PARAMETER_COLOR},
        {"mvp", "ModelViewProj", CG_FLOAT4x4, PE_NO_ERROR, DATA_TYPE_FLOAT4X4, SHADER_PARAMETER_MODELVIEWPROJ},
        {"lightColour", "VIEW", CG_FLOAT4x4, PE_NO_ERROR, DATA_TYPE_FLOAT4X4, SHADER_PARAMETER_VIEW},
        {"texture", nullptr, CG_FLOAT4, PE_NO_ERROR, DATA_TYPE_FLOAT4, SHADER_PARAMETER_TEXTURE},
        {"windSway", nullptr, CG_FLOAT4, PE_NO_ERROR, DATA_TYPE_FLOAT4, SHADER_PARAMETER_CUSTOM},
        {"windSway", nullptr, CG_SAMPLER2D, PE_NO_ERROR, DATA_TYPE_FLOAT4, SHADER_PARAMETER_CUSTOM},
        {"sharedTime", "COLOR", CG_FLOAT, PE_NO_ERROR, DATA_TYPE_FLOAT2, SHADER_PARAMETER_COLOR},
        {"screenMap", "viewportWidth", CG_SAMPLERCUBE, PE_NO_ERROR, DATA_TYPE_FLOAT4, SHADER_PARAMETER_TEXTURE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name != nullptr ? c.name : "null") + " " + std::to_string(c.cgType));
        // Both outputs must be written even on failure: the nameless CG_FLOAT row returns
        // PE_NULL_POINTER and still expects DATA_TYPE_FLOAT and an unknown parameter type. An
        // output left alone would show up as 99.
        uint32_t dataType = 99;
        uint32_t parameterType = 99;
        EXPECT_EQ(PUtilityCg::convertUniform(c.name, c.semantic, c.cgType, &dataType, &parameterType), c.result);
        EXPECT_EQ(dataType, c.dataType);
        EXPECT_EQ(parameterType, c.parameterType);
    }
    // The source is taken out again so that its name does not turn later conversions into custom
    // ones, and so that the next run can register it anew.
    PShaderParameterCustomSource::unregisterSource(&wind);
    // The time object belongs to this test while the record lives on, so the pointer is cleared to
    // keep the list from leading to a dead object.
    shared.object = nullptr;
}

// A stand-in handler: handles what its filter says and answers its code, counting its inspections.
class PStandInHandler : public PCgHandler {
public:
    explicit PStandInHandler(PResult answer, bool handles = true) : answer(answer), handles(handles) {}
    bool handlesCodeBlock(const PShaderProgramCode*) const override { return handles; }
    // Answers for profile 9000 whatever "handles" says, so a handler that declines code blocks can
    // still supply a profile. The record is returned by address, which lets a test tell which
    // handler replied.
    const PCgProfileRecord* queryProfile(uint32_t profile) const override {
        return profile == 9000 ? &record : nullptr;
    }
    // Counts failed attempts too, since the count rises before the answer is looked at. Only a
    // success writes the stream, with the count set first so that index 0 exists; a failure leaves
    // the code block untouched.
    PResult inspectCodeBlock(PShaderProgramCode* code) override {
        inspected++;
        if (answer == PE_NO_ERROR) {
            EXPECT_EQ(code->setStreamCount(1), PE_NO_ERROR);
            EXPECT_EQ(code->setStream(0, "IN.uv", &PRenderDataType::st, DATA_TYPE_FLOAT2), PE_NO_ERROR);
        }
        return answer;
    }

    PResult answer;
    bool handles;
    int inspected = 0;
    PCgProfileRecord record = {"NINE", 9000, 9000, 9000, 2};
};

class CgProgramTest : public ShadingTest {};

TEST_F(CgProgramTest, CodeBlocksAreInspectedByTheFirstHandlerThatSucceeds) {
    PStandInHandler succeeding(PE_NO_ERROR);
    PStandInHandler failing(PE_UNKNOWN_ERROR);
    PStandInHandler declining(PE_NO_ERROR, false);
    // The newest handler is asked first, so linking in this order means declining is asked, then
    // failing, then succeeding.
    succeeding.link();
    failing.link();
    declining.link();
    // Linking it again does not move it to the front either: the next check still finds declining
    // as the newest.
    failing.link(); // listed once
    EXPECT_EQ(PUtilityCg::findProfileByCode(9000), &declining.record) << "the newest handler that knows it";

    const char text[] = "float4 main() : COLOR { return 1; }";
    PResult result = PE_UNKNOWN_ERROR;
    // The unknown profile is accepted because the kind is given. Declining is passed over without
    // an inspection, failing is tried and returns an error, and the search goes on to succeeding,
    // hence the counts 0, 1 and 1 below.
    PShaderProgram* program = PUtilityCg::createProgramWithCode(database, "textured", text, "main", CG_PROFILE_UNKNOWN,
                                                                PShaderProgramCode::KIND_FRAGMENT,
                                                                &PShaderProgramCodeType::cgSource, &result, 0);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(result, PE_NO_ERROR);
    EXPECT_EQ(failing.inspected, 1);
    EXPECT_EQ(succeeding.inspected, 1);
    EXPECT_EQ(declining.inspected, 0);
    const PShaderProgramCode* code = program->getCode(0);
    EXPECT_EQ(code->getCodeSize(), sizeof(text)) << "the terminating zero counts";
    EXPECT_STREQ(code->getEntry(), "main");
    EXPECT_EQ(code->getStreamCount(), 1u);
    EXPECT_FALSE(code->isInspectionPending());

    // Without a handler that succeeds the block stays, with empty lists; creation does not report it.
    succeeding.unlink();
    // Only declining and failing are left. The answer is the general PE_INSUFFICIENT_INFORMATION
    // and not the PE_UNKNOWN_ERROR that the failing handler returned.
    EXPECT_EQ(PUtilityCg::inspectCodeBlock(program->getCode(0)), PE_INSUFFICIENT_INFORMATION);
    // Here it is the kind that is unknown, which is accepted because the profile is known. With
    // both unknown, as in the first refusal below, the call answers PE_INVALID_VALUE.
    EXPECT_EQ(PUtilityCg::addCodeBlock(program, text, nullptr, CG_PROFILE_ARBFP1, PShaderProgramCode::KIND_UNKNOWN,
                                       &PShaderProgramCodeType::cgSource, 0),
              PE_NO_ERROR);
    EXPECT_EQ(program->getCodeCount(), 2u);
    EXPECT_EQ(program->getCode(1)->getStreamCount(), 0u);

    // Refusals leave the database and the program as they were.
    EXPECT_EQ(PUtilityCg::addCodeBlock(program, text, nullptr, CG_PROFILE_UNKNOWN, PShaderProgramCode::KIND_UNKNOWN,
                                       &PShaderProgramCodeType::cgSource, 0),
              PE_INVALID_VALUE);
    EXPECT_EQ(PUtilityCg::addCodeBlock(program, nullptr, nullptr, CG_PROFILE_UNKNOWN, PShaderProgramCode::KIND_VERTEX,
                                       &PShaderProgramCodeType::cgSource, 0),
              PE_NULL_POINTER);
    EXPECT_EQ(program->getCodeCount(), 2u);
    // The name is already taken by the program made above, so nothing is created and the reason
    // comes back through the result argument.
    EXPECT_EQ(PUtilityCg::createProgramWithCode(database, "textured", text, nullptr, CG_PROFILE_UNKNOWN,
                                                PShaderProgramCode::KIND_VERTEX, &PShaderProgramCodeType::cgSource,
                                                &result, 0),
              nullptr);
    EXPECT_EQ(result, PE_DUPLICATE_NAME);
    EXPECT_EQ(PUtilityCg::createProgramWithCode(database, "unknownKind", text, nullptr, CG_PROFILE_UNKNOWN,
                                                PShaderProgramCode::KIND_UNKNOWN, &PShaderProgramCodeType::cgSource,
                                                &result, 0),
              nullptr);
    EXPECT_EQ(result, PE_INVALID_VALUE);
    // The refused program must not leave its name behind, or a corrected second attempt would fail
    // as a duplicate.
    EXPECT_FALSE(database->isNameInUse("unknownKind"));
    EXPECT_EQ(PUtilityCg::createProgramWithCode(database, nullptr, text, nullptr, CG_PROFILE_UNKNOWN,
                                                PShaderProgramCode::KIND_VERTEX, &PShaderProgramCodeType::cgSource,
                                                &result, 0),
              nullptr);
    EXPECT_EQ(result, PE_NULL_POINTER);
}

} // namespace

} // namespace VRDX::Testing
