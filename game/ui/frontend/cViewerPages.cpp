/*
 * Forwards opening and resetting to the panel or screen each page holds, every Init handing its
 * own title and footer numbers to the shared InitHolder.
 */
#include "game/ui/frontend/cViewerPages.h"

void cGalleryPage::Reset() {
    cUIPage::Reset();
    // The panel is a member, so its state lasts between openings unless cleared here.
    mPanel.Reset();
}

void cGalleryPage::Init(cScreenManager* owner, uintptr_t parameter) {
    InitHolder(owner, parameter, mPanel, TEXT_TITLE, TEXT_FOOTER);
}

void cBiographyPage::Reset() {
    cUIPage::Reset();
    mPanel.Reset();
}

void cBiographyPage::Init(cScreenManager* owner, uintptr_t parameter) {
    InitHolder(owner, parameter, mPanel, TEXT_TITLE, TEXT_FOOTER);
}

void cCreditsPage::Init(cScreenManager* owner, uintptr_t parameter) {
    InitHolder(owner, parameter, mScreen, TEXT_TITLE, TEXT_FOOTER);
}

void cCreditsPage::OnBack() { Send(cScreenMessages::MSG_MENU_BACK, 0); }
