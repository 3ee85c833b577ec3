#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"

namespace VRDX {
class PDatabase;
class PRenderDataSource;
class PShaderGroup;
class PShaderInstance;
class PTexture;
class PVisibleRenderNode;
}

// One decal: a flat textured quad on the floor, enabled only while placed.
class cDecal {
public:
    int32_t kind = 5;                           // cDecalManager::KIND_*
    VRDX::PVector3 position = VRDX::PVector3(0.0f);
    float extra = 0.0f;                         // the quad's built width, which PlaceDecal's scale multiplies
    float fadeEnd = 0.0f;                       // clock time; 0: never fades
    float fadeDuration = 0.0f;
    VRDX::PShaderInstance* shaderInstance = nullptr;
    int32_t colourIndex = -1;                   // the shader's "lfCol" and "lTexture" parameters, found once
    int32_t textureIndex = -1;                  // when the quad is made; -1: the shader has no such parameter
    VRDX::PVisibleRenderNode* node = nullptr;
    int32_t owner = 0;                          // the entity a shadow belongs to (an id, never a pointer)
};

// What the decals read of the level and report to the game, bound by the world objects.
class cDecalWorld {
public:
    virtual bool AreDecalsOn() = 0;                                      // the settings' "Decals" switch
    virtual VRDX::PVector3 GetLightColour(const VRDX::PVector3& position) = 0;  // the level's light map
    virtual int32_t GetLevelKind() = 0;                                  // 2: a tutorial level
    virtual void OnBloodRingWrapped() = 0;                               // the blood flag, achievement 0

protected:
    ~cDecalWorld() = default;
};

/*
===============================================================================

    cDecalManager

    Decals: blob shadows under characters, props and pick-ups, the two
    players' rings, blood stains, scorch marks and the zombie pen. One
    fixed ring of pre-built quads per kind; placing a decal reuses the
    oldest quad of its ring (the player rings: the player's own). Each
    quad is a render node whose box is the quad, so that the frame's walk
    leaves out the decals outside the view.

        ring            count   size        texture
        shadows         200     1.2 x 1.2   BLOB_SHADOW
        player rings    2       1.2 x 1.2   PLAYER1_RING, PLAYER2_RING
        blood           500     2.0 x 2.0   BLOOD STAIN_01 .. _05, one at random
        scorch marks    20      6.0 x 6.0   SCORCH_MARK
        zombie pen      2       the pen tweakables x 2 (GetZombiePenSize)

    Placing frees the record first, sets its fade (a fade time of 0
    never fades), kind and position (height 0.05, rings 0.15), moves the
    quad there, binds the texture to "lTexture" and the colour to "lfCol"
    (white; blood: the level's light colour + 0.5), and steps the cursor.
    Every 500th stain (the blood cursor wrapping) reports the blood
    achievement, but on tutorial levels (kind 2).

    UpdateFades (dt), once a frame: the clock; the rings turn 6 rad/s;
    the pen's alpha rises 0 -> 1 over 1.5 s and falls back by 3.0 s, then
    again; a scorch mark fades over its fade duration before its fade end
    and is then taken out of the ring: the cursor steps back, the record
    at the cursor moves into the hole (its quad with it) and the same
    index is looked at again.

    With the settings' "Decals" switch off nothing changes, the Add
    operations and GetRing answer null and GetZombiePenSize zeros.

        decals.Bind(&world);
        decals.Reset();
        decals.Load(globalDatabase);            // an input/output job
        cDecal* shadow = decals.AddShadowDecal(position, ownerId);

    Textures load as "file:" + the data root + "/ASSETS/GAMEDATA/SHADERS/
    TEXTURES/<NAME>.DDS"; an empty root names the working folder.

    Main thread only, but Load (under the database's writer lock).

===============================================================================
*/
class cDecalManager {
public:
    static constexpr int32_t KIND_BLOOD = 0;
    static constexpr int32_t KIND_SHADOW = 1;
    static constexpr int32_t KIND_SCORCH = 2;              // and the zombie pen
    static constexpr int32_t KIND_RING = 4;
    static constexpr int32_t KIND_FREE = 5;
    // Ring numbers of GetRing and ClearDecals.
    static constexpr int32_t RING_BLOOD = 0;
    static constexpr int32_t RING_SHADOWS = 1;
    static constexpr int32_t RING_SCORCH = 2;
    static constexpr int32_t RING_PEN = 3;
    static constexpr int32_t RING_PLAYERS = 4;             // ClearDecals only
    static constexpr int32_t SHADOW_COUNT = 200;
    static constexpr int32_t BLOOD_COUNT = 500;
    static constexpr int32_t SCORCH_COUNT = 20;
    static constexpr int32_t PEN_COUNT = 2;
    static constexpr int32_t PLAYER_COUNT = 2;
    static constexpr float PEN_PERIOD = 1.5f;
    static constexpr float RING_TURN = 6.0f;               // radians a second

    struct cRing {
        cDecal* first;
        int32_t count;
    };

    cDecalManager() = default;
    cDecalManager(const cDecalManager&) = delete;
    cDecalManager& operator=(const cDecalManager&) = delete;

    void Bind(cDecalWorld* world) { mpWorld = world; }
    void SetDataRoot(const char* root) { mpRoot = root != nullptr ? root : ""; }
    void Reset();
    bool Load(VRDX::PDatabase* database);

    cDecal* AddShadowDecal(const VRDX::PVector3& position, int32_t owner);
    cDecal* AddPlayerRing(int32_t player, const VRDX::PVector3& position);
    cDecal* AddBloodDecal(const VRDX::PVector3& position, float fadeTime, float fadeDuration);
    cDecal* AddScorchMark(const VRDX::PVector3& position, float fadeTime, float fadeDuration);
    cDecal* AddZombiePen(const VRDX::PVector3& position, float fadeTime, float fadeDuration);
    void ReturnPlayerRing(cDecal* ring);        // node off, record free
    void ClearDecals(int32_t ring);
    cRing GetRing(int32_t ring);
    VRDX::PVector3 GetZombiePenSize();
    void UpdateFades(float dt);

    // A placed decal moved, and resized to scale times its built size (the owners' shadows and the players'
    // rings follow them); its node on or off.
    void PlaceDecal(cDecal* decal, const VRDX::PVector3& position, float scale);
    void SetDecalNodeEnabled(cDecal* decal, bool enabled);

    float GetClock() const { return mClock; }
    float GetPenTime() const { return mPenTime; }
    bool IsLoaded() const { return mpGroup != nullptr; }
    // The "lfCol" alpha a record shows (1 when it has none).
    static float GetAlpha(const cDecal* decal);

private:
    enum Texture : int32_t {
        TEXTURE_BLOOD_0,
        TEXTURE_SHADOW = TEXTURE_BLOOD_0 + 5,
        TEXTURE_SCORCH,
        TEXTURE_PEN,
        TEXTURE_RING_0,
        TEXTURE_COUNT = TEXTURE_RING_0 + PLAYER_COUNT
    };
    enum Cursor : int32_t { CURSOR_BLOOD, CURSOR_SHADOW, CURSOR_SCORCH, CURSOR_PEN, CURSOR_COUNT };

    bool IsOn() const;
    bool LoadShaders();
    bool MakeFloorQuad();
    void CreateDecalNode(cDecal* decal, float sizeX, float sizeZ, int32_t index);
    static void Free(cDecal* decal);
    static bool HoldsTexture(const cDecal& decal, const VRDX::PTexture* texture);
    void Place(cDecal* decal, int32_t kind, const VRDX::PVector3& position, float fadeTime, float fadeDuration,
               VRDX::PTexture* texture);
    static void SetColour(cDecal* decal, float r, float g, float b, float a);
    cDecal* Next(cDecal* ring, int32_t count, int32_t cursor);

    VRDX::PDatabase* mpDatabase = nullptr;
    VRDX::PShaderGroup* mpGroup = nullptr;
    int32_t mCursors[CURSOR_COUNT] = {};
    cDecal mShadows[SHADOW_COUNT];
    cDecal mBlood[BLOOD_COUNT];
    cDecal mScorch[SCORCH_COUNT];
    cDecal mPen[PEN_COUNT];
    cDecal mRings[PLAYER_COUNT];
    float mClock = 0.0f;
    float mPenTime = 0.0f;
    VRDX::PTexture* mpTextures[TEXTURE_COUNT] = {};
    VRDX::PRenderDataSource* mpQuad = nullptr;
    cDecalWorld* mpWorld = nullptr;
    const char* mpRoot = "";
};
