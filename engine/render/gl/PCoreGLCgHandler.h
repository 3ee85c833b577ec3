#pragma once

#include "engine/render/shading/PCgHandler.h"

typedef struct _CGcontext* CGcontext;
typedef struct _CGprogram* CGprogram;

namespace VRDX {

/*
===============================================================================

    PCoreGLCgHandler

    The OpenGL back end's Cg handler: it handles code blocks of type
    "CgSource". Inspection needs no GL context and may run on any thread
    (the game makes its programs on its input/output thread): the block
    is compiled once in a Cg context of its own, with its profile forced,
    and its input parameters are listed in the block, the program
    namespace first, then the global one, referenced leaves only:

        varyings    name, data type (the engine's type of the Cg type's
                    name) and render type (of the name after its last '.',
                    else of the semantic)
        uniforms    name, parameter type and data type
                    (PUtilityCg::convertUniform)

    The CoreGL plug-in links the one handler (getHandler) while it is
    initialised and registers the compile option "MaxLocalParams=256"
    for the ARB vertex profile once per process.

    Codes of inspectCodeBlock: 9 a Cg error or a failed compile, 7 a
    varying without engine render type or data type, or the block's
    list-sizing code. A uniform that cannot be converted or stored ends
    the walk of its namespace; the result stays 0.

===============================================================================
*/
class PCoreGLCgHandler : public PCgHandler {
public:
    bool handlesCodeBlock(const PShaderProgramCode* code) const override; // "CgSource" blocks
    PResult inspectCodeBlock(PShaderProgramCode* code) override;

    // Compiles the block's text in the context: the block's profile when profileUsable, else the ARB
    // profile of its kind (none for a kind that is neither vertex nor fragment). The arguments: the
    // profile's enabled profile options after "-profileopts", its other enabled options, then
    // "-DtexDepth2D=tex2D" and "-DtexDepth2Dproj=tex2Dproj". *program is null when it failed. The GL
    // half passes profileUsable = the driver supports the block's profile.
    static void compileProgram(const PShaderProgramCode* code, CGcontext context, CGprogram* program,
                               bool profileUsable);

    static PCoreGLCgHandler& getHandler();
    static void registerCompileOptions(); // once per process
};

} // namespace VRDX
