#pragma once

#include <cstdint>

class cUIAnimatedImage;
class cUIImage;
class cUIResources;
class cUIText;
namespace VRDX {
class PTexture;
}

/*
===============================================================================

    PageArt

    The small pieces the pages around play and the reward pages share:
    a front-end image by file name (the front-end lists, then the common
    one; null without image sets), the turning busy icon (eight frames
    "load_icon01.dds" .. "load_icon08.dds" at 0.033 s, 64 x 64 at (576,
    416)), two arrows framing a centred text at x -+ (w / 2 + 15), y + s / 2,
    and a UTF-16 copy cut to its buffer.

        PageArt::CreateBusyImage(mBusy, mpImages);
        PageArt::FrameWithArrows(mArrows, mTrack);

===============================================================================
*/
namespace PageArt {

constexpr float BUSY_X = 576.0f;
constexpr float BUSY_Y = 416.0f;
constexpr float BUSY_SIZE = 64.0f;
constexpr int32_t BUSY_FRAMES = 8;
constexpr float BUSY_FRAME_TIME = 0.033f;
constexpr float ARROW_GAP = 15.0f;

VRDX::PTexture* Texture(const cUIResources* images, const char* file);
void CreateBusyImage(cUIAnimatedImage& busy, const cUIResources* images);
void FrameWithArrows(cUIImage (&arrows)[2], const cUIText& text);
// At most capacity - 1 units and the terminator; a null text counts as empty.
void CopyText(char16_t* out, int32_t capacity, const char16_t* text);

} // namespace PageArt
