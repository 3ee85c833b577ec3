/*
 * Keeps contexts, programs and parameters behind the plain pointers that callers hold as handles.
 * A context owns a linked list of programs, and a program owns one flat array of parameters, whose
 * parent, child and sibling links are indices into that array. Creating a program checks the
 * arguments, copies the text and normally compiles it at once, which fills in the GLSL and the
 * parameters that the query calls then walk. Failures are left in a per-thread error code, and
 * compiler messages in the context. The GL half hangs its own data on a program together with a
 * function that releases it.
 */
#include "platform/cg/PCg.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/cg/PCgLite.h"
#include "platform/cg/PCgRuntime.h"

using namespace VRDX::CgLite;

// A parameter handle is the address of one of these inside its program's array. The back pointer
// lets a call that gets only the handle reach the siblings.
struct _CGparameter {
    _CGprogram* program = nullptr;
    PParameter info;
    PCgParameterValue value = {};
};

// Not to be copied: a copy would release the same binding twice, and its parameters would still
// point to the first program.
struct _CGprogram {
    _CGcontext* context = nullptr;
    _CGprogram* next = nullptr;
    CGprofile profile = CG_PROFILE_UNKNOWN;
    PStage stage = STAGE_VERTEX;
    std::string source;
    std::string entry;
    std::vector<std::string> args;
    bool compiled = false;
    std::string glsl;
    // Sized once, by the one compile that succeeds. Resizing it later would leave the parameter
    // handles that callers hold dangling.
    std::vector<_CGparameter> parameters;
    // Opaque here: it is stored, handed back and passed to release, but not looked into.
    void* binding = nullptr;
    PCgBindingRelease release = nullptr;

    ~_CGprogram() {
        // The function decides, not the binding, so release may be called with a null binding.
        if (release != nullptr) {
            release(binding);
        }
    }
};

struct _CGcontext {
    CGenum autoCompile = CG_COMPILE_IMMEDIATE;
    // Tells a failed compile with an empty message from no failure at all: the first answers "",
    // the second null.
    bool hasListing = false;
    std::string listing;
    // The newest program comes first.
    _CGprogram* programs = nullptr;
};

namespace {

// One code for each thread, so a failure on one is not seen on another. Calls that succeed leave
// it alone; it stays until cgGetError reads it or a later failure replaces it.
thread_local CGerror lastError = CG_NO_ERROR;

void setError(CGerror error) {
    lastError = error;
}

struct PProfileRecord {
    CGprofile profile;
    const char* name;
    PStage stage;
};

// The profiles that cgCreateProgram accepts, each with the stage it compiles for. The search goes
// by value, so the order is free.
const PProfileRecord PROFILES[] = {
    {CG_PROFILE_VP20, "vp20", STAGE_VERTEX},     {CG_PROFILE_FP20, "fp20", STAGE_FRAGMENT},
    {CG_PROFILE_VP30, "vp30", STAGE_VERTEX},     {CG_PROFILE_FP30, "fp30", STAGE_FRAGMENT},
    {CG_PROFILE_ARBVP1, "arbvp1", STAGE_VERTEX}, {CG_PROFILE_FP40, "fp40", STAGE_FRAGMENT},
    {CG_PROFILE_ARBFP1, "arbfp1", STAGE_FRAGMENT}, {CG_PROFILE_VP40, "vp40", STAGE_VERTEX},
    {CG_PROFILE_XVP, "xvp", STAGE_VERTEX},       {CG_PROFILE_XFP, "xfp", STAGE_FRAGMENT},
};

const PProfileRecord* findProfile(CGprofile profile) {
    for (const PProfileRecord& record : PROFILES) {
        if (record.profile == profile) {
            return &record;
        }
    }
    return nullptr;
}

// Tests for null only. The caller must not pass a handle whose program has been destroyed.
bool checkParameter(CGparameter parameter) {
    if (parameter == nullptr) {
        setError(CG_INVALID_PARAM_HANDLE_ERROR);
        return false;
    }
    return true;
}

bool checkProgram(CGprogram program) {
    if (program == nullptr) {
        setError(CG_INVALID_PROGRAM_HANDLE_ERROR);
        return false;
    }
    return true;
}

// A negative index is how the links say "none", so the end of a sibling chain becomes a null
// handle and records no error.
CGparameter at(CGprogram program, int32_t index) {
    return index >= 0 && (size_t)index < program->parameters.size() ? &program->parameters[(size_t)index] : nullptr;
}

// Pointer subtraction works because the handle points into its own program's array.
int32_t indexOf(CGparameter parameter) {
    return (int32_t)(parameter - parameter->program->parameters.data());
}

// On failure the program keeps its state, still not compiled and without parameters. The listing
// goes to the context because cgCreateProgram deletes a program that fails, and the message has to
// outlive it.
bool compileProgram(CGprogram program) {
    std::vector<const char*> args;
    // These pointers borrow from program->args, which must not change until compile returns.
    for (const std::string& arg : program->args) {
        args.push_back(arg.c_str());
    }
    args.push_back(nullptr);
    PCompiled compiled;
    std::string listing;
    _CGcontext* context = program->context;
    if (!compile(program->source, program->entry, program->stage, args.data(), &compiled, &listing)) {
        context->listing = listing;
        context->hasListing = true;
        setError(CG_COMPILER_ERROR);
        return false;
    }
    // A success wipes the message of an earlier failure, and with it the text behind a pointer
    // that cgGetLastListing gave out.
    context->listing.clear();
    context->hasListing = false;
    program->glsl = std::move(compiled.glsl);
    // The array gets its final size before any handle to it can exist. Only info and the back
    // pointer are filled in below; the values stay zeroed.
    program->parameters.resize(compiled.parameters.size());
    for (size_t i = 0; i < compiled.parameters.size(); i++) {
        program->parameters[i].program = program;
        program->parameters[i].info = std::move(compiled.parameters[i]);
    }
    program->compiled = true;
    return true;
}

// With leaf set, finds the first parameter without children, otherwise the first without a parent.
// For a struct IN with the members IN.position and IN.uv, that is IN.position in the one case and
// IN in the other.
CGparameter firstInNamespace(CGprogram program, CGenum nameSpace, bool leaf) {
    for (_CGparameter& parameter : program->parameters) {
        if (parameter.info.nameSpace == nameSpace && (leaf ? parameter.info.firstChild < 0 : parameter.info.parent < 0)) {
            return &parameter;
        }
    }
    return nullptr;
}

} // namespace

CGerror cgGetError() {
    // Reading clears the code, so a second call in a row answers CG_NO_ERROR.
    const CGerror error = lastError;
    lastError = CG_NO_ERROR;
    return error;
}

const char* cgGetErrorString(CGerror error) {
    switch (error) {
    case CG_NO_ERROR:
        return "No error";
    case CG_COMPILER_ERROR:
        return "The compile returned an error";
    case CG_INVALID_PARAMETER_ERROR:
        return "The parameter used is invalid";
    case CG_INVALID_PROFILE_ERROR:
        return "The profile is not supported";
    case CG_INVALID_ENUMERANT_ERROR:
        return "Invalid enumerant parameter";
    case CG_INVALID_CONTEXT_HANDLE_ERROR:
        return "Invalid context handle";
    case CG_INVALID_PROGRAM_HANDLE_ERROR:
        return "Invalid program handle";
    case CG_INVALID_PARAM_HANDLE_ERROR:
        return "Invalid parameter handle";
    case CG_OUT_OF_ARRAY_BOUNDS_ERROR:
        return "The index is out of the array's bounds";
    case CG_MEMORY_ALLOC_ERROR:
        return "Memory allocation failed";
    case CG_PROGRAM_NOT_COMPILED_ERROR:
        return "The program is not compiled";
    default:
        return "Unknown error";
    }
}

CGcontext cgCreateContext() {
    // The nothrow form answers null instead of throwing, which the check below turns into an error
    // code.
    CGcontext context = new (std::nothrow) _CGcontext();
    if (context == nullptr) {
        setError(CG_MEMORY_ALLOC_ERROR);
    }
    return context;
}

void cgDestroyContext(CGcontext context) {
    if (context == nullptr) {
        setError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return;
    }
    // cgDestroyProgram unlinks the program it deletes, so the head moves on each time and the loop
    // ends.
    while (context->programs != nullptr) {
        cgDestroyProgram(context->programs);
    }
    delete context;
}

void cgSetAutoCompile(CGcontext context, CGenum mode) {
    if (context == nullptr) {
        setError(CG_INVALID_CONTEXT_HANDLE_ERROR);
    } else if (mode != CG_COMPILE_MANUAL && mode != CG_COMPILE_IMMEDIATE && mode != CG_COMPILE_LAZY) {
        setError(CG_INVALID_ENUMERANT_ERROR);
    } else {
        // Read when a program is created, so programs that already exist are not affected.
        context->autoCompile = mode;
    }
}

const char* cgGetLastListing(CGcontext context) {
    if (context == nullptr) {
        setError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return nullptr;
    }
    // The pointer is into the context's own string and lasts until the next compile in the context
    // or its destruction.
    return context->hasListing ? context->listing.c_str() : nullptr;
}

CGprogram cgCreateProgram(CGcontext context, CGenum programType, const char* text, CGprofile profile,
                          const char* entry, const char** args) {
    if (context == nullptr) {
        setError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return nullptr;
    }
    if (programType != CG_SOURCE || text == nullptr) {
        // With both arguments wrong, the program type is the one reported.
        setError(programType != CG_SOURCE ? CG_INVALID_ENUMERANT_ERROR : CG_INVALID_PARAMETER_ERROR);
        return nullptr;
    }
    const PProfileRecord* record = findProfile(profile);
    if (record == nullptr) {
        setError(CG_INVALID_PROFILE_ERROR);
        return nullptr;
    }
    CGprogram program = new (std::nothrow) _CGprogram();
    if (program == nullptr) {
        setError(CG_MEMORY_ALLOC_ERROR);
        return nullptr;
    }
    program->context = context;
    program->profile = profile;
    program->stage = record->stage;
    // The text, entry and arguments are copied, so the caller may free its own once this returns.
    program->source = text;
    program->entry = entry != nullptr ? entry : "main";
    for (uint32_t i = 0; args != nullptr && args[i] != nullptr; i++) {
        program->args.push_back(args[i]);
    }
    // Compiles before the program is linked in, so a failed one can simply be deleted: the
    // context's list has not seen it.
    if (context->autoCompile != CG_COMPILE_MANUAL && !compileProgram(program)) {
        delete program;
        return nullptr;
    }
    program->next = context->programs;
    context->programs = program;
    return program;
}

void cgCompileProgram(CGprogram program) {
    // A compiled program is left as it is, which keeps its parameter handles valid.
    if (checkProgram(program) && !program->compiled) {
        compileProgram(program);
    }
}

CGbool cgIsProgramCompiled(CGprogram program) {
    return checkProgram(program) && program->compiled ? CG_TRUE : CG_FALSE;
}

void cgDestroyProgram(CGprogram program) {
    if (!checkProgram(program)) {
        return;
    }
    // link is the address of the pointer that leads to the current program, so the head needs no
    // case of its own. In a list C, B, A, destroying B makes C's next point to A.
    for (_CGprogram** link = &program->context->programs; *link != nullptr; link = &(*link)->next) {
        if (*link == program) {
            *link = program->next;
            break;
        }
    }
    // Runs the binding's release function and frees the parameters, so every handle and string
    // taken from the program ends here.
    delete program;
}

const char* cgGetProgramString(CGprogram program, CGenum which) {
    if (!checkProgram(program)) {
        return nullptr;
    }
    switch (which) {
    case CG_PROGRAM_SOURCE:
        return program->source.c_str();
    case CG_PROGRAM_ENTRY:
        return program->entry.c_str();
    case CG_PROGRAM_PROFILE:
        // The record is there, because cgCreateProgram refuses a profile that is not in the table.
        return findProfile(program->profile)->name;
    case CG_COMPILED_PROGRAM:
        return program->glsl.c_str();
    default:
        setError(CG_INVALID_ENUMERANT_ERROR);
        return nullptr;
    }
}

CGprofile cgGetProgramProfile(CGprogram program) {
    return checkProgram(program) ? program->profile : CG_PROFILE_UNKNOWN;
}

CGcontext cgGetProgramContext(CGprogram program) {
    return checkProgram(program) ? program->context : nullptr;
}

CGparameter cgGetFirstParameter(CGprogram program, CGenum nameSpace) {
    if (!checkProgram(program)) {
        return nullptr;
    }
    if (nameSpace != CG_PROGRAM && nameSpace != CG_GLOBAL) {
        setError(CG_INVALID_ENUMERANT_ERROR);
        return nullptr;
    }
    return firstInNamespace(program, nameSpace, false);
}

CGparameter cgGetNextParameter(CGparameter parameter) {
    if (!checkParameter(parameter)) {
        return nullptr;
    }
    // A member or element has its sibling's index stored. Parameters without a parent are found by
    // the scan below instead.
    if (parameter->info.parent >= 0) {
        return at(parameter->program, parameter->info.next);
    }
    // Top-level parameters: the next one of the same namespace.
    for (size_t i = (size_t)indexOf(parameter) + 1; i < parameter->program->parameters.size(); i++) {
        _CGparameter& other = parameter->program->parameters[i];
        // Skips the members in between: from a struct at index 0 with members at 1 and 2, the next
        // top-level parameter is at 3.
        if (other.info.parent < 0) {
            // The scan stops at the first top-level parameter of another namespace, so each
            // namespace must stay in one unbroken run.
            return other.info.nameSpace == parameter->info.nameSpace ? &other : nullptr;
        }
    }
    return nullptr;
}

CGparameter cgGetFirstStructParameter(CGparameter parameter) {
    if (!checkParameter(parameter)) {
        return nullptr;
    }
    // Arrays are refused here too; their elements come from cgGetArrayParameter.
    if (parameter->info.type != CG_STRUCT) {
        setError(CG_INVALID_PARAMETER_ERROR);
        return nullptr;
    }
    return at(parameter->program, parameter->info.firstChild);
}

CGparameter cgGetFirstLeafParameter(CGprogram program, CGenum nameSpace) {
    if (!checkProgram(program)) {
        return nullptr;
    }
    if (nameSpace != CG_PROGRAM && nameSpace != CG_GLOBAL) {
        setError(CG_INVALID_ENUMERANT_ERROR);
        return nullptr;
    }
    return firstInNamespace(program, nameSpace, true);
}

CGparameter cgGetNextLeafParameter(CGparameter parameter) {
    if (!checkParameter(parameter)) {
        return nullptr;
    }
    // Parameters are kept depth first: the next leaf is the next parameter without members.
    for (size_t i = (size_t)indexOf(parameter) + 1; i < parameter->program->parameters.size(); i++) {
        _CGparameter& other = parameter->program->parameters[i];
        // Leaving the namespace ends the walk, even if leaves of another one follow.
        if (other.info.nameSpace != parameter->info.nameSpace) {
            return nullptr;
        }
        if (other.info.firstChild < 0) {
            return &other;
        }
    }
    return nullptr;
}

CGparameter cgGetNamedParameter(CGprogram program, const char* name) {
    // A null name, like an unknown one, answers null without an error code; a null program records
    // one. The name test must come before the comparison, since a std::string cannot be compared
    // with a null pointer.
    if (!checkProgram(program) || name == nullptr) {
        return nullptr;
    }
    for (_CGparameter& parameter : program->parameters) {
        if (parameter.info.name == name) {
            return &parameter;
        }
    }
    return nullptr;
}

CGparameter cgGetArrayParameter(CGparameter array, int index) {
    if (!checkParameter(array)) {
        return nullptr;
    }
    if (array->info.type != CG_ARRAY) {
        setError(CG_INVALID_PARAMETER_ERROR);
        return nullptr;
    }
    // The sign is tested first, because -1 cast to unsigned would be a huge index.
    if (index < 0 || (uint32_t)index >= array->info.arraySize) {
        setError(CG_OUT_OF_ARRAY_BOUNDS_ERROR);
        return nullptr;
    }
    CGparameter element = at(array->program, array->info.firstChild);
    // Elements are reached by their sibling links, not by adding to the index, since an element
    // may have members stored after it. Index 2 follows next twice.
    for (int i = 0; i < index && element != nullptr; i++) {
        element = at(array->program, element->info.next);
    }
    return element;
}

int cgGetArraySize(CGparameter array, int dimension) {
    if (!checkParameter(array)) {
        return 0;
    }
    // Arrays have one dimension, so asking for another gives 0, without an error.
    return array->info.type == CG_ARRAY && dimension == 0 ? (int)array->info.arraySize : 0;
}

CGprogram cgGetParameterProgram(CGparameter parameter) {
    return checkParameter(parameter) ? parameter->program : nullptr;
}

const char* cgGetParameterName(CGparameter parameter) {
    return checkParameter(parameter) ? parameter->info.name.c_str() : nullptr;
}

const char* cgGetParameterSemantic(CGparameter parameter) {
    return checkParameter(parameter) ? parameter->info.semantic.c_str() : nullptr;
}

CGtype cgGetParameterType(CGparameter parameter) {
    return checkParameter(parameter) ? parameter->info.type : CG_UNKNOWN_TYPE;
}

CGenum cgGetParameterDirection(CGparameter parameter) {
    return checkParameter(parameter) ? parameter->info.direction : CG_UNKNOWN;
}

CGenum cgGetParameterVariability(CGparameter parameter) {
    return checkParameter(parameter) ? parameter->info.variability : CG_UNKNOWN;
}

CGenum cgGetParameterNamespace(CGparameter parameter) {
    return checkParameter(parameter) ? parameter->info.nameSpace : CG_UNKNOWN;
}

CGbool cgIsParameterReferenced(CGparameter parameter) {
    return checkParameter(parameter) && parameter->info.referenced ? CG_TRUE : CG_FALSE;
}

CGresource cgGetParameterResource(CGparameter parameter) {
    return checkParameter(parameter) ? parameter->info.resource : CG_UNDEFINED;
}

unsigned long cgGetParameterResourceIndex(CGparameter parameter) {
    // 0 is also a real index, as in TEXCOORD0, so only cgGetError tells a null handle apart.
    return checkParameter(parameter) ? parameter->info.resourceIndex : 0;
}

const char* cgGetTypeString(CGtype type) {
    switch (type) {
    case CG_STRUCT:
        return "struct";
    case CG_ARRAY:
        return "array";
    // The 1xN spellings share the name of the vector of their size.
    case CG_HALF:
    case CG_HALF1x1:
        return "half";
    case CG_HALF2:
    case CG_HALF1x2:
        return "half2";
    case CG_HALF3:
    case CG_HALF1x3:
        return "half3";
    case CG_HALF4:
    case CG_HALF1x4:
        return "half4";
    case CG_FLOAT:
    case CG_FLOAT1x1:
        return "float";
    case CG_FLOAT2:
    case CG_FLOAT1x2:
        return "float2";
    case CG_FLOAT3:
    case CG_FLOAT1x3:
        return "float3";
    case CG_FLOAT4:
    case CG_FLOAT1x4:
        return "float4";
    case CG_FLOAT4x4:
        return "float4x4";
    case CG_SAMPLER1D:
        return "sampler1D";
    case CG_SAMPLER2D:
        return "sampler2D";
    case CG_SAMPLER3D:
        return "sampler3D";
    case CG_SAMPLERRECT:
        return "samplerRECT";
    case CG_SAMPLERCUBE:
        return "samplerCUBE";
    default:
        return "unknown";
    }
}

// The GL half's accessors.

const char* cgliteGetParameterSymbol(CGparameter parameter) {
    return checkParameter(parameter) ? parameter->info.symbol.c_str() : nullptr;
}

PCgParameterValue* cgliteGetParameterValue(CGparameter parameter) {
    if (!checkParameter(parameter)) {
        return nullptr;
    }
    // Only uniform leaves hold a value. A varying, a struct or an array answers null without an
    // error. The pointer is into the program's array and lasts as long as the program.
    return parameter->info.variability == CG_UNIFORM && parameter->info.firstChild < 0 ? &parameter->value : nullptr;
}

void cgliteSetProgramBinding(CGprogram program, void* binding, PCgBindingRelease release) {
    if (!checkProgram(program)) {
        return;
    }
    // The old binding is released by the function it came with, before both are replaced. Setting
    // the same binding again must not release it, as it is still in use. Passing null for both
    // releases and detaches it.
    if (program->release != nullptr && program->binding != binding) {
        program->release(program->binding);
    }
    program->binding = binding;
    program->release = release;
}

void* cgliteGetProgramBinding(CGprogram program) {
    return checkProgram(program) ? program->binding : nullptr;
}

CGbool cgliteIsVertexProgram(CGprogram program) {
    // CG_FALSE means a fragment program or a null handle; the null handle also records an error.
    return checkProgram(program) && program->stage == STAGE_VERTEX ? CG_TRUE : CG_FALSE;
}
