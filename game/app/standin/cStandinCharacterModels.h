#pragma once

#include "game/core/services/null/cNullRoles.h"

/*
===============================================================================

    cStandinCharacterModels

    The character models the program runs with until the model assembly
    lands: a character is a plain clone of its asset's scene (the asset
    row its pool was made for), without head and body variants, clips or
    animation networks; every other operation answers as the null
    character models do. Assemble runs on the input/output thread and
    takes the writer locks of the scene and asset databases.

===============================================================================
*/
class cStandinCharacterModels final : public cNullCharacterModels {
public:
    void Assemble(cModelInstance* model, cRenderList* renderList, const char* variantList, size_t size,
                  cModelItem* item, int32_t variantA, int32_t variantB) override;
};
