/*
 * Compiles a block's Cg text and writes the compiled program's input parameters back into the
 * block. inspectCodeBlock runs the whole path: a temporary context, compileProgram, one walk that
 * counts so the block can size its lists, a second walk that fills them, then teardown.
 * compileProgram also serves callers that bring their own context, and it reads the option lists
 * to which registerCompileOptions adds, so an option counts just for compiles made after its
 * registration. Cg reports errors through state outside the calls, hence the draining between
 * steps.
 */
#include "engine/render/gl/PCoreGLCgHandler.h"

#include <string>
#include <vector>

#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/shading/PShaderProgramCode.h"
#include "engine/render/shading/PUtilityCg.h"
#include "engine/render/shading/PUtilitySemantic.h"
#include "platform/cg/PCg.h"

namespace VRDX {

namespace {

// Every Cg call is followed by a drain of the error codes; false when the last one was an error.
bool drainErrors() {
    // The loop stores errors only, so a single pending error is enough for false, and nothing
    // pending gives true.
    CGerror last = CG_NO_ERROR;
    for (CGerror error = cgGetError(); error != CG_NO_ERROR; error = cgGetError()) {
        last = error;
    }
    return last == CG_NO_ERROR;
}

// Static storage keeps the option alive for as long as the option list may be walked; its text
// doubles as the mark that it has been registered.
PCgCompileOption maxLocalParams;

// The counts of one inspection, and the walks that count and fill.
struct PInspection {
    PShaderProgramCode* code;
    uint32_t varyings = 0;
    uint32_t uniforms = 0;

    static bool isInput(CGparameter parameter) {
        return cgGetParameterDirection(parameter) == CG_IN && cgIsParameterReferenced(parameter);
    }

    void count(CGprogram program) {
        // fill visits the namespaces in this same order with the same isInput filter, since list
        // positions come purely from walk order.
        for (CGenum nameSpace : {CG_PROGRAM, CG_GLOBAL}) {
            for (CGparameter p = cgGetFirstLeafParameter(program, nameSpace); p != nullptr;
                 p = cgGetNextLeafParameter(p)) {
                if (isInput(p)) {
                    const CGenum variability = cgGetParameterVariability(p);
                    varyings += variability == CG_VARYING ? 1 : 0;
                    uniforms += variability == CG_UNIFORM ? 1 : 0;
                }
            }
        }
    }

    // Stops at the first varying that cannot be described or stored, leaving the entries already
    // written in the block. A uniform's failure does not end the call, and later varyings are
    // still stored.
    PResult fill(CGprogram program) {
        uint32_t varying = 0;
        uint32_t uniform = 0;
        for (CGenum nameSpace : {CG_PROGRAM, CG_GLOBAL}) {
            bool uniformsStopped = false;
            for (CGparameter p = cgGetFirstLeafParameter(program, nameSpace); p != nullptr;
                 p = cgGetNextLeafParameter(p)) {
                if (!isInput(p)) {
                    continue;
                }
                const char* name = cgGetParameterName(p);
                if (cgGetParameterVariability(p) == CG_VARYING) {
                    // The parameter's name decides first; the semantic is consulted only when the
                    // name gives no render type.
                    const PRenderDataType* renderType = PUtilitySemantic::findRenderTypeForVarying(name);
                    if (renderType == nullptr) {
                        renderType = PUtilitySemantic::findRenderType(cgGetParameterSemantic(p));
                    }
                    const uint32_t dataType = getDataTypeId(cgGetTypeString(cgGetParameterType(p)));
                    if (renderType == nullptr || dataType == DATA_TYPE_NONE) {
                        return PE_INSUFFICIENT_INFORMATION;
                    }
                    const PResult stored = code->setStream(varying++, name, renderType, dataType);
                    if (stored != PE_NO_ERROR) {
                        return stored;
                    }
                    continue;
                }
                // Each uniform keeps its place; after a failure the rest of the namespace stays unfilled.
                const uint32_t index = uniform++;
                // With three uniforms in the program namespace and the second failing, index 0 is
                // filled, 1 and 2 are skipped, and the global namespace still starts at 3.
                if (uniformsStopped) {
                    continue;
                }
                const char* semantic = cgGetParameterSemantic(p);
                uint32_t dataType = DATA_TYPE_NONE;
                uint32_t parameterType = SHADER_PARAMETER_UNKNOWN;
                // An empty semantic is passed as null. The || skips setParameter when the
                // conversion fails, so a half-converted type is not stored.
                uniformsStopped = PUtilityCg::convertUniform(name, semantic != nullptr && semantic[0] != 0 ? semantic
                                                                                                          : nullptr,
                                                             (uint32_t)cgGetParameterType(p), &dataType,
                                                             &parameterType) != PE_NO_ERROR ||
                                  code->setParameter(index, name, parameterType, dataType) != PE_NO_ERROR;
            }
        }
        return PE_NO_ERROR;
    }
};

} // namespace

PCoreGLCgHandler& PCoreGLCgHandler::getHandler() {
    static PCoreGLCgHandler handler;
    return handler;
}

void PCoreGLCgHandler::registerCompileOptions() {
    // A second call finds the text set and does nothing, so the option is not linked into the list
    // twice.
    if (maxLocalParams.text == nullptr) {
        maxLocalParams.text = "MaxLocalParams=256";
        maxLocalParams.profileOption = 1;
        maxLocalParams.enabled = 1;
        (void)PUtilityCg::addCompileOption(CG_PROFILE_ARBVP1, &maxLocalParams); // a listed profile
    }
}

bool PCoreGLCgHandler::handlesCodeBlock(const PShaderProgramCode* code) const {
    // Compares the address of the type object, not its name; a null block is declined.
    return code != nullptr && code->getCodeType() == &PShaderProgramCodeType::cgSource;
}

void PCoreGLCgHandler::compileProgram(const PShaderProgramCode* code, CGcontext context, CGprogram* program,
                                      bool profileUsable) {
    *program = nullptr;
    // A block without text leaves the program null without any Cg call, so no Cg error accompanies
    // this failure.
    if (code->getCode() == nullptr) {
        return;
    }
    uint32_t profile = code->getProfile();
    if (profile != CG_PROFILE_UNKNOWN && !profileUsable) {
        profile = CG_PROFILE_UNKNOWN;
    }
    if (profile == CG_PROFILE_UNKNOWN) {
        if (code->getProgramKind() == PShaderProgramCode::KIND_VERTEX) {
            profile = CG_PROFILE_ARBVP1;
        } else if (code->getProgramKind() == PShaderProgramCode::KIND_FRAGMENT) {
            profile = CG_PROFILE_ARBFP1;
        } else {
            return;
        }
    }
    std::string profileOptions;
    std::vector<const char*> args;
    // Profile options share one argument, joined by commas: "A" and "MaxLocalParams=256" become
    // "A,MaxLocalParams=256" after "-profileopts".
    for (const PCgCompileOption* option = PUtilityCg::getCompileOptions(profile); option != nullptr;
         option = option->next) {
        if (option->enabled && option->profileOption && option->text != nullptr) {
            profileOptions += profileOptions.empty() ? "" : ",";
            profileOptions += option->text;
        }
    }
    if (!profileOptions.empty()) {
        args.push_back("-profileopts");
        // args keeps a pointer into profileOptions, so the string must not change from here until
        // cgCreateProgram returns.
        args.push_back(profileOptions.c_str());
    }
    for (const PCgCompileOption* option = PUtilityCg::getCompileOptions(profile); option != nullptr;
         option = option->next) {
        if (option->enabled && !option->profileOption && option->text != nullptr) {
            args.push_back(option->text);
        }
    }
    // These defines turn the depth lookups texDepth2D and texDepth2Dproj into ordinary tex2D and
    // tex2Dproj calls.
    args.push_back("-DtexDepth2D=tex2D");
    args.push_back("-DtexDepth2Dproj=tex2Dproj");
    // Cg finds the end of the argument array by this null.
    args.push_back(nullptr);
    *program = cgCreateProgram(context, CG_SOURCE, (const char*)code->getCode(), (CGprofile)profile,
                               code->getEntry(), args.data());
}

PResult PCoreGLCgHandler::inspectCodeBlock(PShaderProgramCode* code) {
    // Clears errors left by earlier Cg calls, which would otherwise be taken for a failure of
    // cgCreateContext.
    drainErrors();
    CGcontext context = cgCreateContext();
    if (!drainErrors() || context == nullptr) {
        return PE_UNKNOWN_ERROR;
    }
    CGprogram program = nullptr;
    compileProgram(code, context, &program, true);
    // The null test is needed beside the drain, because compileProgram can give up without raising
    // a Cg error. Destroying the context also frees a program created in it.
    if (!drainErrors() || program == nullptr) {
        cgDestroyContext(context);
        return PE_UNKNOWN_ERROR;
    }
    PInspection inspection{code};
    inspection.count(program);
    // The lists are sized before fill, which stores by index; if either sizing fails, fill is
    // skipped and that code is returned after the teardown.
    PResult result = code->setStreamCount(inspection.varyings);
    if (result == PE_NO_ERROR) {
        result = code->setParameterCount(inspection.uniforms);
    }
    if (result == PE_NO_ERROR) {
        result = inspection.fill(program);
    }
    // Errors raised by the parameter queries are dropped here so that the next Cg caller does not
    // see them; they do not alter the result.
    drainErrors();
    cgDestroyProgram(program);
    cgDestroyContext(context);
    return result;
}

} // namespace VRDX
