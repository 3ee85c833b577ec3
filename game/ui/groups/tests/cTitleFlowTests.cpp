#include <string>

#include "game/ui/elements/cTextStyle.h"
#include "game/ui/frontend/cVersionScreen.h"
#include "game/ui/groups/cFrontEndPages.h"
#include "game/ui/groups/tests/GroupsFixture.h"

namespace {

using Row = cScreenManager::eRow;

// The title page in the title group, the real menu pages behind it, and the developer switches.
class TitleFlow : public GroupsFixture {
protected:
    TitleFlow() {
        cScreenBinding binding = manager.GetBinding();
        binding.debugFlags = developer;
        manager.Bind(binding);
        groups.title.SetFirstScreen(&title);
        pages.Install(groups, nullptr);
        InitSharedTextStyles();
    }

    // Frames until the manager has settled on a row (no change under way), then the new page's slides.
    void Settle() {
        for (int i = 0; i < 40 && manager.IsChangeRequested(); ++i) {
            Frames(1);
        }
        Frames(12);
    }

    uint8_t developer[cScreenBinding::DEVELOPER_FLAG_COUNT] = {};
    cVersionScreen title;
    cFrontEndMenuPages pages;
};

// The title's row of the flow: confirm and the extra action lead to the main menu, Left to the developer level
// list only with its switch, Back leads nowhere (the title has no back row), and the carousel's message 54
// reaches the title group, where nothing acts on it.
TEST_F(TitleFlow, TheTitleLeadsToTheMainMenuAndLeftNeedsTheLevelSelectSwitch) {
    enum Act { CONFIRM, EXTRA, LEFT, BACK, CAROUSEL_RIGHT };
    const struct {
        const char* name;
        bool levelSelect;
        Act act;
        int32_t to;
    } cases[] = {
        {"confirm", false, CONFIRM, Row::ROW_MAIN_MENU},
        {"extra", false, EXTRA, Row::ROW_MAIN_MENU},
        {"left without the switch", false, LEFT, Row::ROW_TITLE},
        {"left with the switch", true, LEFT, Row::ROW_DEBUG_LEVEL_SELECT},
        {"back", true, BACK, Row::ROW_TITLE},
        {"the carousel", true, CAROUSEL_RIGHT, Row::ROW_TITLE},
    };
    manager.Init();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        developer[cScreenBinding::DEVELOPER_LEVEL_SELECT] = c.levelSelect ? 1 : 0;
        GoTo(Row::ROW_TITLE);
        Settle();
        ASSERT_FALSE(title.IsTransitioningIn());
        switch (c.act) {
        case CONFIRM: title.OnConfirm(); break;
        case EXTRA: title.OnExtra(); break;
        case LEFT: title.OnLeft(); break;
        case BACK: Back(); break;
        case CAROUSEL_RIGHT: title.GetCarousel().OnRight(); break;
        }
        Settle();
        EXPECT_EQ(CurrentRow(), c.to);
    }
    EXPECT_EQ(title.GetCarousel().GetOption(), 0) << "the carousel stepped once, and only the carousel";
}

} // namespace
