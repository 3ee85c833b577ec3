/*
 * Draws flat marks on the floor from fixed arrays of records, each with its own scene node and
 * shader instance made once by Load. The Add methods pick a record, by a cursor that wraps round
 * or by player number, and hand it to Place, which restarts it with a new position, texture and
 * colour. UpdateFades runs the clock that the fade times are measured on, turns the player rings,
 * pulses the pen and removes scorch marks whose time has passed. Freeing a record only hides its
 * node, so nodes are reused and not rebuilt.
 */
#include "game/world/effects/cDecalManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/builders/PGeneratedGeometry.h"
#include "engine/builders/PRenderInstanceBuilders.h"
#include "engine/core/base/PError.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/streams/PFileParser.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/interface/PPrimitive.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PRenderStateNames.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderParameterValue.h"
#include "engine/render/shading/PShaderProgram.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PRandom.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/scene/tools/PSceneTools.h"
#include "game/core/engine/cEngineObjects.h"
#include "game/world/effects/cWorldTweakables.h"
#include "game/core/assets/cShaderFiles.h"

using namespace VRDX;

namespace {

// Place puts a decal at one of these two heights whatever y the caller gives; the player rings lie
// above the other marks.
constexpr float FLOOR_HEIGHT = 0.05f;
constexpr float RING_HEIGHT = 0.15f;
constexpr float GRID_CELL = 2.0f;
constexpr float SHADOW_SIZE = 1.2f;
constexpr float BLOOD_SIZE = 2.0f;
constexpr float SCORCH_SIZE = 6.0f;
constexpr float PI = 3.14159265358979f;

// In the texture slots' order: five stains, the shadow, the scorch mark, the pen, the two rings.
const char* const TEXTURES[] = {
    "BLOOD STAIN_01.DDS", "BLOOD STAIN_02.DDS", "BLOOD STAIN_03.DDS", "BLOOD STAIN_04.DDS", "BLOOD STAIN_05.DDS",
    "BLOB_SHADOW.DDS",    "SCORCH_MARK.DDS",    "ZOMBIEPEN.DDS",      "PLAYER1_RING.DDS",   "PLAYER2_RING.DDS",
};

// Replaces only the fourth column, so the turn and size held in the first three survive a move.
void SetTranslation(PNode* node, const PVector3& position) {
    const PMatrix4& m = node->getLocalMatrix();
    node->setLocalMatrix(PMatrix4::fromColumns(m.getCol(0), m.getCol(1), m.getCol(2), PVector4(position, 1.0f)));
}

PShaderProgram* LoadProgram(PDatabase* database, const char* id, const char* file, uint32_t kind) {
    PResult result = PE_NO_ERROR;
    PShaderProgram* program = LoadGameProgram(database, id, file, kind, &result);
    if (program == nullptr) {
        VRDX::printf("Decals: the program %s was not loaded: %s\n", file, PError::getErrorString(result));
    }
    return program;
}

} // namespace

// Without a world the decals count as on.
bool cDecalManager::IsOn() const { return mpWorld == nullptr || mpWorld->AreDecalsOn(); }

// Keeps the node, the shader instance, the parameter indices and the base size, which the next
// Place needs. A fadeEnd of 0 marks a record that never expires, so UpdateFades passes over it.
void cDecalManager::Free(cDecal* decal) {
    decal->kind = KIND_FREE;
    decal->fadeEnd = 0.0f;
    decal->fadeDuration = 0.0f;
    decal->owner = 0;
    if (decal->node != nullptr) {
        (void)decal->node->setEnabled(false);
    }
}

void cDecalManager::Reset() {
    for (cDecal* ring : {mShadows, mBlood, mScorch, mPen, mRings}) {
        const int32_t count = ring == mShadows  ? SHADOW_COUNT
                              : ring == mBlood  ? BLOOD_COUNT
                              : ring == mScorch ? SCORCH_COUNT
                                                : PEN_COUNT;
        for (int32_t i = 0; i < count; ++i) {
            Free(&ring[i]);
        }
    }
    for (int32_t& cursor : mCursors) {
        cursor = 0;
    }
    // Fade times are points on this clock, so it can go back to zero only together with the
    // records freed above; an old fadeEnd would otherwise lie far in the future.
    mClock = 0.0f;
    mPenTime = 0.0f;
    // Only the pointers are dropped. Place skips its texture step for a null one, so a decal
    // placed before the next Load shows what its shader already holds.
    for (PTexture*& texture : mpTextures) {
        texture = nullptr;
    }
}

bool cDecalManager::LoadShaders() {
    PShaderProgram* vertex = LoadProgram(mpDatabase, "DecalVertexProgram", "DECAL_VERT.CGV",
                                         PShaderProgramCode::KIND_VERTEX);
    PShaderProgram* fragment = LoadProgram(mpDatabase, "DecalFragmentProgram", "DECAL_FRAG.CGF",
                                           PShaderProgramCode::KIND_FRAGMENT);
    if (vertex == nullptr || fragment == nullptr) {
        return false;
    }
    PResult result = PE_NO_ERROR;
    mpGroup = Extra::createShaderGroup(vertex, fragment, mpDatabase, "DecalShaderGroup", &result);
    if (mpGroup == nullptr) {
        VRDX::printf("Decals: no shader group: %s\n", PError::getErrorString(result));
        return false;
    }
    // Blended quads give a different picture in a different order, so they have to be sorted.
    mpGroup->setInstancesRequireSorting(true);
    PShaderGroupPass* pass = mpGroup->getPass(0);
    pass->setBlend(true, BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
    pass->setAlphaTest(true, COMPARE_ALWAYS, 0.0f);
    pass->setColorMask(true, true, true, false);
    // Marks of one kind lie at the same height; without depth writes they blend over each other
    // and do not block what is drawn later.
    pass->setDepthMask(false);
    return true;
}

// One unit quad on the floor (y = 0, x and z from -0.5 to 0.5) that every decal draws.
bool cDecalManager::MakeFloorQuad() {
    const PStreamTypeId streams[] = {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex},
                                     {DATA_TYPE_FLOAT2, &PRenderDataType::st}};
    PResult result = PE_NO_ERROR;
    mpQuad = Extra::createRenderDataSource(mpDatabase, "decalFloor", 4, 6, DATA_TYPE_USHORT, PRIMITIVE_TRIANGLES, 2,
                                           streams, &result);
    if (mpQuad == nullptr) {
        VRDX::printf("Decals: no floor quad: %s\n", PError::getErrorString(result));
        return false;
    }
    const float corners[4][5] = {{-0.5f, 0.0f, -0.5f, 0.0f, 0.0f},
                                 {-0.5f, 0.0f, 0.5f, 0.0f, 1.0f},
                                 {0.5f, 0.0f, 0.5f, 1.0f, 1.0f},
                                 {0.5f, 0.0f, -0.5f, 1.0f, 0.0f}};
    // Each corner row holds three position floats and then two texture floats, which go to
    // separate streams. Corner 2 lands at byte 24 of the first and byte 16 of the second.
    for (uint32_t i = 0; i < 4; i++) {
        std::memcpy(mpQuad->getStream(0)->getElementData() + i * 3 * sizeof(float), corners[i], 3 * sizeof(float));
        std::memcpy(mpQuad->getStream(1)->getElementData() + i * 2 * sizeof(float), corners[i] + 3,
                    2 * sizeof(float));
    }
    // Both triangles run counterclockwise seen from above, so they face up along y. The index
    // range is updated after this copy because it depends on the indices.
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(mpQuad->getIndexSource()->getIndices(), triangles, sizeof(triangles));
    return mpQuad->getIndexSource()->updateIndexRange() == PE_NO_ERROR;
}

// Needs the shader group and the quad, so Load makes those first. On any failure the record is
// left as it was, and the other methods test for a null node or shader before using them.
void cDecalManager::CreateDecalNode(cDecal* decal, float sizeX, float sizeZ, int32_t index) {
    PNode* root = Extra::getFirstRootNode(mpDatabase);
    if (root == nullptr || mpGroup == nullptr || mpQuad == nullptr) {
        return;
    }
    char name[32];
    std::snprintf(name, sizeof(name), "DecalShader%d", (int)index);
    PResult result = PE_NO_ERROR;
    PShaderInstance* shader = cShaderGroup::CreateInstance(mpGroup, mpDatabase, name, &result);
    std::snprintf(name, sizeof(name), "decals%d", (int)index);
    // A render node with the unit quad as its box: the walk leaves out a decal that lies outside the view.
    POwner<PRenderNode> node(shader != nullptr ? mpDatabase->createObject<PRenderNode>(name, &result) : nullptr);
    // Until the release further down the owner holds the node, so an early return here destroys
    // it.
    if (node == nullptr || Extra::createRenderStreamInstance(node.get(), mpQuad, shader) != PE_NO_ERROR ||
        root->addChild(node.get()) != PE_NO_ERROR) {
        VRDX::printf("Decals: quad %d was not made: %s\n", (int)index, PError::getErrorString(result));
        return;
    }
    node->setBounds(PVector3(-0.5f, 0.0f, -0.5f), PVector3(0.5f, 0.0f, 0.5f));
    // Maps the random number to a full turn, so that marks with the same texture do not look
    // alike: 8192 gives about 90 degrees, or 1.57 radians.
    const float angle = (float)random15() * 360.0f / 32767.0f * PI / 180.0f;
    // The size is applied before the turn, so the length of the first column is the quad's width.
    // PlaceDecal relies on this to read the present width back.
    node->setLocalMatrix(
        PMatrix4::multiply(PMatrix4::rotationY(angle), PMatrix4::scale(PVector3(sizeX, 1.0f, sizeZ))));
    (void)node->setEnabled(false);
    decal->shaderInstance = shader;
    // A negative index means that the shader has no such parameter; the users of both indices test
    // for it.
    decal->colourIndex = shader->getParameterIndex("lfCol");
    decal->textureIndex = shader->getParameterIndex("lTexture");
    // The width at scale 1, which PlaceDecal multiplies by its scale.
    decal->extra = sizeX;
    decal->node = node.release();
    // Must come after the shader and the colour index are stored, as SetColour reads both from the
    // record.
    SetColour(decal, 1.0f, 1.0f, 1.0f, 1.0f);
}

// Answers false only for a null database. A shader, quad or texture that fails is reported and
// loading goes on; the decals it affects then have no node or no new texture. The write lock is
// held until the end because every step adds objects to the database.
bool cDecalManager::Load(PDatabase* database) {
    if (database == nullptr) {
        return false;
    }
    PDatabaseWriteLock lock(database->getId(), false);
    mpDatabase = database;
    (void)LoadShaders();
    // The position in TEXTURES is the texture slot, so the two orders must stay the same.
    for (int32_t i = 0; i < TEXTURE_COUNT; ++i) {
        char path[256];
        if (mpRoot[0] != '\0') {
            std::snprintf(path, sizeof(path), "file:%s/ASSETS/GAMEDATA/SHADERS/TEXTURES/%s", mpRoot, TEXTURES[i]);
        } else {                                // below the working folder, never the file system's root
            std::snprintf(path, sizeof(path), "file:ASSETS/GAMEDATA/SHADERS/TEXTURES/%s", TEXTURES[i]);
        }
        PResult result = PE_NO_ERROR;
        mpTextures[i] = castTo<PTexture>(PFileParser::loadFile(path, database, &result));
        if (mpTextures[i] == nullptr) {
            VRDX::printf("Decals: the texture %s was not loaded: %s\n", path, PError::getErrorString(result));
        }
    }
    (void)MakeFloorQuad();
    // Runs on through all five arrays, so that every node and shader instance gets a name of its
    // own.
    int32_t index = 0;
    for (cDecal& decal : mShadows) {
        CreateDecalNode(&decal, SHADOW_SIZE, SHADOW_SIZE, index++);
    }
    for (cDecal& decal : mRings) {
        CreateDecalNode(&decal, SHADOW_SIZE, SHADOW_SIZE, index++);
    }
    for (cDecal& decal : mBlood) {
        CreateDecalNode(&decal, BLOOD_SIZE, BLOOD_SIZE, index++);
    }
    for (cDecal& decal : mScorch) {
        CreateDecalNode(&decal, SCORCH_SIZE, SCORCH_SIZE, index++);
    }
    // The pen quads take the size the pen query answers, so that the pen covers its cells.
    const PVector3 pen = GetZombiePenSize();
    for (cDecal& decal : mPen) {
        CreateDecalNode(&decal, pen.x, pen.z, index++);
    }
    return true;
}

void cDecalManager::SetColour(cDecal* decal, float r, float g, float b, float a) {
    if (decal->shaderInstance != nullptr && decal->colourIndex >= 0) {
        const float colour[4] = {r, g, b, a};
        (void)decal->shaderInstance->setParameterVectorAt((uint32_t)decal->colourIndex, colour);
    }
}

// Reads the fourth component of the colour the shader holds now, so it includes a running fade or
// pulse. Without a shader, or a colour in it, the decal counts as opaque.
float cDecalManager::GetAlpha(const cDecal* decal) {
    const PShaderParameterValue* value = decal->shaderInstance != nullptr && decal->colourIndex >= 0
                                             ? decal->shaderInstance->findParameterValue((uint32_t)decal->colourIndex)
                                             : nullptr;
    return value != nullptr ? value->data[3] : 1.0f;
}

// Whether the decal's shader already holds the texture: setting it again, and the sort key made from it, would
// change nothing (a ring reuses its decals, and the blood stains pick one of five textures).
bool cDecalManager::HoldsTexture(const cDecal& decal, const PTexture* texture) {
    if (decal.textureIndex < 0) {
        return false;
    }
    // The shader instance is not tested here; Place does so before it calls.
    const PShaderParameterValue* value = decal.shaderInstance->findParameterValue((uint32_t)decal.textureIndex);
    return value != nullptr && value->getTexture() == texture;
}

// Begins by freeing the record, which may still show an older mark. This also clears the owner, so
// a caller that wants one has to set it afterwards.
void cDecalManager::Place(cDecal* decal, int32_t kind, const PVector3& position, float fadeTime, float fadeDuration,
                          PTexture* texture) {
    Free(decal);
    // At clock 30 a fade time of 10 gives 40. The fade duration is the last part of that time, not
    // an addition to it: with 2, fading starts at 38.
    decal->fadeEnd = fadeTime > 0.0f ? mClock + fadeTime : 0.0f;
    decal->fadeDuration = fadeDuration;
    decal->kind = kind;
    decal->position = PVector3(position.x, kind == KIND_RING ? RING_HEIGHT : FLOOR_HEIGHT, position.z);
    if (decal->node != nullptr) {
        (void)decal->node->setEnabled(true);
        SetTranslation(decal->node, decal->position);
    }
    // The sort key is made from the shader's contents, so it is renewed after the texture changes
    // and left alone when the texture is already there.
    if (decal->shaderInstance != nullptr && texture != nullptr && !HoldsTexture(*decal, texture)) {
        if (decal->textureIndex >= 0) {
            (void)decal->shaderInstance->setParameterTextureAt((uint32_t)decal->textureIndex,
                                                               decal->shaderInstance, texture);
        }
        (void)decal->shaderInstance->updateSortKey();
    }
    // Blood takes the light at its spot once, on placing, raised by 0.5 per channel: 0.3 becomes
    // 0.8. Other kinds go back to opaque white, which also undoes the alpha left by an earlier
    // fade.
    if (kind == KIND_BLOOD && mpWorld != nullptr) {
        const PVector3 light = mpWorld->GetLightColour(decal->position);
        SetColour(decal, light.x + 0.5f, light.y + 0.5f, light.z + 0.5f, 1.0f);
    } else {
        SetColour(decal, 1.0f, 1.0f, 1.0f, 1.0f);
    }
}

// The record belongs to the manager and is taken again after SHADOW_COUNT further shadows, so a
// kept pointer may come to show another owner's shadow.
cDecal* cDecalManager::AddShadowDecal(const PVector3& position, int32_t owner) {
    if (!IsOn()) {
        return nullptr;
    }
    cDecal* decal = &mShadows[mCursors[CURSOR_SHADOW]];
    Place(decal, KIND_SHADOW, position, 0.0f, 0.0f, mpTextures[TEXTURE_SHADOW]);
    // Set after Place, which resets it to 0.
    decal->owner = owner;
    mCursors[CURSOR_SHADOW] = (mCursors[CURSOR_SHADOW] + 1) % SHADOW_COUNT;
    return decal;
}

// Each player has one fixed record, so a second call moves the ring and adds none.
cDecal* cDecalManager::AddPlayerRing(int32_t player, const PVector3& position) {
    if (!IsOn() || player < 0 || player >= PLAYER_COUNT) {
        return nullptr;
    }
    cDecal* decal = &mRings[player];
    Place(decal, KIND_RING, position, 0.0f, 0.0f, mpTextures[TEXTURE_RING_0 + player]);
    return decal;
}

cDecal* cDecalManager::AddBloodDecal(const PVector3& position, float fadeTime, float fadeDuration) {
    if (!IsOn()) {
        return nullptr;
    }
    cDecal* decal = &mBlood[mCursors[CURSOR_BLOOD]];
    Place(decal, KIND_BLOOD, position, fadeTime, fadeDuration, mpTextures[TEXTURE_BLOOD_0 + random15() % 5]);
    mCursors[CURSOR_BLOOD] = (mCursors[CURSOR_BLOOD] + 1) % BLOOD_COUNT;
    // The cursor is back at 0 once the last record has been used, and the next stain replaces the
    // oldest. The world hears of this on each wrap, except on level kind 2.
    if (mCursors[CURSOR_BLOOD] == 0 && mpWorld != nullptr && mpWorld->GetLevelKind() != 2) {
        mpWorld->OnBloodRingWrapped();
    }
    return decal;
}

cDecal* cDecalManager::AddScorchMark(const PVector3& position, float fadeTime, float fadeDuration) {
    if (!IsOn()) {
        return nullptr;
    }
    cDecal* decal = &mScorch[mCursors[CURSOR_SCORCH]];
    Place(decal, KIND_SCORCH, position, fadeTime, fadeDuration, mpTextures[TEXTURE_SCORCH]);
    mCursors[CURSOR_SCORCH] = (mCursors[CURSOR_SCORCH] + 1) % SCORCH_COUNT;
    return decal;
}

cDecal* cDecalManager::AddZombiePen(const PVector3& position, float fadeTime, float fadeDuration) {
    if (!IsOn()) {
        return nullptr;
    }
    cDecal* decal = &mPen[mCursors[CURSOR_PEN]];
    // The pen shares the scorch kind. Place treats only rings and blood specially, and UpdateFades
    // goes by the array a record lies in, so the pen still pulses and does not fade like a scorch
    // mark.
    Place(decal, KIND_SCORCH, position, fadeTime, fadeDuration, mpTextures[TEXTURE_PEN]);
    mCursors[CURSOR_PEN] = (mCursors[CURSOR_PEN] + 1) % PEN_COUNT;
    return decal;
}

// Compares addresses, so null or a decal from another array is ignored.
void cDecalManager::ReturnPlayerRing(cDecal* ring) {
    for (cDecal& own : mRings) {
        if (&own == ring && IsOn()) {
            Free(ring);
        }
    }
}

void cDecalManager::ClearDecals(int32_t ring) {
    if (!IsOn()) {
        return;
    }
    // The player rings have no cursor and GetRing does not know them, so they are handled apart.
    if (ring == RING_PLAYERS) {
        for (cDecal& decal : mRings) {
            Free(&decal);
        }
        return;
    }
    const cRing found = GetRing(ring);
    for (int32_t i = 0; i < found.count; ++i) {
        Free(&found.first[i]);
    }
    // An unknown ring id gives a null pointer here, which also keeps the id from indexing past the
    // cursor table. The table's order has to follow the RING_ values.
    if (found.first != nullptr) {
        const Cursor cursors[] = {CURSOR_BLOOD, CURSOR_SHADOW, CURSOR_SCORCH, CURSOR_PEN};
        mCursors[cursors[ring]] = 0;
    }
}

// Gives direct access to the manager's own records, not a copy. While the decals are off the
// answer is empty, so a caller's loop runs zero times.
cDecalManager::cRing cDecalManager::GetRing(int32_t ring) {
    if (!IsOn()) {
        return {nullptr, 0};
    }
    switch (ring) {
    case RING_BLOOD: return {mBlood, BLOOD_COUNT};
    case RING_SHADOWS: return {mShadows, SHADOW_COUNT};
    case RING_SCORCH: return {mScorch, SCORCH_COUNT};
    case RING_PEN: return {mPen, PEN_COUNT};
    default: return {nullptr, 0};
    }
}

// Turns the pen's size in grid cells into world units: 3 wide and 2 high gives (6, 4, 4). The
// depth stands in both y and z, and Load uses x and z. While the decals are off the size is zero.
PVector3 cDecalManager::GetZombiePenSize() {
    if (!IsOn()) {
        return PVector3(0.0f);
    }
    const float depth = tweak::kfZombiePenHeightInGrids.GetFloat() * GRID_CELL;
    return PVector3(tweak::kfZombiePenWidthInGrids.GetFloat() * GRID_CELL, depth, depth);
}

void cDecalManager::PlaceDecal(cDecal* decal, const PVector3& position, float scale) {
    if (decal == nullptr || decal->node == nullptr || !IsOn()) {
        return;
    }
    // The height chosen by Place is kept; the caller's y is ignored.
    decal->position = PVector3(position.x, decal->position.y, position.z);
    const PMatrix4& m = decal->node->getLocalMatrix();
    const float length = std::sqrt(m.getCol(0).x * m.getCol(0).x + m.getCol(0).z * m.getCol(0).z);
    // Dividing by the present width makes the scale absolute, so repeated calls do not add up.
    // With a base width of 1.2, scale 2 gives factor 2 and width 2.4; scale 1 then gives 1.2 / 2.4
    // = 0.5 and width 1.2 again. A scale of zero or less keeps the present size.
    const float factor = length > 0.0f && scale > 0.0f ? scale * decal->extra / length : 1.0f;
    const PVector4 x(m.getCol(0).x * factor, m.getCol(0).y * factor, m.getCol(0).z * factor, 0.0f);
    const PVector4 z(m.getCol(2).x * factor, m.getCol(2).y * factor, m.getCol(2).z * factor, 0.0f);
    decal->node->setLocalMatrix(PMatrix4::fromColumns(x, m.getCol(1), z, PVector4(decal->position, 1.0f)));
}

// Hides or shows the quad without freeing the record, so its kind, owner and fade times stay.
void cDecalManager::SetDecalNodeEnabled(cDecal* decal, bool enabled) {
    if (decal != nullptr && decal->node != nullptr && decal->node->isEnabled() != enabled) {
        (void)decal->node->setEnabled(enabled);
    }
}

// While the decals are off the clock stands still too, so a fade resumes where it stopped.
void cDecalManager::UpdateFades(float dt) {
    if (!IsOn()) {
        return;
    }
    mClock += dt;
    for (cDecal& ring : mRings) {
        if (ring.node != nullptr) {
            // The turn is multiplied on the right, in the quad's own space, so the ring spins
            // about its centre and keeps its place.
            ring.node->setLocalMatrix(PMatrix4::multiply(ring.node->getLocalMatrix(), PMatrix4::rotationY(RING_TURN * dt)));
        }
    }
    mPenTime += dt;
    // Rises from 0 to 1 over one PEN_PERIOD and falls back over the next: at one and a half
    // periods it is 1 - 0.5 = 0.5.
    const float pulse = mPenTime <= PEN_PERIOD ? mPenTime / PEN_PERIOD : 1.0f - (mPenTime - PEN_PERIOD) / PEN_PERIOD;
    const float alpha = pulse < 0.0f ? 0.0f : pulse;   // a long frame may step past the end of the pulse
    for (cDecal& pen : mPen) {
        SetColour(&pen, 1.0f, 1.0f, 1.0f, alpha);
    }
    // Tested after the alpha is set, so the end of the pulse is still shown; time beyond the two
    // periods is dropped.
    if (mPenTime >= 2.0f * PEN_PERIOD) {
        mPenTime = 0.0f;
    }
    // Removal refills index i, so i moves on only when its record stays. Each removal leaves one
    // expired record fewer, which ends the loop.
    int32_t i = 0;
    while (i < SCORCH_COUNT) {
        cDecal& mark = mScorch[i];
        if (mark.fadeEnd > 0.0f && mark.fadeEnd < mClock) {
            // Out of the ring: the last placed record fills the hole, the hole's quad goes to the cursor.
            int32_t& cursor = mCursors[CURSOR_SCORCH];
            cursor = cursor > 0 ? cursor - 1 : SCORCH_COUNT - 1;
            if (cursor != i) {
                // Whole records change places, nodes and shaders included. With the cursor at 5
                // and mark 2 expired, the cursor steps to 4, records 2 and 4 swap, and 4 is freed
                // for the next mark. A pointer kept from AddScorchMark may therefore refer to
                // another mark afterwards.
                std::swap(mark, mScorch[cursor]);
            }
            Free(&mScorch[cursor]);
            continue;                           // the moved record, at the same index
        }
        // The alpha falls in a line to 0 at fadeEnd: with an end at 40 and a duration of 2, clock
        // 39 gives 0.5. A duration of 0 skips the division, and the mark vanishes at its end
        // without fading.
        if (mark.fadeEnd > 0.0f && mark.fadeEnd - mark.fadeDuration < mClock && mark.fadeDuration > 0.0f) {
            SetColour(&mark, 1.0f, 1.0f, 1.0f, (mark.fadeEnd - mClock) / mark.fadeDuration);
        }
        ++i;
    }
}
