#pragma once

#include <cstdint>

#include "game/ui/frontend/cCreditsScreen.h"
#include "game/ui/frontend/cHolderPage.h"
#include "game/ui/frontend/cRewardViewerPanels.h"

class cUIResources;

/*
===============================================================================

    cGalleryPage, cBiographyPage, cCreditsPage

    The holder pages of the extras menu's viewers and of the credits: the
    page's title and footer by string number, the held panel started with
    every opening (cHolderPage::InitHolder), input routed to it.

      cGalleryPage    cGalleryPanel    562   441   Reset also resets the panel
      cBiographyPage  cBiographyPanel  584   339   Reset also resets the panel
      cCreditsPage    cCreditsScreen   964   767   Back sends message 21

    The viewers' Back is their panel's (sound and message 21); the credits
    screen takes no input of its own, so the page answers Back. The
    panels' pictures come from the user interface's image sets
    (SetResources, before the page opens).

        galleryPage.SetResources(&ui.GetResources());
        groups.gallery.SetFirstScreen(&galleryPage);

    Main thread only.

===============================================================================
*/
class cGalleryPage final : public cHolderPage {
public:
    static constexpr uint32_t TEXT_TITLE = 562;
    static constexpr uint32_t TEXT_FOOTER = 441;

    void Reset() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;

    void SetResources(const cUIResources* resources) { mPanel.SetResources(resources); }
    cGalleryPanel& GetPanel() { return mPanel; }

private:
    cGalleryPanel mPanel;
};

class cBiographyPage final : public cHolderPage {
public:
    static constexpr uint32_t TEXT_TITLE = 584;
    static constexpr uint32_t TEXT_FOOTER = 339;

    void Reset() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;

    void SetResources(const cUIResources* resources) { mPanel.SetResources(resources); }
    cBiographyPanel& GetPanel() { return mPanel; }

private:
    cBiographyPanel mPanel;
};

class cCreditsPage final : public cHolderPage {
public:
    static constexpr uint32_t TEXT_TITLE = 964;
    static constexpr uint32_t TEXT_FOOTER = 767;

    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void OnBack() override;

    cCreditsScreen& GetScreen() { return mScreen; }

private:
    cCreditsScreen mScreen;
};
