#pragma once

#include <GL/gl.h>

#include "platform/cg/PCg.h"

/*
===============================================================================

    The Cg layer (GL half)

    Loads the GLSL that the front half made for a program into OpenGL,
    binds programs and sets their parameters. GL thread only; it works on
    the context the GL platform layer made current (PGLContext::getCurrent)
    and fetches its entry points from it.

    Programs are separable GLSL programs (GL_PROGRAM_SEPARABLE) in one
    program pipeline per context, so that any vertex program pairs with
    any fragment program, and a stage without a program falls back to the
    fixed-function pipeline:

        cgGLLoadProgram         compiles and links the GLSL; the generic
                                attributes "vrdx_attrN" get location N
                                (WEIGHT 1, PSIZE 6, BLENDINDICES 7,
                                TANGENT 14, BINORMAL 15, ATTRn n); every
                                value the program's uniforms hold is sent
        cgGLEnableProfile       binds the pipeline
        cgGLBindProgram         puts the program on its stage
        cgGLUnbindProgram       takes the profile's stage off
        cgGLDisableProfile      the same, and unbinds the pipeline when no
                                profile is left enabled

    glUseProgram stays 0 throughout (a program in use would hide the
    pipeline).

    With GL_EXT_direct_state_access a sampler's texture and a coordinate
    array reach their unit directly (glBindMultiTextureEXT,
    glMultiTexCoordPointerEXT, gl*ClientStateIndexedEXT); without it the
    unit is selected and the previous one selected again. Either way the
    active unit is left as it was.

    Uniform setters store the value with the parameter (so a program
    loaded later receives it) and send it at once when the program is
    loaded in the current context, by the uniform's GLSL type: a float4
    given to a float uniform sends its first number, to a float2 two,
    and so on; "fc" matrices are column-major, "fr" row-major. A sampler
    stores the GL texture name; Enable binds it on the sampler's unit
    (its TEXUNIT resource) and restores the active unit; Disable binds 0
    there. The layer keeps what it sent to units 0-15: a texture the unit
    holds already is not sent again, and Disable's 0 waits for
    cgGLApplyHeldStates before a draw whose programs read that unit (or
    any draw without a fragment program), as the next material mostly
    binds a texture there again. Code that binds or deletes textures, or
    reads GL's texture bindings, beside the layer calls
    cgGLForgetTextureBindings first.

    Varyings (vertex inputs): SetParameterPointer gives a parameter read
    through a built-in its fixed-function array (POSITION the vertex
    array, NORMAL the normal array, COLOR0 / COLOR1 the colour arrays,
    TEXCOORDn the coordinate array of client unit n, FOGCOORD the fog
    array) and a generic attribute glVertexAttribPointer, normalised for
    integer types unless the semantic is BLENDINDICES. Enable and
    DisableClientState switch that array. cgGLSetParameter4fv on a
    varying sets the current value of that input (the per-instance
    values of a repeated draw).

    Profiles: the ARB vertex and fragment profiles are the supported ones
    and the latest of their kind.

    A program is deleted from GL when it is destroyed while the context
    that loaded it is current, and forgotten otherwise (the names died
    with their context).

        cgGLLoadProgram(program);
        cgGLEnableProfile(CG_PROFILE_ARBVP1);
        cgGLBindProgram(program);
        cgGLSetMatrixParameterfc(cgGetNamedParameter(program, "modelViewProj"), matrix);
        ... draw ...
        cgGLUnbindProgram(CG_PROFILE_ARBVP1);
        cgGLDisableProfile(CG_PROFILE_ARBVP1);

===============================================================================
*/

typedef int32_t CGGLenum;
enum : CGGLenum { CG_GL_VERTEX = 8, CG_GL_FRAGMENT = 9 };

// Recorded when the GLSL does not compile or link, or the context lacks what loading needs.
constexpr CGerror CG_PROGRAM_LOAD_ERROR = 4;
// Recorded when a call needs the program loaded in the current context.
constexpr CGerror CG_PROGRAM_NOT_LOADED_ERROR = 32;

CGbool cgGLIsProfileSupported(CGprofile profile);
CGprofile cgGLGetLatestProfile(CGGLenum profileClass); // CG_PROFILE_UNKNOWN for another class
void cgGLLoadProgram(CGprogram program);
CGbool cgGLIsProgramLoaded(CGprogram program);       // in the current context
unsigned int cgGLGetLoadedProgramCount();           // GL programs alive in the current context
const char* cgGLGetProgramLoadLog(CGprogram program); // the compiler's or linker's messages; "" when none
void cgGLEnableProfile(CGprofile profile);
void cgGLDisableProfile(CGprofile profile);
void cgGLBindProgram(CGprogram program);
void cgGLUnbindProgram(CGprofile profile);

void cgGLSetParameter1f(CGparameter parameter, float x);
void cgGLSetParameter4fv(CGparameter parameter, const float* values);
void cgGLSetMatrixParameterfc(CGparameter parameter, const float* matrix);
void cgGLSetMatrixParameterfr(CGparameter parameter, const float* matrix);
void cgGLSetTextureParameter(CGparameter parameter, GLuint texture);
GLuint cgGLGetTextureParameter(CGparameter parameter);
void cgGLEnableTextureParameter(CGparameter parameter);
void cgGLDisableTextureParameter(CGparameter parameter);

void cgGLSetParameterPointer(CGparameter parameter, GLint size, GLenum type, GLsizei stride, const GLvoid* pointer);
void cgGLEnableClientState(CGparameter parameter);
void cgGLDisableClientState(CGparameter parameter);
// An array disabled above stays on in GL until this call (or its enabling again, which then costs nothing),
// and the profiles' and programs' binding, unbinding, enabling and disabling reach GL's program pipeline only
// here (a pass that leaves its programs and the next that binds the same ones change nothing in GL): call it
// before every draw and before arrays or programs are switched in GL directly or read back from GL.
void cgGLApplyHeldStates();
// Makes the emptyings held now and forgets what the units hold, so that the next sampler's texture is sent
// whatever the layer sent before: call it before textures are bound, deleted or their bindings read beside
// the layer.
void cgGLForgetTextureBindings();

// The GL names the layer made in the current context: its pipeline (0 before the first use) and a
// loaded program's (0 when not loaded here). For tests and diagnostics.
GLuint cgGLGetPipeline();
GLuint cgGLGetProgramName(CGprogram program);
