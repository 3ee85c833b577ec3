#pragma once

#include "engine/core/database/PDatabase.h"

namespace VRDX {
class PRenderInterface;
class PShaderProgram;
class PTexture;
}

/*
===============================================================================

    cUIDrawContext

    Where the drawables of the user interface make and draw their render
    objects: the engine database they are created in (the game's global
    scene), the render interface they draw through and query for the
    viewport, the shared white square that bars take when they are given
    no fill texture, and the program-wide pair of image programs, made by
    the first image that needs them and used by every later one.

    The user interface binds it once at start-up (cUserInterface::Bind);
    tests bind their own database and interface. A drawable without a
    database creates nothing and one without a render interface draws
    nothing and lays out as on a 4:3 screen.

        cUIDrawContext& context = cUIDrawContext::Get();
        context.database = globalDb;
        context.renderInterface = renderInterface;

    Unbind forgets the database and its programs (the database is going).
    Main thread only.

===============================================================================
*/
struct cUIDrawContext {
    VRDX::PDatabaseKey database = 0;
    VRDX::PRenderInterface* renderInterface = nullptr;
    VRDX::PTexture* whiteSquare = nullptr;
    VRDX::PShaderProgram* vertexProgram = nullptr;
    VRDX::PShaderProgram* fragmentProgram = nullptr;

    static cUIDrawContext& Get();

    void Unbind() { *this = cUIDrawContext(); }
    // The aspect factor of the bound interface's viewport (1 without one).
    float ViewportAspect() const;
};
