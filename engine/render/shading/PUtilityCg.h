#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/startup/PUtility.h"

namespace VRDX {

class PDatabase;
class PShaderProgram;
class PShaderProgramCode;
class PShaderProgramCodeType;

// One row of the Cg profile table: name, profile code, the compatible profile, the profile of the same
// kind that every platform has, and the kind (PShaderProgramCode::ProgramKind).
struct PCgProfileRecord {
    const char* name;
    uint32_t profile;
    uint32_t compatible;
    uint32_t perKind;
    uint32_t kind;
};

// A compiler option for one profile, owned by whoever registers it (and removes it before it goes).
// profileOption: the text belongs after the compiler's "-profileopts" switch.
struct PCgCompileOption {
    PCgCompileOption* next = nullptr;
    const char* text = nullptr;
    uint8_t profileOption = 0;
    uint8_t enabled = 1;

    void setEnabled(bool on) { enabled = on ? 1 : 0; }
};

/*
===============================================================================

    PUtilityCg

    The plug-in "Cg" (priority 64): the Cg services that need no graphics
    API. It makes shader programs from Cg source and precompiled files and
    hands every new code block to the Cg handlers for inspection (the GL
    back end's handler lists the block's stream inputs and parameters),
    keeps one list of compiler options per profile, converts a uniform of
    a Cg program into an engine parameter type and data type, and knows
    the Cg profile table (19 rows; row 0 is "UNKNOWN", profile 6145).

    The game names its files itself: the source under
    "ASSETS/GAMEDATA/SHADERS/", the precompiled binary under
    "ASSETS/GAMEDATA/SHADERS/COMPILED/" with "PO" appended to the source's
    name. A binary becomes the program's first block, of the first binary
    code type, which the GL back end does not run.

        PResult result = PE_NO_ERROR;
        PShaderProgram* program = PUtilityCg::createShaderProgram(
            database, "DecalVertexProgram", "ASSETS/GAMEDATA/SHADERS/DECAL_VERT.CGV",
            "ASSETS/GAMEDATA/SHADERS/COMPILED/DECAL_VERT.CGVPO", PShaderProgramCode::KIND_VERTEX, &result);

    Nothing is locked: programs may be made on any thread (the game makes
    them on its input/output thread) under the database rules; the option
    lists change only while the back end starts.

===============================================================================
*/
class PUtilityCg : public PUtility {
public:
    static constexpr uint32_t PRIORITY = 64;
    static constexpr uint32_t PROFILE_ROW_COUNT = 19;
    static constexpr uint32_t OPTION_PROFILE_COUNT = 8;

    PUtilityCg() : PUtility("Cg", PRIORITY) {}

    // Programs. Null with the code: 1 no file name or no id, 10 no file could be opened, 13 a file could
    // not be read or no memory, 6 or 17 a file whose bytes were damaged (a compressed file that fails its
    // checks; the other file is not used then), 3 a file above the load size limit, 17 an empty binary and
    // no source, 18 the id is in use, 5 profile 6145 with kind 0, or a setter's code; on failure nothing
    // is left in the database. A block no handler could inspect has empty lists.
    static PShaderProgram* createShaderProgram(PDatabase* database, const char* id, const char* sourceFile,
                                               const char* binaryFile, uint32_t kind, PResult* result);
    // size 0: the code is text, and its length with the terminating zero is used.
    static PShaderProgram* createProgramWithCode(PDatabase* database, const char* id, const void* code,
                                                 const char* entry, uint32_t profile, uint32_t kind,
                                                 PShaderProgramCodeType* codeType, PResult* result, uint32_t size);
    // A new last block: 5 profile 6145 with kind 0, 1 null code, 13, or a setter's code (the new block is
    // dropped again then). The inspection's result is not reported.
    static PResult addCodeBlock(PShaderProgram* program, const void* code, const char* entry, uint32_t profile,
                                uint32_t kind, PShaderProgramCodeType* codeType, uint32_t size);
    // The first handler that handles the block and inspects it with 0 ends the walk with 0; 7 when none.
    static PResult inspectCodeBlock(PShaderProgramCode* code);
    static const PCgProfileRecord* queryHandlers(uint32_t profile); // the first handler's answer, or null

    // The profile table.
    static const PCgProfileRecord* getProfile(uint32_t row); // null from PROFILE_ROW_COUNT on
    static const PCgProfileRecord* getUnknownProfile();
    static const char* getProfileName(uint32_t row);         // null from PROFILE_ROW_COUNT on
    // An optional leading "Cg" is skipped, then the first row whose name matches without regard to ASCII
    // case; row 0 for null or no match.
    static const PCgProfileRecord* findProfileByName(const char* name);
    // The first row of that profile code, else a handler's answer, else row 0.
    static const PCgProfileRecord* findProfileByCode(uint32_t profile);

    // Compiler options of the profiles 6146, 6148, 6150, 6147, 6149, 7000, 7005, 7006 (19 for another).
    static PResult addCompileOption(uint32_t profile, PCgCompileOption* option); // at the end of the list
    static PCgCompileOption* getCompileOptions(uint32_t profile);                // the first; null for none
    static PResult removeCompileOption(uint32_t profile, PCgCompileOption* option);

    // The parameter type and data type of a uniform (name and semantic may be null; cgType a Cg type
    // code). 1 when the type needs a name or semantic and both are null.
    static PResult convertUniform(const char* name, const char* semantic, uint32_t cgType, uint32_t* dataType,
                                  uint32_t* parameterType);

private:
    static PCgCompileOption** findOptionList(uint32_t profile);
};

} // namespace VRDX
