#pragma once

#include <cstdint>

/*
===============================================================================

    The Cg layer (front half)

    There is no Cg runtime on this system, so the engine's Cg programs go
    through a layer of our own with the calls and constants the engine
    uses. The project writes every shader it ships, in a small Cg dialect
    ("Cg-lite"), which this layer parses, reflects and translates to GLSL
    1.20 for the OpenGL back end.

    The dialect:

        struct Out { float4 position : POSITION; float2 uv : TEXCOORD0; };
        uniform float4 tint;                              // a global uniform
        float4 helper(float4 c) { return saturate(c); }   // helper functions
        Out main(float3 position : POSITION, float2 uv : TEXCOORD0,
                 uniform float4x4 modelViewProj)
        { ... }

      - one entry function ("main" unless another entry is named), whose
        parameters are [in|out|inout|uniform] type name [: SEMANTIC]; an
        in or out parameter of a struct type takes the semantics of its
        members; the entry returns void, a struct whose members carry
        semantics, or a vector with ": SEMANTIC" after the parameter list
      - global "uniform type name [: SEMANTIC];" (a global without
        static or const is a uniform too, as in Cg); arrays of one size
      - types float .. float4, half .. half4 (computed as float), float4x4,
        sampler1D, sampler2D, sampler3D, samplerRECT, samplerCUBE
      - the intrinsics mul, lerp, saturate, frac, fmod (Cg's: the sign of
        the dividend), rsqrt, atan2, ddx, ddy, tex1D, tex2D, tex2Dproj,
        texCUBE, tex3D, texRECT, tex2Dlod, beside GLSL's own
      - preprocessor lines pass through to the GLSL preprocessor

    The GLSL ("#version 120"): a prelude of the intrinsics, the source
    with Cg's type names turned into GLSL's, every uniform renamed with
    the prefix "vrdx_u_" (so a uniform may be called as a GLSL reserved
    word; reflection keeps the source names), the entry renamed, and a
    generated main() that reads the inputs and writes the outputs through
    the built-in variables by semantic:

        vertex inputs       POSITION gl_Vertex, NORMAL gl_Normal (3 values),
                            COLOR0 gl_Color, COLOR1 gl_SecondaryColor,
                            TEXCOORDn gl_MultiTexCoordn, FOGCOORD gl_FogCoord;
                            BLENDWEIGHT, PSIZE, BLENDINDICES, TANGENT,
                            BINORMAL and ATTRn are generic attributes n
                            (1, 6, 7, 14, 15, n) named "vrdx_attrN"
        vertex outputs      POSITION gl_Position, COLOR0 gl_FrontColor,
                            COLOR1 gl_FrontSecondaryColor, TEXCOORDn
                            gl_TexCoord[n], PSIZE gl_PointSize, FOG
                            gl_FogFragCoord
        fragment inputs     COLOR0 gl_Color, COLOR1 gl_SecondaryColor,
                            TEXCOORDn gl_TexCoord[n], WPOS (and POSITION)
                            gl_FragCoord, FACE +1 or -1, FOG gl_FogFragCoord
        fragment outputs    COLOR gl_FragColor (gl_FragData[n] once any
                            COLORn above 0 is written), DEPTH gl_FragDepth

    Values are widened or narrowed to the built-in's size (a float2 written
    to a texture coordinate is (u, v, 0, 1)). Built-in varyings let any
    vertex program pair with any fragment program, as in Cg. COLOR is
    COLOR0, DIFFUSE is COLOR0 and SPECULAR is COLOR1; semantics, profile
    names and type names compare without regard to ASCII case.

    Arguments of cgCreateProgram: "-DNAME" and "-DNAME=VALUE" become
    #define lines of the GLSL; "-profileopts" and the word after it are
    ignored, as is any other argument.

    Reflection comes from the declarations: the program namespace lists
    the entry's parameters in order (uniform ones included), the global
    namespace the global uniforms; a struct parameter's leaves are named
    "IN.member", an array's "name[i]". A parameter is referenced when its
    name appears in a function body (a struct member: as "IN.member", or
    the whole struct). Sampler leaves get texture units (TEXUNITn) in leaf
    order, or the unit their ": TEXUNITn" semantic names.

    Errors: every call that fails records a code that cgGetError answers
    (and clears) on the calling thread. A program whose text does not parse
    gives CG_COMPILER_ERROR, and the context's listing (cgGetLastListing)
    tells why: "(line) : error: message". cgGetProgramString with
    CG_COMPILED_PROGRAM answers the GLSL.

    Threads: contexts and their programs belong to the thread that uses
    them; different contexts may be used on different threads at once, and
    nothing here touches a GL context. The second half of the layer (GL
    loading, binding and the cgGL setters) runs on the GL thread and uses
    the accessors of PCgRuntime.h.

        CGcontext context = cgCreateContext();
        const char* args[] = {"-DtexDepth2D=tex2D", nullptr};
        CGprogram program = cgCreateProgram(context, CG_SOURCE, text, CG_PROFILE_ARBFP1, "main", args);
        for (CGparameter p = cgGetFirstLeafParameter(program, CG_PROGRAM); p != nullptr;
             p = cgGetNextLeafParameter(p)) { ... cgGetParameterName(p) ... }
        cgDestroyContext(context);

===============================================================================
*/

typedef int CGbool;
enum : CGbool { CG_FALSE = 0, CG_TRUE = 1 };

typedef struct _CGcontext* CGcontext;
typedef struct _CGprogram* CGprogram;
typedef struct _CGparameter* CGparameter;

typedef int32_t CGtype;
enum : CGtype {
    CG_UNKNOWN_TYPE = 0,
    CG_STRUCT = 1,
    CG_ARRAY = 2,
    CG_HALF = 1025,
    CG_HALF2 = 1026,
    CG_HALF3 = 1027,
    CG_HALF4 = 1028,
    // The row-matrix spellings a full Cg compiler reports (1xN); the dialect makes none, and they
    // convert like the vectors of their size.
    CG_HALF1x1 = 1029,
    CG_HALF1x2 = 1030,
    CG_HALF1x3 = 1031,
    CG_HALF1x4 = 1032,
    CG_FLOAT = 1045,
    CG_FLOAT2 = 1046,
    CG_FLOAT3 = 1047,
    CG_FLOAT4 = 1048,
    CG_FLOAT1x1 = 1049,
    CG_FLOAT1x2 = 1050,
    CG_FLOAT1x3 = 1051,
    CG_FLOAT1x4 = 1052,
    CG_FLOAT4x4 = 1064,
    CG_SAMPLER1D = 1065,
    CG_SAMPLER2D = 1066,
    CG_SAMPLER3D = 1067,
    CG_SAMPLERRECT = 1068,
    CG_SAMPLERCUBE = 1069,
};

typedef int32_t CGprofile;
enum : CGprofile {
    CG_PROFILE_UNKNOWN = 6145,
    CG_PROFILE_VP20 = 6146,
    CG_PROFILE_FP20 = 6147,
    CG_PROFILE_VP30 = 6148,
    CG_PROFILE_FP30 = 6149,
    CG_PROFILE_ARBVP1 = 6150,
    CG_PROFILE_FP40 = 6151,
    CG_PROFILE_ARBFP1 = 7000,
    CG_PROFILE_VP40 = 7001,
    CG_PROFILE_XVP = 7005, // the vertex and fragment profiles of another platform
    CG_PROFILE_XFP = 7006,
};

typedef int32_t CGenum;
enum : CGenum {
    CG_UNKNOWN = 4096,
    CG_IN = 4097,
    CG_OUT = 4098,
    CG_INOUT = 4099,
    CG_VARYING = 4100,
    CG_UNIFORM = 4101,
    CG_CONSTANT = 4102,
    CG_PROGRAM_SOURCE = 4103,
    CG_PROGRAM_ENTRY = 4104,
    CG_COMPILED_PROGRAM = 4105,
    CG_PROGRAM_PROFILE = 4106,
    CG_GLOBAL = 4107,
    CG_PROGRAM = 4108,
    CG_SOURCE = 4112,
    CG_OBJECT = 4113,
    CG_COMPILE_MANUAL = 4114,
    CG_COMPILE_IMMEDIATE = 4115,
    CG_COMPILE_LAZY = 4116,
};

typedef int32_t CGresource;
enum : CGresource {
    CG_UNDEFINED = 0,
    CG_POSITION0 = 1,
    CG_NORMAL0 = 2,
    CG_FOGCOORD = 3,
    CG_PSIZE = 4,
    CG_FOG0 = 5,
    CG_WPOS = 6,
    CG_FACE = 7,
    CG_DEPTH = 8,
    CG_COLOR0 = 16,      // .. CG_COLOR0 + 3
    CG_TEXCOORD0 = 32,   // .. CG_TEXCOORD0 + 7
    CG_ATTR0 = 48,       // .. CG_ATTR0 + 15
    CG_TEXUNIT0 = 64,    // .. CG_TEXUNIT0 + 15
};

typedef int32_t CGerror;
enum : CGerror {
    CG_NO_ERROR = 0,
    CG_COMPILER_ERROR = 1,
    CG_INVALID_PARAMETER_ERROR = 2,
    CG_INVALID_PROFILE_ERROR = 3,
    CG_INVALID_ENUMERANT_ERROR = 10,
    CG_INVALID_CONTEXT_HANDLE_ERROR = 16,
    CG_INVALID_PROGRAM_HANDLE_ERROR = 17,
    CG_INVALID_PARAM_HANDLE_ERROR = 18,
    CG_OUT_OF_ARRAY_BOUNDS_ERROR = 24,
    CG_MEMORY_ALLOC_ERROR = 28,
    CG_PROGRAM_NOT_COMPILED_ERROR = 33,
};

// Errors: the last code recorded on this thread, which the call clears.
CGerror cgGetError();
const char* cgGetErrorString(CGerror error);

// Contexts. A context owns its programs; destroying it destroys them.
CGcontext cgCreateContext(); // null (CG_MEMORY_ALLOC_ERROR) without memory
void cgDestroyContext(CGcontext context);
// CG_COMPILE_IMMEDIATE (the default) or CG_COMPILE_LAZY: programs are compiled when created;
// CG_COMPILE_MANUAL: only by cgCompileProgram.
void cgSetAutoCompile(CGcontext context, CGenum mode);
const char* cgGetLastListing(CGcontext context); // of the last compile in the context; null when none

// Programs. Only CG_SOURCE programs of a vertex or fragment profile; a null entry is "main"; args is a
// null-terminated list (may be null). Null on failure: CG_COMPILER_ERROR (the listing says why),
// CG_INVALID_PROFILE_ERROR, CG_INVALID_ENUMERANT_ERROR, CG_INVALID_CONTEXT_HANDLE_ERROR.
CGprogram cgCreateProgram(CGcontext context, CGenum programType, const char* program, CGprofile profile,
                          const char* entry, const char** args);
void cgCompileProgram(CGprogram program); // CG_COMPILER_ERROR; nothing for a compiled program
CGbool cgIsProgramCompiled(CGprogram program);
void cgDestroyProgram(CGprogram program);
// CG_PROGRAM_SOURCE, CG_PROGRAM_ENTRY, CG_PROGRAM_PROFILE (its name) or CG_COMPILED_PROGRAM (the GLSL,
// "" before compilation); null for another enum.
const char* cgGetProgramString(CGprogram program, CGenum which);
CGprofile cgGetProgramProfile(CGprogram program);
CGcontext cgGetProgramContext(CGprogram program);

// Parameters. Namespaces: CG_PROGRAM (the entry's parameters) and CG_GLOBAL (global uniforms).
CGparameter cgGetFirstParameter(CGprogram program, CGenum nameSpace);
CGparameter cgGetNextParameter(CGparameter parameter);         // the next sibling
CGparameter cgGetFirstStructParameter(CGparameter parameter);  // the first member of a struct
CGparameter cgGetFirstLeafParameter(CGprogram program, CGenum nameSpace);
CGparameter cgGetNextLeafParameter(CGparameter parameter);     // depth first, in the same namespace
CGparameter cgGetNamedParameter(CGprogram program, const char* name); // a full name ("IN.uv", "a[2]")
CGparameter cgGetArrayParameter(CGparameter array, int index); // CG_OUT_OF_ARRAY_BOUNDS_ERROR
int cgGetArraySize(CGparameter array, int dimension);          // 0 for what is no array
CGprogram cgGetParameterProgram(CGparameter parameter);
const char* cgGetParameterName(CGparameter parameter);
const char* cgGetParameterSemantic(CGparameter parameter); // "" without one
CGtype cgGetParameterType(CGparameter parameter);
CGenum cgGetParameterDirection(CGparameter parameter);     // CG_IN, CG_OUT, CG_INOUT
CGenum cgGetParameterVariability(CGparameter parameter);   // CG_VARYING or CG_UNIFORM
CGenum cgGetParameterNamespace(CGparameter parameter);     // CG_PROGRAM or CG_GLOBAL
CGbool cgIsParameterReferenced(CGparameter parameter);
CGresource cgGetParameterResource(CGparameter parameter);
unsigned long cgGetParameterResourceIndex(CGparameter parameter); // n of TEXCOORDn, ATTRn, TEXUNITn ...

// The engine's data type name of a type ("float2", "half4", "float4x4", "sampler2D", "struct"), or
// "unknown".
const char* cgGetTypeString(CGtype type);
