#include "game/ui/frontend/cOptionsPages.h"

#include "game/core/save/cProfile.h"
#include "game/core/services/cRecordStates.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/ui/frontend/cFrontEndReach.h"
#include "game/ui/frontend/cMenuDialog.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputFacts.h"

// ---------------------------------------------------------------------------------------------------------
// The settings

const uint32_t cOptionSettings::LABEL_TEXTS[SETTING_ROWS] = {731, 710, 337, 315};
const uint32_t cOptionSettings::HELP_TEXTS[SETTING_ROWS] = {188, 273, 52, 66};

int32_t cOptionSettings::VolumeLevel(float volume) {
    const float scaled = (volume + 0.05f) * 10.0f;
    // The record comes from a file: a volume that is no number or lies far outside 0 to 1 stays within the
    // levels instead of reaching an undefined conversion.
    if (!(scaled > 0.0f)) {
        return 0;
    }
    if (scaled >= (float)LEVEL_MAX) {
        return LEVEL_MAX;
    }
    return (int32_t)scaled;
}

void cOptionSettings::Read(const cProfile* record) {
    if (record == nullptr) {
        *this = cOptionSettings();
        return;
    }
    mSoundLevel = VolumeLevel(record->GetEffectsVolume());
    mMusicLevel = VolumeLevel(record->GetMusicVolume());
    mSensitivity = record->GetMouseSensitivity();
    mControlType = record->GetControlType() == cTkInputFacts::CONTROL_PAD ? cTkInputFacts::CONTROL_PAD
                                                                          : cTkInputFacts::CONTROL_KEYBOARD_MOUSE;
}

namespace {

// One volume level a step down or up within 0 to 10; false at the limit.
bool StepOptionLevel(int32_t& level, bool increase) {
    if (increase ? level >= cOptionSettings::LEVEL_MAX : level <= 0) {
        return false;
    }
    level += increase ? 1 : -1;
    return true;
}

} // namespace

bool cOptionSettings::Change(int32_t row, bool increase, cScreenContext* context, cProfile* record) {
    switch (row) {
    case ROW_SOUND: {
        if (!StepOptionLevel(mSoundLevel, increase)) {
            return false;
        }
        const float volume = (float)mSoundLevel / (float)LEVEL_MAX;
        if (context != nullptr) {
            context->SetEffectsVolume(volume);
        }
        if (record != nullptr) {
            record->SetEffectsVolume(volume);
        }
        return true;
    }
    case ROW_MUSIC: {
        if (!StepOptionLevel(mMusicLevel, increase)) {
            return false;
        }
        const float volume = (float)mMusicLevel / (float)LEVEL_MAX;
        if (context != nullptr) {
            context->SetMusicVolume(volume);
        }
        if (record != nullptr) {
            record->SetMusicVolume(volume);
        }
        return true;
    }
    case ROW_SENSITIVITY: {
        const bool moves = increase ? mSensitivity < SENSITIVITY_MAX : mSensitivity > SENSITIVITY_MIN;
        if (moves) {
            mSensitivity += increase ? SENSITIVITY_STEP : -SENSITIVITY_STEP;
            if (context != nullptr) {
                context->SetAimSensitivity(mSensitivity);
            }
        }
        // The record takes the value shown, moved or not (a stored value out of range is rewritten).
        if (record != nullptr) {
            record->SetMouseSensitivity(mSensitivity);
        }
        return moves;
    }
    case ROW_CONTROL:
        mControlType = mControlType == cTkInputFacts::CONTROL_PAD ? cTkInputFacts::CONTROL_KEYBOARD_MOUSE
                                                                  : cTkInputFacts::CONTROL_PAD;
        if (context != nullptr) {
            context->SetControlType(mControlType);
        }
        if (record != nullptr) {
            record->SetControlType(mControlType);
        }
        return true;
    default:
        return false;
    }
}

const char16_t* cOptionSettings::Format(int32_t row, const cScreenManager* owner) {
    if (row < 0 || row >= SETTING_ROWS) {
        return u"";
    }
    const char16_t* label = FrontEndReach::String(owner, LABEL_TEXTS[row]);
    char16_t* out = mRows[row];
    switch (row) {
    case ROW_SOUND:
        FrontEndReach::FormatLabelNumber(out, ROW_CAPACITY, label, mSoundLevel);
        break;
    case ROW_MUSIC:
        FrontEndReach::FormatLabelNumber(out, ROW_CAPACITY, label, mMusicLevel);
        break;
    case ROW_SENSITIVITY:
        FrontEndReach::FormatLabelNumber(out, ROW_CAPACITY, label, mSensitivity);
        break;
    default: {
        const uint32_t value = mControlType == cTkInputFacts::CONTROL_PAD ? TEXT_PAD : TEXT_KEYBOARD_MOUSE;
        FrontEndReach::FormatLabelText(out, ROW_CAPACITY, label, FrontEndReach::String(owner, value));
        break;
    }
    }
    return out;
}

uint32_t cOptionSettings::HelpText(int32_t row) {
    return row >= 0 && row < SETTING_ROWS ? HELP_TEXTS[row] : TEXT_OTHER_ROW_HELP;
}

namespace {

// The highlighted row's text made afresh from its value, and its help in the page's footer.
void RefreshOptionRow(cUIPage& page, const cUIScrollList& list, cUIMenuItem* rows, cOptionSettings& settings,
                      const cScreenManager* owner) {
    const int32_t row = list.GetCurrentIndex();
    if (row >= 0 && row < cOptionSettings::SETTING_ROWS) {
        rows[row].SetText(settings.Format(row, owner));
    }
    page.SetFooterText(FrontEndReach::String(owner, cOptionSettings::HelpText(row)));
}

// The settings read at an opening: every row's text made, the control type in force.
void ReadOptionSettings(cOptionSettings& settings, cScreenManager* owner) {
    settings.Read(FrontEndReach::Profile(owner));
    for (int32_t row = 0; row < cOptionSettings::SETTING_ROWS; ++row) {
        (void)settings.Format(row, owner);
    }
    if (cScreenContext* context = FrontEndReach::Context(owner)) {
        context->SetControlType(settings.GetControlType());
    }
}

// The rows given the texts the settings hold.
void ShowOptionRows(cUIMenuItem* rows, const cOptionSettings& settings) {
    for (int32_t row = 0; row < cOptionSettings::SETTING_ROWS; ++row) {
        rows[row].SetText(settings.GetRowText(row));
    }
}

// The settings read at an opening: every row's text made, the control type in force, the texts given.
void OpenOptionRows(cUIMenuItem* rows, cOptionSettings& settings, cScreenManager* owner) {
    ReadOptionSettings(settings, owner);
    ShowOptionRows(rows, settings);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The in-game page

void cOptionsList::Notify(uint32_t message, uintptr_t parameter) {
    if (message == cScreenMessages::MSG_DIALOG_CHOICE_A) {
        // The question's first answer: the row that asked it sends its message (36 or 37).
        if (cUIMenuItem* item = GetCurrentItem()) {
            Send(item->GetMessageId(), item->GetMessageParam());
        }
        return;
    }
    if (message == cScreenMessages::MSG_DIALOG_CHOICE_B) {
        return;
    }
    cUIListScreen::Notify(message, parameter);
}

void cOptionsScreen::Reset() {
    cUIPage::Reset();
    mHelp.Reset();
    mList.Reset();
    for (cUIMenuItem& row : mRows) {
        row.Reset();
    }
    mSepiaHeld = 0;
    mElementsMade = false;
}

void cOptionsScreen::Init(cScreenManager* owner, uintptr_t parameter) {
    cUIScreen::Init(owner, 0);
    mInitParameter = parameter;
    mElementsMade = false;
    cScreenContext* context = FrontEndReach::Context(owner);
    mInitControlType = context != nullptr ? context->GetControlType() : cTkInputFacts::CONTROL_KEYBOARD_MOUSE;
    ReadOptionSettings(mSettings, owner);
    mSticks = cStickMemory();
}

void cOptionsScreen::BeginTransitionIn() {
    MakeElements();
    cUIPage::BeginTransitionIn();
}

void cOptionsScreen::MakeElements() {
    if (mElementsMade) {
        return;
    }
    mElementsMade = true;
    cScreenManager* owner = mpOwner;
    // A text takes its icon atlas from the control type in force when it is made: the page's are made under
    // the type Init found, before it put the record's in force.
    cScreenContext* context = FrontEndReach::Context(owner);
    const int32_t inForce = context != nullptr ? context->GetControlType() : mInitControlType;
    if (context != nullptr) {
        context->SetControlType(mInitControlType);
    }
    MakePageTexts(FrontEndReach::String(owner, TEXT_TITLE), true, false);
    mRowDescs[0] = {u"NOT SET-Sound Volume: 10", 26, 0, 0};
    mRowDescs[1] = {u"NOT SET-Music Volume: 10", 27, 0, 0};
    mRowDescs[2] = {u"NOT SET-Mouse Sensitivity: 150", 28, 0, 0};
    mRowDescs[3] = {u"NOT SET-Control Type: Key + Mouse", 29, 0, 0};
    mRowDescs[4] = {FrontEndReach::String(owner, TEXT_RESTART), cScreenMessages::MSG_GAME_OVER, 0, 0};
    mRowDescs[5] = {FrontEndReach::String(owner, TEXT_QUIT), cScreenMessages::MSG_TUTORIAL_END, 0, 0};
    mList.Setup(owner, false);
    for (int32_t row = 0; row < ROW_COUNT; ++row) {
        mList.SetItem(&mRows[row], &mRowDescs[row]);
    }
    mHelp.InitHidden(owner, mInitParameter);    // its lines are made only if it is ever drawn
    mHelp.SetVisible(false);
    AddChild(&mHelp);
    AddChild(&mList);
    (void)AddElement(&mPrompt);
    mList.SetActive(true);
    ShowOptionRows(mRows, mSettings);
    RefreshCurrentOption();
    if (context != nullptr) {
        context->SetControlType(inForce);
    }
}

void cOptionsScreen::RefreshCurrentOption() {
    if (mElementsMade) {
        RefreshOptionRow(*this, mList, mRows, mSettings, mpOwner);
    }
}

void cOptionsScreen::ChangeOption(bool increase) {
    if (!mElementsMade) {
        return;                                 // no row to change before the page first came in
    }
    const int32_t row = mList.GetCurrentIndex();
    if (row >= 0 && row < cOptionSettings::SETTING_ROWS) {
        (void)mSettings.Change(row, increase, FrontEndReach::Context(mpOwner), FrontEndReach::Profile(mpOwner));
        Context().PlaySound("MenuMove");      // in play also at a limit
    }
    RefreshCurrentOption();
}

void cOptionsScreen::OnUp() {
    mList.OnUp();
    RefreshCurrentOption();
}

void cOptionsScreen::OnDown() {
    mList.OnDown();
    RefreshCurrentOption();
}

void cOptionsScreen::OnConfirm() {
    const int32_t row = mList.GetCurrentIndex();
    if (row == 4 || row == 5) {
        if (cScreenContext* context = FrontEndReach::Context(mpOwner)) {
            (void)context->SaveProgress();      // a failed save is printed and keeps the old file
        }
        Context().PlaySound("MenuConfirm");
        const uint32_t question = row == 4 ? TEXT_RESTART_QUESTION : TEXT_QUIT_QUESTION;
        FrontEndReach::ShowDialog(mpOwner, FrontEndReach::String(mpOwner, question), cMenuDialog::MODE_CHOICE);
        return;
    }
    cUIMenuItem* item = mList.GetCurrentItem();
    if (item != nullptr && !item->IsLocked()) {
        Send(item->GetMessageId(), item->GetMessageParam());
    }
}

void cOptionsScreen::OnBack() {
    if (cScreenContext* context = FrontEndReach::Context(mpOwner)) {
        (void)context->SaveProgress();
    }
    // Play resumes only from a page at rest, and never while the control layout would be showing.
    if (!IsTransitioningIn() && !IsTransitioningOut() && !mHelp.IsVisible()) {
        Send(cScreenMessages::MSG_RESUME, 0);
    }
}

bool cOptionsScreen::TransitionInStep(float dt) {
    const bool running = cUIPage::TransitionInStep(dt);
    if (cPostControls* post = FrontEndReach::PostControls(mpOwner)) {
        // The tone is remembered once per opening: a later step would find the sepia it set itself.
        if (mSepiaHeld == 0) {
            mRememberedSepia = post->sepia;
            mSepiaHeld = 1;
        }
        if (!post->sepiaChosen) {
            post->sepia = SEPIA_PAUSED;
        }
    }
    return running;
}

bool cOptionsScreen::TransitionOutStep(float dt) {
    const bool running = cUIPage::TransitionOutStep(dt);
    cPostControls* post = FrontEndReach::PostControls(mpOwner);
    if (!running && post != nullptr) {
        if (!post->sepiaChosen) {
            post->sepia = mRememberedSepia < 0.0f ? 0.0f : mRememberedSepia > 1.0f ? 1.0f : mRememberedSepia;
        }
        mSepiaHeld = 0;
    }
    return running;
}

// ---------------------------------------------------------------------------------------------------------
// The front-end page

void cFrontEndOptionsPage::Reset() {
    cUIPage::Reset();
    mList.Reset();
    for (cUIMenuItem& row : mRows) {
        row.Reset();
    }
}

void cFrontEndOptionsPage::Init(cScreenManager* owner, uintptr_t) {
    SetupScreenTitle(owner, FrontEndReach::String(owner, TEXT_TITLE), 0, true, false);
    mRowDescs[0] = {u"NOT SET", 26, 0, 0};
    mRowDescs[1] = {u"NOT SET", 27, 0, 0};
    mRowDescs[2] = {u"NOT SET", 28, 0, 0};
    mRowDescs[3] = {u"NOT SET", 29, 0, 0};
    mRowDescs[4] = {u"NOT SET", cScreenMessages::MSG_RESET_ROW, 0, 0};
    mRowDescs[5] = {u"NOT SET", cScreenMessages::MSG_JUMP,
                    (uintptr_t)&cScreenManager::GROUP_IDS[cScreenManager::ROW_CREDITS], 0};
    mList.Setup(owner, false);
    for (int32_t row = 0; row < ROW_COUNT; ++row) {
        mList.SetItem(&mRows[row], &mRowDescs[row]);
    }
    AddChild(&mList);
    (void)AddElement(&mPrompt);
    mList.SetActive(true);
    // The two-line languages raise the footer.
    cScreenContext* context = FrontEndReach::Context(owner);
    const int32_t language = context != nullptr ? context->GetLanguage() : 0;
    if (language == LANGUAGE_FRENCH || language == LANGUAGE_GERMAN) {
        SetTallPrompt(true);
    }
    OpenOptionRows(mRows, mSettings, owner);
    mRows[5].SetText(FrontEndReach::String(owner, TEXT_CREDITS));
    mRows[4].SetText(FrontEndReach::String(owner, TEXT_RESET));
    RefreshCurrentOption();
}

void cFrontEndOptionsPage::RefreshCurrentOption() { RefreshOptionRow(*this, mList, mRows, mSettings, mpOwner); }

void cFrontEndOptionsPage::ChangeOption(bool increase) {
    const int32_t row = mList.GetCurrentIndex();
    if (row >= 0 && row < cOptionSettings::SETTING_ROWS) {
        const bool moved =
            mSettings.Change(row, increase, FrontEndReach::Context(mpOwner), FrontEndReach::Profile(mpOwner));
        // A volume at its limit is refused with the lock sound; the other rows always move.
        const bool refused = !moved && (row == cOptionSettings::ROW_SOUND || row == cOptionSettings::ROW_MUSIC);
        Context().PlaySound(refused ? "MenuLock" : "MenuMove");
    }
    RefreshCurrentOption();
}
