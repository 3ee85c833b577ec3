/*
 * Keeps a list of texture pointers and shows them in turn through the base image. Update counts
 * the time and calls NextFrame, which hands the current pointer to SetTexture. After Create, that
 * is the only step here that changes the picture, so writing a slot or the count alone shows
 * nothing until a flip reaches it.
 */
#include "game/ui/elements/cUIAnimatedImage.h"

#include "engine/render/data/PTexture.h"

void cUIAnimatedImage::Reset() {
    cUIImage::Reset();
    for (VRDX::PTexture*& frame : mFrames) {
        frame = nullptr;
    }
    mCurrentFrame = 0;
    mFrameCount = 0;
    mFrameTime = 0.0f;
    mFrameElapsed = 0.0f;
}

void cUIAnimatedImage::Create(const VRDX::PVector4& pixels, const VRDX::PVector4& size, VRDX::PTexture* firstFrame,
                              uint8_t keepAspect, uint8_t centred, float frameTime, uint8_t doNotQueue) {
    cUIImage::Create(pixels, size, firstFrame, keepAspect, centred, doNotQueue);
    mFrames[0] = firstFrame;
    mFrameCount = 1;
    mCurrentFrame = 0;
    mFrameTime = frameTime;
    mFrameElapsed = 0.0f;
}

void cUIAnimatedImage::Update(float dt) {
    if (IsVisible()) {
        cUIImage::Update(dt);
    }
    // Time beyond the frame time is dropped, and the update that flips adds no dt. With a frame
    // time of 0.5 and a dt of 0.25 the clock reads 0.25, then 0.5, and the third update flips.
    if (mFrameElapsed >= mFrameTime) {
        NextFrame();
        mFrameElapsed = 0.0f;
    } else {
        mFrameElapsed += dt;
    }
}

void cUIAnimatedImage::NextFrame() {
    ++mCurrentFrame;
    // A count of 0 also lands on slot 0, so the index stays inside the array.
    if (mCurrentFrame >= mFrameCount) {
        mCurrentFrame = 0;
    }
    SetTexture(mFrames[mCurrentFrame], 1.0f, 1.0f);
}

void cUIAnimatedImage::SetFrame(int32_t index, VRDX::PTexture* texture) {
    if (index >= 0 && index < FRAME_CAPACITY) {
        mFrames[index] = texture;
    }
}

void cUIAnimatedImage::SetFrameCount(int32_t count) {
    mFrameCount = count < 0 ? 0 : (count > FRAME_CAPACITY ? FRAME_CAPACITY : count);
    if (mCurrentFrame >= mFrameCount) {
        mCurrentFrame = 0;
    }
}

VRDX::PTexture* cUIAnimatedImage::GetFrame(int32_t index) const {
    return index >= 0 && index < FRAME_CAPACITY ? mFrames[index] : nullptr;
}

bool cUIAnimatedImage::AddDatabase(VRDX::PDatabase* database) {
    if (mFrameCount >= FRAME_CAPACITY) {
        return false;
    }
    VRDX::PTexture* texture = nullptr;
    if (database != nullptr) {
        VRDX::PDatabase::TypeIterator textures(database, &VRDX::PTexture::staticType);
        texture = VRDX::castTo<VRDX::PTexture>(textures.get());
    }
    // A null database still takes a slot, holding null, and counts as added.
    mFrames[mFrameCount++] = texture;
    return true;
}
