#pragma once

#include <cstdint>

#include "game/ui/screens/cUIPage.h"

/*
===============================================================================

    cHolderPage

    A titled page that only frames one screen doing the work (a level
    chooser, a viewer panel, the credits): it gives the screen the page's
    title and footer help, starts it with the page and routes input to it.

    InitHolder is the whole start of such a page, in this order: the page
    set-up with the title text (string number), the held screen's Init
    with the page's owner and parameter, the screen added as a child and
    marked active, the footer added with its text (string number), the
    capture marker cleared.

    Pages whose leaving is followed by a loading page (the level and
    tutorial choosers) step out with CaptureOutStep: while the page step
    runs it reports moving; the first time it has finished, the page asks
    the post-processing chain to capture the next frame's final image
    (which the loading page shows), sets its marker and the out-transition
    byte and reports moving for one more frame; the next call reports the
    out-transition byte as the page step left it and clears the marker.
    So the frame after the bars have left is captured once, and the group
    changes a frame later.

        class cGalleryPage final : public cHolderPage {
            void Init(cScreenManager* owner, uintptr_t parameter) override {
                InitHolder(owner, parameter, mPanel, TEXT_TITLE, TEXT_FOOTER);
            }
            cGalleryPanel mPanel;
        };

    Main thread only.

===============================================================================
*/
class cHolderPage : public cUIPage {
public:
    bool IsCaptureMarked() const { return mCaptureMarker != 0; }

protected:
    void InitHolder(cScreenManager* owner, uintptr_t parameter, cUIScreen& held, uint32_t title, uint32_t footer);
    // The leaving step with the capture of the frame after it (above).
    bool CaptureOutStep(float dt);

    uint8_t mCaptureMarker = 0;
};
