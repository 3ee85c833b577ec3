#pragma once

#include <cstdint>

#include "engine/scene/math/PVector4.h"

/*
===============================================================================

    cUIElement

    The base of every visible piece of the user interface: images, bars,
    texts, menu items and screens. It lies in the game core because the
    core holds and drives elements the user interface makes (cUIRoles.h:
    the texts, images and screens it is handed). All layout is in the 640 x 480 virtual
    screen (origin top left, y down); an element keeps its position
    normalised (x / 640, y / 480) so that drawables build clip-space
    vertices without further conversion:

        x_clip = 2 x - 1,   y_clip = 1 - 2 y

    A container links its elements through next / previous. SetPosition and
    Show clear both links, so an element is positioned and shown before it
    is linked; doing either to a linked element cuts the list after it.

    id is the element's slot in the release queue (cUIReleaseQueue), -1
    while it is not queued.

        cUIElement* e = ...;
        e->Reset();
        e->SetPositionPixels(VRDX::PVector4(320.0f, 240.0f, 0.0f, 0.0f));   // (0.5, 0.5)
        e->Show();

    Main thread only.

===============================================================================
*/
class cUIElement {
public:
    static constexpr float VIRTUAL_WIDTH = 640.0f;
    static constexpr float VIRTUAL_HEIGHT = 480.0f;
    static constexpr float TO_NORMAL_X = 0.0015625f;      // 1 / 640
    static constexpr float TO_NORMAL_Y = 0.0020833334f;   // 1 / 480

    cUIElement() = default;
    cUIElement(const cUIElement&) = delete;
    cUIElement& operator=(const cUIElement&) = delete;
    virtual ~cUIElement() = default;

    virtual void Reset();                                       // links, position, disabled, id; not visible
    virtual void SetPosition(const VRDX::PVector4& normalised); // also shows and unlinks
    virtual void Show();                                        // unlinks and shows
    virtual void SetPositionPixels(const VRDX::PVector4& pixels);
    virtual VRDX::PVector4 GetPositionPixels() const;           // (x 640, y 480, 0, 0)
    virtual void SetVisible(bool visible) { mVisible = visible ? 1 : 0; }
    virtual bool IsVisible() const { return mVisible != 0; }
    virtual void Update(float dt) { (void)dt; }
    virtual void Render() {}
    virtual void ReleaseResources() {}
    virtual void Refresh() {}
    virtual void SetDisabled(uint8_t disabled) { mDisabled = disabled; }

    // The aspect factor (4/3) / (width / height) of an integer viewport: 1 at 4:3, 0.75 at 16:9.
    static float AspectFactor(int32_t viewportWidth, int32_t viewportHeight);

    float GetX() const { return mPosition.x; }
    float GetY() const { return mPosition.y; }
    uint8_t GetDisabled() const { return mDisabled; }
    int32_t GetId() const { return mId; }
    void SetId(int32_t id) { mId = id; }

    cUIElement* GetNext() const { return mpNext; }
    cUIElement* GetPrevious() const { return mpPrevious; }
    void SetNext(cUIElement* next) { mpNext = next; }
    void SetPrevious(cUIElement* previous) { mpPrevious = previous; }

protected:
    cUIElement* mpNext = nullptr;
    cUIElement* mpPrevious = nullptr;
    VRDX::PVector4 mPosition = VRDX::PVector4(0.0f, 0.0f, 0.0f, 0.0f);   // x, y normalised; z, w unused
    uint8_t mVisible = 0;
    uint8_t mDisabled = 0;
    int32_t mId = -1;
};
