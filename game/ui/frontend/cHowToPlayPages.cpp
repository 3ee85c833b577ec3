/*
 * Builds the help pages' texts and pictures from constant tables. The control layout keeps two
 * complete sets of lines, one per device, and Render picks the visible one each time it runs. The
 * picture pages share one builder and differ mainly in their tables: the base Init runs first,
 * since the string lookups need the owner it stores, and BuildEntries then fills the page's own
 * arrays. Textures are looked up during that build, so the image set has to be in place before
 * Init.
 */
#include "game/ui/frontend/cHowToPlayPages.h"

#include "game/ui/cUIImageLists.h"
#include "game/ui/cUIResources.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/frontend/cFrontEndReach.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputFacts.h"

using VRDX::PVector4;

// ---------------------------------------------------------------------------------------------------------
// The control layout

const uint32_t cControlsHelpPage::LINE_TEXTS[LINE_COUNT] = {811, 497, 605, 915, 275, 800, 107, 492, 24,
                                                            447, 718, 795, 503, 406, 383, 688, 402};

// Entry i places LINE_TEXTS[i], so both place tables and the texts must keep the same order. Text
// 811 (entry 0), for instance, heads the left column here and rests at HIDDEN_Y for the keyboard.
// The twelve visible entries fill two columns of six rows, 35.556 apart.
const cControlsHelpPage::cLinePlace cControlsHelpPage::PAD_LINES[LINE_COUNT] = {
    {100.0f, 111.111f},   {366.667f, 111.111f}, {100.0f, 146.667f},   {366.667f, 146.667f}, {366.667f, 182.222f},
    {366.667f, 217.778f}, {366.667f, 253.333f}, {366.667f, 288.889f}, {100.0f, 288.889f},   {100.0f, 182.222f},
    {100.667f, 217.778f}, {100.0f, 253.333f},   {366.667f, HIDDEN_Y}, {100.0f, HIDDEN_Y},    {100.0f, HIDDEN_Y},
    {100.0f, HIDDEN_Y},   {100.0f, HIDDEN_Y},
};

// Twelve visible entries again fill the two columns, but in other places: text 497 (entry 1)
// stands at y 111.111 for the pad and at 217.778 here.
const cControlsHelpPage::cLinePlace cControlsHelpPage::KEYBOARD_LINES[LINE_COUNT] = {
    {100.0f, HIDDEN_Y},   {366.667f, 217.778f}, {100.0f, 288.889f},   {100.0f, 253.333f},   {366.667f, HIDDEN_Y},
    {366.667f, HIDDEN_Y}, {366.667f, 253.333f}, {366.667f, 288.889f}, {366.667f, HIDDEN_Y}, {366.667f, 111.111f},
    {366.667f, 146.667f}, {366.667f, 182.222f}, {366.667f, HIDDEN_Y}, {100.0f, 111.111f},   {100.0f, 146.667f},
    {100.0f, 182.222f},   {100.0f, 217.778f},
};

// Clearing mLinesWaiting also cancels a build that InitHidden left pending, so Render makes no
// lines until the page is set up again.
void cControlsHelpPage::Reset() {
    cUIScreen::Reset();
    mLinesWaiting = false;
    for (int32_t i = 0; i < LINE_COUNT; ++i) {
        mPadLines[i].Reset();
        mKeyboardLines[i].Reset();
    }
}

void cControlsHelpPage::BuildLines(cUIText* lines, const cLinePlace* places) {
    for (int32_t i = 0; i < LINE_COUNT; ++i) {
        lines[i].Create(places[i].x, places[i].y, FrontEndReach::String(mpOwner, LINE_TEXTS[i]), &gTextStyleExtras,
                        cUIText::ALIGN_LEFT, 0.0f, false, true, false, true, false);
        lines[i].SetVisible(false);
        (void)AddElement(&lines[i]);
    }
}

// With the flag false, Render does not run BuildSets again, which would add the lines to the
// element list a second time.
void cControlsHelpPage::Init(cScreenManager* owner, uintptr_t parameter) {
    cUISlideScreen::Init(owner, parameter);
    mLinesWaiting = false;
    BuildSets();
}

// The first Render builds through mpOwner, so the manager passed here must still be in place at
// that draw.
void cControlsHelpPage::InitHidden(cScreenManager* owner, uintptr_t parameter) {
    cUISlideScreen::Init(owner, parameter);
    mLinesWaiting = true;
}

void cControlsHelpPage::BuildSets() {
    // A text takes its icon atlas from the control type when it is made: each set is made under its own.
    cScreenContext* context = FrontEndReach::Context(mpOwner);
    // Kept so that the player's control type can be put back at the end; left on keyboard, Render
    // would show a pad player the wrong set. Without a context nothing is set or restored, yet
    // both sets are still built.
    const int32_t before = context != nullptr ? context->GetControlType() : cTkInputFacts::CONTROL_KEYBOARD_MOUSE;
    if (context != nullptr) {
        context->SetControlType(cTkInputFacts::CONTROL_PAD);
    }
    BuildLines(mPadLines, PAD_LINES);
    if (context != nullptr) {
        context->SetControlType(cTkInputFacts::CONTROL_KEYBOARD_MOUSE);
    }
    BuildLines(mKeyboardLines, KEYBOARD_LINES);
    if (context != nullptr) {
        context->SetControlType(before);
    }
}

void cControlsHelpPage::Render() {
    // The lines must exist before the loop below sets their visibility, so that the first draw
    // already shows the right set.
    if (mLinesWaiting) {
        mLinesWaiting = false;
        BuildSets();
    }
    cScreenContext* context = FrontEndReach::Context(mpOwner);
    // Without a context the keyboard set is shown.
    const bool pad = context != nullptr && context->GetControlType() == cTkInputFacts::CONTROL_PAD;
    for (int32_t i = 0; i < LINE_COUNT; ++i) {
        mPadLines[i].SetVisible(pad);
        mKeyboardLines[i].SetVisible(!pad);
    }
    cUIScreen::Render();
}

// ---------------------------------------------------------------------------------------------------------
// The picture pages

void cGuidePage::ResetEntries(cUIText* captions, cUIImage* pictures, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        captions[i].Reset();
        pictures[i].Reset();
    }
}

// Entry i fills captions[i] and pictures[i], so both arrays need room for count items.
void cGuidePage::BuildEntries(const cGuideEntry* entries, cUIText* captions, cUIImage* pictures, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const cGuideEntry& entry = entries[i];
        VRDX::PTexture* texture = mpResources != nullptr ? mpResources->GetTexture(UIImageRow(entry.picture)) : nullptr;
        // Width and height fall back to the standard size separately. Only zombie_type_super.dds
        // brings its own, 170.667 x 227.556, twice the standard.
        const float width = entry.width > 0.0f ? entry.width : PICTURE_WIDTH;
        const float height = entry.height > 0.0f ? entry.height : PICTURE_HEIGHT;
        pictures[i].Create(PVector4(entry.pictureX, entry.pictureY, 0.0f, 0.0f), PVector4(width, height, 0.0f, 0.0f),
                           texture, 1, 1, 0);
        captions[i].Create(entry.captionX, entry.captionY, FrontEndReach::String(mpOwner, entry.caption),
                           &gTextStylePrompt, cUIText::ALIGN_CENTRE, 0.0f, false, false);
        (void)AddElement(&pictures[i]);
        (void)AddElement(&captions[i]);
    }
}

const cGuideEntry cZombieGuidePage::ENTRIES[ENTRY_COUNT] = {
    {204, "zombie_type_normal.dds", 106.667f, 232.0f, 106.667f, 172.444f, 0.0f, 0.0f},
    {694, "zombie_type_exploder.dds", 448.667f, 346.667f, 448.667f, 288.889f, 0.0f, 0.0f},
    {555, "zombie_type_crazy.dds", 195.333f, 346.667f, 195.333f, 288.889f, 0.0f, 0.0f},
    {438, "zombie_type_infected.dds", 195.333f, 232.0f, 195.333f, 172.444f, 0.0f, 0.0f},
    {393, "zombie_type_tough.dds", 536.667f, 346.667f, 536.667f, 288.889f, 0.0f, 0.0f},
    {310, "zombie_type_rusher.dds", 106.667f, 346.667f, 106.667f, 288.889f, 0.0f, 0.0f},
    {301, "zombie_type_ballet.dds", 448.667f, 232.0f, 448.667f, 172.444f, 0.0f, 0.0f},
    {163, "zombie_type_noxious.dds", 536.667f, 232.0f, 536.667f, 172.444f, 0.0f, 0.0f},
    {763, "zombie_type_mystery.dds", 322.0f, 409.778f, 322.0f, 352.0f, 0.0f, 0.0f},
    {691, "zombie_type_super.dds", 322.0f, 286.222f, 322.0f, 171.556f, 170.667f, 227.556f},
};

void cZombieGuidePage::Reset() {
    cUIScreen::Reset();
    ResetEntries(mCaptions, mPictures, ENTRY_COUNT);
}

void cZombieGuidePage::Init(cScreenManager* owner, uintptr_t parameter) {
    cUISlideScreen::Init(owner, parameter);
    BuildEntries(ENTRIES, mCaptions, mPictures, ENTRY_COUNT);
}

// Here each caption lies inside the lower part of its picture: y 194.222 against a lower edge of
// 151.111 + 56.889 = 208.0. Both positions are absolute, so they have to be moved together.
const cGuideEntry cPickupGuidePage::ENTRIES[ENTRY_COUNT] = {
    {133, "pickup_type_health.dds", 148.0f, 194.222f, 148.0f, 151.111f, 0.0f, 0.0f},
    {766, "pickup_type_ammo.dds", 243.0f, 194.222f, 243.0f, 151.111f, 0.0f, 0.0f},
    {217, "pickup_type_time.dds", 489.0f, 194.222f, 489.0f, 151.111f, 0.0f, 0.0f},
    {76, "pickup_type_defense.dds", 389.0f, 194.222f, 389.0f, 151.111f, 0.0f, 0.0f},
    {117, "pickup_type_speed.dds", 336.0f, 356.444f, 336.0f, 315.556f, 0.0f, 0.0f},
    {190, "pickup_type_crate.dds", 114.667f, 356.444f, 114.667f, 315.556f, 0.0f, 0.0f},
    {316, "pickup_type_jerry.dds", 226.333f, 356.444f, 226.333f, 315.556f, 0.0f, 0.0f},
    {246, "pickup_type_rampage.dds", 490.333f, 356.444f, 490.333f, 315.556f, 0.0f, 0.0f},
};

// Each heading stands over a group of pictures: 815 over x 148 and 243, 355 over 389 and 489, 390
// over the three from 114.667 to 336, 732 over the one at 490.333. Moving a group does not move
// its heading.
const cPickupGuidePage::cHeading cPickupGuidePage::HEADINGS[HEADING_COUNT] = {
    {815, 192.0f, 90.667f},
    {355, 430.667f, 90.667f},
    {390, 243.333f, 253.333f},
    {732, 491.333f, 253.333f},
};

void cPickupGuidePage::Reset() {
    cUIScreen::Reset();
    ResetEntries(mCaptions, mPictures, ENTRY_COUNT);
    for (cUIText& heading : mHeadings) {
        heading.Reset();
    }
}

void cPickupGuidePage::Init(cScreenManager* owner, uintptr_t parameter) {
    cUISlideScreen::Init(owner, parameter);
    BuildEntries(ENTRIES, mCaptions, mPictures, ENTRY_COUNT);
    for (int32_t i = 0; i < HEADING_COUNT; ++i) {
        mHeadings[i].Create(HEADINGS[i].x, HEADINGS[i].y, FrontEndReach::String(owner, HEADINGS[i].text),
                            &gTextStyleFigure, cUIText::ALIGN_CENTRE, 0.0f, false, false);
        (void)AddElement(&mHeadings[i]);
    }
}

// Four columns by three rows, but not in screen order: entry 1 (picture x 354.0) stands to the
// right of entry 2 (259.667). GetCaption and GetPicture take the table index.
const cGuideEntry cWeaponGuidePage::ENTRIES[ENTRY_COUNT] = {
    {705, "weapon_type_pistol.dds", 177.0f, 143.111f, 165.333f, 115.111f, 0.0f, 0.0f},
    {858, "weapon_type_uzi.dds", 366.0f, 143.111f, 354.0f, 115.111f, 0.0f, 0.0f},
    {41, "weapon_type_shotgun.dds", 271.333f, 143.111f, 259.667f, 115.111f, 0.0f, 0.0f},
    {916, "weapon_type_gatlinggun.dds", 460.333f, 143.111f, 448.667f, 115.111f, 0.0f, 0.0f},
    {552, "weapon_type_baseball.dds", 177.0f, 260.444f, 165.333f, 227.556f, 0.0f, 0.0f},
    {653, "weapon_type_cricket.dds", 271.333f, 260.444f, 259.667f, 227.556f, 0.0f, 0.0f},
    {14, "weapon_type_chainsaw.dds", 366.0f, 260.444f, 353.0f, 227.556f, 0.0f, 0.0f},
    {530, "weapon_type_lawnmower.dds", 460.333f, 260.444f, 460.333f, 227.556f, 0.0f, 0.0f},
    {897, "weapon_type_torch.dds", 177.0f, 377.333f, 165.333f, 331.111f, 0.0f, 0.0f},
    {660, "weapon_type_flamethrower.dds", 271.333f, 377.333f, 259.667f, 342.667f, 0.0f, 0.0f},
    {703, "weapon_type_braingun.dds", 366.0f, 377.333f, 357.333f, 340.889f, 0.0f, 0.0f},
    {722, "weapon_type_dancegun.dds", 460.333f, 377.333f, 448.667f, 342.667f, 0.0f, 0.0f},
};

void cWeaponGuidePage::Reset() {
    cUIScreen::Reset();
    ResetEntries(mCaptions, mPictures, ENTRY_COUNT);
}

void cWeaponGuidePage::Init(cScreenManager* owner, uintptr_t parameter) {
    cUISlideScreen::Init(owner, parameter);
    // Without an image set the twelve captions are still made, and the pictures are created with a
    // null texture.
    BuildEntries(ENTRIES, mCaptions, mPictures, ENTRY_COUNT);
}
