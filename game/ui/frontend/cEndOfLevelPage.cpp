/*
 * Gives end-of-level pages guarded access to game data and asks for a screen capture when a page
 * has slid out. The getters look things up through mpOwner on each call instead of caching, and
 * fall back to null or 0 when a link in the chain is absent.
 */
#include "game/ui/frontend/cEndOfLevelPage.h"

#include "game/core/screens/cScreenManager.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/ui/cUIImageLists.h"
#include "game/ui/cUIResources.h"
#include "game/ui/frontend/cFrontEndReach.h"

bool cEndOfLevelPage::TransitionOutStep(float dt) {
    const bool moving = cUISlideScreen::TransitionOutStep(dt);
    mTransitionOut = moving ? 1 : 0;
    // Asking while the page still moves would capture it halfway out. Each call that finds the
    // slide finished sets the request; without post controls it is skipped.
    if (!moving) {
        if (cPostControls* post = FrontEndReach::PostControls(mpOwner)) {
            post->captureRequested = true;
        }
    }
    return moving;
}

const char16_t* cEndOfLevelPage::String(uint32_t number) const { return FrontEndReach::String(mpOwner, number); }

VRDX::PTexture* cEndOfLevelPage::Texture(const char* file) const {
    return mLinks.resources != nullptr ? mLinks.resources->GetTexture(UIImageRow(file)) : nullptr;
}

const cGameSettings* cEndOfLevelPage::Settings() const {
    return mpOwner != nullptr ? mpOwner->GetBinding().settings : nullptr;
}

cProfile* cEndOfLevelPage::Profile() const { return FrontEndReach::Profile(mpOwner); }

cRosterRole* cEndOfLevelPage::Roster() const {
    return mpOwner != nullptr ? mpOwner->GetBinding().roles.roster : nullptr;
}

// A result of 0 also stands for having no context.
int32_t cEndOfLevelPage::LevelNumber() const {
    cScreenContext* context = FrontEndReach::Context(mpOwner);
    return context != nullptr ? context->GetLevelNumber() : 0;
}

int32_t cEndOfLevelPage::Difficulty() const {
    cScreenContext* context = FrontEndReach::Context(mpOwner);
    return context != nullptr ? context->GetDifficulty() : 0;
}

uint64_t cEndOfLevelPage::PlayerScore(int32_t player) const {
    cRosterRole* roster = Roster();
    cPlayer* record = roster != nullptr ? roster->GetPlayer(player) : nullptr;
    // A non-null record implies a non-null roster, so the roster needs no second test here.
    return record != nullptr ? roster->GetPlayerState(record)->score : 0;
}

void cEndOfLevelPage::PlaySound(const char* event) const { Context().PlaySound(event); }
