#include <string>

#include "game/ui/frontend/cViewerPages.h"
#include "game/ui/frontend/tests/SelectionFixture.h"

namespace {

class ViewerPages : public SelectionFixture {
protected:
    ViewerPages() {
        context.words[cCreditsTable::EMPTY_LINE] = u"/EMPTYLINE";
        context.words[cCreditsTable::END_MARK] = u"/ENDCREDITS";
    }

    static bool Lists(const cUIScreen& page, const cUIElement* element) {
        for (const cUIElement* e = page.GetFirstElement(); e != nullptr; e = e->GetNext()) {
            if (e == element) {
                return true;
            }
        }
        return false;
    }

    cGalleryPage gallery;
    cBiographyPage biography;
    cCreditsPage credits;
};

// Each opening frames its screen: the page's title and footer words, the held screen started (on its first entry,
// parked right of the screen), its only child and active, the footer in the element list; a second opening starts
// the screen again.
TEST_F(ViewerPages, EachOpeningFramesAndRestartsItsScreen) {
    const struct {
        const char* name;
        cHolderPage& page;
        cUISlideScreen& held;
        uint32_t title, footer;
    } pages[] = {
        {"gallery", gallery, gallery.GetPanel(), 562, 441},
        {"biography", biography, biography.GetPanel(), 584, 339},
        {"credits", credits, credits.GetScreen(), 964, 767},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.name);
        p.page.Reset();
        p.page.Init(&owner, 0);
        EXPECT_EQ(Words(p.page.GetTitle()), Word(p.title));
        EXPECT_EQ(std::u16string(p.page.GetPromptBuffer()), Word(p.footer));
        EXPECT_TRUE(Lists(p.page, &p.page.GetPrompt()));
        EXPECT_EQ(p.page.GetFirstChild(), &p.held);
        EXPECT_EQ(p.held.NextScreen(), nullptr);
        EXPECT_TRUE(p.held.IsActive());
        EXPECT_EQ(p.held.GetOwner(), &owner);
        EXPECT_FLOAT_EQ(p.held.GetPositionPixels().x, 640.0f);
        EXPECT_FALSE(p.page.IsCaptureMarked());
    }
    gallery.GetPanel().OnRight();
    credits.GetScreen().Update(1.0f);
    // Leaving releases the pages (the group's exit), the next opening starts them again.
    gallery.ReleaseResources();
    credits.ReleaseResources();
    gallery.Init(&owner, 0);
    credits.Init(&owner, 0);
    EXPECT_EQ(gallery.GetPanel().GetIndex(), 0);
    EXPECT_FLOAT_EQ(credits.GetScreen().GetLine(0).GetY(), 500.0f);
    EXPECT_EQ(credits.GetScreen().GetLineCount(), cCreditsTable::END_ENTRY + 1);
}

// The viewer pages' Reset (after a release, as the group does) resets their panel too; the credits page answers Back itself with 21 and no sound.
TEST_F(ViewerPages, ResetReachesThePanelAndCreditsBackLeaves) {
    gallery.Reset();
    gallery.Init(&owner, 0);
    biography.Reset();
    biography.Init(&owner, 0);
    ASSERT_NE(gallery.GetPanel().GetCaption().GetText(), nullptr);
    gallery.ReleaseResources();
    biography.ReleaseResources();
    gallery.Reset();
    biography.Reset();
    EXPECT_EQ(gallery.GetPanel().GetCaption().GetText(), nullptr);
    EXPECT_EQ(gallery.GetPanel().GetFirstElement(), nullptr);
    EXPECT_EQ(biography.GetPanel().GetName().GetText(), nullptr);
    EXPECT_FALSE(biography.GetPanel().IsActive());

    credits.Reset();
    credits.Init(&owner, 0);
    log.calls.clear();
    credits.OnBack();
    EXPECT_EQ(Calls(), "Message 21 0");
}

} // namespace
