// The Cg layer's front half: reflection of the dialect's declarations, the GLSL it writes (checked by the
// reference compiler), the listing of faulty programs and the parameter walks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cg/PCg.h"
#include "platform/cg/PCgRuntime.h"
#include "testing/cg/GlslValidator.h"

using VRDX::Testing::GlslValidator;

namespace {

// Reads every input semantic the vertex stage has, writes several outputs through out parameters and a
// struct result, and uses uniforms of every shape.
const char* const VERTEX_ALL =
    "// everything a vertex program may declare\n"
    "#define SCALE 2.0\n"
    "struct Light { float4 colour; float3 direction; };\n"
    "struct VIn {\n"
    "    float4 position : POSITION;\n"
    "    float3 normal : NORMAL;\n"
    "    half4 colour : COLOR0;\n"
    "    float2 uv : TEXCOORD0;\n"
    "    float4 tangent : TANGENT;\n"
    "    float weight : BLENDWEIGHT;\n"
    "};\n"
    "struct VOut { float4 position : POSITION; float2 uv : TEXCOORD0; float4 colour : COLOR0; };\n"
    "uniform float4x4 modelViewProj : MODELVIEWPROJ;\n"
    "uniform float4 palette[3];\n"
    "uniform Light sun;\n"
    "float4 unused;\n"
    "static const float HALF = 0.5f;\n"
    "float3 shade(float3 normal, Light light)\n"
    "{\n"
    "    return saturate(dot(normal, light.direction)) * light.colour.rgb;\n"
    "}\n"
    "VOut main(VIn IN, float4 spare : ATTR5, out float fog : FOG, out float size : PSIZE,\n"
    "          uniform float input, uniform float4 lightPosWS, uniform float4x4 view)\n"
    "{\n"
    "    VOut OUT;\n"
    "    float4 input4 = float4(input, input, input, 1.0);\n"
    "    OUT.position = mul(modelViewProj, IN.position) + spare * 0.0;\n"
    "    OUT.uv = IN.uv * SCALE + IN.tangent.xy * IN.weight;\n"
    "    OUT.colour = float4(shade(IN.normal, sun), 1.0) * IN.colour * palette[1] * HALF + input4 * 0.0;\n"
    "    fog = length(mul(view, IN.position).xyz);\n"
    "    size = 4.0;\n"
    "    return OUT;\n"
    "}\n";

// Every intrinsic of the prelude, several colour targets and depth.
const char* const FRAGMENT_ALL =
    "struct FOut { float4 colour : COLOR0; float4 glow : COLOR1; float depth : DEPTH; };\n"
    "FOut main(float2 uv : TEXCOORD0, float4 tint : COLOR0, float4 position : WPOS, float face : FACE,\n"
    "          uniform sampler1D ramp, uniform sampler2D diffuseMap : TEXUNIT2, uniform sampler3D volume,\n"
    "          uniform samplerCUBE sky, uniform samplerRECT screen, uniform float4 fadeOutAmount)\n"
    "{\n"
    "    FOut OUT;\n"
    "    float4 a = tex2D(diffuseMap, uv) + tex1D(ramp, uv.x) + tex3D(volume, uv.xyx);\n"
    "    float4 b = texCUBE(sky, float3(uv, 1.0)) + texRECT(screen, position.xy) + tex2Dlod(diffuseMap, float4(uv, 0, 2));\n"
    "    float4 c = tex2Dproj(diffuseMap, float4(uv, 1.0, 2.0)) + tex2Dproj(diffuseMap, float3(uv, 1.0));\n"
    "    float2 d = frac(uv * 4.0) + fmod(uv, float2(0.3, 0.7)) + rsqrt(uv + 1.0) + atan2(uv, uv + 1.0);\n"
    "    float2 e = ddx(uv) + ddy(uv) + lerp(uv, d, 0.5) + lerp(uv, d, uv);\n"
    "    OUT.colour = saturate(lerp(a, b, fadeOutAmount.x) * tint + c * face);\n"
    "    OUT.glow = float4(e, d);\n"
    "    OUT.depth = 0.5h;\n"
    "    return OUT;\n"
    "}\n";

// A vector result with its semantic; a helper that shares its names with uniforms.
const char* const VERTEX_SMALL =
    "uniform float4x4 world;\n"
    "float4 twice(float4 world) { return world * 2.0; }\n"
    "float4 main(float3 position : POSITION, float4 colour : COLOR1, out float4 specular : COLOR1,\n"
    "            inout float4 coord : TEXCOORD3) : POSITION\n"
    "{\n"
    "    specular = colour;\n"
    "    coord = coord * 2.0;\n"
    "    return twice(mul(world, float4(position, 1.0)));\n"
    "}\n";

// One row of a reflection table, used both for what the library reports and for what a test
// expects, so the two can be compared field by field. The strings are held as bare pointers, not
// copies; a row must not be used after the text it points at is gone.
struct Leaf {
    const char* name;
    CGtype type;
    CGenum direction;
    CGenum variability;
    const char* semantic;
    // Expected to be false for a declaration the program never reads, such as lightPosWS, which is
    // declared in main but absent from its body.
    bool referenced;
    // The uniforms in these tables expect CG_UNDEFINED here; the varyings expect the slot chosen
    // by their semantic.
    CGresource resource;
    // The name in the GLSL text: vrdx_u_ plus the parameter's name for a uniform, vrdx_attr plus a
    // number for a generic attribute, and an empty string for a varying that goes through a GLSL
    // built-in.
    const char* symbol;
};

// Collects the leaves in the order the library walks them. That order is kept because expectLeaves
// compares by index, so a change in walk order fails the tests as surely as a wrong field.
std::vector<Leaf> leaves(CGprogram program, CGenum nameSpace) {
    std::vector<Leaf> found;
    for (CGparameter p = cgGetFirstLeafParameter(program, nameSpace); p != nullptr; p = cgGetNextLeafParameter(p)) {
        // The values are matched to Leaf by position. Direction and variability share the type
        // CGenum, so swapping them here or in the struct would still compile.
        found.push_back({cgGetParameterName(p), cgGetParameterType(p), cgGetParameterDirection(p),
                         cgGetParameterVariability(p), cgGetParameterSemantic(p), cgIsParameterReferenced(p) != 0,
                         cgGetParameterResource(p), cgliteGetParameterSymbol(p)});
    }
    return found;
}

// Compares a whole namespace with a table, so an extra or missing leaf is caught as well as a
// wrong one.
void expectLeaves(CGprogram program, CGenum nameSpace, const std::vector<Leaf>& expected) {
    const std::vector<Leaf> found = leaves(program, nameSpace);
    // A failed ASSERT returns from this helper only, which keeps the loop from indexing past the
    // end of found; the calling test carries on with its next statement.
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        // Adds the row's name to failures inside this iteration, since the line number alone would
        // be the same for the whole table.
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(found[i].name, expected[i].name);
        EXPECT_EQ(found[i].type, expected[i].type);
        EXPECT_EQ(found[i].direction, expected[i].direction);
        EXPECT_EQ(found[i].variability, expected[i].variability);
        // EXPECT_STREQ treats a null pointer and an empty string as different, so a parameter
        // without a semantic must report "" and not null.
        EXPECT_STREQ(found[i].semantic, expected[i].semantic);
        EXPECT_EQ(found[i].referenced, expected[i].referenced);
        EXPECT_EQ(found[i].resource, expected[i].resource);
        EXPECT_STREQ(found[i].symbol, expected[i].symbol);
    }
}

// GoogleTest builds a new fixture object for each test, so programs, compile mode and listings
// kept by one context do not carry over to the next test.
class CgLiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = cgCreateContext();
        // Reading the error also resets it, so this drops whatever is pending and the first check
        // in a test sees only errors raised by that test.
        cgGetError();
    }
    // Only one test destroys a program itself; the others leave theirs to end with the context.
    void TearDown() override { cgDestroyContext(context); }

    // Compiles with the entry name fixed to "main". GoogleTest allows ASSERT macros only in
    // functions returning void, so a failure here is recorded but null is still returned; callers
    // that go on to use the program must check it themselves.
    CGprogram create(const char* text, CGprofile profile, const char** args = nullptr) {
        CGprogram program = cgCreateProgram(context, CG_SOURCE, text, profile, "main", args);
        // Fetched straight after the compile so that it belongs to this program. It is null after
        // a good compile, hence the fallback to "" before it is streamed.
        const char* listing = cgGetLastListing(context);
        EXPECT_NE(program, nullptr) << (listing != nullptr ? listing : "");
        return program;
    }

    CGcontext context = nullptr;
};

// Checks both namespaces of the large vertex program. The members of the VOut result are not
// parameters and so have no rows, while the out parameters fog and size do.
TEST_F(CgLiteTest, VertexParametersAreReflectedFromTheDeclarations) {
    CGprogram program = create(VERTEX_ALL, CG_PROFILE_ARBVP1);
    ASSERT_NE(program, nullptr);
    // Parameters of main in declaration order, with the struct IN flattened into dotted names.
    // Semantics without a built-in of their own here map to numbered attributes: TANGENT to 14,
    // BLENDWEIGHT to 1 and ATTR5 to 5.
    expectLeaves(program, CG_PROGRAM,
                 {
                     {"IN.position", CG_FLOAT4, CG_IN, CG_VARYING, "POSITION", true, CG_POSITION0, ""},
                     {"IN.normal", CG_FLOAT3, CG_IN, CG_VARYING, "NORMAL", true, CG_NORMAL0, ""},
                     {"IN.colour", CG_HALF4, CG_IN, CG_VARYING, "COLOR0", true, CG_COLOR0, ""},
                     {"IN.uv", CG_FLOAT2, CG_IN, CG_VARYING, "TEXCOORD0", true, CG_TEXCOORD0, ""},
                     {"IN.tangent", CG_FLOAT4, CG_IN, CG_VARYING, "TANGENT", true, CG_ATTR0 + 14, "vrdx_attr14"},
                     {"IN.weight", CG_FLOAT, CG_IN, CG_VARYING, "BLENDWEIGHT", true, CG_ATTR0 + 1, "vrdx_attr1"},
                     {"spare", CG_FLOAT4, CG_IN, CG_VARYING, "ATTR5", true, CG_ATTR0 + 5, "vrdx_attr5"},
                     {"fog", CG_FLOAT, CG_OUT, CG_VARYING, "FOG", true, CG_FOG0, ""},
                     {"size", CG_FLOAT, CG_OUT, CG_VARYING, "PSIZE", true, CG_PSIZE, ""},
                     {"input", CG_FLOAT, CG_IN, CG_UNIFORM, "", true, CG_UNDEFINED, "vrdx_u_input"},
                     {"lightPosWS", CG_FLOAT4, CG_IN, CG_UNIFORM, "", false, CG_UNDEFINED, "vrdx_u_lightPosWS"},
                     {"view", CG_FLOAT4x4, CG_IN, CG_UNIFORM, "", true, CG_UNDEFINED, "vrdx_u_view"},
                 });
    // File-scope uniforms, including one declared without the uniform keyword; the static const
    // HALF is left out. Use is expected per variable and not per element: the shader reads only
    // palette[1], yet all three elements count as referenced.
    expectLeaves(program, CG_GLOBAL,
                 {
                     {"modelViewProj", CG_FLOAT4x4, CG_IN, CG_UNIFORM, "MODELVIEWPROJ", true, CG_UNDEFINED,
                      "vrdx_u_modelViewProj"},
                     {"palette[0]", CG_FLOAT4, CG_IN, CG_UNIFORM, "", true, CG_UNDEFINED, "vrdx_u_palette[0]"},
                     {"palette[1]", CG_FLOAT4, CG_IN, CG_UNIFORM, "", true, CG_UNDEFINED, "vrdx_u_palette[1]"},
                     {"palette[2]", CG_FLOAT4, CG_IN, CG_UNIFORM, "", true, CG_UNDEFINED, "vrdx_u_palette[2]"},
                     {"sun.colour", CG_FLOAT4, CG_IN, CG_UNIFORM, "", true, CG_UNDEFINED, "vrdx_u_sun.colour"},
                     {"sun.direction", CG_FLOAT3, CG_IN, CG_UNIFORM, "", true, CG_UNDEFINED, "vrdx_u_sun.direction"},
                     {"unused", CG_FLOAT4, CG_IN, CG_UNIFORM, "", false, CG_UNDEFINED, "vrdx_u_unused"},
                 });
    // Walking to the end of both namespaces must not raise an error, so the null that ends a walk
    // is a normal result.
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

// Covers the walk that stays on one level, in contrast to the leaf walk: a struct or array appears
// as a single parameter and is entered only by asking for its members or elements.
TEST_F(CgLiteTest, TopLevelWalkArraysAndNamedParameters) {
    CGprogram program = create(VERTEX_ALL, CG_PROFILE_ARBVP1);
    ASSERT_NE(program, nullptr);
    std::vector<std::string> top;
    // The next parameter after IN is spare, not IN.position. The same call made on a member moves
    // to the next member, as the check on IN.normal below shows.
    for (CGparameter p = cgGetFirstParameter(program, CG_PROGRAM); p != nullptr; p = cgGetNextParameter(p)) {
        top.push_back(cgGetParameterName(p));
    }
    EXPECT_EQ(top, (std::vector<std::string>{"IN", "spare", "fog", "size", "input", "lightPosWS", "view"}));
    CGparameter in = cgGetNamedParameter(program, "IN");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(cgGetParameterType(in), CG_STRUCT);
    // Members report their full dotted path, the same form that cgGetNamedParameter accepts.
    EXPECT_STREQ(cgGetParameterName(cgGetFirstStructParameter(in)), "IN.position");
    EXPECT_STREQ(cgGetParameterName(cgGetNextParameter(cgGetFirstStructParameter(in))), "IN.normal");

    // Lookup by name is not limited to the parameters of main: this one is declared at file scope,
    // as the namespace check below confirms.
    CGparameter palette = cgGetNamedParameter(program, "palette");
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(cgGetParameterType(palette), CG_ARRAY);
    EXPECT_EQ(cgGetParameterNamespace(palette), CG_GLOBAL);
    EXPECT_EQ(cgGetArraySize(palette, 0), 3);
    // Compares handles, not contents: indexing the array and looking up the element by name must
    // lead to the same parameter object.
    EXPECT_EQ(cgGetArrayParameter(palette, 2), cgGetNamedParameter(program, "palette[2]"));
    // The array has 3 elements, so 2 is the last valid index and 3 is the first one refused, with
    // null and an error.
    EXPECT_EQ(cgGetArrayParameter(palette, 3), nullptr);
    // This read also resets the error, so the out-of-bounds report does not linger for a later
    // check.
    EXPECT_EQ(cgGetError(), CG_OUT_OF_ARRAY_BOUNDS_ERROR);
    EXPECT_EQ(cgGetNamedParameter(program, "missing"), nullptr);
    EXPECT_EQ(cgGetParameterProgram(palette), program);

    // Values for the GL half: leaf uniforms only.
    EXPECT_NE(cgliteGetParameterValue(cgGetNamedParameter(program, "palette[1]")), nullptr);
    // An array as a whole has no value of its own, only its elements do; the varying on the next
    // line has none either.
    EXPECT_EQ(cgliteGetParameterValue(palette), nullptr);
    EXPECT_EQ(cgliteGetParameterValue(cgGetNamedParameter(program, "IN.uv")), nullptr);
}

// An explicit TEXUNIT is honoured first and the other samplers fill the free units in declaration
// order. With diffuseMap fixed at 2, ramp gets 0, volume gets 1, sky skips the taken 2 and gets 3,
// and screen gets 4.
TEST_F(CgLiteTest, SamplersTakeTextureUnits) {
    CGprogram program = create(FRAGMENT_ALL, CG_PROFILE_ARBFP1);
    ASSERT_NE(program, nullptr);
    struct Unit {
        const char* name;
        unsigned long unit;
    };
    for (const Unit& unit : {Unit{"ramp", 0}, Unit{"diffuseMap", 2}, Unit{"volume", 1}, Unit{"sky", 3},
                             Unit{"screen", 4}}) {
        CGparameter sampler = cgGetNamedParameter(program, unit.name);
        ASSERT_NE(sampler, nullptr) << unit.name;
        // The resource is an enumerant counted up from CG_TEXUNIT0 while the index is the bare
        // unit, so diffuseMap gives CG_TEXUNIT0 + 2 here and plain 2 on the next line.
        EXPECT_EQ(cgGetParameterResource(sampler), CG_TEXUNIT0 + (CGresource)unit.unit) << unit.name;
        EXPECT_EQ(cgGetParameterResourceIndex(sampler), unit.unit) << unit.name;
    }
    EXPECT_EQ(cgGetParameterResource(cgGetNamedParameter(program, "position")), CG_WPOS);
    EXPECT_STREQ(cgGetTypeString(cgGetParameterType(cgGetNamedParameter(program, "sky"))), "samplerCUBE");
}

// The reference compiler accepts every translation as GLSL 1.20 of its stage.
TEST_F(CgLiteTest, TranslationsCompileAsGlsl120) {
    // The flag selects the shader stage to validate for. It has to agree with the source, because
    // built-ins such as gl_Position and gl_FragDepth exist in one stage only.
    struct Fixture {
        const char* name;
        const char* source;
        bool vertex;
    };
    for (const Fixture& fixture : {Fixture{"vertex, everything", VERTEX_ALL, true},
                                   Fixture{"fragment, every intrinsic", FRAGMENT_ALL, false},
                                   Fixture{"vertex, vector result", VERTEX_SMALL, true}}) {
        // Declared inside the loop so that a failure prints only the messages of its own fixture.
        // The check is an EXPECT, so the remaining fixtures still run.
        std::string messages;
        EXPECT_TRUE(GlslValidator::translateAndValidate(fixture.source, fixture.vertex, &messages))
            << fixture.name << "\n" << messages;
    }
}

// Looks for exact lines of the generated text, so a change in spacing or in the vrdx_ prefixes of
// the writer must be matched here.
TEST_F(CgLiteTest, GlslReadsAndWritesBuiltInsBySemantic) {
    CGprogram vertex = create(VERTEX_SMALL, CG_PROFILE_ARBVP1);
    ASSERT_NE(vertex, nullptr);
    const std::string glsl = cgGetProgramString(vertex, CG_COMPILED_PROGRAM);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test. GLSL allows nothing but comments and white space before #version.
    EXPECT_EQ(glsl.rfind("#version 120\n", 0), 0u);
    // COLOR1 reads gl_SecondaryColor but writes gl_FrontSecondaryColor, and the inout coord needs
    // a copy in and a copy out. The float3 position takes .xyz from the four-component gl_Vertex.
    // The helper's own parameter world is renamed like the uniform, so it still shadows it inside
    // twice.
    for (const char* line : {"vrdx_p_position = (gl_Vertex).xyz;", "vrdx_p_colour = gl_SecondaryColor;",
                             "vrdx_p_coord = gl_MultiTexCoord3;", "gl_FrontSecondaryColor = vrdx_p_specular;",
                             "gl_TexCoord[3] = vrdx_p_coord;", "gl_Position = vrdx_result;",
                             "uniform mat4 vrdx_u_world;", "vec4 twice(vec4 vrdx_u_world)"}) {
        EXPECT_NE(glsl.find(line), std::string::npos) << line << "\n" << glsl;
    }
    // Uses a different fragment profile from the sampler test, so the same source is also
    // translated under CG_PROFILE_FP40.
    CGprogram fragment = create(FRAGMENT_ALL, CG_PROFILE_FP40);
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(cgliteIsVertexProgram(fragment), CG_FALSE);
    const std::string fragmentGlsl = cgGetProgramString(fragment, CG_COMPILED_PROGRAM);
    // COLOR0 and COLOR1 become indices into gl_FragData. The rectangle extension is needed because
    // the source samples a samplerRECT, and the literal 0.5h loses its suffix, which GLSL 1.20
    // does not have.
    for (const char* line : {"gl_FragData[0] = vrdx_result.colour;", "gl_FragData[1] = vrdx_result.glow;",
                             "gl_FragDepth = vrdx_result.depth;", "vrdx_p_uv = (gl_TexCoord[0]).xy;",
                             "#extension GL_ARB_texture_rectangle : enable", "OUT.depth = 0.5;"}) {
        EXPECT_NE(fragmentGlsl.find(line), std::string::npos) << line << "\n" << fragmentGlsl;
    }
}

// Compiler arguments that define macros must reach the GLSL, while other options and malformed
// definitions must leave no trace in it.
TEST_F(CgLiteTest, DefinesBecomeDefineLinesAndProfileOptionsAreIgnored) {
    // texDepth2D and WEIGHT are declared nowhere in this text, so the program is valid GLSL only
    // when the definitions below are applied.
    const char* source = "float4 main(float2 uv : TEXCOORD0, uniform sampler2D map) : COLOR\n"
                         "{ return texDepth2D(map, uv) * WEIGHT; }\n";
    // The list ends with a null pointer. -profileopts is followed by its value as a separate
    // argument, and -DFLAG has no value and becomes 1. A macro name cannot begin with a digit, and
    // a line break would end the #define line early, so those two definitions are expected to be
    // dropped.
    const char* args[] = {"-profileopts", "MaxLocalParams=256", "-DtexDepth2D=tex2D", "-DWEIGHT=0.5",
                          "-DFLAG", "-D2BAD=1", "-Dbad\nline", "-O3", nullptr};
    CGprogram program = create(source, CG_PROFILE_ARBFP1, args);
    ASSERT_NE(program, nullptr);
    const std::string glsl = cgGetProgramString(program, CG_COMPILED_PROGRAM);
    // Searched as one string, so the three lines must be adjacent and in argument order.
    EXPECT_NE(glsl.find("#define texDepth2D tex2D\n#define WEIGHT 0.5\n#define FLAG 1\n"), std::string::npos) << glsl;
    EXPECT_EQ(glsl.find("MaxLocalParams"), std::string::npos);
    EXPECT_EQ(glsl.find("2BAD"), std::string::npos);
    EXPECT_EQ(glsl.find("bad"), std::string::npos);
    std::string messages;
    EXPECT_TRUE(GlslValidator::validate(glsl, false, &messages)) << messages;
    EXPECT_STREQ(cgGetProgramString(program, CG_PROGRAM_ENTRY), "main");
    EXPECT_STREQ(cgGetProgramString(program, CG_PROGRAM_PROFILE), "arbfp1");
    // The source is handed back as it was given, without the added #define lines.
    EXPECT_STREQ(cgGetProgramString(program, CG_PROGRAM_SOURCE), source);
}

// Each faulty program is refused with CG_COMPILER_ERROR and a listing line naming the fault.
TEST_F(CgLiteTest, FaultyProgramsAreRefusedWithAListing) {
    // The listing field is matched as a substring, so a case can pin the line number, as in "(2) :
    // error:", or just a telling part of the message.
    struct Case {
        const char* source;
        CGprofile profile;
        const char* listing;
    };
    const Case cases[] = {
        {"float4 other() : COLOR { return float4(1.0); }", CG_PROFILE_ARBFP1, "(1) : error: entry 'main' not found"},
        {"float4 main() : COLOR { return 1; ", CG_PROFILE_ARBFP1, "(1) : error: '{' not closed"},
        {"float4 main() : COLOR { return (1]; }", CG_PROFILE_ARBFP1, "unbalanced ']'"},
        {"float4 main(float2 uv) : COLOR { return uv.xyxy; }", CG_PROFILE_ARBFP1, "'uv' has no semantic"},
        {"float4 main(float2 uv : NORMAL) : COLOR { return uv.xyxy; }", CG_PROFILE_ARBFP1,
         "semantic NORMAL cannot be read by a fragment program"},
        {"void main(out float4 p : TEXCOORD9) { p = float4(0.0); }", CG_PROFILE_ARBVP1,
         "semantic TEXCOORD9 cannot be written by a vertex program"},
        {"float4 main(float4x4 m : POSITION) : POSITION { return m[0]; }", CG_PROFILE_ARBVP1,
         "'m' must be a float or half of 1 to 4 values"},
        {"float4 main(float4 p : POSITION) { return p; }", CG_PROFILE_ARBVP1, "result needs"},
        {"float4 main(uniform float4 c = 1) : COLOR { return c; }", CG_PROFILE_ARBFP1, "',' expected"},
        {"uniform float4 c = float4(1.0);\nfloat4 main() : COLOR { return c; }", CG_PROFILE_ARBFP1,
         "(1) : error: uniform initialisers are not supported"},
        {"uniform float4 c;\nuniform float4 c;\nfloat4 main() : COLOR { return c; }", CG_PROFILE_ARBFP1,
         "(2) : error: 'c' declared twice"},
        {"uniform float4 a[0];\nfloat4 main() : COLOR { return 1; }", CG_PROFILE_ARBFP1, "array size"},
        {"float4 main(float4 vrdx_x : COLOR) : COLOR { return vrdx_x; }", CG_PROFILE_ARBFP1, "reserved"},
        {"float4 main() : COLOR { return \"text\"; }", CG_PROFILE_ARBFP1, "unexpected character (code 34)"},
        {"/* open", CG_PROFILE_ARBFP1, "comment not closed"},
        {"float4 main() : COLOR { return 1; } #define X", CG_PROFILE_ARBFP1, "'#' inside a line"},
        {"uniform sampler2D s : TEXUNIT3; uniform sampler2D t : TEXUNIT3;\nfloat4 main() : COLOR { return 1; }",
         CG_PROFILE_ARBFP1, "texture unit of 't' out of range or taken"},
        {"struct S { float4 a : COLOR0; };\nfloat4 main(S s : COLOR0) : COLOR { return s.a; }", CG_PROFILE_ARBFP1,
         "the members of 's' carry its semantics"},
        {"float4 main() : COLOR { return 1; }\nfloat4 main() : COLOR { return 2; }", CG_PROFILE_ARBFP1,
         "(2) : error: entry 'main' defined twice"},
        {"struct V { float4 p : POSITION;\n float4 p : COLOR0; };\nfloat4 main(V v) : POSITION { return v.p; }",
         CG_PROFILE_ARBVP1, "(2) : error: member 'p' declared twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // A null entry name stands for "main", as the first case's message shows.
        EXPECT_EQ(cgCreateProgram(context, CG_SOURCE, c.source, c.profile, nullptr, nullptr), nullptr);
        // Reading the error resets it before the next case, so one refusal cannot satisfy the
        // check of another.
        EXPECT_EQ(cgGetError(), CG_COMPILER_ERROR);
        const char* listing = cgGetLastListing(context);
        // Building a std::string from null is undefined, so a missing listing stops the whole test
        // here.
        ASSERT_NE(listing, nullptr);
        EXPECT_NE(std::string(listing).find(c.listing), std::string::npos) << listing;
    }
    // A good compile clears the listing.
    EXPECT_NE(create("float4 main() : COLOR { return 1; }", CG_PROFILE_ARBFP1), nullptr);
    // Cleared means null, not an empty string; create relies on this distinction when it prints a
    // listing.
    EXPECT_EQ(cgGetLastListing(context), nullptr);
}

// Misuse of the interface is reported by a null result plus an error code of its own, distinct
// from CG_COMPILER_ERROR. The error is read directly after each failing call because a read resets
// it.
TEST_F(CgLiteTest, HandlesProfilesAndModesAreChecked) {
    const char* source = "float4 main() : COLOR { return 1; }";
    EXPECT_EQ(cgCreateProgram(context, CG_SOURCE, source, CG_PROFILE_UNKNOWN, "main", nullptr), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_PROFILE_ERROR);
    EXPECT_EQ(cgCreateProgram(context, CG_OBJECT, source, CG_PROFILE_ARBFP1, "main", nullptr), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_ENUMERANT_ERROR);
    // The error can be read without a context, since cgGetError takes no argument; even a null
    // context is therefore reportable.
    EXPECT_EQ(cgCreateProgram(nullptr, CG_SOURCE, source, CG_PROFILE_ARBFP1, "main", nullptr), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_CONTEXT_HANDLE_ERROR);
    EXPECT_EQ(cgGetParameterName(nullptr), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_PARAM_HANDLE_ERROR);
    // The second read in a row gives CG_NO_ERROR, which proves that the first one consumed the
    // error.
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);

    // Manual compilation: nothing to reflect until cgCompileProgram.
    cgSetAutoCompile(context, CG_COMPILE_MANUAL);
    // In manual mode creation still returns a valid handle, so a non-null program is not proof
    // that it has compiled; cgIsProgramCompiled tells the two states apart.
    CGprogram program = create("float4 main(uniform float4 c) : COLOR { return c; }", CG_PROFILE_ARBFP1);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(cgIsProgramCompiled(program), CG_FALSE);
    EXPECT_EQ(cgGetNamedParameter(program, "c"), nullptr);
    cgCompileProgram(program);
    EXPECT_EQ(cgIsProgramCompiled(program), CG_TRUE);
    EXPECT_NE(cgGetNamedParameter(program, "c"), nullptr);

    // A different entry name, and the GL half's binding released with the program.
    cgSetAutoCompile(context, CG_COMPILE_IMMEDIATE);
    // The source has no main, so this succeeds only if the given entry name is used instead of the
    // default.
    CGprogram other = cgCreateProgram(context, CG_SOURCE, "float4 shade() : COLOR { return 1; }",
                                      CG_PROFILE_ARBFP1, "shade", nullptr);
    ASSERT_NE(other, nullptr);
    static int released = 0;
    // The lambda captures nothing, so it converts to a plain function pointer; it reaches the
    // counter through the binding pointer that is passed back to it.
    cgliteSetProgramBinding(other, &released, [](void* binding) { (*(int*)binding)++; });
    EXPECT_EQ(cgliteGetProgramBinding(other), &released);
    cgDestroyProgram(other);
    // Exactly 1: the binding must be released when the program is destroyed, and not twice.
    EXPECT_EQ(released, 1);
}

// A plain TEST without the fixture, because type names are looked up without a context.
TEST(CgTypeStrings, AreTheEngineDataTypeNames) {
    struct Case {
        CGtype type;
        const char* name;
    };
    // One-row matrices take the name of the vector with the same width, so CG_FLOAT1x3 gives
    // "float3" and CG_HALF1x2 gives "half2". A value that is no type, here 4000, gives "unknown"
    // instead of null, so the result can be printed without a check.
    for (const Case& c : {Case{CG_FLOAT, "float"}, Case{CG_FLOAT2, "float2"}, Case{CG_FLOAT3, "float3"},
                          Case{CG_FLOAT4, "float4"}, Case{CG_HALF, "half"}, Case{CG_HALF4, "half4"},
                          Case{CG_FLOAT1x3, "float3"}, Case{CG_HALF1x2, "half2"}, Case{CG_FLOAT4x4, "float4x4"},
                          Case{CG_SAMPLER2D, "sampler2D"}, Case{CG_STRUCT, "struct"}, Case{CG_ARRAY, "array"},
                          Case{4000, "unknown"}}) {
        EXPECT_STREQ(cgGetTypeString(c.type), c.name) << c.type;
    }
}

} // namespace
