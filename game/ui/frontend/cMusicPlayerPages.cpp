/*
 * Lets the player browse eight tracks and start one, using two pieces of state: the selected track
 * and the highlighted row. Init resets both, builds the texts and images and ends in Refresh,
 * which derives styles, track name and arrow visibility from that state. The direction handlers
 * change the state through ToggleRow or StepTrack and then call Refresh again. Confirm reads the
 * same state and repeats the unlock test before it hands a cue to the game link. Init looks its
 * textures up through the image resources, so SetImages has to be called before it.
 */
#include "game/ui/frontend/cMusicPlayerPages.h"

#include "game/core/save/cProfile.h"
#include "game/core/screens/cScreenManager.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/ui/cUITweakables.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/frontend/cFrontEndGameLink.h"
#include "game/ui/frontend/cFrontEndReach.h"
#include "game/ui/frontend/cPageArt.h"

using VRDX::PVector4;

// Indexed by mTrack, as are TRACK_TEXTS and the reward flags, so the order of all three must match
// or a row would name one track and play another.
const char* const cMusicPlayerScreen::TRACK_CUES[TRACK_COUNT] = {"Track0", "Track1", "Track2", "Track3",
                                                                   "Track4", "Track5", "Track6", "Track7"};

void cMusicPlayerScreen::Init(cScreenManager* owner, uintptr_t parameter) {
    cUISlideScreen::Init(owner, parameter);
    mTrack = 0;
    mRow = ROW_TRACK;
    const char* files[2] = {"arrow_left.dds", "arrow_right.dds"};
    for (int32_t i = 0; i < 2; ++i) {
        // Both arrows start at the track text's own position; the Refresh that ends Init passes
        // them to FrameWithArrows together with that text.
        mArrows[i].Create(PVector4(tweak::kfMenuTrackPosX.GetFloat(), tweak::kfMenuTrackPosY.GetFloat(), 0.0f, 0.0f),
                          PVector4(tweak::kfMusicArrowSizeX.GetFloat(), tweak::kfMusicArrowSizeY.GetFloat(), 0.0f, 0.0f),
                          PageArt::Texture(mpImages, files[i]), 1, 1, 0);
    }
    mHeading.Create(tweak::kfTrackTextPosX.GetFloat(), tweak::kfTrackTextPosY.GetFloat(),
                    FrontEndReach::String(owner, TEXT_HEADING), &gTextStyleLabel, cUIText::ALIGN_CENTRE, 0.0f, false,
                    false);
    mTrackText.Create(tweak::kfMenuTrackPosX.GetFloat(), tweak::kfMenuTrackPosY.GetFloat(), u"NOT SET", &gTextStyleMenu,
                      cUIText::ALIGN_CENTRE, 0.0f, false, false);
    mPlayText.Create(tweak::kfMenuPlayPosX.GetFloat(), tweak::kfMenuPlayPosY.GetFloat(),
                     FrontEndReach::String(owner, TEXT_PLAY), &gTextStyleMenu, cUIText::ALIGN_CENTRE, 0.0f, false,
                     false);
    mRecord.Create(PVector4(tweak::kfMusicImagePosX.GetFloat(), tweak::kfMusicImagePosY.GetFloat(), 0.0f, 0.0f),
                   PVector4(tweak::kfMusicImageSizeX.GetFloat(), tweak::kfMusicImageSizeY.GetFloat(), 0.0f, 0.0f),
                   PageArt::Texture(mpImages, "grammophone.dds"), 1, 1, 0);
    (void)AddElement(&mHeading);
    (void)AddElement(&mRecord);
    (void)AddElement(&mTrackText);
    (void)AddElement(&mPlayText);
    (void)AddElement(&mArrows[0]);
    (void)AddElement(&mArrows[1]);
    // Needs every element created, and replaces the placeholder track text.
    Refresh();
}

bool cMusicPlayerScreen::IsTrackUnlocked(int32_t track) const {
    if (track < 0 || track >= TRACK_COUNT) {
        return false;
    }
    // Tested before the profile, so the switch unlocks tracks even when there is no profile.
    // Without the switch, a missing profile means locked.
    if (FrontEndReach::DeveloperFlag(mpOwner, cScreenBinding::DEVELOPER_REWARDS_UNLOCKED)) {
        return true;
    }
    const cProfile* profile = FrontEndReach::Profile(mpOwner);
    return profile != nullptr && profile->GetRewardFlag(cProfile::REWARDS_E, track);
}

void cMusicPlayerScreen::Refresh() {
    const bool unlocked = IsTrackUnlocked(mTrack);
    if (mRow == ROW_TRACK) {
        mTrackText.SetStyle(unlocked ? &gTextStyleMenuHighlight : &gTextStyleMenuLockedHighlight);
        mPlayText.SetStyle(&gTextStyleMenu);
    } else {
        mTrackText.SetStyle(unlocked ? &gTextStyleMenu : &gTextStyleMenuLocked);
        mPlayText.SetStyle(&gTextStyleMenuHighlight);
    }
    mTrackText.SetText(FrontEndReach::String(mpOwner, TRACK_TEXTS[mTrack]));
    const bool onTrackRow = mRow == ROW_TRACK;
    // On the track row, track 0 shows only the right arrow, track 7 only the left, and tracks 1 to
    // 6 both. The play row hides both.
    mArrows[0].SetVisible(onTrackRow && mTrack > 0);
    mArrows[1].SetVisible(onTrackRow && mTrack < TRACK_COUNT - 1);
    PageArt::FrameWithArrows(mArrows, mTrackText);
}

void cMusicPlayerScreen::Update(float dt) {
    cUIScreen::Update(dt);
    // Only while both show: at an end the one left finishes its pulse and keeps its last alpha.
    if (!mArrows[0].IsVisible() || !mArrows[1].IsVisible()) {
        return;
    }
    for (cUIImage& arrow : mArrows) {
        // A running pulse is left alone; starting one on every update would keep it from getting
        // past its beginning.
        if (!arrow.IsPulsing()) {
            arrow.StartPulse(1.0f, ARROW_PULSE);
        }
    }
}

void cMusicPlayerScreen::ToggleRow() {
    mRow = mRow == ROW_TRACK ? ROW_PLAY : ROW_TRACK;
    Context().PlaySound("MenuMove");
    Refresh();
}

void cMusicPlayerScreen::OnUp() { ToggleRow(); }

void cMusicPlayerScreen::OnDown() { ToggleRow(); }

void cMusicPlayerScreen::StepTrack(int32_t by) {
    if (mRow != ROW_TRACK) {
        return;
    }
    const int32_t next = mTrack + by;
    // Clamps instead of wrapping: 7 + 1 gives 8 and stays 7, 0 - 1 gives -1 and stays 0. Refresh
    // and OnConfirm index their tables with mTrack unchecked and rely on this range.
    mTrack = next < 0 ? 0 : next >= TRACK_COUNT ? TRACK_COUNT - 1 : next;
    Context().PlaySound("MenuMove");
    Refresh();
}

void cMusicPlayerScreen::OnLeft() { StepTrack(-1); }

void cMusicPlayerScreen::OnRight() { StepTrack(1); }

void cMusicPlayerScreen::OnConfirm() {
    if (mRow != ROW_PLAY) {
        return;
    }
    if (!IsTrackUnlocked(mTrack)) {
        Context().PlaySound("MenuLock");
        return;
    }
    Context().PlaySound("MenuConfirm");
    // Without a game link the confirm sound still plays, but no track starts.
    if (mpGame != nullptr) {
        mpGame->PlayMusicTrack(TRACK_CUES[mTrack]);
        mpGame->StopAllZombies();
    }
}

void cMusicPlayerScreen::OnBack() {
    Context().PlaySound("MenuBack");
    Send(cScreenMessages::MSG_MENU_BACK, 0);
}

void cMusicPlayerPage::Init(cScreenManager* owner, uintptr_t parameter) {
    InitHolder(owner, parameter, mScreen, TEXT_TITLE, TEXT_FOOTER);
}
