/*
 * Turns Cg source and precompiled binaries into shader programs in a database, and answers lookups
 * on Cg profiles, compiler options and uniforms. createShaderProgram reads the files and passes
 * their bytes to createProgramWithCode, which claims the id and goes on to addCodeBlock; that
 * fills a new block and offers it to the chain of PCgHandler objects. A step that fails undoes
 * what it made, so the caller gets a whole program or null with a code. The profile table is
 * constant; the option lists are the state that changes here, chained through the callers' own
 * PCgCompileOption objects.
 */
#include "engine/render/shading/PUtilityCg.h"

#include <strings.h>

#include <cstring>

#include "engine/core/database/PDatabase.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/streams/PStreamHandle.h"
#include "engine/core/types/PEngineSettings.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/shading/PCgHandler.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderParameterCustomSource.h"
#include "engine/render/shading/PShaderParameterObject.h"
#include "engine/render/shading/PShaderProgram.h"
#include "engine/render/shading/PUtilitySemantic.h"
#include "platform/cg/PCg.h"

namespace VRDX {

namespace {

constexpr uint32_t VERTEX = PShaderProgramCode::KIND_VERTEX;
constexpr uint32_t FRAGMENT = PShaderProgramCode::KIND_FRAGMENT;

// Row order matters where rows share a profile code, because findProfileByCode takes the first
// match: CG_PROFILE_VP30 gives "VP30" and not "VP10", CG_PROFILE_VP40 gives "VP40" and not
// "VP40_BIN". Row 0 must stay the unknown row, since the lookups fall back on it by index. Keep
// PROFILE_ROW_COUNT equal to the rows: a spare row would hand a null name to strcasecmp.
const PCgProfileRecord PROFILES[PUtilityCg::PROFILE_ROW_COUNT] = {
    {"UNKNOWN", CG_PROFILE_UNKNOWN, CG_PROFILE_UNKNOWN, CG_PROFILE_UNKNOWN, PShaderProgramCode::KIND_UNKNOWN},
    {"VP20", CG_PROFILE_VP20, CG_PROFILE_VP20, CG_PROFILE_XVP, VERTEX},
    {"VP30", CG_PROFILE_VP30, CG_PROFILE_VP30, CG_PROFILE_XVP, VERTEX},
    {"ARBVP1", CG_PROFILE_ARBVP1, CG_PROFILE_ARBVP1, CG_PROFILE_XVP, VERTEX},
    {"FP20", CG_PROFILE_FP20, CG_PROFILE_FP20, CG_PROFILE_XFP, FRAGMENT},
    {"FP30", CG_PROFILE_FP30, CG_PROFILE_FP30, CG_PROFILE_XFP, FRAGMENT},
    {"ARBFP1", CG_PROFILE_ARBFP1, CG_PROFILE_ARBFP1, CG_PROFILE_XFP, FRAGMENT},
    {"VP10", CG_PROFILE_VP30, CG_PROFILE_VP30, CG_PROFILE_XVP, VERTEX},
    {"FP10", CG_PROFILE_FP30, CG_PROFILE_FP30, CG_PROFILE_XFP, FRAGMENT},
    {"VP40", CG_PROFILE_VP40, CG_PROFILE_VP40, CG_PROFILE_XVP, VERTEX},
    {"FP40", CG_PROFILE_FP40, CG_PROFILE_FP40, CG_PROFILE_XFP, FRAGMENT},
    {"VP40_BIN", CG_PROFILE_VP40, CG_PROFILE_VP40, CG_PROFILE_XVP, VERTEX},
    {"FP40_BIN", CG_PROFILE_FP40, CG_PROFILE_FP40, CG_PROFILE_XFP, FRAGMENT},
    // The profiles of another platform, whose compiler understands the same programs.
    {"XVP", CG_PROFILE_XVP, CG_PROFILE_VP40, CG_PROFILE_XVP, VERTEX},
    {"XFP", CG_PROFILE_XFP, CG_PROFILE_FP40, CG_PROFILE_XFP, FRAGMENT},
    {"XVP_BIN", CG_PROFILE_XVP, CG_PROFILE_VP40, CG_PROFILE_XVP, VERTEX},
    {"XFP_BIN", CG_PROFILE_XFP, CG_PROFILE_FP40, CG_PROFILE_XFP, FRAGMENT},
    {"XVP_ASM", CG_PROFILE_XVP, CG_PROFILE_VP40, CG_PROFILE_XVP, VERTEX},
    {"XFP_ASM", CG_PROFILE_XFP, CG_PROFILE_FP40, CG_PROFILE_XFP, FRAGMENT},
};

// Tied to optionLists by position: entry i names the profile whose options hang from
// optionLists[i].
const uint32_t OPTION_PROFILES[PUtilityCg::OPTION_PROFILE_COUNT] = {
    CG_PROFILE_VP20, CG_PROFILE_VP30, CG_PROFILE_ARBVP1, CG_PROFILE_FP20,
    CG_PROFILE_FP30, CG_PROFILE_ARBFP1, CG_PROFILE_XVP,  CG_PROFILE_XFP,
};

PCgCompileOption* optionLists[PUtilityCg::OPTION_PROFILE_COUNT] = {};

// Reads a whole file found relative to the database: *opened tells whether it opened at all, *damage
// (PE_NO_ERROR when the bytes are sound) why an opened file gave no bytes: a stream whose bytes were
// damaged (a compressed file that fails its checks), or a file above the load size limit. The bytes then
// are dropped.
void* readFile(const char* name, PDatabase* database, bool zeroTerminate, size_t* size, bool* opened,
               PResult* damage) {
    *opened = false;
    *damage = PE_NO_ERROR;
    // A null name counts as a file that did not open, which lets createShaderProgram call this for
    // both files when it was given only one.
    if (name == nullptr) {
        return nullptr;
    }
    PStreamHandle stream(PStream::buildFileURL(name, database));
    if (!stream.isOpen()) {
        return nullptr;
    }
    *opened = true;
    PResult result = PE_NO_ERROR;
    void* bytes = stream->readEntireStream(size, zeroTerminate, (size_t)getLoadSizeLimit(), &result);
    // A read that succeeded can still be turned down here, so the bytes count as sound only once
    // finishReading has agreed too.
    if (result == PE_NO_ERROR) {
        result = stream->finishReading();
    }
    // Running out of memory is not damage: *damage stays PE_NO_ERROR, so by itself it does not
    // keep createShaderProgram from using the other file.
    if (result != PE_NO_ERROR && result != PE_OUT_OF_MEMORY) {
        PMemory::free(bytes);
        bytes = nullptr;
        *damage = result;
    }
    return bytes;
}

} // namespace

// Hands back the address of the list head, not the first option, so that adding and removing can
// rewrite the head with the same code as any inner link. Null means the profile has no list at
// all.
PCgCompileOption** PUtilityCg::findOptionList(uint32_t profile) {
    for (uint32_t i = 0; i < OPTION_PROFILE_COUNT; i++) {
        if (OPTION_PROFILES[i] == profile) {
            return &optionLists[i];
        }
    }
    return nullptr;
}

// Reads both files before it decides anything. With two good files the binary becomes block 0 and
// the source block 1; with one, that file is the only block. The two buffers belong to this
// function throughout and are freed on each path after the reads, whether or not a program came of
// them.
PShaderProgram* PUtilityCg::createShaderProgram(PDatabase* database, const char* id, const char* sourceFile,
                                                const char* binaryFile, uint32_t kind, PResult* result) {
    if ((sourceFile == nullptr && binaryFile == nullptr) || id == nullptr) {
        setResult(result, PE_NULL_POINTER);
        return nullptr;
    }
    bool sourceOpened = false;
    bool binaryOpened = false;
    size_t sourceSize = 0;
    size_t binarySize = 0;
    PResult sourceDamage = PE_NO_ERROR;
    PResult binaryDamage = PE_NO_ERROR;
    void* text = readFile(sourceFile, database, true, &sourceSize, &sourceOpened, &sourceDamage);
    void* binary = readFile(binaryFile, database, false, &binarySize, &binaryOpened, &binaryDamage);
    // A damaged file is no program, even when the other file would make one.
    if (sourceDamage != PE_NO_ERROR || binaryDamage != PE_NO_ERROR) {
        // When both files are damaged, the binary's code is the one reported.
        setResult(result, binaryDamage != PE_NO_ERROR ? binaryDamage : sourceDamage);
        PMemory::free(text);
        PMemory::free(binary);
        return nullptr;
    }
    // An empty binary holds no program (and a size of 0 would make the block read it as text).
    const bool emptyBinary = binary != nullptr && binarySize == 0;
    if (emptyBinary) {
        PMemory::free(binary);
        binary = nullptr;
    }
    PShaderProgram* program = nullptr;
    // Block sizes are 32 bits wide, so the cast below would cut a larger size down: 4294967297
    // bytes would pass as 1. The source is not tried in its place.
    if (binary != nullptr && binarySize > UINT32_MAX) {
        setResult(result, PE_OUT_OF_MEMORY);
    } else if (binary != nullptr) {
        program = createProgramWithCode(database, id, binary, nullptr, CG_PROFILE_UNKNOWN, kind,
                                        &PShaderProgramCodeType::cgBinary, result, (uint32_t)binarySize);
        // The source is the second block here. If it cannot be added, the program goes as a whole,
        // and the success that createProgramWithCode already wrote to result is replaced by the
        // error.
        if (program != nullptr && text != nullptr) {
            const PResult added = addCodeBlock(program, text, nullptr, CG_PROFILE_UNKNOWN, kind,
                                               &PShaderProgramCodeType::cgSource, 0);
            setResult(result, added);
            if (added != PE_NO_ERROR) {
                delete program;
                program = nullptr;
            }
        }
    } else if (text != nullptr) {
        program = createProgramWithCode(database, id, text, nullptr, CG_PROFILE_UNKNOWN, kind,
                                        &PShaderProgramCodeType::cgSource, result, 0);
    } else {
        // Neither file gave usable bytes. An empty binary is reported first, then a file that
        // opened without giving bytes, and PE_FILE_NOT_FOUND only when neither one opened.
        setResult(result, emptyBinary                   ? PE_INSUFFICIENT_DATA
                          : sourceOpened || binaryOpened ? PE_OUT_OF_MEMORY
                                                         : PE_FILE_NOT_FOUND);
    }
    PMemory::free(text);
    PMemory::free(binary);
    return program;
}

// Checks the id before creating anything, so an object that already has that name is left as it
// was. The program exists in the database before its first block does, which is why a failing
// addCodeBlock has to be followed by a delete.
PShaderProgram* PUtilityCg::createProgramWithCode(PDatabase* database, const char* id, const void* code,
                                                  const char* entry, uint32_t profile, uint32_t kind,
                                                  PShaderProgramCodeType* codeType, PResult* result,
                                                  uint32_t size) {
    if (id == nullptr || database == nullptr) {
        setResult(result, PE_NULL_POINTER);
        return nullptr;
    }
    if (database->isNameInUse(id)) {
        setResult(result, PE_DUPLICATE_NAME);
        return nullptr;
    }
    PShaderProgram* program = database->createObject<PShaderProgram>(id, result);
    if (program == nullptr) {
        return nullptr;
    }
    const PResult added = addCodeBlock(program, code, entry, profile, kind, codeType, size);
    setResult(result, added);
    if (added != PE_NO_ERROR) {
        delete program;
        return nullptr;
    }
    return program;
}

// Either a profile or a kind is enough: createShaderProgram passes CG_PROFILE_UNKNOWN with a real
// kind. The arguments are checked before the program is touched, and from addCode on a failure is
// rolled back. The new block is inspected last, when its code and entry are in place.
PResult PUtilityCg::addCodeBlock(PShaderProgram* program, const void* code, const char* entry, uint32_t profile,
                                 uint32_t kind, PShaderProgramCodeType* codeType, uint32_t size) {
    if (profile == CG_PROFILE_UNKNOWN && kind == PShaderProgramCode::KIND_UNKNOWN) {
        return PE_INVALID_VALUE;
    }
    if (code == nullptr || program == nullptr) {
        return PE_NULL_POINTER;
    }
    // Taken before addCode so the rollback knows the old length: a program with 1 block goes to 2
    // and, if a setter fails, back to 1.
    const uint32_t blocks = program->getCodeCount();
    PResult result = PE_NO_ERROR;
    PShaderProgramCode* block = program->addCode(&result);
    if (block == nullptr) {
        return result;
    }
    // Text "abc" gets size 4, its terminating zero included. A binary must come with its own size,
    // because strlen would stop at its first zero byte.
    if (size == 0) {
        size = (uint32_t)std::strlen((const char*)code) + 1;
    }
    result = block->setCode(code, size, codeType, kind, profile);
    if (result == PE_NO_ERROR) {
        result = block->setEntry(entry);
    }
    if (result != PE_NO_ERROR) {
        // A half-made block would be drawn from: the program keeps the blocks it had.
        (void)program->setCodeCount(blocks);
        return result;
    }
    (void)inspectCodeBlock(block); // a block nothing could inspect keeps empty lists
    return PE_NO_ERROR;
}

// A handler that accepts the block but fails to inspect it does not end the walk; the next one
// gets its turn. The pending flag is cleared only on success, so otherwise it stays as it was.
PResult PUtilityCg::inspectCodeBlock(PShaderProgramCode* code) {
    for (PCgHandler* handler = PCgHandler::getFirst(); handler != nullptr; handler = handler->getNext()) {
        if (handler->handlesCodeBlock(code) && handler->inspectCodeBlock(code) == PE_NO_ERROR) {
            code->setFlags(code->getFlags() & ~PShaderProgramCode::FLAG_INSPECTION_PENDING);
            return PE_NO_ERROR;
        }
    }
    return PE_INSUFFICIENT_INFORMATION;
}

const PCgProfileRecord* PUtilityCg::queryHandlers(uint32_t profile) {
    for (PCgHandler* handler = PCgHandler::getFirst(); handler != nullptr; handler = handler->getNext()) {
        const PCgProfileRecord* record = handler->queryProfile(profile);
        if (record != nullptr) {
            return record;
        }
    }
    return nullptr;
}

const PCgProfileRecord* PUtilityCg::getProfile(uint32_t row) {
    return row < PROFILE_ROW_COUNT ? &PROFILES[row] : nullptr;
}

const PCgProfileRecord* PUtilityCg::getUnknownProfile() {
    return &PROFILES[0];
}

const char* PUtilityCg::getProfileName(uint32_t row) {
    return row < PROFILE_ROW_COUNT ? PROFILES[row].name : nullptr;
}

// "CgVP40", "cgvp40" and "vp40" all reach the row "VP40". No row name begins with "Cg", so
// skipping the prefix cannot hide a row.
const PCgProfileRecord* PUtilityCg::findProfileByName(const char* name) {
    if (name == nullptr) {
        return &PROFILES[0];
    }
    if (strncasecmp(name, "Cg", 2) == 0) {
        name += 2;
    }
    for (const PCgProfileRecord& record : PROFILES) {
        if (strcasecmp(record.name, name) == 0) {
            return &record;
        }
    }
    return &PROFILES[0];
}

const PCgProfileRecord* PUtilityCg::findProfileByCode(uint32_t profile) {
    for (const PCgProfileRecord& record : PROFILES) {
        if (record.profile == profile) {
            return &record;
        }
    }
    // Handlers are asked only after the table has no match, so they can add profiles but cannot
    // replace a row. Their record is returned as it is and need not lie in PROFILES.
    const PCgProfileRecord* answered = queryHandlers(profile);
    return answered != nullptr ? answered : &PROFILES[0];
}

// An option has a single next pointer, so it may stand in only one profile's list at a time:
// appending it to a second list would clear that pointer and cut off whatever followed it in the
// first. The check for a repeated option sees only the list of the given profile.
PResult PUtilityCg::addCompileOption(uint32_t profile, PCgCompileOption* option) {
    PCgCompileOption** link = findOptionList(profile);
    if (link == nullptr) {
        return PE_NOT_FOUND;
    }
    if (option == nullptr) {
        return PE_NULL_POINTER;
    }
    // The walk stops with link at the null that ends the list, which is the head itself when the
    // list is empty, so one assignment serves both cases.
    while (*link != nullptr) {
        if (*link == option) {
            return PE_NO_ERROR; // listed once: a second append would close the list into a ring
        }
        link = &(*link)->next;
    }
    option->next = nullptr;
    *link = option;
    return PE_NO_ERROR;
}

// Null stands both for a profile without a list and for a list that is still empty.
PCgCompileOption* PUtilityCg::getCompileOptions(uint32_t profile) {
    PCgCompileOption** list = findOptionList(profile);
    return list != nullptr ? *list : nullptr;
}

// Succeeds even when the option is not listed, so removing twice does no harm; only a profile
// without a list gives PE_NOT_FOUND.
PResult PUtilityCg::removeCompileOption(uint32_t profile, PCgCompileOption* option) {
    PCgCompileOption** link = findOptionList(profile);
    if (link == nullptr) {
        return PE_NOT_FOUND;
    }
    for (; *link != nullptr; link = &(*link)->next) {
        if (*link == option) {
            *link = option->next;
            option->next = nullptr;
            break;
        }
    }
    return PE_NO_ERROR;
}

// The data type follows from cgType unless a shared parameter replaces it. The parameter type is
// settled by precedence: shared parameter, custom source, sampler, semantic, name, and last a
// plain constant. A CG_FLOAT3 named "lightPosWorld", with no semantic and no registered match,
// becomes DATA_TYPE_FLOAT3 with SHADER_PARAMETER_LIGHT_POSITION_WS.
PResult PUtilityCg::convertUniform(const char* name, const char* semantic, uint32_t cgType, uint32_t* dataType,
                                   uint32_t* parameterType) {
    *parameterType = SHADER_PARAMETER_UNKNOWN;
    *dataType = DATA_TYPE_NONE;
    // Structs and arrays have no single data type, so they leave early with DATA_TYPE_NONE and
    // need neither name nor semantic.
    if (cgType == CG_STRUCT || cgType == CG_ARRAY) {
        *parameterType = SHADER_PARAMETER_CUSTOM;
        return PE_NO_ERROR;
    }
    switch (cgType) {
    case CG_HALF:
    case CG_HALF1x1:
        *dataType = DATA_TYPE_HALF;
        break;
    case CG_HALF2:
    case CG_HALF1x2:
        *dataType = DATA_TYPE_HALF2;
        break;
    case CG_HALF3:
    case CG_HALF1x3:
        *dataType = DATA_TYPE_HALF3;
        break;
    case CG_HALF4:
    case CG_HALF1x4:
        *dataType = DATA_TYPE_HALF4;
        break;
    case CG_FLOAT:
    case CG_FLOAT1x1:
        *dataType = DATA_TYPE_FLOAT;
        break;
    case CG_FLOAT2:
    case CG_FLOAT1x2:
        *dataType = DATA_TYPE_FLOAT2;
        break;
    case CG_FLOAT3:
    case CG_FLOAT1x3:
        *dataType = DATA_TYPE_FLOAT3;
        break;
    case CG_FLOAT4x4:
        *dataType = DATA_TYPE_FLOAT4X4;
        break;
    // Samplers end up here too: they carry DATA_TYPE_FLOAT4, and the range test below is what
    // marks them as textures.
    default:
        *dataType = DATA_TYPE_FLOAT4;
        break;
    }
    if (cgType >= CG_SAMPLER1D && cgType <= CG_SAMPLERCUBE) {
        *parameterType = SHADER_PARAMETER_TEXTURE;
    }
    // Both outputs have been written by now, so on this error they hold the values derived from
    // cgType alone.
    if (name == nullptr && semantic == nullptr) {
        return PE_NULL_POINTER;
    }
    if (name != nullptr && PShaderParameterCustomSource::find(name) != nullptr) {
        *parameterType = SHADER_PARAMETER_CUSTOM;
    }
    // Comes after the custom source test so that a shared parameter wins over it, and over the
    // sampler type; it sets both outputs from its object.
    const PShaderSharedParameter* shared = PShaderGroup::findSharedParameter(name);
    if (shared != nullptr && shared->object != nullptr) {
        *dataType = shared->object->format;
        *parameterType = shared->object->type;
    }
    if (*parameterType == SHADER_PARAMETER_UNKNOWN && semantic != nullptr) {
        *parameterType = findShaderParameterType(semantic);
    }
    // The registered parameter types are tried before parseSemantic, which only guesses from
    // fragments of the name.
    if (*parameterType == SHADER_PARAMETER_UNKNOWN && name != nullptr) {
        *parameterType = findShaderParameterType(name);
        if (*parameterType == SHADER_PARAMETER_UNKNOWN) {
            *parameterType = PUtilitySemantic::parseSemantic(name);
        }
    }
    if (*parameterType == SHADER_PARAMETER_UNKNOWN) {
        *parameterType = SHADER_PARAMETER_CONSTANT;
    }
    return PE_NO_ERROR;
}

} // namespace VRDX
