/*
 * Runs one player's column of combo cards from the first kill to the score. ReportKill seats the
 * kind's card in a slot and hands it the kill; Update then takes each slot through running,
 * scoring and removal, and RemoveSlot closes the gap. Apart from the slots, a queue orders the
 * cards that have a reward to present, and PopQueue lets the next one go once the front card is
 * released. Bind must come before Init, because Init fills the definitions from the linked
 * resources and strings.
 */
#include "game/ui/hud/cComboPanel.h"

#include "engine/scene/math/PVector2.h"
#include "game/core/flow/cStateMachine.h"
#include "game/core/save/cProfile.h"
#include "game/core/services/cHudMessages.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/ui/cUIImageLists.h"
#include "game/ui/cUIResources.h"
#include "game/ui/elements/cTextStyle.h"
#include "toolkit/Game/Framework/Utilities/Steam/cSteamAchievements.h"

namespace {

constexpr int32_t COMBO_GLOW_IMAGE = UIImageRow("combo_background.dds");
constexpr float COMBO_SCORE_POINT_FIRST_X = 40.0f;    // from the row point: where the score pop-up leaves
// For the first row the pop-up leaves from x 90 (50 + 40) for player 0 and from x 551 (555 - 4)
// for the second player, both at y 144.5 (120 + 24.5).
constexpr float COMBO_SCORE_POINT_SECOND_X = -4.0f;
constexpr float COMBO_SCORE_POINT_Y = 24.5f;

} // namespace

cComboPanel::cComboPanel() {
    for (cComboCard& card : mCards) {
        card.SetPanel(this);
    }
}

void cComboPanel::Init(int32_t player, cUIScreenContext context) {
    mpStyle = &gTextStyleHudTimer;
    mPlayer = player;
    mContext = context;
    // Every player number other than 0 gets the second position.
    mX = player == 0 ? FIRST_PLAYER_X : SECOND_PLAYER_X;
    mY = PANEL_Y;
    // The definitions are filled here because ReportKill later starts cards from them. The reward
    // queue is not touched by Init; ClearQueue empties it.
    FillComboDefinitions(mDefinitions, mLinks.resources, mLinks.strings);
    for (cComboCard& card : mCards) {
        card.SetPanel(this);
        card.Clear();
        card.ReleaseResources();                // a card is made anew when its kind next starts
    }
    for (cSlot& slot : mSlots) {
        slot = cSlot();
    }
}

void cComboPanel::ReportKill(int32_t kind) {
    if (kind < 0 || kind >= COMBO_KIND_COUNT) {
        return;
    }
    cComboCard* card = &mCards[kind];
    bool slotted = false;
    // A card is looked for by its address, so a kind never holds two slots.
    for (const cSlot& slot : mSlots) {
        if (slot.pCard == card) {
            slotted = true;
            break;
        }
    }
    if (!slotted) {
        // Nine cards and ten slots: an empty slot is always there.
        for (cSlot& slot : mSlots) {
            if (slot.pCard == nullptr) {
                slot.pCard = card;
                slot.scored = 0;
                // Started before the AddKill below, so the kill that opens the combo is counted on
                // a fresh card.
                card->Start(&mDefinitions[kind], mpStyle, (uint32_t)mPlayer);
                break;
            }
        }
    }
    card->AddKill();
}

void cComboPanel::ReportKill(const cComboKillRecord* record) {
    if (record != nullptr) {
        ReportKill(record->kind);
    }
}

void cComboPanel::Update(float dt) {
    // Returns before the cards step, so a combo cut off by the game over adds no score, and the
    // queue does not advance either.
    if (mLinks.gameOver != nullptr && *mLinks.gameOver != 0) {
        ClearAll();
        return;
    }
    for (int32_t i = 0; i < SLOT_COUNT; ++i) {
        cSlot& slot = mSlots[i];
        cComboCard* card = slot.pCard;
        if (card == nullptr) {
            continue;
        }
        if (card->HasScoredOut() && slot.scored == 0) {
            const int32_t score = card->GetScore();
            cPlayer* player = mLinks.roster != nullptr ? mLinks.roster->GetPlayer(mPlayer) : nullptr;
            if (score > 0 && player != nullptr) {
                const float dx = mPlayer == 0 ? COMBO_SCORE_POINT_FIRST_X : COMBO_SCORE_POINT_SECOND_X;
                // The slot's point is the one Render stored last. In the second row player 0's
                // pop-up starts at (90, 193.5): y is 120 + 49 + 24.5.
                const VRDX::PVector2 point(slot.x + dx, slot.y + COMBO_SCORE_POINT_Y);
                mLinks.roster->AddScore(player, score, &point, 0);
            }
            // Marked even when nothing was added, for a score of 0 or a missing player. Without
            // the mark the slot would never reach the removal branch below.
            slot.scored = 1;
        } else if (slot.scored != 0 && card->HasFaded()) {
            // The cards below move up one slot at once, so the card that lands in slot i is next
            // stepped on the following update.
            RemoveSlot(i);
        } else {
            card->Update(dt);
        }
    }
    // Done after the cards have stepped, so a front card released during this pass lets the next
    // one go in the same frame.
    PopQueue();
}

void cComboPanel::Render() {
    // Stopping at the first empty slot relies on RemoveSlot keeping the occupied slots together. A
    // hidden card is passed over but still takes up its row.
    for (int32_t i = 0; i < SLOT_COUNT && mSlots[i].pCard != nullptr; ++i) {
        cSlot& slot = mSlots[i];
        if (!slot.pCard->IsShown()) {
            continue;
        }
        slot.x = mX;
        slot.y = mY + ROW_SPACING * (float)i;
        slot.pCard->Layout(slot.x, slot.y);
        slot.pCard->Draw();
    }
}

void cComboPanel::RemoveSlot(int32_t i) {
    if (i < 0 || i >= SLOT_COUNT) {
        return;
    }
    if (mSlots[i].pCard != nullptr) {
        // The card is cleared and gives up its resources before the slot lets go of it; the next
        // kill of its kind starts it again.
        mSlots[i].pCard->Clear();
        mSlots[i].pCard->ReleaseResources();
    }
    mSlots[i].pCard = nullptr;
    mSlots[i].scored = 0;
    // Each gap takes the nearest card below it, which keeps the order: with A, B and C and slot 1
    // removed, C moves to slot 1. The row points are not moved, since Render works them out again.
    for (int32_t j = 0; j < SLOT_COUNT - 1; ++j) {
        if (mSlots[j].pCard != nullptr) {
            continue;
        }
        for (int32_t k = j + 1; k < SLOT_COUNT; ++k) {
            if (mSlots[k].pCard != nullptr) {
                mSlots[j].pCard = mSlots[k].pCard;
                mSlots[j].scored = mSlots[k].scored;
                mSlots[k].pCard = nullptr;
                mSlots[k].scored = 0;
                break;
            }
        }
    }
}

void cComboPanel::ClearAll() {
    // Each removal pulls the next card into slot 0, so the loop ends when no card is left.
    while (mSlots[0].pCard != nullptr) {
        RemoveSlot(0);
    }
}

void cComboPanel::PopQueue() {
    // Only the front card is looked at, so one call removes at most one card even if later ones
    // are released too.
    if (mQueue[0] == nullptr || !mQueue[0]->IsReleased()) {
        return;
    }
    for (int32_t i = 0; i < QUEUE_SIZE - 1; ++i) {
        mQueue[i] = mQueue[i + 1];
    }
    mQueue[QUEUE_SIZE - 1] = nullptr;
    if (mQueue[0] != nullptr) {
        mQueue[0]->SetWaiting(false);
    }
}

void cComboPanel::ClearQueue() {
    // Drops only the pointers; the cards themselves are not told.
    for (cComboCard*& queued : mQueue) {
        queued = nullptr;
    }
}

bool cComboPanel::PushQueue(cComboCard* card) {
    // The whole queue is searched before a free place is taken, so a card cannot be in it twice.
    // Index 0 means the card may present now: the first card pushed into an empty queue gets
    // false, the next one true.
    for (int32_t i = 0; i < QUEUE_SIZE; ++i) {
        if (mQueue[i] == card) {
            return i != 0;
        }
    }
    for (int32_t i = 0; i < QUEUE_SIZE; ++i) {
        if (mQueue[i] == nullptr) {
            mQueue[i] = card;
            return i != 0;
        }
    }
    return false;                               // full: the card presents at once rather than wait for ever
}

void cComboPanel::ReleaseResources() {
    for (cComboCard& card : mCards) {
        card.ReleaseResources();
    }
}

void cComboPanel::RecordReward(int32_t kind) {
    cPlayerState* player =
        mLinks.roster != nullptr ? mLinks.roster->GetPlayerState(mLinks.roster->GetPlayer(mPlayer)) : nullptr;
    // This bound belongs to the player state's array; RecordComboReward checks the kind again for
    // the profile.
    if (player != nullptr && kind >= 0 && kind < cPlayerState::COMBO_KINDS) {
        ++player->comboCounts[kind];
    }
    if (mLinks.profile != nullptr) {
        (void)RecordComboReward(*mLinks.profile, kind);
    }
    if (mLinks.screens != nullptr) {
        // Sent after both counts are raised, so a screen that reads them on this message finds the
        // new values.
        mLinks.screens->HandleMessage(cScreenMessages::MSG_PROMPT_ADVANCE, 0);
    }
}

void cComboPanel::RecordChainsawCombo() {
    // Leaves before both the profile and the achievement, so tutorial combos count towards
    // neither.
    if (tweak::bIsTutorial.GetBool()) {
        return;
    }
    if (mLinks.profile != nullptr) {
        (void)mLinks.profile->AddCombo();
    }
    if (mLinks.achievements != nullptr) {
        mLinks.achievements->TryUnlock(0, CHAINSAW_ACHIEVEMENT);
    }
}

void cComboPanel::PlaySound(const char* event) const { mContext.PlaySound(event); }

bool cComboPanel::IsVersus() const {
    return mLinks.settings != nullptr && mLinks.settings->playersMode == PLAYERS_MODE_VERSUS;
}

VRDX::PTexture* cComboPanel::GetGlowTexture() const {
    return mLinks.resources != nullptr ? mLinks.resources->GetTexture(COMBO_GLOW_IMAGE) : nullptr;
}

int32_t cComboPanel::CountCards() const {
    int32_t count = 0;
    for (const cSlot& slot : mSlots) {
        count += slot.pCard != nullptr ? 1 : 0;
    }
    return count;
}
