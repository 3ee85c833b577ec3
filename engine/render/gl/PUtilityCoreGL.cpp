#include "engine/render/gl/PUtilityCoreGL.h"

#include <GL/gl.h>

#include <cstring>

#include "engine/render/gl/PCoreGLCgBinding.h"
#include "engine/render/gl/PCoreGLCgHandler.h"
#include "engine/render/gl/PCoreGLExtensions.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "engine/render/gl/PCoreGLShader.h"

namespace VRDX {

static const char FLOAT_TEXTURE_EXTENSION[] = "GL_ATI_texture_float";

PUtilityCoreGL::PUtilityCoreGL() : PUtility("CoreGL", PRIORITY) {
}

PResult PUtilityCoreGL::initialise() {
    // The GLSHADER pool comes with the type tables (registerModule set its instance size).
    const PResult result = PCoreGLShader::createDefaultShaders();
    updateFloatTextureFlag();
    PCoreGLCgHandler::registerCompileOptions();
    PCoreGLCgHandler::getHandler().link();
    PCoreGLCgBinding::installVaryingCalls();
    return result;
}

PResult PUtilityCoreGL::terminate() {
    PCoreGLCgHandler::getHandler().unlink();
    return PE_NO_ERROR;
}

void PUtilityCoreGL::updateFloatTextureFlag() {
    const char* extensions = (const char*)glGetString(GL_EXTENSIONS);
    PCoreGLExtensions::setFloatTextures(extensions != nullptr &&
                                        std::strstr(extensions, FLOAT_TEXTURE_EXTENSION) != nullptr &&
                                        !PCoreGLExtensions::isHidden(FLOAT_TEXTURE_EXTENSION));
}

void PUtilityCoreGL::registerModule() {
    PCoreGLRenderInterface::staticType.registerClass(&PRenderInterface::staticType);
    PCoreGLShader::registerTypes();
}

} // namespace VRDX
