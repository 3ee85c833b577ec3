#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"

namespace VRDX {
class PDatabase;
class PShaderProgram;
}

/*
===============================================================================

    LoadGameProgram

    A shader program of the game's own, made in a database under an
    object id from its Cg source "ASSETS/GAMEDATA/SHADERS/<file>" or, when
    the source cannot be read, from its compiled form
    "ASSETS/GAMEDATA/SHADERS/COMPILED/<file>PO". Null when neither gives a
    program, with the reason in result (PE_INVALID_VALUE for a file name
    too long for the folder). kind: PShaderProgramCode's.

        VRDX::PResult result = VRDX::PE_NO_ERROR;
        VRDX::PShaderProgram* vertex = LoadGameProgram(database, "DecalVertexProgram", "DECAL_VERT.CGV",
                                                       VRDX::PShaderProgramCode::KIND_VERTEX, &result);

===============================================================================
*/
VRDX::PShaderProgram* LoadGameProgram(VRDX::PDatabase* database, const char* id, const char* file, uint32_t kind,
                                      VRDX::PResult* result);
