#pragma once

#include <cstdint>

#include "engine/core/database/PDatabase.h"
#include "game/core/services/cUIRoles.h"

namespace VRDX {
class PDataBlock;
class PRenderDataSource;
class PRenderStreamInstance;
class PSegmentSet;
class PShaderGroup;
class PShaderInstance;
class PTexture;
struct PMatrix4;
}

/*
===============================================================================

    cUIImage

    A textured, vertex-coloured rectangle of the virtual screen: four
    vertices drawn as one triangle strip in three streams (clip-space
    position, texture coordinate, colour), its own shader group and shader
    instance over the program-wide image programs ("2DIMAGE_VERT.CGV",
    "2DIMAGE_FRAG.CGF"), drawn at once through the render interface with
    the transform stack's composite as its four lTransform rows; inside a
    draw scope (cUIDrawScope) its vertices join the batch's run instead.

    Corners, for positions, texture coordinates and colours alike: 0 left
    bottom, 1 left top, 2 right bottom, 3 right top; v = 1 is the top of the
    texture. Sizes are virtual pixels; keep-aspect narrows the width by the
    viewport's aspect factor (0.75 at 16:9), read when the size is set.

        cUIImage image;
        image.Reset();
        image.Create(PVector4(320, 240, 0, 0), PVector4(64, 64, 0, 0), texture, 1, 1, 0);   // centred
        image.SetColour(1, 0.5f, 0, 1);
        ... image.Update(dt); image.Render(); each frame ...
        image.ReleaseResources();

    Setters only mark the streams dirty; Render rewrites them, at most once
    a frame. Create queues the image in the release queue (unless told not
    to), also when its render objects exist already: release it before
    creating it again. A pulse ramps the alpha 0 -> 1 -> 0 over its
    duration and keeps the last alpha when it ends; a flash does the same
    to the fragment program's flash amount and ends at 0.

    Without a database, programs or shader instance the image draws
    nothing; without a texture or render instance likewise. Main thread
    only.

===============================================================================
*/
class cUIImage : public cUIImageLink {
public:
    static constexpr const char* VERTEX_PROGRAM = "2DIMAGE_VERT.CGV";
    static constexpr const char* FRAGMENT_PROGRAM = "2DIMAGE_FRAG.CGF";

    struct cCorner {
        float v[4];
    };

    cUIImage();
    ~cUIImage() override;

    // cUIElement.
    void Reset() override;
    void SetPositionPixels(const VRDX::PVector4& pixels) override;
    void Update(float dt) override;
    void Render() override;
    void ReleaseResources() override;
    void SetDisabled(uint8_t disabled) override;

    // cUIImageLink: a plain white 16 x 16 image at the origin; a still image takes no frames.
    void CreateDefault() override;
    bool AddDatabase(VRDX::PDatabase*) override { return false; }

    virtual void Create(const VRDX::PVector4& pixels, const VRDX::PVector4& size, VRDX::PTexture* texture,
                        uint8_t keepAspect, uint8_t centred, uint8_t doNotQueue);
    virtual void SetPositionNormalised(float x, float y);

    void SetTexture(VRDX::PTexture* texture, float uScale, float vScale);
    void SetSizePixels(float width, float height);
    void SetSize(float width, float height);                // normalised
    // Position and size normalised as they stand: no aspect, no centring.
    void SetRectNormalised(float x, float y, float width, float height);
    void SetCornerUV(float u, float v, int32_t corner);
    void SetCornerColour(float r, float g, float b, float a, int32_t corner);
    void SetColour(float r, float g, float b, float a);
    void SetAlpha(float a);
    void StartPulse(float unused, float duration);
    void StartFlash(float duration);
    bool IsFlashing() const { return mFlashActive != 0; }
    // The fragment program's flash amount as it stands (a flash under way overrides it at the next update).
    void SetFlashAmount(float amount) { mFlashAmount = amount; }

    const cCorner& GetCornerColour(int32_t corner) const { return mColours[corner & 3]; }
    const cCorner& GetCornerUV(int32_t corner) const { return mUVs[corner & 3]; }
    VRDX::PTexture* GetTexture() const { return mpTexture; }
    float GetWidth() const { return mWidth; }
    float GetHeight() const { return mHeight; }
    float GetNormalWidth() const { return mNormalWidth; }
    float GetNormalHeight() const { return mNormalHeight; }
    bool IsCreated() const { return mCreated != 0; }
    bool IsPulsing() const { return mPulseActive != 0; }
    float GetFlashAmount() const { return mFlashAmount; }
    // Every corner's alpha is 0: the image changes no pixel, and Render draws nothing.
    bool IsTransparent() const;
    VRDX::PShaderGroup* GetShaderGroup() const { return mpShaderGroup; }
    VRDX::PShaderInstance* GetShaderInstance() const { return mpShaderInstance; }
    VRDX::PSegmentSet* GetSegmentSet() const { return mpSegmentSet; }
    VRDX::PDatabaseKey GetDatabaseKey() const { return mDatabase; }
    // The clip-space corners as Render writes them: x, y of corners 0 to 3.
    void GetClipCorners(float out[8]) const;
    // The four lTransform rows Render hands the vertex program, from a composite.
    static void TransformRows(const VRDX::PMatrix4& composite, float rows[4][4]);

protected:
    void UpdateVertexData();
    bool MakeRenderObjects();
    static bool LoadShaders(VRDX::PDatabase* database);
    void ApplyRenderState();

    VRDX::PSegmentSet* mpSegmentSet = nullptr;
    VRDX::PShaderInstance* mpShaderInstance = nullptr;
    VRDX::PDatabaseKey mDatabase = 0;
    VRDX::PShaderGroup* mpShaderGroup = nullptr;
    VRDX::PRenderDataSource* mpDataSource = nullptr;
    VRDX::PRenderStreamInstance* mpRenderInstance = nullptr;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    float mNormalWidth = 0.0f;
    float mNormalHeight = 0.0f;
    cCorner mUVs[4] = {};
    cCorner mColours[4] = {};
    VRDX::PTexture* mpTexture = nullptr;
    uint8_t mKeepAspect = 0;
    uint8_t mCentred = 0;
    float mCreatedScale = 0.0f;     // 1 from Create and StartPulse
    float mPulseDuration = 0.0f;
    float mPulseElapsed = 0.0f;
    uint8_t mPulseActive = 0;
    uint8_t mGeometryDirty = 0;
    uint8_t mUVDirty = 0;
    uint8_t mColourDirty = 0;
    uint8_t mFlashActive = 0;
    float mFlashAmount = 0.0f;
    float mFlashElapsed = 0.0f;
    float mFlashDuration = 0.0f;
    uint8_t mCreated = 0;
};
