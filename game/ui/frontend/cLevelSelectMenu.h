#pragma once

#include <cstdint>

#include "game/core/screens/cScreenGroups.h"
#include "game/ui/frontend/cHolderPage.h"
#include "game/ui/frontend/cMenuListPanels.h"
#include "game/ui/screens/cUIMenu.h"

/*
===============================================================================

    cLevelSelectMenu

    The developer level list, the page of the developer group (reached
    only with the level-select marker): 103 level scripts by file name,
    each row sending 5 with its level record (the loading group, the
    script's path, 0), then "Back" sending 21. The list is windowed (six
    rows drawn, scrolling with the highlight) and centred; no row is
    locked. Leaving captures the last frame for the loading page.

        groups.debugLevelSelect.SetFirstScreen(&menu);

===============================================================================
*/
class cLevelSelectMenu final : public cHolderPage {
public:
    static constexpr int32_t SCRIPT_COUNT = 103;
    static constexpr int32_t ROW_COUNT = SCRIPT_COUNT + 1;
    static constexpr int32_t ALIGN_CENTRED = 2;
    static constexpr const char16_t* TITLE = u"Level Select";
    static constexpr const char16_t* BACK_TEXT = u"Back";

    struct cScriptRow {
        const char16_t* name;
        cLevelRecord record;
    };
    static const cScriptRow SCRIPTS[SCRIPT_COUNT];

    void Reset() override;
    void Update(float dt) override { cUIScreen::Update(dt); }
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    bool TransitionOutStep(float dt) override { return CaptureOutStep(dt); }

    cDebugLevelList& GetList() { return mList; }

private:
    cDebugLevelList mList;
    cUIMenuItem mRows[ROW_COUNT];
    cUIMenuItemDesc mDescs[ROW_COUNT];
};
