#include "game/ui/elements/cUIDrawContext.h"

#include "engine/render/interface/PRenderInterface.h"
#include "game/ui/elements/cUIElement.h"

cUIDrawContext& cUIDrawContext::Get() {
    static cUIDrawContext context;  // the program's one, made on first use
    return context;
}

float cUIDrawContext::ViewportAspect() const {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t row = 0;
    if (renderInterface == nullptr || renderInterface->getViewportSize(&width, &height, &row) != VRDX::PE_NO_ERROR) {
        return 1.0f;
    }
    return cUIElement::AspectFactor((int32_t)width, (int32_t)height);
}
