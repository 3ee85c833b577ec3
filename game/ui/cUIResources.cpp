#include "game/ui/cUIResources.h"

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/streams/PFileParser.h"
#include "engine/render/data/PTexture.h"

const char* const cUIResources::SLOT_FILES[SLOT_COUNT] = {
    "ASSETS/GAMEDATA/UI/FONT/FONT.VRDX.GZ",
    "Assets/GameData/UI/Images/Images.vrdx.gz",
    "Assets/GameData/UI/Images/Images2.vrdx.gz",
    "Assets/GameData/UI/Images/Images3.vrdx.gz",
    nullptr,
    nullptr,
    "Assets/GameData/UI/Images/Images4.vrdx.gz",
    nullptr,
};

void cTextureRef::SetWithoutMipmaps(VRDX::PTexture* texture) {
    mpTexture = texture;
    if (texture == nullptr) {
        return;
    }
    texture->setAutomipmap(false);
    texture->updateMipmapLevelCount();
    texture->markBoundDataDirty(true, true);
}

bool cUIResources::LoadUIDatabase(cTextureRef& reference, const char* textureName, const char* databaseFile,
                                  int32_t slot) {
    if (slot < 0 || slot >= SLOT_COUNT) {
        reference.Clear();
        return false;
    }
    cSlot& entry = mSlots[slot];
    if (entry.loaded == 0 && databaseFile != nullptr) {
        VRDX::PDatabaseKey id = 0;
        const VRDX::PResult result = VRDX::loadDatabase(databaseFile, &id, false, true);
        if (result == VRDX::PE_NO_ERROR) {
            entry.database = id;
            entry.loaded = 1;
        } else if (id != 0 && result != VRDX::PE_DUPLICATE_NAME) {
            // A database whose links failed stays behind under its name, and would refuse every retry.
            (void)VRDX::unloadDatabaseAndDependencies(id);
        }
    }
    VRDX::PDatabase* database =
        entry.loaded != 0 ? VRDX::PLinkResolver::lockDatabase(entry.database, false) : nullptr;
    if (database == nullptr) {
        reference.Clear();
        return false;
    }
    VRDX::PResult result = VRDX::PE_NO_ERROR;
    VRDX::PObject* object = textureName != nullptr ? VRDX::PFileParser::loadFile(textureName, database, &result)
                                                   : nullptr;
    reference.Set(VRDX::castTo<VRDX::PTexture>(object));
    database->unlock();
    return reference.Get() != nullptr;
}

void cUIResources::UnloadImageSet(int32_t slot) {
    if (slot < 0 || slot >= SLOT_COUNT || mSlots[slot].loaded == 0) {
        return;
    }
    (void)VRDX::unloadDatabaseAndDependencies(mSlots[slot].database);
    mSlots[slot] = {};
}

void cUIResources::ClearImageSetHandles() {
    for (cSlot& entry : mSlots) {
        entry = {};
    }
}
