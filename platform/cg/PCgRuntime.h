#pragma once

#include <cstdint>

#include "platform/cg/PCg.h"

/*
===============================================================================

    What the GL half of the Cg layer reads and keeps in the front half

    The GL half (loading a program into a GL program object, binding, the
    cgGL setters; PCgGL.h) runs on the GL thread. It finds here, per program and per parameter, what the GLSL
    was made with, and keeps its own data on the program:

      - cgliteGetParameterSymbol: the GLSL name of a leaf uniform
        ("vrdx_u_tint", "vrdx_u_lights[2]", "vrdx_u_L.colour") for
        glGetUniformLocation, or of a generic vertex attribute
        ("vrdx_attr14", resource CG_ATTR0 + 14) for glBindAttribLocation;
        "" for a varying read or written through a built-in variable
        (its resource tells which: CG_POSITION0, CG_NORMAL0, CG_COLOR0 + n,
        CG_TEXCOORD0 + n, CG_FOGCOORD).
      - cgliteGetParameterValue: storage for a leaf uniform's value, which
        the setters fill (numbers, or the GL texture name of a sampler) so
        that a program linked anew can be given every value again; the
        change counter moves on with every write.
      - cgliteSetProgramBinding: one pointer of the GL half per program
        with the function that releases it, called when the program is
        destroyed (and before another binding replaces it).

    Samplers have the texture unit of their resource (CG_TEXUNIT0 + n).

===============================================================================
*/

struct PCgParameterValue {
    float numbers[16];
    uint32_t texture;  // the GL texture name of a sampler
    uint32_t changes;  // moved on by every write
    uint32_t held;     // GL half: 1 while the program loaded in the current context holds the numbers
    int32_t location = -1; // GL half: the uniform's place in the program last loaded (-1: none)
    uint32_t glType = 0;   // GL half: its GLSL type there
};

typedef void (*PCgBindingRelease)(void* binding);

const char* cgliteGetParameterSymbol(CGparameter parameter);        // null for a null handle
PCgParameterValue* cgliteGetParameterValue(CGparameter parameter);  // null unless a leaf uniform
void cgliteSetProgramBinding(CGprogram program, void* binding, PCgBindingRelease release);
void* cgliteGetProgramBinding(CGprogram program);
CGbool cgliteIsVertexProgram(CGprogram program);                    // else a fragment program
void cgliteSetError(CGerror error); // what the GL half's failing calls record for cgGetError
