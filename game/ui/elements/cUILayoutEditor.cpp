/*
 * Lets a developer nudge registered HUD widgets from the pad and read the result on screen.
 * Register fills a table, SelectInput picks an entry, and MoveInput and ResizeInput turn presses
 * into one-pixel steps that Move and Resize apply to that entry's widget. UpdateInfo formats the
 * same entry into a buffer which the info text shows. These steps share the selected index and the
 * entry count. Reset empties the table, so registration comes after it, and UpdateInfo does
 * nothing until DrawInfo has made the text.
 */
#include "game/ui/elements/cUILayoutEditor.h"

#include <cstdio>

#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUIBar.h"
#include "game/ui/elements/cUIImage.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"

using VRDX::PVector4;

namespace {

const char16_t INFO_TITLE[] = u"UI Editor Info";

constexpr int32_t ACTION_PREVIOUS = 12;
constexpr int32_t ACTION_NEXT = 15;
constexpr int32_t ACTION_WIDER = 5;
constexpr int32_t ACTION_NARROWER = 3;
constexpr int32_t ACTION_TALLER = 2;
constexpr int32_t ACTION_LOWER = 4;

} // namespace

bool cTkLayoutInput::HasPad() {
    return mpInput != nullptr && mpInput->GetPad(0) != nullptr;
}

// A value above 0 counts as a press; without an input device the answer is false.
bool cTkLayoutInput::TakeAction(int32_t action) {
    return mpInput != nullptr && mpInput->GetActionValue(action, true) > 0.0f;
}

cUILayoutEditor::cUILayoutEditor() {
    mInfoText.Reset();
}

// Both pointers are stored as they stand, so widget and name must stay alive until Reset. With 31
// entries held the call returns silently, which leaves the last of the 32 slots empty.
void cUILayoutEditor::Register(cUIElement* widget, const char16_t* name, int32_t kind) {
    if (mCount >= MAX_ENTRIES) {
        return;
    }
    mEntries[mCount] = {widget, name, kind};
    mCount++;
}

void cUILayoutEditor::Reset() {
    mSelected = 0;
    mCount = 0;
    mActive = 0;
    mInfoCreated = 0;
    for (cEntry& entry : mEntries) {
        entry = {};
    }
    for (char16_t& unit : mInfo) {
        unit = 0;
    }
    // A text made before holds render objects and a queue slot: they go before the reset forgets them.
    mInfoText.ReleaseResources();
    mInfoText.Reset();
}

bool cUILayoutEditor::DrawInfo() {
    if (mInfoCreated != 0) {
        mInfoText.ReleaseResources();           // made again: the first one's objects and queue slot go
    }
    // The wrap width of 0 turns wrapping off, and the first false lets the text join the release
    // queue. The title stands only until UpdateInfo sets the first real line.
    mInfoText.Create(PVector4(320.0f, 240.0f, 0.0f, 0.0f), INFO_TITLE, &gTextStyleSmall, cUIText::ALIGN_LEFT, 0.0f,
                     false, false, false, true);
    mInfoCreated = 1;
    return true;
}

void cUILayoutEditor::UpdateInfo() {
    if (mInfoCreated == 0 || mCount <= 0) {
        return;
    }
    // The index is in range here: Register only raises the count, Reset zeroes index and count
    // together, and SelectInput wraps within the count.
    const cEntry& entry = mEntries[mSelected];
    if (entry.widget == nullptr) {
        return;
    }
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    // The kind alone decides the cast, here and in Move and Resize, so it must match the type that
    // was registered. A bar answers its position through its own getters; a plain element shows a
    // size of 0.
    if (entry.kind == KIND_BAR) {
        const cUIBar* bar = static_cast<const cUIBar*>(entry.widget);
        x = bar->GetBarX();
        y = bar->GetBarY();
        width = bar->GetWidth();
        height = bar->GetHeight();
    } else {
        const PVector4 position = entry.widget->GetPositionPixels();
        x = position.x;
        y = position.y;
        if (entry.kind == KIND_IMAGE) {
            const cUIImage* image = static_cast<const cUIImage*>(entry.widget);
            width = image->GetWidth();
            height = image->GetHeight();
        }
    }
    // The name as narrow text (other than ASCII as '?'), bounded like the whole line by the info buffer.
    char name[INFO_LENGTH] = {};
    // Stopping one short of the buffer keeps the last zero of the cleared array as the terminator.
    for (int32_t i = 0; entry.name != nullptr && entry.name[i] != 0 && i < INFO_LENGTH - 1; ++i) {
        name[i] = entry.name[i] < 0x80 ? (char)entry.name[i] : '?';
    }
    char line[INFO_LENGTH] = {};
    (void)std::snprintf(line, sizeof(line), "Name: %s\nPos: x:%.2f y:%.2f\nSize: x:%.2f y:%.2f\nMenu Input Disabled:%i",
                        name, (double)x, (double)y, (double)width, (double)height, (int)mActive);
    for (int32_t i = 0; i < INFO_LENGTH; ++i) {
        mInfo[i] = (char16_t)(unsigned char)line[i];
    }
    mInfo[INFO_LENGTH - 1] = 0;
    // The text keeps this pointer and makes no copy to draw from, so the line lives in a member.
    // The call is needed after each rewrite because it recounts the characters.
    mInfoText.SetText(mInfo);
}

void cUILayoutEditor::SelectInput(cUILayoutInput& input) {
    if (!input.HasPad() || mCount <= 0) {
        return;
    }
    if (input.TakeAction(ACTION_PREVIOUS)) {
        // With 3 entries, previous from 0 gives 2 and next from 2 gives 0. Both presses in one
        // call cancel out.
        mSelected = mSelected <= 0 ? mCount - 1 : mSelected - 1;
    }
    if (input.TakeAction(ACTION_NEXT)) {
        mSelected = mSelected >= mCount - 1 ? 0 : mSelected + 1;
    }
}

void cUILayoutEditor::MoveInput(cUILayoutInput& input) {
    if (!input.HasPad()) {
        return;
    }
    // Virtual y grows downwards, so up subtracts. The four tests are independent, and left with up
    // in one call gives a diagonal step.
    if (input.TakeAction(cTkInputDevice::ACTION_LEFT)) {
        Move(-1.0f, 0.0f);
    }
    if (input.TakeAction(cTkInputDevice::ACTION_RIGHT)) {
        Move(1.0f, 0.0f);
    }
    if (input.TakeAction(cTkInputDevice::ACTION_UP)) {
        Move(0.0f, -1.0f);
    }
    if (input.TakeAction(cTkInputDevice::ACTION_DOWN)) {
        Move(0.0f, 1.0f);
    }
}

void cUILayoutEditor::ResizeInput(cUILayoutInput& input) {
    if (!input.HasPad()) {
        return;
    }
    if (input.TakeAction(ACTION_WIDER)) {
        Resize(1.0f, 0.0f);
    }
    if (input.TakeAction(ACTION_NARROWER)) {
        Resize(-1.0f, 0.0f);
    }
    if (input.TakeAction(ACTION_TALLER)) {
        Resize(0.0f, 1.0f);
    }
    if (input.TakeAction(ACTION_LOWER)) {
        Resize(0.0f, -1.0f);
    }
}

void cUILayoutEditor::Move(float dx, float dy) {
    if (mCount <= 0 || mEntries[mSelected].widget == nullptr) {
        return;
    }
    const cEntry& entry = mEntries[mSelected];
    if (entry.kind == KIND_BAR) {
        cUIBar* bar = static_cast<cUIBar*>(entry.widget);
        bar->SetPositionPixels(PVector4(bar->GetBarX() + dx, bar->GetBarY() + dy, 0.0f, 0.0f));
        return;
    }
    const PVector4 position = entry.widget->GetPositionPixels();
    entry.widget->SetPositionPixels(PVector4(position.x + dx, position.y + dy, 0.0f, 0.0f));
}

void cUILayoutEditor::Resize(float dw, float dh) {
    if (mCount <= 0 || mEntries[mSelected].widget == nullptr) {
        return;
    }
    const cEntry& entry = mEntries[mSelected];
    if (entry.kind == KIND_IMAGE) {
        cUIImage* image = static_cast<cUIImage*>(entry.widget);
        image->SetSizePixels(image->GetWidth() + dw, image->GetHeight() + dh);
    } else if (entry.kind == KIND_BAR) {
        cUIBar* bar = static_cast<cUIBar*>(entry.widget);
        bar->SetBarSize(bar->GetWidth() + dw, bar->GetHeight() + dh);
    }
}
