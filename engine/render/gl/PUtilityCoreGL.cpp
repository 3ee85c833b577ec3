/*
 * Brings the GL back end into engine start-up and shut-down. initialise works out the
 * float-texture flag, registers the Cg compile options and links the Cg handler; terminate undoes
 * only the link.
 */
#include "engine/render/gl/PUtilityCoreGL.h"

#include <GL/gl.h>

#include <cstring>

#include "engine/render/gl/PCoreGLCgHandler.h"
#include "engine/render/gl/PCoreGLExtensions.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"

namespace VRDX {

static const char FLOAT_TEXTURE_EXTENSION[] = "GL_ATI_texture_float";

PUtilityCoreGL::PUtilityCoreGL() : PUtility("CoreGL", PRIORITY) {
}

PResult PUtilityCoreGL::initialise() {
    updateFloatTextureFlag();
    PCoreGLCgHandler::registerCompileOptions();
    PCoreGLCgHandler::getHandler().link();
    return PE_NO_ERROR;
}

PResult PUtilityCoreGL::terminate() {
    PCoreGLCgHandler::getHandler().unlink();
    return PE_NO_ERROR;
}

void PUtilityCoreGL::updateFloatTextureFlag() {
    const char* extensions = (const char*)glGetString(GL_EXTENSIONS);
    // The null test must come first, because strstr needs a string. An extension the driver lists
    // but isHidden reports counts as absent.
    PCoreGLExtensions::setFloatTextures(extensions != nullptr &&
                                        std::strstr(extensions, FLOAT_TEXTURE_EXTENSION) != nullptr &&
                                        !PCoreGLExtensions::isHidden(FLOAT_TEXTURE_EXTENSION));
}

void PUtilityCoreGL::registerModule() {
    PCoreGLRenderInterface::staticType.registerClass(&PRenderInterface::staticType);
}

} // namespace VRDX
