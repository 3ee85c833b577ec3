#pragma once

#include <cstdint>

#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/frontend/cHolderPage.h"
#include "game/ui/screens/cUIScreen.h"

class cFrontEndGameLink;
class cUIResources;

/*
===============================================================================

    cMusicPlayerScreen, cMusicPlayerPage

    The music player of the rewards menu: eight tracks, each unlocked by
    its byte of the progress record (or the rewards-unlocked switch). Row
    0 picks the track with left and right (stopping at the ends, with
    "MenuMove" also there), row 1 plays it: a locked track answers
    "MenuLock", an unlocked one starts its cue (the other music stops)
    and silences the background horde. Up and down toggle the row; back
    sends 21. The arrows frame the track on row 0 (none beyond the ends)
    and blink while both show. Every opening starts on track 0, row 0; a
    started track keeps playing after the page is left.

    cMusicPlayerPage is the music player group's page (title 110, footer
    378) that holds the screen.

        page.SetGame(&link);
        page.SetImages(&resources);
        groups.musicPlayer.SetFirstScreen(&page);

===============================================================================
*/
class cMusicPlayerScreen final : public cUISlideScreen {
public:
    static constexpr int32_t TRACK_COUNT = 8;
    static constexpr int32_t ROW_TRACK = 0;
    static constexpr int32_t ROW_PLAY = 1;
    static constexpr uint32_t TRACK_TEXTS[TRACK_COUNT] = {724, 692, 158, 311, 752, 667, 138, 342};
    static const char* const TRACK_CUES[TRACK_COUNT];
    static constexpr uint32_t TEXT_HEADING = 148;
    static constexpr uint32_t TEXT_PLAY = 426;
    static constexpr float ARROW_PULSE = 1.5f;

    void SetGame(cFrontEndGameLink* game) { mpGame = game; }
    void SetImages(const cUIResources* images) { mpImages = images; }

    void Update(float dt) override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void OnConfirm() override;
    void OnBack() override;
    void OnUp() override;
    void OnDown() override;
    void OnLeft() override;
    void OnRight() override;
    void Refresh() override;

    bool IsTrackUnlocked(int32_t track) const;
    int32_t GetTrack() const { return mTrack; }
    int32_t GetRow() const { return mRow; }
    const cUIText& GetTrackText() const { return mTrackText; }
    const cUIText& GetPlayText() const { return mPlayText; }
    const cUIImage& GetArrow(int32_t i) const { return mArrows[i & 1]; }

private:
    void ToggleRow();
    void StepTrack(int32_t by);

    cUIImage mArrows[2];
    cUIImage mRecord;
    cUIText mTrackText;
    cUIText mPlayText;
    cUIText mHeading;
    int32_t mTrack = 0;
    int32_t mRow = ROW_TRACK;
    cFrontEndGameLink* mpGame = nullptr;
    const cUIResources* mpImages = nullptr;
};

class cMusicPlayerPage final : public cHolderPage {
public:
    static constexpr uint32_t TEXT_TITLE = 110;
    static constexpr uint32_t TEXT_FOOTER = 378;

    void SetGame(cFrontEndGameLink* game) { mScreen.SetGame(game); }
    void SetImages(const cUIResources* images) { mScreen.SetImages(images); }

    void Init(cScreenManager* owner, uintptr_t parameter) override;

    cMusicPlayerScreen& GetScreen() { return mScreen; }

private:
    cMusicPlayerScreen mScreen;
};
