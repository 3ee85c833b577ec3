/*
 * Two paging viewers over one base class: the base holds the current entry's index, wraps it on
 * left and right and then calls Refresh, and each derived panel's Refresh looks up the unlock
 * state again and swaps textures and texts on elements that already exist. Init builds those
 * elements for entry 0, adds them, places the arrows and ends with Refresh, so locked or unlocked
 * is decided in Refresh alone. The image resources have to be set before Init, because the arrows
 * and the gallery's decoration look up their textures there and not again.
 */
#include "game/ui/frontend/cRewardViewerPanels.h"

#include "game/ui/cUIImageLists.h"
#include "game/ui/cUIResources.h"
#include "game/ui/cUITweakables.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/frontend/cFrontEndReach.h"

using VRDX::PVector4;

// ---------------------------------------------------------------------------------------------------------
// What both viewers share

bool cRewardViewerPanel::IsUnlocked(int32_t entry) const {
    // The profile is fetched through the owner at every call instead of being kept, so a reward
    // set while the panel is open shows at the next Refresh.
    const cProfile* profile = FrontEndReach::Profile(mpOwner);
    return profile != nullptr && profile->GetRewardFlag(mRewards, entry);
}

VRDX::PTexture* cRewardViewerPanel::Texture(int32_t row) const {
    return mpResources != nullptr ? mpResources->GetTexture(row) : nullptr;
}

void cRewardViewerPanel::AddArrows(float leftX, float leftY, float rightX, float rightY) {
    mArrows[0].Create(PVector4(leftX, leftY, 0.0f, 0.0f), PVector4(ARROW_SIZE, ARROW_SIZE, 0.0f, 0.0f),
                      Texture(UIImageRow("arrow_left.dds")), 1, 1, 0);
    mArrows[1].Create(PVector4(rightX, rightY, 0.0f, 0.0f), PVector4(ARROW_SIZE, ARROW_SIZE, 0.0f, 0.0f),
                      Texture(UIImageRow("arrow_right.dds")), 1, 1, 0);
    (void)AddElement(&mArrows[0]);
    (void)AddElement(&mArrows[1]);
}

void cRewardViewerPanel::Update(float dt) {
    cUIScreen::Update(dt);
    // One hidden arrow is enough to hold back new pulses for both; a pulse already running is not
    // stopped here.
    if (!mArrows[0].IsVisible() || !mArrows[1].IsVisible()) {
        return;
    }
    for (cUIImage& arrow : mArrows) {
        if (!arrow.IsPulsing()) {
            arrow.StartPulse(0.0f, ARROW_PULSE);
        }
    }
}

void cRewardViewerPanel::OnLeft() {
    // With the gallery's ten entries, 0 becomes 9 and 9 becomes 8. Both handlers keep mIndex
    // within 0 and mEntryCount - 1, which Refresh relies on, as it indexes ENTRIES without a
    // check.
    mIndex = mIndex <= 0 ? mEntryCount - 1 : mIndex - 1;
    Context().PlaySound("MenuMove");
    Refresh();
}

void cRewardViewerPanel::OnRight() {
    mIndex = mIndex + 1 >= mEntryCount ? 0 : mIndex + 1;
    Context().PlaySound("MenuMove");
    Refresh();
}

void cRewardViewerPanel::OnBack() {
    Context().PlaySound("MenuBack");
    Send(cScreenMessages::MSG_MENU_BACK, 0);
}

// ---------------------------------------------------------------------------------------------------------
// The gallery

const cGalleryPanel::cEntry cGalleryPanel::ENTRIES[ENTRY_COUNT] = {
    {UIImageRow("unlock_render_main_char.dds"), 413},
    {UIImageRow("unlock_render_second_char.dds"), 558},
    {UIImageRow("unlock_render_ridur.dds"), 509},
    {UIImageRow("unlock_sketch_main_char.dds"), 899},
    {UIImageRow("unlock_concept_main_char_girlfriend.dds"), 176},
    {UIImageRow("unlock_concept_levels.dds"), 453},
    {UIImageRow("unlock_concept_weapons.dds"), 88},
    {UIImageRow("unlock_concept_zombies.dds"), 126},
    {UIImageRow("unlock_concept_superzombie.dds"), 292},
    {UIImageRow("unlock_concept_props.dds"), 321},
};
const int32_t cGalleryPanel::LOCKED_PICTURE = UIImageRow("unlock_blackboard.dds");
const int32_t cGalleryPanel::DECORATION = UIImageRow("zombie_artist.dds");

void cGalleryPanel::Reset() {
    cUIScreen::Reset();
    mPicture.Reset();
    mDecoration.Reset();
    mCaption.Reset();
    // -1 means that no picture row is chosen yet. mIndex is left as it is here, since Init sets
    // it.
    mPictureRow = -1;
}

void cGalleryPanel::Init(cScreenManager* owner, uintptr_t parameter) {
    cUISlideScreen::Init(owner, parameter);
    mIndex = 0;
    mPictureRow = ENTRIES[0].picture;
    // The picture spans x 149.333 to about 490.667 and has its middle at y 126.222 + 113.778 =
    // 240. The arrows further down, whose positions are centres, sit at that height and 16 pixels
    // outside either edge (133.333 and 506.667).
    mPicture.Create(PVector4(149.333f, 126.222f, 0.0f, 0.0f), PVector4(341.333f, 227.556f, 0.0f, 0.0f),
                    Texture(mPictureRow), 0, 0, 0);
    mCaption.Create(321.333f, 372.444f, FrontEndReach::String(owner, ENTRIES[0].caption), &gTextStyleFigure,
                    cUIText::ALIGN_CENTRE, 0.0f, false, false);
    mDecoration.Create(PVector4(54.0f, 330.222f, 0.0f, 0.0f), PVector4(85.333f, 113.778f, 0.0f, 0.0f),
                       Texture(DECORATION), 0, 0, 0);
    (void)AddElement(&mPicture);
    (void)AddElement(&mCaption);
    (void)AddElement(&mDecoration);
    AddArrows(133.333f, 240.0f, 506.667f, 240.0f);
    // Has to come last: until here the picture is the unlocked one whatever the profile says, and
    // Refresh puts the blackboard in its place when entry 0 is locked.
    Refresh();
}

void cGalleryPanel::Refresh() {
    const cEntry& entry = ENTRIES[mIndex];
    // One index serves both lookups, so the order of ENTRIES has to match the order of the reward
    // flags in the profile's group.
    mPictureRow = IsUnlocked(mIndex) ? entry.picture : LOCKED_PICTURE;
    mPicture.SetTexture(Texture(mPictureRow), 1.0f, 1.0f);
    mCaption.SetText(FrontEndReach::String(mpOwner, entry.caption));
}

// ---------------------------------------------------------------------------------------------------------
// The biographies

const cBiographyPanel::cEntry cBiographyPanel::ENTRIES[ENTRY_COUNT] = {
    {UIImageRow("unlock_bio_main_char.dds"), 499, 808},
    {UIImageRow("unlock_bio_second_char.dds"), 354, 901},
    {UIImageRow("unlock_bio_ridur.dds"), 459, 461},
};
const int32_t cBiographyPanel::LOCKED_PORTRAIT = UIImageRow("unlock_bio_locked.dds");

void cBiographyPanel::Reset() {
    cUIScreen::Reset();
    mPortrait.Reset();
    mDescription.Reset();
    mName.Reset();
    mPortraitRow = -1;
}

void cBiographyPanel::Init(cScreenManager* owner, uintptr_t parameter) {
    cUISlideScreen::Init(owner, parameter);
    mIndex = 0;
    mPortraitRow = ENTRIES[0].portrait;
    // The tweakables are read in Init only, since Refresh changes textures and words but no
    // positions; a changed value shows after the next Init.
    mPortrait.Create(PVector4(tweak::kfBioImagePosX.GetFloat(), tweak::kfBioImagePosY.GetFloat(), 0.0f, 0.0f),
                     PVector4(tweak::kfBioImageSizeX.GetFloat(), tweak::kfBioImageSizeY.GetFloat(), 0.0f, 0.0f),
                     Texture(mPortraitRow), 1, 1, 0);
    mDescription.Create(tweak::kfBioDescriptionTextPosX.GetFloat(), tweak::kfBioDescriptionTextPosY.GetFloat(),
                        FrontEndReach::String(owner, ENTRIES[0].description), &gTextStylePrompt, cUIText::ALIGN_LEFT,
                        tweak::kfBioDescriptionMargin.GetFloat(), false, false);
    mName.Create(tweak::kfBioNameTextPosX.GetFloat(), tweak::kfBioNameTextPosY.GetFloat(),
                 FrontEndReach::String(owner, ENTRIES[0].name), &gTextStyleFigure, cUIText::ALIGN_CENTRE, 0.0f, false,
                 false);
    (void)AddElement(&mPortrait);
    (void)AddElement(&mDescription);
    (void)AddElement(&mName);
    AddArrows(tweak::kfLeftArrowPosX.GetFloat(), tweak::kfLeftArrowPosY.GetFloat(), tweak::kfRightArrowPosX.GetFloat(),
              tweak::kfRightArrowPosY.GetFloat());
    Refresh();
}

void cBiographyPanel::Refresh() {
    const cEntry& entry = ENTRIES[mIndex];
    // Read once so that the portrait and the description follow the same answer.
    const bool unlocked = IsUnlocked(mIndex);
    mPortraitRow = unlocked ? entry.portrait : LOCKED_PORTRAIT;
    mPortrait.SetTexture(Texture(mPortraitRow), 1.0f, 1.0f);
    mDescription.SetText(FrontEndReach::String(mpOwner, unlocked ? entry.description : LOCKED_DESCRIPTION));
    mName.SetText(FrontEndReach::String(mpOwner, entry.name));
}
