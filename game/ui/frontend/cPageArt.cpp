/*
 * Finds images in the loaded image lists and lays out small pieces that several pages share. The
 * functions keep no state: they fill elements and buffers that the caller owns.
 */
#include "game/ui/frontend/cPageArt.h"

#include "game/ui/cUIResources.h"
#include "game/ui/elements/cUIAnimatedImage.h"
#include "game/ui/elements/cUIText.h"

namespace PageArt {

VRDX::PTexture* Texture(const cUIResources* images, const char* file) {
    if (images == nullptr) {
        return nullptr;
    }
    // The first list that holds the name wins, so a front-end image hides a common one of the same
    // name.
    for (int32_t list : {UI_LIST_FRONT_END, UI_LIST_FRONT_END_REST, UI_LIST_COMMON}) {
        if (VRDX::PTexture* texture = images->FindTexture(list, file)) {
            return texture;
        }
    }
    return nullptr;
}

void CreateBusyImage(cUIAnimatedImage& busy, const cUIResources* images) {
    const auto frame = [images](int32_t i) {
        return images != nullptr ? images->GetTexture(UIImage::FIRST_LOAD_ICON + i) : nullptr;
    };
    busy.Create(VRDX::PVector4(BUSY_X, BUSY_Y, 0.0f, 0.0f), VRDX::PVector4(BUSY_SIZE, BUSY_SIZE, 0.0f, 0.0f),
                frame(0), 1, 1, BUSY_FRAME_TIME, 0);
    // Frame 0 went in through Create, so the loop starts at 1.
    for (int32_t i = 1; i < BUSY_FRAMES; ++i) {
        busy.SetFrame(i, frame(i));
    }
    busy.SetFrameCount(BUSY_FRAMES);
}

void FrameWithArrows(cUIImage (&arrows)[2], const cUIText& text) {
    // A text 200 pixels wide gives 100 + 15 = 115 to each side.
    const float half = text.GetWidth() * cUIElement::VIRTUAL_WIDTH * 0.5f + ARROW_GAP;
    const float y = text.GetY() + text.GetStyleSize() * 0.5f;
    arrows[0].SetPositionPixels(VRDX::PVector4(text.GetX() - half, y, 0.0f, 0.0f));
    arrows[1].SetPositionPixels(VRDX::PVector4(text.GetX() + half, y, 0.0f, 0.0f));
}

void CopyText(char16_t* out, int32_t capacity, const char16_t* text) {
    if (out == nullptr || capacity <= 0) {
        return;
    }
    int32_t n = 0;
    // Capacity 4 with "abcdef" leaves "abc" and the terminator.
    for (; text != nullptr && n < capacity - 1 && text[n] != 0; ++n) {
        out[n] = text[n];
    }
    out[n] = 0;
}

} // namespace PageArt
