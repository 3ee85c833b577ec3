/*
 * Draws a textured, coloured rectangle of the user interface as a strip of four vertices. Create
 * lays it out, makes its shader group, shader instance and geometry under the database's lock, and
 * may enter it in the release queue. Setters change only the image's own copies and raise a dirty
 * flag for positions, texture coordinates or colours; Render uploads the flagged streams, then
 * offers the vertices to the open batch or draws at once. Update runs the timed pulse and flash,
 * and ReleaseResources undoes Create.
 */
#include "game/ui/elements/cUIImage.h"

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PUniqueName.h"
#include "engine/core/platform/POwner.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PSegmentSet.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/interface/PPrimitive.h"
#include "engine/render/interface/PRenderInterface.h"
#include "engine/render/shading/PRenderStateNames.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderGroupPass.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderProgram.h"
#include "engine/render/shading/PShaderProgramCode.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/cUIReleaseQueue.h"
#include "game/ui/elements/cUITransformStack.h"

using namespace VRDX;

namespace {

// Corner order shared by the UVs, the colours and GetClipCorners: bottom left, top left, bottom
// right, top right. So v is 0 at the bottom edge and 1 at the top.
const float DEFAULT_UV[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};

// 0 -> 1 -> 0 over the duration: the ramp of pulses and flashes.
float Ramp(float elapsed, float duration) {
    // With a duration of 2, half is 1: elapsed 0.5 gives 0.5, 1 gives the peak of 1, and 1.5 gives
    // 1 - 0.5 = 0.5.
    const float half = duration * 0.5f;
    // Written as a negation so that a duration that is not a number also returns here, along with
    // zero and negative ones, before the divisions.
    if (!(half > 0.0f)) {
        return 1.0f;    // no duration to ramp over
    }
    if (half >= elapsed) {
        return elapsed / half;
    }
    return 1.0f - (elapsed - half) / half;
}

// Writes count floats of each of the four vertices into the stream's block and marks it for upload.
void WriteStream(PRenderDataSource* source, uint32_t stream, const float* values, uint32_t count) {
    // The descriptor's offset and stride place each vertex, so the block need not be tightly
    // packed, while `values` must be. With count 2, vertex 3 takes values[6] and values[7]. A
    // missing block, or one of fewer than four elements, is left untouched.
    PRenderStream* renderStream = source->getStream(stream);
    PDataBlock* block = renderStream != nullptr ? renderStream->getDataBlock() : nullptr;
    if (block == nullptr || block->getData() == nullptr || block->getElementCount() < 4) {
        return;
    }
    const PStreamDescriptor* descriptor = block->getStream(0);
    for (uint32_t vertex = 0; vertex < 4; ++vertex) {
        float* out = (float*)(block->getData() + descriptor->offset + vertex * descriptor->stride);
        for (uint32_t i = 0; i < count; ++i) {
            out[i] = values[vertex * count + i];
        }
    }
    block->markBoundDataDirty(true, false);
}

// Clears the caller's pointer while the local owner still holds the object, which is deleted on
// return. The database must be locked by the caller.
template <typename T> void DeleteObject(T*& object) {
    POwner<T> owned(object);
    object = nullptr;
}

} // namespace

cUIImage::cUIImage() {
    for (cCorner& colour : mColours) {
        colour = {{0.0f, 0.0f, 0.0f, 1.0f}};
    }
}

cUIImage::~cUIImage() {
    ReleaseResources();
}

// Only forgets the render objects and deletes none, so an image that holds any needs
// ReleaseResources first. It also clears mCreated, without which ReleaseResources does not take
// the image out of the release queue.
void cUIImage::Reset() {
    cUIElement::Reset();
    mpTexture = nullptr;
    mpSegmentSet = nullptr;
    mpShaderInstance = nullptr;
    mDatabase = 0;
    mpShaderGroup = nullptr;
    mpDataSource = nullptr;
    mpRenderInstance = nullptr;
    mPulseActive = 0;
    mPulseDuration = 0.0f;
    mPulseElapsed = 0.0f;
    mCreatedScale = 0.0f;
    mGeometryDirty = 0;
    mUVDirty = 0;
    mColourDirty = 0;
    mCreated = 0;
}

// Recomputes the normalised size as well, from the pixel size kept in mWidth and mHeight, so a
// changed viewport aspect takes effect here. When centred, `pixels` is the middle: x 100 with
// width 40 and factor 0.75 puts the left edge at 100 - 15 = 85 pixels before normalising.
void cUIImage::SetPositionPixels(const PVector4& pixels) {
    const float a = mKeepAspect != 0 ? cUIDrawContext::Get().ViewportAspect() : 1.0f;
    mNormalWidth = mWidth * a * TO_NORMAL_X;
    mNormalHeight = mHeight * TO_NORMAL_Y;
    if (mCentred == 0) {
        mPosition.x = pixels.x * TO_NORMAL_X;
        mPosition.y = pixels.y * TO_NORMAL_Y;
    } else {
        mPosition.x = pixels.x * TO_NORMAL_X - mWidth * a * 0.5f * TO_NORMAL_X;
        mPosition.y = pixels.y * TO_NORMAL_Y - mHeight * 0.5f * TO_NORMAL_Y;
    }
    mGeometryDirty = 1;
}

// The point is the top left corner even for a centred image; no half size is taken off.
void cUIImage::SetPositionNormalised(float x, float y) {
    mPosition.x = x;
    mPosition.y = y;
    mGeometryDirty = 1;
}

void cUIImage::Update(float dt) {
    if (mPulseActive != 0) {
        mPulseElapsed += dt;
        // Overwrites the alpha of all four corners, so separate corner alphas do not outlast a
        // pulse.
        SetAlpha(Ramp(mPulseElapsed, mPulseDuration));
        if (mPulseDuration < mPulseElapsed) {
            mPulseActive = 0;
            mPulseElapsed = 0.0f;
        }
    }
    if (mFlashActive != 0) {
        mFlashElapsed += dt;
        mFlashAmount = Ramp(mFlashElapsed, mFlashDuration);
        // The step that passes the duration takes the ramp below 0 (duration 1, elapsed 1.1 gives
        // -0.2), so the amount is set back to exactly 0 to end the flash.
        if (mFlashDuration < mFlashElapsed) {
            mFlashActive = 0;
            mFlashElapsed = 0.0f;
            mFlashAmount = 0.0f;
        }
    }
}

// Reads the matrix by columns and writes it as rows, with the translation in the last column.
// Normalised units span 0 to 1 where clip space spans 2, with y pointing the other way, so a shift
// of (0.25, 0.25) becomes (0.5, -0.5).
void cUIImage::TransformRows(const PMatrix4& composite, float rows[4][4]) {
    const float* c = composite.getData();
    const float values[4][4] = {{c[0], c[4], c[8], 2.0f * c[12]},
                                {c[1], c[5], c[9], -2.0f * c[13]},
                                {c[2], c[6], c[10], 2.0f * c[14]},
                                {0.0f, 0.0f, 0.0f, 1.0f}};
    for (int r = 0; r < 4; ++r) {
        for (int i = 0; i < 4; ++i) {
            rows[r][i] = values[r][i];
        }
    }
}

void cUIImage::Render() {
    // Must come before the drawing below: the batch copies its vertices out of these streams, so a
    // late upload would hand it the old ones.
    UpdateVertexData();
    PRenderInterface* renderInterface = cUIDrawContext::Get().RenderInterface();
    if (mpRenderInstance == nullptr || mpTexture == nullptr || mpShaderInstance == nullptr ||
        renderInterface == nullptr) {
        return;
    }
    // The image program's alpha is the texel's times the vertex colour's, and the pass blends by it: with every
    // corner at alpha 0 no pixel changes (the play screen's fade image once faded out), so nothing is drawn.
    if (IsTransparent()) {
        return;
    }
    cUIDrawContext& context = cUIDrawContext::Get();
    cUIDrawKey key;
    // A group that cannot be expressed as a key falls through to the direct draw, as does an image
    // whose streams the batch refuses.
    if (context.batch.IsOpen() && cUIDrawKey::FromGroup(mpShaderGroup, &key)) {
        key.texture = mpTexture;
        TransformRows(cUITransformStack::Get().GetComposite(), key.rows);
        // The key's constant size is left at its default of 1, a single float, so only constant[0]
        // is filled. Images with different flash amounts therefore land in different runs.
        key.constantName = "flashAmmount";
        key.constant[0] = mFlashAmount;
        if (context.batch.Add(key, mpDataSource, 4, true)) {
            return;
        }
    }
    float rows[4][4];
    // The rows are set again for each draw because the composite belongs to the transform stack
    // and may differ from one Render to the next.
    TransformRows(cUITransformStack::Get().GetComposite(), rows);
    static const char* const ROW_NAMES[4] = {"lTransform0", "lTransform1", "lTransform2", "lTransform3"};
    for (int r = 0; r < 4; ++r) {
        (void)mpShaderInstance->setParameterVector(ROW_NAMES[r], rows[r]);
    }
    (void)mpShaderInstance->setParameterFloat("flashAmmount", mFlashAmount);
    context.DrawAtOnce(mpRenderInstance, mpShaderInstance);
}

bool cUIImage::IsTransparent() const {
    for (const cCorner& colour : mColours) {
        if (!(colour.v[3] == 0.0f)) {
            return false;                           // a visible corner, or one that is not a number
        }
    }
    return true;
}

// Turns the top left based, y down rectangle into clip space with y up. Position (0.25, 0.25) and
// size (0.5, 0.5) give left -0.5, right 0.5, top 0.5 and bottom -0.5.
void cUIImage::GetClipCorners(float out[8]) const {
    const float left = 2.0f * mPosition.x - 1.0f;
    const float right = left + 2.0f * mNormalWidth;
    const float top = 1.0f - 2.0f * mPosition.y;
    const float bottom = top - 2.0f * mNormalHeight;
    const float corners[8] = {left, bottom, left, top, right, bottom, right, top};
    for (int i = 0; i < 8; ++i) {
        out[i] = corners[i];
    }
}

void cUIImage::UpdateVertexData() {
    // Returns with the flags still raised, so changes made before the render objects exist are
    // uploaded once they do.
    if (mpRenderInstance == nullptr || mpDataSource == nullptr) {
        return;
    }
    if (mGeometryDirty != 0) {
        float positions[8];
        GetClipCorners(positions);
        WriteStream(mpDataSource, 0, positions, 2);
    }
    if (mUVDirty != 0) {
        float uvs[8];
        // Each corner stores four components, but the stream takes only u and v.
        for (int i = 0; i < 4; ++i) {
            uvs[2 * i] = mUVs[i].v[0];
            uvs[2 * i + 1] = mUVs[i].v[1];
        }
        WriteStream(mpDataSource, 1, uvs, 2);
    }
    if (mColourDirty != 0) {
        float colours[16];
        for (int i = 0; i < 4; ++i) {
            for (int k = 0; k < 4; ++k) {
                colours[4 * i + k] = mColours[i].v[k];
            }
        }
        WriteStream(mpDataSource, 2, colours, 4);
    }
    mGeometryDirty = 0;
    mUVDirty = 0;
    mColourDirty = 0;
}

// Can be called repeatedly: the first call clears the pointers and the id, leaving nothing for the
// next. The texture and the shared programs are not the image's own and are not deleted.
void cUIImage::ReleaseResources() {
    const bool holds =
        mpRenderInstance != nullptr || mpShaderInstance != nullptr || mpShaderGroup != nullptr || mpSegmentSet != nullptr;
    // Locks the database remembered at creation, not the one bound now; without render objects no
    // lock is taken.
    PDatabase* database = holds && mDatabase != 0 ? PLinkResolver::lockDatabase(mDatabase, false) : nullptr;
    if (database != nullptr) {
        // Users go before what they use: the render instance refers to the shader instance, and
        // that to the shader group.
        cUIDrawContext::DeleteGeometry(mpRenderInstance, mpSegmentSet, mpDataSource);
        DeleteObject(mpShaderInstance);
        DeleteObject(mpShaderGroup);
        database->unlock();
    }
    // Without the database the objects went with it.
    mpRenderInstance = nullptr;
    mpShaderInstance = nullptr;
    mpShaderGroup = nullptr;
    mpSegmentSet = nullptr;
    mpDataSource = nullptr;
    // An image created with doNotQueue has id -1 and was never entered, so there is nothing to
    // remove.
    if (mId >= 0 && mCreated != 0) {
        cUIReleaseQueue::Get().Remove(mId, this);
        mId = -1;
    }
    mCreated = 0;
}

// The image is still drawn when disabled; the flag only turns on writing to the alpha channel. It
// may be set before Create, since ApplyRenderState reads mDisabled when the group is made.
void cUIImage::SetDisabled(uint8_t disabled) {
    mDisabled = disabled;
    PShaderGroupPass* pass = mpShaderGroup != nullptr ? mpShaderGroup->getPass(0) : nullptr;
    if (pass != nullptr) {
        pass->setColorMask(true, true, true, disabled != 0);
    }
}

void cUIImage::CreateDefault() {
    Create(PVector4(0.0f, 0.0f, 0.0f, 0.0f), PVector4(16.0f, 16.0f, 0.0f, 0.0f), cUIDrawContext::Get().whiteSquare, 0,
           0, 0);
}

void cUIImage::Create(const PVector4& pixels, const PVector4& size, PTexture* texture, uint8_t keepAspect,
                      uint8_t centred, uint8_t doNotQueue) {
    // Size, aspect and centring must be stored before SetPositionPixels, which computes the
    // normalised rectangle from them.
    Show();
    mWidth = size.x;
    mHeight = size.y;
    mKeepAspect = keepAspect;
    mCentred = centred;
    mpTexture = texture;
    mCreatedScale = 1.0f;
    SetPositionPixels(pixels);   // the normalised size and position
    for (int i = 0; i < 4; ++i) {
        mColours[i] = {{1.0f, 1.0f, 1.0f, 1.0f}};
        mUVs[i] = {{DEFAULT_UV[i][0], DEFAULT_UV[i][1], 0.0f, 0.0f}};
    }
    mGeometryDirty = 1;
    mUVDirty = 1;
    mColourDirty = 1;
    // A second Create reuses the existing render objects and only gives them the new texture. The
    // database is recorded only when objects are made, so ReleaseResources locks the one they live
    // in.
    if (mpSegmentSet == nullptr) {
        mDatabase = cUIDrawContext::Get().Database();
        (void)MakeRenderObjects();
    } else {
        SetTexture(texture, 1.0f, 1.0f);
    }
    mId = doNotQueue == 0 ? cUIReleaseQueue::Get().Add(this) : -1;
    // Set even if making the render objects failed; Render then finds no render instance and draws
    // nothing.
    mCreated = 1;
}

bool cUIImage::LoadShaders(PDatabase* database) {
    cUIDrawContext& context = cUIDrawContext::Get();
    // The slots belong to the shared context, so images after the first find them filled. The
    // fragment program is not tried when the vertex program fails.
    return cUIDrawContext::LoadProgram(database, &context.vertexProgram, "vertexProgram", VERTEX_PROGRAM,
                                       PShaderProgramCode::KIND_VERTEX) &&
           cUIDrawContext::LoadProgram(database, &context.fragmentProgram, "fragmentProgram", FRAGMENT_PROGRAM,
                                       PShaderProgramCode::KIND_FRAGMENT);
}

void cUIImage::ApplyRenderState() {
    // Needs a shader group; MakeRenderObjects calls this only once a shader instance exists, which
    // implies one.
    PShaderGroupPass* pass = mpShaderGroup->getPass(0);
    if (pass == nullptr) {
        return;
    }
    // At alpha 0.25 a pixel becomes a quarter image and three quarters background. This depends on
    // what is already there, and with the depth test and depth writes off, draw order alone
    // decides what lies on top.
    pass->setBlend(true, BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
    pass->setAlphaTest(true, COMPARE_ALWAYS, 0.0f);
    pass->setColorMask(true, true, true, mDisabled != 0);
    pass->setDepthTest(false, COMPARE_LESS);
    pass->setDepthMask(false);
}

// Makes the group, the shader instance and the geometry under one lock, each step depending on the
// one before. After a failure, what was made stays in the members, where ReleaseResources finds
// it.
bool cUIImage::MakeRenderObjects() {
    PDatabase* database = mDatabase != 0 ? PLinkResolver::lockDatabase(mDatabase, false) : nullptr;
    if (database == nullptr) {
        return false;
    }
    PResult result = PE_NO_ERROR;
    if (LoadShaders(database)) {
        cUIDrawContext& context = cUIDrawContext::Get();
        PUniqueName groupName(database, "cgShaderGroup");
        mpShaderGroup = groupName.getName() != nullptr
                            ? Extra::createShaderGroup(context.vertexProgram, context.fragmentProgram, database,
                                                       groupName.getName(), &result)
                            : nullptr;
        PUniqueName instanceName(database, "sampleShader");
        if (mpShaderGroup != nullptr && instanceName.getName() != nullptr) {
            // The owner deletes the instance if it cannot take the group, so mpShaderInstance is
            // never left without one.
            POwner<PShaderInstance> instance(database->createObject<PShaderInstance>(instanceName.getName(), &result));
            if (instance != nullptr && instance->setShaderGroup(mpShaderGroup) == PE_NO_ERROR) {
                mpShaderInstance = instance.release();
            }
        }
    }
    if (mpShaderInstance != nullptr) {
        if (mpTexture != nullptr) {
            (void)mpShaderInstance->setParameterTexture("textureMap", mpTexture);
            (void)mpShaderInstance->updateSortKey();
        }
        ApplyRenderState();
    }
    const bool made = cUIDrawContext::MakeGeometry(database, "ImageSegmentSet", "RenderInstance", 4,
                                                   PRIMITIVE_TRIANGLE_STRIP, mpShaderInstance, mpRenderInstance,
                                                   mpSegmentSet, mpDataSource);
    // There is no early return between the lock and this line; one added there would leave the
    // database locked.
    database->unlock();
    return made;
}

// Also resets the four UVs, so corner UVs have to be set after the texture. A uScale of 0.5 shows
// the half of the texture from u 0 to 0.5. A null texture leaves the old one on the instance, but
// Render then draws nothing.
void cUIImage::SetTexture(PTexture* texture, float uScale, float vScale) {
    mpTexture = texture;
    if (texture != nullptr && mpShaderInstance != nullptr) {
        (void)mpShaderInstance->setParameterTexture("textureMap", texture);
        (void)mpShaderInstance->updateSortKey();
    }
    mUVs[0] = {{0.0f, 0.0f, 0.0f, 0.0f}};
    mUVs[1] = {{0.0f, vScale, 0.0f, 0.0f}};
    mUVs[2] = {{uScale, 0.0f, 0.0f, 0.0f}};
    mUVs[3] = {{uScale, vScale, 0.0f, 0.0f}};
    mUVDirty = 1;
}

// The width is stored without the aspect factor, so SetPositionPixels can apply it afresh without
// doubling it. The position stays, so a centred image needs SetPositionPixels again to be centred
// on its new size.
void cUIImage::SetSizePixels(float width, float height) {
    mWidth = width;
    mHeight = height;
    const float a = mKeepAspect != 0 ? cUIDrawContext::Get().ViewportAspect() : 1.0f;
    mNormalWidth = width * TO_NORMAL_X * a;
    mNormalHeight = height * TO_NORMAL_Y;
    mGeometryDirty = 1;
}

// Takes normalised units and leaves mWidth and mHeight alone, so a later SetPositionPixels returns
// the image to its pixel size.
void cUIImage::SetSize(float width, float height) {
    const float a = mKeepAspect != 0 ? cUIDrawContext::Get().ViewportAspect() : 1.0f;
    mNormalWidth = width * a;
    mNormalHeight = height;
    mGeometryDirty = 1;
}

// Takes the rectangle as given: neither the aspect factor nor centring is applied.
void cUIImage::SetRectNormalised(float x, float y, float width, float height) {
    mPosition.x = x;
    mPosition.y = y;
    mNormalWidth = width;
    mNormalHeight = height;
    mGeometryDirty = 1;
}

void cUIImage::SetCornerUV(float u, float v, int32_t corner) {
    // The mask keeps the index within the four corners: 5 wraps to 1 and -1 to 3.
    mUVs[corner & 3].v[0] = u;
    mUVs[corner & 3].v[1] = v;
    mUVDirty = 1;
}

void cUIImage::SetCornerColour(float r, float g, float b, float a, int32_t corner) {
    mColours[corner & 3] = {{r, g, b, a}};
    mColourDirty = 1;
}

void cUIImage::SetColour(float r, float g, float b, float a) {
    for (cCorner& colour : mColours) {
        colour = {{r, g, b, a}};
    }
    mColourDirty = 1;
}

// Leaves red, green and blue as they are. Exactly 0 makes Render skip the image; a small value
// such as 0.001 is still drawn.
void cUIImage::SetAlpha(float a) {
    for (cCorner& colour : mColours) {
        colour.v[3] = a;
    }
    mColourDirty = 1;
}

void cUIImage::StartPulse(float unused, float duration) {
    (void)unused;
    // Starting again during a pulse restarts it from zero. The corners keep their present alpha
    // until the next Update applies the ramp.
    mCreatedScale = 1.0f;
    mPulseDuration = duration;
    mPulseElapsed = 0.0f;
    mPulseActive = 1;
}

// Unlike a pulse, a flash leaves the vertex colours alone: its amount goes to the fragment program
// as a constant, so no stream is uploaded for it.
void cUIImage::StartFlash(float duration) {
    mFlashDuration = duration;
    mFlashElapsed = 0.0f;
    mFlashActive = 1;
}
