// Hands the input to the Cg layer as program text, as a vertex and as a fragment program. A program that
// compiles has GLSL that starts with its version line and a parameter tree whose walks end; one that does
// not leaves CG_COMPILER_ERROR and a listing.

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/cg/PCg.h"

using VRDX::Fuzz::check;

namespace {

void checkProgram(CGcontext context, CGprogram program) {
    if (program == nullptr) {
        check(cgGetError() == CG_COMPILER_ERROR);
        const char* listing = cgGetLastListing(context);
        check(listing != nullptr && std::strstr(listing, ") : error: ") != nullptr);
        return;
    }
    check(cgGetError() == CG_NO_ERROR);
    check(std::strncmp(cgGetProgramString(program, CG_COMPILED_PROGRAM), "#version 120\n", 13) == 0);
    size_t leaves = 0;
    for (CGenum nameSpace : {CG_PROGRAM, CG_GLOBAL}) {
        for (CGparameter p = cgGetFirstLeafParameter(program, nameSpace); p != nullptr; p = cgGetNextLeafParameter(p)) {
            check(cgGetParameterNamespace(p) == nameSpace && cgGetNamedParameter(program, cgGetParameterName(p)) == p);
            check(cgGetParameterType(p) != CG_STRUCT && cgGetParameterType(p) != CG_ARRAY);
            check(++leaves <= 4096);
        }
        for (CGparameter p = cgGetFirstParameter(program, nameSpace); p != nullptr; p = cgGetNextParameter(p)) {
            check(cgGetParameterProgram(p) == program);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text((const char*)data, size);
    CGcontext context = cgCreateContext();
    const char* args[] = {"-DtexDepth2D=tex2D", nullptr};
    for (CGprofile profile : {CG_PROFILE_ARBVP1, CG_PROFILE_ARBFP1}) {
        checkProgram(context, cgCreateProgram(context, CG_SOURCE, text.c_str(), profile, "main", args));
    }
    cgDestroyContext(context);
    return 0;
}
