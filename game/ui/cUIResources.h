#pragma once

#include <cstdint>

#include "engine/core/database/PDatabase.h"

namespace VRDX {
class PTexture;
}

/*
===============================================================================

    cTextureRef

    One UI texture: the engine texture object or null. Textures loaded
    from the UI image sets are stored with Set; one made at run time (a
    page that fills its own texture) with SetWithoutMipmaps, which clears
    the texture's automatic mipmaps, recomputes its mip level count and
    marks every per-interface copy for upload again.

===============================================================================
*/
class cTextureRef {
public:
    VRDX::PTexture* Get() const { return mpTexture; }
    void Set(VRDX::PTexture* texture) { mpTexture = texture; }
    void SetWithoutMipmaps(VRDX::PTexture* texture);
    void Clear() { mpTexture = nullptr; }

private:
    VRDX::PTexture* mpTexture = nullptr;
};

/*
===============================================================================

    cUIResources

    The table of the 8 UI database slots, each an engine database and a
    loaded byte:

        0   "ASSETS/GAMEDATA/UI/FONT/FONT.VRDX.GZ"        font pages
        1   "Assets/GameData/UI/Images/Images.vrdx.gz"
        2   "Assets/GameData/UI/Images/Images2.vrdx.gz"
        3   "Assets/GameData/UI/Images/Images3.vrdx.gz"
        6   "Assets/GameData/UI/Images/Images4.vrdx.gz"

    (4, 5 and 7 unused). LoadUIDatabase loads a slot's database file on the
    first request for it, synchronously and with its links resolved (later
    requests for a loaded slot ignore the file they name), then loads the
    named image file into that database through the engine's file parser
    (DDS, PNG or TGA) under the database's writer lock and stores the
    texture, or null, in the reference:

        resources.LoadUIDatabase(buttons, "pc_buttons_and_icons.dds", cUIResources::SLOT_FILES[1], 1);

    A database that fails to load leaves its slot unloaded (and is not
    kept), so the reference is null and the next request tries again; a
    slot outside 0..7 loads nothing. UnloadImageSet unloads a loaded slot's
    database with its dependencies; ClearImageSetHandles forgets every
    slot without unloading (start-up). Runs on the main thread or as a job
    on the input/output thread, never both at once.

===============================================================================
*/
class cUIResources {
public:
    static constexpr int32_t SLOT_COUNT = 8;
    static const char* const SLOT_FILES[SLOT_COUNT];    // null for the unused slots

    bool LoadUIDatabase(cTextureRef& reference, const char* textureName, const char* databaseFile, int32_t slot);
    void UnloadImageSet(int32_t slot);
    void ClearImageSetHandles();

    bool IsLoaded(int32_t slot) const { return slot >= 0 && slot < SLOT_COUNT && mSlots[slot].loaded != 0; }
    VRDX::PDatabaseKey GetDatabase(int32_t slot) const {
        return slot >= 0 && slot < SLOT_COUNT ? mSlots[slot].database : 0;
    }

private:
    struct cSlot {
        VRDX::PDatabaseKey database;
        uint8_t loaded;
    };
    cSlot mSlots[SLOT_COUNT] = {};
};
