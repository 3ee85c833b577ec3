/*
 * Gives a character model its scene by cloning its asset's entry, whatever variants or item are
 * asked for, and does nothing without a model or a render list.
 */
#include "game/app/standin/cStandinCharacterModels.h"

#include "game/core/assets/cModelItem.h"

void cStandinCharacterModels::Assemble(cModelInstance* model, cRenderList* renderList, const char*, size_t,
                                       cModelItem*, int32_t, int32_t) {
    if (model != nullptr && renderList != nullptr) {
        (void)cModelItem::CloneFromEntry(*renderList, model->GetAsset(), model, nullptr);
    }
}
