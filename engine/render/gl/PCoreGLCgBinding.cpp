/*
 * Wraps one compiled Cg program so the GL renderer can bind it, feed its uniforms and attach its
 * vertex streams. Creation compiles and loads the program, looks up a handle for each parameter
 * and stream of the program code, and sorts the found uniforms into lists by who supplies their
 * values. Later set-up walks those lists instead of every parameter: one pass sends what depends
 * on the shader instance and camera, another what depends on the render instance and its node.
 * Handles, stamps, lists and the callers' maps all use the program code's own parameter index, so
 * these must stay aligned. Errors are read from Cg's single pending error state, which is why most
 * steps end by draining it.
 */
#include "engine/render/gl/PCoreGLCgBinding.h"

#include "engine/core/platform/PMemory.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/gl/PCoreGLCgHandler.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "engine/render/gl/PCoreGLShader.h"
#include "engine/render/instances/PRenderInstance.h"
#include "engine/render/nodes/PSkinNode.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderParameterCustomSource.h"
#include "engine/render/shading/PShaderParameterType.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PTraversalContext.h"
#include "platform/cg/PCgGL.h"

namespace VRDX {

namespace {

// The bone count of a skin node as the computed parameters read it.
struct PSkinBones {
    // Borrowed and read without a null check, so the skin must be tested before this struct is
    // built and must outlive it.
    const PSkinNode* skin;
    uint32_t getBoneCount() const { return skin->getJointCount(); }
};

// Both tests are ranges, so they depend on the order of the parameter type enumeration. The
// object-space light types are left out because they need the node's transform, which a shader
// instance does not have; instanceValueOf adds them.
bool isLightType(uint32_t type) {
    return (type >= SHADER_PARAMETER_LIGHT_COLOR && type <= SHADER_PARAMETER_LIGHT_OUTER_CONE_ANGLE) ||
           (type >= SHADER_PARAMETER_LIGHT_DIRECTION_WS && type <= SHADER_PARAMETER_LIGHT_POSITION_CS);
}

// What the per-draw set-up of a render instance sends for a parameter type: the one list of those types (the
// program's per-instance uniforms are picked by it once, and each draw dispatches on it).
enum class PInstanceValue { NONE, LIGHT, EYE, MATRIX, BONE_COUNT, CUSTOM };

// Whether a shader instance's set-up sends anything for a parameter type (the rest it passes over).
bool isShaderInstanceType(uint32_t type) {
    return type == SHADER_PARAMETER_CONSTANT || type == SHADER_PARAMETER_COLOR || type == SHADER_PARAMETER_TEXTURE ||
           isLightType(type) || type == SHADER_PARAMETER_EYE_DIRECTION_WS || type == SHADER_PARAMETER_EYE_POSITION_WS ||
           (type >= SHADER_PARAMETER_PROJECTION && type <= SHADER_PARAMETER_VIEWPORT_HEIGHT_INV) ||
           type == SHADER_PARAMETER_CUSTOM;
}

// The first match wins, and the range tests depend on the enumeration's order. Some types are also
// accepted by isShaderInstanceType, such as lights, the world-space eye position and custom
// values; the two set-up passes then decide between them or both send the value.
PInstanceValue instanceValueOf(uint32_t type) {
    if (isLightType(type) || type == SHADER_PARAMETER_LIGHT_DIRECTION_OS ||
        type == SHADER_PARAMETER_LIGHT_POSITION_OS) {
        return PInstanceValue::LIGHT;
    }
    if (type >= SHADER_PARAMETER_EYE_DIRECTION_OS && type <= SHADER_PARAMETER_EYE_POSITION_WS) {
        return PInstanceValue::EYE;
    }
    if (type >= SHADER_PARAMETER_MODEL && type <= SHADER_PARAMETER_MODELVIEWPROJT) {
        return PInstanceValue::MATRIX;
    }
    return type == SHADER_PARAMETER_BONE_COUNT ? PInstanceValue::BONE_COUNT
           : type == SHADER_PARAMETER_CUSTOM   ? PInstanceValue::CUSTOM
                                               : PInstanceValue::NONE;
}

// Follows a program parameter to the shader instance's value through the map, then to that value's
// effective one. With a map of {2, -1}, index 0 reads the instance's parameter 2, while index 1
// (unmapped) and index 5 (past the end) give null. Callers must handle null as "nothing assigned".
const PShaderParameterValue* mappedValue(PShaderInstance* instance, const PArray<int32_t>& map, uint32_t index) {
    if (instance == nullptr || index >= map.size() || map[index] < 0) {
        return nullptr;
    }
    const PShaderParameterValue* value = instance->getEffectiveParameterValue((uint32_t)map[index]);
    return value != nullptr ? value->getEffective() : nullptr;
}

// The GL texture of a texture for this interface, made or brought up to date on the way.
GLuint textureName(PRenderInterface* renderInterface, PTexture* texture) {
    // Asking for the bound data may create or upload the texture, which can change what a texture
    // unit holds. The cast relies on the binding having been made by a GL render interface. No
    // texture or no binding gives name 0.
    PRenderBinding* binding = texture != nullptr ? texture->getBoundData(renderInterface) : nullptr;
    return binding != nullptr ? static_cast<PCoreGLRenderInterface::PCoreGLTextureRTTData*>(binding)->name : 0;
}

// The texture is set before the parameter is enabled, because enabling binds whatever texture the
// parameter holds at that moment.
void setTexture(PRenderInterface* renderInterface, CGparameter handle, PTexture* texture) {
    cgGLSetTextureParameter(handle, textureName(renderInterface, texture));
    cgGLEnableTextureParameter(handle);
}

} // namespace

// Reading the Cg error also clears it, so the loop runs until none is left. True means nothing had
// gone wrong since the last drain, not just in the latest call; a caller that wants to judge one
// step must drain before it.
bool PCoreGLCgBinding::drainErrors() {
    CGerror last = CG_NO_ERROR;
    for (CGerror error = cgGetError(); error != CG_NO_ERROR; error = cgGetError()) {
        last = error;
    }
    return last == CG_NO_ERROR;
}

PCoreGLCgBinding::~PCoreGLCgBinding() {
    // Without its interface the program went with the interface's Cg context.
    if (program != nullptr && PRenderInterface::find(getSerial()) != nullptr) {
        cgDestroyProgram(program);
    }
}

// Returns a binding the caller owns, or null with the reason in result, which must not be null
// itself. Until the final release the owner pointer holds the binding, so each early return
// destroys it along with any program already compiled.
PCoreGLCgBinding* PCoreGLCgBinding::create(PCoreGLRenderInterface* gl, PShaderProgramCode* code, PResult* result) {
    POwner<PCoreGLCgBinding> binding(new PCoreGLCgBinding(gl->getSerial()));
    CGcontext context = gl->getCgContext();
    if (binding == nullptr || context == nullptr) {
        *result = PE_OUT_OF_MEMORY;
        return nullptr;
    }
    // Errors left over from earlier Cg calls are cleared here, or the check after compiling would
    // blame this program for them.
    drainErrors();
    PCoreGLCgHandler::compileProgram(code, context, &binding->program,
                                     cgGLIsProfileSupported((CGprofile)code->getProfile()) == CG_TRUE);
    if (!drainErrors() || binding->program == nullptr) {
        *result = PE_UNKNOWN_ERROR;
        return nullptr;
    }
    // Loading into GL can fail even though compiling succeeded, so it gets its own error check
    // before the binding is marked as loaded.
    cgGLLoadProgram(binding->program);
    if (!drainErrors()) {
        *result = PE_UNKNOWN_ERROR;
        return nullptr;
    }
    binding->loaded = true;
    // Read back from the program itself, so that bind and unbind enable and disable the profile it
    // was really compiled for.
    binding->profile = cgGetProgramProfile(binding->program);
    // Room for every entry is taken up front, which is why the pushes in the next two loops ignore
    // their results. The extra one keeps the request above zero for a program without streams or
    // parameters.
    if (!binding->varyings.reserve(code->getStreamCount() + 1) ||
        !binding->uniforms.reserve(code->getParameterCount() + 1) ||
        !binding->stamps.reserve(code->getParameterCount() + 1)) {
        *result = PE_OUT_OF_MEMORY;
        return nullptr;
    }
    // A stream without a name, or one the program does not have, still gets an entry with a null
    // handle and resource index -1, so that entry i stays stream i.
    for (uint32_t i = 0; i < code->getStreamCount(); i++) {
        const char* name = code->getStreamName(i);
        PVarying varying;
        varying.handle = name != nullptr && name[0] != 0 ? cgGetNamedParameter(binding->program, name) : nullptr;
        varying.resourceIndex = varying.handle != nullptr ? (int32_t)cgGetParameterResourceIndex(varying.handle) : -1;
        (void)binding->varyings.push(varying);
    }
    // Every parameter gets a uniform and a stamp, found or not, to keep the index shared with the
    // program code. The starting stamp stands for "nothing sent yet", so the first value with any
    // other stamp is uploaded.
    for (uint32_t i = 0; i < code->getParameterCount(); i++) {
        const PShaderParameterDefinition* definition = code->getParameterDefinition(i);
        const char* name = definition != nullptr ? definition->name : nullptr;
        (void)binding->uniforms.push(name != nullptr && name[0] != 0 ? cgGetNamedParameter(binding->program, name)
                                                                     : nullptr);
        (void)binding->stamps.push(0xFFFFFFFFu);
    }
    // Only uniforms with both a handle and a definition reach the lists, so the shader instance
    // pass and the texture passes can use them without checking again.
    for (uint32_t i = 0; i < binding->uniforms.size(); i++) {
        const PShaderParameterDefinition* definition = code->getParameterDefinition(i);
        if (binding->uniforms[i] == nullptr || definition == nullptr) {
            continue;
        }
        const uint32_t type = definition->type;
        // Becomes true when a push fails, not when the uniform was listed: each line pushes only
        // if its type test passes, and the negated result reports the failure. One uniform may
        // enter several lists; a texture goes into both the material and the texture list.
        const bool listed =
            (type < SHADER_PARAMETER_UNKNOWN && instanceValueOf(type) != PInstanceValue::NONE &&
             !binding->instanceUniforms.push(i)) ||
            (isShaderInstanceType(type) && !binding->materialUniforms.push(i)) ||
            (type == SHADER_PARAMETER_TEXTURE && !binding->textureUniforms.push(i));
        if (listed) {
            *result = PE_OUT_OF_MEMORY;
            return nullptr;
        }
    }
    drainErrors(); // a name the program lacks leaves its handle null
    *result = PE_NO_ERROR;
    return binding.release();
}

// A program that was never loaded is passed over as a success without touching GL state. Otherwise
// the profile is enabled as well as the program bound, since Cg programs have no effect while
// their profile is disabled.
PResult PCoreGLCgBinding::bind() {
    if (!loaded) {
        return PE_NO_ERROR;
    }
    cgGLEnableProfile(profile);
    cgGLBindProgram(program);
    return drainErrors() ? PE_NO_ERROR : PE_UNKNOWN_ERROR;
}

// Undoes bind for this profile. Errors are dropped here so that they do not show up in the next
// caller's check.
void PCoreGLCgBinding::unbind() {
    cgGLUnbindProgram(profile);
    cgGLDisableProfile(profile);
    drainErrors();
}

// An index out of range and a parameter the program lacks both give null, so the setters below
// treat them alike.
CGparameter PCoreGLCgBinding::getParameterHandle(uint32_t index) const {
    return index < uniforms.size() ? uniforms[index] : nullptr;
}

// Success only means that the parameter exists. An error raised by the Cg call itself stays
// pending until the next drain, for example the one after a custom value's set-up.
PResult PCoreGLCgBinding::setVector(uint32_t index, const float* values) {
    CGparameter handle = getParameterHandle(index);
    if (handle == nullptr) {
        return PE_UNKNOWN_ERROR;
    }
    cgGLSetParameter4fv(handle, values);
    return PE_NO_ERROR;
}

PResult PCoreGLCgBinding::setMatrix(uint32_t index, const float* matrix) {
    CGparameter handle = getParameterHandle(index);
    if (handle == nullptr) {
        return PE_UNKNOWN_ERROR;
    }
    float transposed[16];
    // Sending the transpose through the row-order call gives the same result as sending the
    // original through the column-order call used elsewhere: element 1 of the input ends up in row
    // 1, column 0 either way.
    cgGLSetMatrixParameterfr(handle, transposeMatrix(transposed, matrix));
    return PE_NO_ERROR;
}

PResult PCoreGLCgBinding::setVectorArrayElement(uint32_t index, uint32_t element, const float* values) {
    CGparameter handle = getParameterHandle(index);
    // Cg raises an error for an element outside the array or a parameter that is not an array. It
    // is drained on the failure path below, so an unsuccessful lookup is reported by the return
    // value alone.
    CGparameter item = handle != nullptr ? cgGetArrayParameter(handle, (int)element) : nullptr;
    if (item == nullptr) {
        drainErrors();
        return PE_UNKNOWN_ERROR;
    }
    cgGLSetParameter4fv(item, values);
    return PE_NO_ERROR;
}

PResult PCoreGLCgBinding::setMatrixArrayElement(uint32_t index, uint32_t element, const float* matrix) {
    CGparameter handle = getParameterHandle(index);
    // Same lookup and failure handling as for vector elements, with the matrix order of setMatrix.
    CGparameter item = handle != nullptr ? cgGetArrayParameter(handle, (int)element) : nullptr;
    if (item == nullptr) {
        drainErrors();
        return PE_UNKNOWN_ERROR;
    }
    float transposed[16];
    cgGLSetMatrixParameterfr(item, transposeMatrix(transposed, matrix));
    return PE_NO_ERROR;
}

// Sends what stays the same for every render instance drawn with this shader instance and camera.
// A parameter without a value, or without the camera it needs, is skipped and keeps what the
// program last held. Returns false at the first Cg error, with the earlier parameters already
// sent.
bool PCoreGLCgBinding::setShaderInstanceParameters(PCoreGLShaderContext* context, const PShaderProgramCode* code,
                                                   PShaderInstance* instance, const PArray<int32_t>& map) {
    PRenderInterface* renderInterface = context->getRenderInterface();
    const PCoreGLRenderInterface* gl = static_cast<const PCoreGLRenderInterface*>(renderInterface);
    const PCameraNode* camera = context->getCamera();
    // Remembered so that the end of the pass can tell whether fetching a texture caused an upload
    // on the way.
    const uint32_t uploadsBefore = gl->getTextureUploadCount();
    bool texturesSet = false;
    bool customSet = false;
    float out[16];
    for (uint32_t i : materialUniforms) {
        CGparameter handle = uniforms[i];
        const PShaderParameterDefinition* definition = code->getParameterDefinition(i);
        const uint32_t type = definition->type;
        const PShaderParameterValue* value = mappedValue(instance, map, i);
        if (type == SHADER_PARAMETER_CONSTANT || type == SHADER_PARAMETER_COLOR) {
            // Cg keeps a uniform's value between draws, so an unchanged one need not be sent
            // again. The stamp is held per uniform and not per shader instance: when two instances
            // share this program, their values must carry different stamps for a switch between
            // them to be noticed.
            if (value == nullptr || value->changeStamp == stamps[i]) {
                continue;
            }
            stamps[i] = value->changeStamp;
            if (definition->format == DATA_TYPE_FLOAT4X4) {
                cgGLSetMatrixParameterfc(handle, value->data);
            } else {
                cgGLSetParameter4fv(handle, value->data);
            }
        } else if (type == SHADER_PARAMETER_TEXTURE) {
            if (value == nullptr || value->getTexture() == nullptr) {
                continue;
            }
            setTexture(renderInterface, handle, value->getTexture());
            texturesSet = true;
        } else if (isLightType(type)) {
            if (value == nullptr || value->getLight() == nullptr || camera == nullptr) {
                continue;
            }
            cgGLSetParameter4fv(handle, PShader::getLightParameter(type, value->getLight(), camera, out));
        } else if (type == SHADER_PARAMETER_EYE_DIRECTION_WS || type == SHADER_PARAMETER_EYE_POSITION_WS) {
            if (camera == nullptr) {
                continue;
            }
            cgGLSetParameter4fv(handle, PShader::getEyeWorldParameter(type, camera));
        } else if (type >= SHADER_PARAMETER_PROJECTION && type <= SHADER_PARAMETER_VIEWPROJECTION) {
            if (camera == nullptr) {
                continue;
            }
            // The projection matrix is the default, and the tests below replace it for the other
            // types. The inverse view is simply the camera's world matrix, so nothing has to be
            // inverted.
            const PMatrix4* matrix = &camera->getProjectionMatrix();
            PMatrix4 transposed;
            if (type == SHADER_PARAMETER_VIEW) {
                matrix = &camera->getViewMatrix();
            } else if (type == SHADER_PARAMETER_VIEWI) {
                matrix = &camera->getWorldMatrix();
            } else if (type == SHADER_PARAMETER_VIEWIT) {
                transposeMatrix(transposed.getData(), camera->getWorldMatrix().getData());
                matrix = &transposed;
            } else if (type == SHADER_PARAMETER_VIEWPROJECTION) {
                matrix = &camera->getViewProjectionMatrix();
            }
            cgGLSetMatrixParameterfc(handle, matrix->getData());
        } else if (type >= SHADER_PARAMETER_CAMERA_NEAR && type <= SHADER_PARAMETER_CAMERA_FAR_MINUS_NEAR_I) {
            if (camera == nullptr) {
                continue;
            }
            cgGLSetParameter1f(handle, PShader::getCameraParameter(type, camera));
        } else if (type >= SHADER_PARAMETER_VIEWPORT_WIDTH && type <= SHADER_PARAMETER_VIEWPORT_HEIGHT_INV) {
            uint32_t width = 0;
            uint32_t height = 0;
            uint32_t row = 0;
            (void)renderInterface->getViewportSize(&width, &height, &row);
            // Indexed by the type's distance from the viewport width, so the four types must
            // follow each other in this order. For an 800 by 500 viewport the height inverse has
            // distance 3 and sends 0.002. An empty viewport gives 0 instead of dividing by zero.
            const float numbers[4] = {(float)width, (float)height, width != 0 ? 1.0f / (float)width : 0.0f,
                                      height != 0 ? 1.0f / (float)height : 0.0f};
            cgGLSetParameter1f(handle, numbers[type - SHADER_PARAMETER_VIEWPORT_WIDTH]);
        } else if (type == SHADER_PARAMETER_CUSTOM) {
            // Custom sources of the other kind are left to setRenderInstanceParameters. The source
            // gets this binding and the parameter index, so it can send its value through the
            // setters above.
            if (value != nullptr && value->custom != nullptr &&
                value->custom->kind == PShaderParameterCustomSource::PER_SHADER_INSTANCE) {
                (void)value->custom->setShaderInstanceParameter(renderInterface, this, i, context->passIndex);
                customSet = true;
            }
        } else {
            continue; // texture matrices and the rest: nothing here
        }
        if (!drainErrors()) {
            return false;
        }
    }
    // Custom code counts as touching the units whatever it did, because its GL calls cannot be
    // seen from here. If no texture was set in this pass, there is nothing to restore.
    const bool unitsTouched =
        customSet || gl->getTextureUploadCount() != uploadsBefore;
    if (texturesSet && unitsTouched) {
        // Every texture once more: a texture made or updated on the way, or a custom value's set-up, may have
        // taken a unit's texture that an earlier sampler set (a sampler set again keeps its unit's texture).
        for (uint32_t i : textureUniforms) {
            const PShaderParameterValue* value = mappedValue(instance, map, i);
            if (value != nullptr && value->getTexture() != nullptr) {
                setTexture(renderInterface, uniforms[i], value->getTexture());
            }
        }
    }
    return true;
}

// Sends what depends on the node being drawn, so it has to run for each render instance. Returns
// false for an instance whose node is not a visible render node, for a program without parameters,
// and at the first Cg error.
bool PCoreGLCgBinding::setRenderInstanceParameters(PCoreGLShaderContext* context, const PShaderProgramCode* code,
                                                   PRenderInstance* instance, const PArray<int32_t>& map) {
    PVisibleRenderNode* node = castTo<PVisibleRenderNode>(instance->getRenderNode());
    if (node == nullptr || code->getParameterCount() == 0) {
        return false;
    }
    if (instanceUniforms.size() == 0) {
        return true; // nothing of the render instance's to send (most fragment programs)
    }
    PRenderInterface* renderInterface = context->getRenderInterface();
    const PCameraNode* camera = context->getCamera();
    const PTraversalContext* lightSet = node->getLightContext(context->traversalId);
    // One counter per parameter type, starting at zero for each call. The array is indexed by
    // type, which is why types from SHADER_PARAMETER_UNKNOWN upwards are kept out of the list and
    // skipped in the loop.
    uint32_t nextLight[SHADER_PARAMETER_UNKNOWN] = {};
    PShaderInstance* material = instance->getShaderInstance();
    float out[16];
    for (uint32_t i : instanceUniforms) {
        CGparameter handle = uniforms[i];
        const PShaderParameterDefinition* definition = code->getParameterDefinition(i);
        if (handle == nullptr || definition == nullptr || definition->type >= SHADER_PARAMETER_UNKNOWN) {
            continue;
        }
        const uint32_t type = definition->type;
        // Inside this switch, continue moves on to the next parameter with nothing sent, while
        // break leads to the error check below it.
        switch (instanceValueOf(type)) {
        case PInstanceValue::LIGHT: {
            const bool objectSpace =
                type == SHADER_PARAMETER_LIGHT_DIRECTION_OS || type == SHADER_PARAMETER_LIGHT_POSITION_OS;
            // A light assigned in the shader instance wins over the lights that reached the node.
            // In object space it still has to be sent here, since the result changes with the
            // node.
            const PShaderParameterValue* value = mappedValue(material, map, i);
            const PLightNode* light = value != nullptr ? value->getLight() : nullptr;
            if (light != nullptr && !objectSpace) {
                continue; // set with the shader instance
            }
            if (light == nullptr) {
                // The n-th parameter of a type takes the n-th light that reached the node.
                if (lightSet == nullptr || nextLight[type] >= lightSet->lightCount ||
                    lightSet->lights[nextLight[type]] == nullptr) {
                    continue;
                }
                // Types count separately, so parameters of different types line up on the same
                // light: with two colours and one world position, the colours take lights 0 and 1
                // and the position takes light 0. Parameters beyond the last light keep their
                // earlier value.
                light = lightSet->lights[nextLight[type]++];
            }
            if (camera == nullptr) {
                continue;
            }
            cgGLSetParameter4fv(handle, PShader::getLightObjectParameter(type, light, camera, node, out));
            break;
        }
        case PInstanceValue::EYE:
            if (camera == nullptr) {
                continue;
            }
            cgGLSetParameter4fv(handle, PShader::getEyeParameter(type, camera, node, out));
            break;
        case PInstanceValue::MATRIX:
            if (camera == nullptr) {
                continue;
            }
            cgGLSetMatrixParameterfc(handle, PShader::getMatrixParameter(type, camera, node, out));
            break;
        case PInstanceValue::BONE_COUNT: {
            // A bone count makes sense only for a skin node; for other nodes the uniform is left
            // alone.
            const PSkinNode* skin = castTo<PSkinNode>(node);
            if (skin == nullptr) {
                continue;
            }
            const PSkinBones bones{skin};
            cgGLSetParameter1f(handle, PShader::getBoneCountParameter(type, &bones));
            break;
        }
        case PInstanceValue::CUSTOM: {
            const PShaderParameterValue* value = mappedValue(material, map, i);
            // The counterpart of the test in setShaderInstanceParameters: each custom source is
            // called in just one of the two passes, chosen by its kind.
            if (value != nullptr && value->custom != nullptr &&
                value->custom->kind == PShaderParameterCustomSource::PER_RENDER_INSTANCE) {
                (void)value->custom->setRenderInstanceParameter(renderInterface, this, instance, i,
                                                                context->passIndex);
            }
            break;
        }
        case PInstanceValue::NONE:
            continue;
        }
        if (!drainErrors()) {
            return false;
        }
    }
    return true;
}

// The map gives, for each stream of the program, the slot of the instance's stream that feeds it;
// a negative or too large slot leaves the varying unbound. On an error it stops at once, and the
// streams bound so far stay bound until unbindVaryings runs.
bool PCoreGLCgBinding::bindVaryings(PCoreGLShaderContext* context, PRenderInstance* instance,
                                    const PShaderProgramCode*, const PArray<int32_t>& map) {
    PCoreGLRenderInterface* gl = static_cast<PCoreGLRenderInterface*>(context->getRenderInterface());
    for (uint32_t i = 0; i < varyings.size() && i < map.size(); i++) {
        const int32_t slot = map[i];
        PRenderStream* stream =
            slot >= 0 && (uint32_t)slot < instance->getStreamCount() ? instance->getStream((uint32_t)slot) : nullptr;
        if (stream != nullptr && varyings[i].handle != nullptr) {
            (void)gl->bindStreamParameter(varyings[i].handle, stream);
            if (!drainErrors()) {
                return false;
            }
        }
    }
    return true;
}

// Needs the same instance and map as bindVaryings, because it repeats the same tests to find what
// was bound. It goes through all of them before checking for errors, so one failure does not leave
// later streams enabled.
bool PCoreGLCgBinding::unbindVaryings(PCoreGLShaderContext* context, PRenderInstance* instance,
                                      const PShaderProgramCode*, const PArray<int32_t>& map) {
    PCoreGLRenderInterface* gl = static_cast<PCoreGLRenderInterface*>(context->getRenderInterface());
    for (uint32_t i = 0; i < varyings.size() && i < map.size(); i++) {
        const int32_t slot = map[i];
        if (slot >= 0 && (uint32_t)slot < instance->getStreamCount() && instance->getStream((uint32_t)slot) != nullptr &&
            varyings[i].handle != nullptr) {
            gl->unbindStreamParameter(varyings[i].handle);
        }
    }
    return drainErrors();
}

// Takes the map of the shader instance pass and switches off each sampler that has a mapping,
// whether or not a texture was set for it.
bool PCoreGLCgBinding::disableTextureParameters(const PArray<int32_t>& map) {
    for (uint32_t i : textureUniforms) {
        if (i < map.size() && map[i] >= 0) {
            cgGLDisableTextureParameter(uniforms[i]);
        }
    }
    return drainErrors();
}

// Fills the render interface's static call table, so one call serves all interfaces. Handles
// travel as void pointers and are cast back to Cg parameters here; the lambdas capture nothing,
// which lets them be stored as plain functions.
void PCoreGLCgBinding::installVaryingCalls() {
    PCoreGLVaryingCalls& calls = PCoreGLRenderInterface::varyingCalls;
    calls.setPointer = [](void* parameter, GLint components, GLenum type, GLsizei stride, const void* pointer) {
        cgGLSetParameterPointer((CGparameter)parameter, components, type, stride, pointer);
    };
    calls.enableClientState = [](void* parameter) { cgGLEnableClientState((CGparameter)parameter); };
    calls.disableClientState = [](void* parameter) { cgGLDisableClientState((CGparameter)parameter); };
    calls.setValue4 = [](void* parameter, const float* values) {
        cgGLSetParameter4fv((CGparameter)parameter, values);
    };
    // Tells whether the varying is wired to the normal input, which matters because GL's normal
    // array has a fixed count of three components.
    calls.isNormalResource = [](void* parameter) {
        return cgGetParameterResource((CGparameter)parameter) == CG_NORMAL0;
    };
    calls.applyHeldStates = [] { cgGLApplyHeldStates(); };
}

} // namespace VRDX
