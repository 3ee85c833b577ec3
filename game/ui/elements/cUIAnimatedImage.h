#pragma once

#include "game/ui/elements/cUIImage.h"

/*
===============================================================================

    cUIAnimatedImage

    An image that flips through a list of up to 160 textures, one every
    frame time. Create shows the first frame; the owner fills the further
    frames and raises the count itself (SetFrame, SetFrameCount, or
    AddDatabase for a database's first texture).

    Each update checks first and grows the clock after: when the time spent
    in the frame has reached the frame time it moves to the next frame
    (back to 0 after the last) and starts the clock again, otherwise it adds
    dt. The image's own pulse and flash run only while it is visible.

        cUIAnimatedImage spinner;
        spinner.Reset();
        spinner.Create(at, size, frames[0], 1, 1, 0.1f, 0);
        for (int i = 1; i < 8; ++i) spinner.SetFrame(i, frames[i]);
        spinner.SetFrameCount(8);

===============================================================================
*/
class cUIAnimatedImage : public cUIImage {
public:
    static constexpr int32_t FRAME_CAPACITY = 160;

    void Reset() override;
    void Update(float dt) override;
    // The first texture of the database as the next frame; false once the list is full.
    bool AddDatabase(VRDX::PDatabase* database) override;

    using cUIImage::Create;                     // a plain image's Create stays callable
    void Create(const VRDX::PVector4& pixels, const VRDX::PVector4& size, VRDX::PTexture* firstFrame,
                uint8_t keepAspect, uint8_t centred, float frameTime, uint8_t doNotQueue);
    void NextFrame();

    void SetFrame(int32_t index, VRDX::PTexture* texture);   // ignored outside 0..159
    void SetFrameCount(int32_t count);                         // clamped to 0..160
    int32_t GetFrameCount() const { return mFrameCount; }
    int32_t GetCurrentFrame() const { return mCurrentFrame; }
    VRDX::PTexture* GetFrame(int32_t index) const;
    float GetFrameElapsed() const { return mFrameElapsed; }

private:
    VRDX::PTexture* mFrames[FRAME_CAPACITY] = {};
    int32_t mCurrentFrame = 0;
    int32_t mFrameCount = 0;
    float mFrameTime = 0.0f;
    float mFrameElapsed = 0.0f;
};
