#include "game/world/effects/cPostEffects.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/builders/PGeneratedGeometry.h"
#include "engine/builders/PRenderDataTools.h"
#include "engine/builders/PRenderInstanceBuilders.h"
#include "engine/core/base/PError.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/streams/PFileParser.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PTexelFormat.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/instances/PRenderInstance.h"
#include "engine/render/interface/PPrimitive.h"
#include "engine/render/interface/PRenderInterface.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PCgHandler.h"
#include "engine/render/shading/PRenderStateNames.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderProgram.h"
#include "engine/render/shading/PShaderProgramCode.h"
#include "engine/render/shading/PUtilityCg.h"
#include "engine/render/traversal/PRenderBatch.h"
#include "game/core/engine/cEngineObjects.h"
#include "game/core/assets/cShaderFiles.h"

using namespace VRDX;

namespace {

constexpr uint32_t CLEAR_COLOUR = 0x1;
constexpr uint32_t FILTER_NEAREST = 0;         // PTexture's filter codes: 0 nearest, 1 linear, 5 trilinear
constexpr uint32_t FILTER_LINEAR = 1;
constexpr uint32_t WRAP_CLAMP_TO_EDGE = 2;     // PTexture's wrap codes: 0 clamp, 1 repeat, 2 clamp to edge
constexpr int32_t GLOW_COUNT_INTERVAL = 8;     // frames between counts of a scene that glows
constexpr float HAZE_RISE = 0.0055555557f;     // one 180th of the screen upwards a frame
constexpr int32_t VARIANT_SKETCH = 2;          // its final reads the scene a few texels to the side too

struct cPassFiles {
    const char* vertex;
    const char* fragment;
};

// The eleven groups in load order: feedback, bloom blur 1 and 2, finals 0..4, clamp, the two composites, the
// plain final with the bloom.
const cPassFiles PASS_FILES[] = {
    {"FEEDBACK_VERT.CGV", "FEEDBACK.CGF"},
    {"BLOOM_VERT.CGV", "BLOOM_FRAG.CGF"},
    {"BLOOM_VERT.CGV", "BLOOM_FRAG.CGF"},
    {"FULLSCREEN_VERT.CGV", "FINAL_COMP.CGF"},
    {"FULLSCREEN_VERT.CGV", "FINAL_COMP_COMIC.CGF"},
    {"FULLSCREEN_VERT.CGV", "FINAL_COMP_TAKE_ON_ME.CGF"},
    {"FULLSCREEN_VERT.CGV", "FINAL_COMP.CGF"},
    {"FULLSCREEN_VERT.CGV", "FINAL_COMP_BANDW.CGF"},
    {"BLOOM_VERT.CGV", "BLOOM_FRAG_CLAMP.CGF"},
    {"BLOOM_VERT.CGV", "BLOOM_FRAG_COMPOSITE.CGF"},
    {"BLOOM_VERT.CGV", "BLUR_FRAG_COMPOSITE.CGF"},
    {"FULLSCREEN_VERT.CGV", "FINAL_COMP_BLOOM.CGF"},
};

// A Cg source that a compiler of the render interface takes up and cannot compile (an empty or damaged file):
// compiling is what fills a block's streams and parameters, so only a block that has none is asked again.
// Without such a compiler nobody can tell.
bool FailedToCompile(PShaderProgram* program) {
    PShaderProgramCode* code = program->findCode(&PShaderProgramCodeType::cgSource);
    if (code == nullptr || code->getStreamCount() != 0 || code->getParameterCount() != 0) {
        return false;
    }
    bool compiler = false;
    for (PCgHandler* handler = PCgHandler::getFirst(); handler != nullptr; handler = handler->getNext()) {
        compiler = compiler || handler->handlesCodeBlock(code);
    }
    return compiler && PUtilityCg::inspectCodeBlock(code) != PE_NO_ERROR;
}

// The program, or null (said in one line) when it is missing or does not compile: a pass drawn from a broken
// program would draw untextured white over the screen.
PShaderProgram* LoadProgram(PDatabase* database, const char* id, const char* file, uint32_t kind) {
    PResult result = PE_NO_ERROR;
    PShaderProgram* program = LoadGameProgram(database, id, file, kind, &result);
    if (program == nullptr) {
        VRDX::printf("cPostEffects: the program %s was not loaded: %s\n", file, PError::getErrorString(result));
    } else if (FailedToCompile(program)) {
        VRDX::printf("cPostEffects: the program %s does not compile (an empty or damaged file); its pass is not "
                     "drawn\n", file);
        program = nullptr;
    }
    return program;
}

// A pass that reads a target of its own size at the texel each fragment covers lands on the texel's centre
// only up to the rasteriser's rounding, and a linear filter then takes a 256th of the neighbour now and then:
// such reads are sampled nearest, which takes the texel alone (and is cheaper). A read shifted or bent off
// the centre (the haze, the blurs, the sketch look's edges) needs the linear filter; a target read both ways
// in one frame is switched before each pass.
void SampleTexelForTexel(PTexture* texture, bool texelForTexel) {
    if (texture != nullptr) {
        const uint32_t filter = texelForTexel ? FILTER_NEAREST : FILTER_LINEAR;
        texture->setMinFilter(filter);
        texture->setMagFilter(filter);
    }
}

} // namespace

PTexture* cPostEffects::MakeTarget(const char* name, uint32_t format) {
    PResult result = PE_NO_ERROR;
    char id[64];
    std::snprintf(id, sizeof(id), "post_%s", name);
    PTexture* texture = mpDatabase->createObject<PTexture>(id, &result);
    if (texture != nullptr) {
        result = texture->setFormat2D((uint32_t)mWidth, (uint32_t)mHeight, format, 0);
        texture->setAutomipmap(false);
        texture->setRenderTarget(true);
        // One level: sampled bilinear without the mipmap filter, which would pick that level anyway but makes
        // the rasteriser work out a level of detail for every pixel.
        texture->setMinFilter(FILTER_LINEAR);
    }
    if (texture == nullptr || result != PE_NO_ERROR) {
        VRDX::printf("cPostEffects: the render target %s was not made: %s\n", name, PError::getErrorString(result));
    }
    return texture;
}

PTexture* cPostEffects::LoadTexture(const char* path) {
    PResult result = PE_NO_ERROR;
    PTexture* texture = castTo<PTexture>(PFileParser::loadFile(path, mpDatabase, &result));
    if (texture == nullptr) {
        VRDX::printf("cPostEffects: the texture %s was not loaded: %s\n", path, PError::getErrorString(result));
        return nullptr;
    }
    texture->setAutomipmap(false);
    return texture;
}

// A quad over the whole screen: positions and texture coordinates both from (0, 0) to (1, 1); the full-screen
// programs turn the positions into clip space.
bool cPostEffects::MakeQuad() {
    const PStreamTypeId streams[] = {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex},
                                     {DATA_TYPE_FLOAT2, &PRenderDataType::st}};
    PResult result = PE_NO_ERROR;
    mpQuad = Extra::createRenderDataSource(mpDatabase, "post_fullScreenQuad", 4, 6, DATA_TYPE_USHORT,
                                           PRIMITIVE_TRIANGLES, 2, streams, &result);
    if (mpQuad == nullptr) {
        VRDX::printf("cPostEffects: the full-screen quad was not made: %s\n", PError::getErrorString(result));
        return false;
    }
    const float corners[4][5] = {{0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                                 {1.0f, 0.0f, 0.0f, 1.0f, 0.0f},
                                 {1.0f, 1.0f, 0.0f, 1.0f, 1.0f},
                                 {0.0f, 1.0f, 0.0f, 0.0f, 1.0f}};
    for (uint32_t i = 0; i < 4; i++) {
        std::memcpy(mpQuad->getStream(0)->getElementData() + i * 3 * sizeof(float), corners[i], 3 * sizeof(float));
        std::memcpy(mpQuad->getStream(1)->getElementData() + i * 2 * sizeof(float), corners[i] + 3,
                    2 * sizeof(float));
    }
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(mpQuad->getIndexSource()->getIndices(), triangles, sizeof(triangles));
    if (mpQuad->getIndexSource()->updateIndexRange() != PE_NO_ERROR) {
        return false;
    }
    mpPassNode = mpDatabase->createObject<PVisibleRenderNode>("post_passes", &result);
    return mpPassNode != nullptr;
}

bool cPostEffects::MakePass(int32_t pass, const char* vertexFile, const char* fragmentFile) {
    char id[64];
    std::snprintf(id, sizeof(id), "post_vertexProgram%d", (int)pass);
    PShaderProgram* vertex = LoadProgram(mpDatabase, id, vertexFile, PShaderProgramCode::KIND_VERTEX);
    std::snprintf(id, sizeof(id), "post_fragmentProgram%d", (int)pass);
    PShaderProgram* fragment = LoadProgram(mpDatabase, id, fragmentFile, PShaderProgramCode::KIND_FRAGMENT);
    if (vertex == nullptr || fragment == nullptr) {
        return false;
    }
    PResult result = PE_NO_ERROR;
    std::snprintf(id, sizeof(id), "post_cgShaderGroup%d", (int)pass);
    PShaderGroup* group = Extra::createShaderGroup(vertex, fragment, mpDatabase, id, &result);
    std::snprintf(id, sizeof(id), "post_sampleShader%d", (int)pass);
    PShaderInstance* shader = group != nullptr ? cShaderGroup::CreateInstance(group, mpDatabase, id, &result) : nullptr;
    if (shader == nullptr || mpQuad == nullptr || mpPassNode == nullptr ||
        (result = Extra::createRenderStreamInstance(mpPassNode, mpQuad, shader)) != PE_NO_ERROR) {
        VRDX::printf("cPostEffects: the pass %s / %s was not made: %s\n", vertexFile, fragmentFile,
                     PError::getErrorString(result));
        return false;
    }
    mpShaders[pass] = shader;
    mpInstances[pass] = mpPassNode->getRenderInstanceList();    // the builder puts the new one first
    return true;
}

bool cPostEffects::Load(PDatabase* database, int32_t width, int32_t height) {
    if (database == nullptr) {
        return false;
    }
    PDatabaseWriteLock lock(database->getId(), false);
    if (lock.get() == nullptr) {
        return false;
    }
    mpDatabase = database;
    mWidth = width > 0 ? width : 1;
    mHeight = height > 0 ? height : 1;
    // The colour targets hold their bytes in the order blue, green, red, alpha: the rasteriser draws a pass into
    // such a target with no depth target bound (as the chain's passes are drawn) by a faster path.
    mpFeedbackTarget = MakeTarget("pBufTex", TEXEL_UI8X4);
    mpSceneTarget = MakeTarget("rttFireTexture", TEXEL_UI8X4);
    mpDepthTarget = MakeTarget("DepthTexture", TEXEL_DEPTH24);
    mpBlurTargetA = MakeTarget("mpBlurredTextureA", TEXEL_UI8X4);
    mpBlurTargetB = MakeTarget("mpBlurredTextureB", TEXEL_UI8X4);
    mpBlurTargetC = MakeTarget("mpBlurredTextureC", TEXEL_UI8X4);
    mpCaptureTarget = MakeTarget("mpCaptureTexture", TEXEL_UI8X4);
    mpVignetteTarget = MakeTarget("mpVignetteTexture", TEXEL_UI8X4);
    mVignetteBaked = false;                     // a new target holds nothing until the next chain draws it
    SampleTexelForTexel(mpVignetteTarget, true);
    // The bloom's blur reads blur B column for column and the composite reads blur C texel for texel: no read
    // reaches past their edges, and the rasteriser wraps a coordinate into a target whose sides are no powers
    // of two at a price. The haze and the scene are read across their edges and wrap.
    if (mpBlurTargetB != nullptr && mpBlurTargetC != nullptr) {
        mpBlurTargetB->setWrapS(WRAP_CLAMP_TO_EDGE);
        mpBlurTargetC->setWrapS(WRAP_CLAMP_TO_EDGE);
        mpBlurTargetC->setWrapT(WRAP_CLAMP_TO_EDGE);
    }
    SampleTexelForTexel(mpBlurTargetC, true);   // read by the composites alone

    mpTurbulence = LoadTexture("file:ASSETS/GAMEDATA/SHADERS/TEXTURES/TURBULENCE.TGA");
    mpFireLookup = LoadTexture("file:ASSETS/GAMEDATA/SHADERS/TEXTURES/FIRE_LOOKUP.TGA");
    mpVignette = LoadTexture("file:ASSETS/GAMEDATA/SHADERS/TEXTURES/VIGNETTE.TGA");
    if (mpFireLookup != nullptr) {
        mpFireLookup->setMinFilter(0);
        mpFireLookup->setMagFilter(0);
        mpFireLookup->setWrapS(0);
        mpFireLookup->setWrapT(0);
    }

    (void)MakeQuad();
    for (int32_t pass = 0; pass < PASS_COUNT; ++pass) {
        (void)MakePass(pass, PASS_FILES[pass].vertex, PASS_FILES[pass].fragment);
    }
    SetTexture(PASS_FEEDBACK, "texture", mpSceneTarget);
    SetTexture(PASS_FEEDBACK, "turbulence", mpTurbulence);
    SetTexture(PASS_BLOOM_1, "texture", mpFeedbackTarget);
    SetTexture(PASS_BLOOM_2, "texture", mpBlurTargetA);
    for (int32_t variant = 0; variant < VARIANT_COUNT; ++variant) {
        SetTexture(PASS_FINAL_0 + variant, "screenbuffer", mpSceneTarget);
        SetTexture(PASS_FINAL_0 + variant, "texture", mpFeedbackTarget);
        SetTexture(PASS_FINAL_0 + variant, "fireLookup", mpFireLookup);
        SetTexture(PASS_FINAL_0 + variant, "vignette", mpVignette);
        mpFinalVignette[variant] = mpVignette;
    }
    SetTexture(PASS_CLAMP, "texture", mpSceneTarget);
    SetTexture(PASS_BLOOM_COMPOSITE, "texture", mpBlurTargetB);
    SetTexture(PASS_BLUR_COMPOSITE, "texture", mpBlurTargetB);
    SetTexture(PASS_FINAL_BLOOMED, "screenbuffer", mpSceneTarget);
    SetTexture(PASS_FINAL_BLOOMED, "bloom", mpBlurTargetC);
    SetTexture(PASS_FINAL_BLOOMED, "texture", mpFeedbackTarget);
    SetTexture(PASS_FINAL_BLOOMED, "fireLookup", mpFireLookup);
    SetTexture(PASS_FINAL_BLOOMED, "vignette", mpVignetteTarget);
    return true;
}

void cPostEffects::ResetParams() {
    mControls.variant = 0;
    mBlurMode = BLUR_MODE_BLOOM;
    mTime = 0.0f;
    mControls.sepia = 0.0f;
    mControls.bloomSubtractor = PVector3(0.5f);
    mControls.colourScale = PVector3(1.0f);
    mControls.sepiaChosen = false;
}

void cPostEffects::Update(float dt) {
    mTime += dt;
    const float s = mControls.bloomSubtractor.x + (0.5f - mControls.bloomSubtractor.x) * 0.05f;
    const PVector3& scale = mControls.colourScale;
    mControls.bloomSubtractor = PVector3(s * scale.x, s * scale.y, s * scale.z);
}

void cPostEffects::SetRenderInterface(PRenderInterface* renderInterface) {
    mpRenderInterface = renderInterface;
    BindScene();
}

void cPostEffects::BindScene() { BindTarget(mpSceneTarget, mpDepthTarget, mWidth, mHeight); }

void cPostEffects::BindTarget(PTexture* colour, PTexture* depth, int32_t width, int32_t height) {
    if (mpRenderInterface == nullptr) {
        return;
    }
    if (width != 0 && depth != nullptr) {
        (void)depth->setFormat2D((uint32_t)width, (uint32_t)height, TEXEL_DEPTH24, 0);
    }
    (void)mpRenderInterface->setRenderTarget(0, colour, 0, 0, 0);
    (void)mpRenderInterface->setDepthTarget(depth, 0, 0, 0);
}

void cPostEffects::SetVector(int32_t pass, const char* name, float x, float y, float z, float w) {
    if (mpShaders[pass] != nullptr) {
        const float value[4] = {x, y, z, w};
        (void)mpShaders[pass]->setParameterVector(name, value);
    }
}

void cPostEffects::SetFloat(int32_t pass, const char* name, float value) {
    if (mpShaders[pass] != nullptr) {
        (void)mpShaders[pass]->setParameterFloat(name, value);
    }
}

void cPostEffects::SetTexture(int32_t pass, const char* name, PTexture* texture) {
    if (mpShaders[pass] != nullptr && texture != nullptr) {
        (void)mpShaders[pass]->setParameterTexture(name, texture);
    }
}

// One pass over the whole target: depth test off, blended by source alpha.
void cPostEffects::DrawInstance(int32_t pass, const char* name) {
    if (mpInstances[pass] == nullptr) {
        return;
    }
    (void)Extra::renderRenderInstance(mpInstances[pass], mpRenderInterface, nullptr, 0xFFFFFFFFu, nullptr);
    if (mPassObserver != nullptr) {
        mPassObserver(mpPassObserverContext, name);
    }
}

// The vignette filtered up to the chain's size, drawn once by the blur composite with a blur of 0 (which gives
// its scene read back unchanged) over the same quad the finals draw: each pixel takes the filtered value the
// final's own read of the small vignette would take there, so a final at the chain's size reads the target
// texel for texel instead. Without the pass, the target or the vignette the finals read the small one.
void cPostEffects::BakeVignette() {
    if (mVignetteBaked || mpVignetteTarget == nullptr || mpVignette == nullptr ||
        mpInstances[PASS_BLUR_COMPOSITE] == nullptr) {
        return;
    }
    mVignetteBaked = true;
    SetVector(PASS_BLUR_COMPOSITE, "fUVOffset", 0.0f, 0.0f, 0.0f, 0.0f);
    SetTexture(PASS_BLUR_COMPOSITE, "texture", mpVignette);
    SetTexture(PASS_BLUR_COMPOSITE, "screenbuf", mpVignette);
    SetFloat(PASS_BLUR_COMPOSITE, "fBlurParameter", 0.0f);
    BindTarget(mpVignetteTarget, nullptr, 0, 0);
    (void)mpRenderInterface->setDepthTest(false, COMPARE_LESS);
    (void)mpRenderInterface->setBlend(false, BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
    (void)Extra::renderRenderInstance(mpInstances[PASS_BLUR_COMPOSITE], mpRenderInterface, nullptr, 0xFFFFFFFFu,
                                      nullptr);
    SetFloat(PASS_BLUR_COMPOSITE, "fBlurParameter", mControls.blurParameter);
}

// Bloom (or blur) over the scene, into the scene target.
void cPostEffects::DrawComposite(int32_t composite) {
    SetVector(composite, "fUVOffset", 0.0f, 0.0f, 0.0f, 0.0f);
    SetTexture(composite, "texture", mpBlurTargetC);
    SetTexture(composite, "screenbuf", mpSceneTarget);
    SampleTexelForTexel(mpSceneTarget, true);
    BindTarget(mpSceneTarget, nullptr, 0, 0);
    (void)mpRenderInterface->setDepthTest(false, COMPARE_LESS);
    (void)mpRenderInterface->setBlend(false, BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
    DrawInstance(composite, "composite");
}

// With a bloom pending, the plain looks at the chain's size read the scene, the bloom and the baked vignette
// texel for texel and add the bloom themselves, in the 8-bit steps of the composite's target, which gives what
// the composite and their own final give; any other final has the bloom composited into the scene first.
void cPostEffects::DrawFinal(PTexture* colour, PTexture* depth) {
    const int32_t variant = Variant();
    int32_t final = PASS_FINAL_0 + variant;
    BindTarget(colour, depth, 0, 0);
    // At the chain's size (the capture, a window of that size) the final reads texel for texel; a window of
    // another size scales the image, which needs the filter.
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rowSize = 0;
    const bool sameSize = mpRenderInterface->getViewportSize(&width, &height, &rowSize) == PE_NO_ERROR &&
                          width == (uint32_t)mWidth && height == (uint32_t)mHeight;
    if (mBloomPending) {
        if (sameSize && (variant == 0 || variant == 3) && mVignetteBaked &&
            mpInstances[PASS_FINAL_BLOOMED] != nullptr) {
            final = PASS_FINAL_BLOOMED;
        } else {
            DrawComposite(PASS_BLOOM_COMPOSITE);
            mBloomPending = false;
            BindTarget(colour, depth, 0, 0);
        }
    }
    SetFloat(final, "fSepia", variant == 0 ? mControls.sepia : 0.0f);
    SampleTexelForTexel(mpSceneTarget, sameSize && variant != VARIANT_SKETCH);
    SampleTexelForTexel(mpFeedbackTarget, sameSize);
    if (final != PASS_FINAL_BLOOMED) {
        PTexture* vignette = sameSize && mVignetteBaked ? mpVignetteTarget : mpVignette;
        if (mpFinalVignette[variant] != vignette) {
            SetTexture(final, "vignette", vignette);
            mpFinalVignette[variant] = vignette;
        }
    }
    (void)mpRenderInterface->setBlend(false, BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
    (void)mpRenderInterface->setDepthTest(false, COMPARE_LESS);
    DrawInstance(final, final == PASS_FINAL_BLOOMED ? "final with the bloom" : "final");
    (void)mpRenderInterface->setDepthTest(true, COMPARE_LESS);
    (void)mpRenderInterface->setDepthMask(true);
}

void cPostEffects::Render() {
    if (mpRenderInterface == nullptr || mpDatabase == nullptr) {
        return;
    }
    if (!CanCompose()) {
        BindTarget(nullptr, nullptr, 0, 0);     // the scene went to the back buffer itself (BeginScene)
        return;
    }
    PRenderInterface& ri = *mpRenderInterface;
    // The chain covers the whole window, whatever viewport the scene was drawn in.
    ri.setViewport(0, 0, mWidth, mHeight);
    ri.setScissor(0, 0, mWidth, mHeight);
    const auto blended = [&ri]() {
        (void)ri.setDepthTest(false, COMPARE_LESS);
        (void)ri.setBlend(true, BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
    };
    // The composite writes alpha 1 and so would blend to itself; the bloom's targets are read for their colour
    // only, so the clamp and the bloom blur need no blending either: these are drawn without reading the target
    // back.
    const auto opaque = [&ri]() {
        (void)ri.setDepthTest(false, COMPARE_LESS);
        (void)ri.setBlend(false, BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
    };
    if (!mFeedbackCleared) {
        mFeedbackCleared = true;
        (void)ri.setDepthTest(false, COMPARE_LESS);
        BindTarget(mpFeedbackTarget, nullptr, 0, 0);
        ri.setClearColour(0.0f, 0.0f, 0.0f, 0.0f);
        (void)ri.clear(CLEAR_COLOUR);
        BakeVignette();
    }

    // 1. The bright pass's subtractor.
    const PVector3& subtractor = mControls.bloomSubtractor;
    if (Variant() == 3) {
        SetVector(PASS_CLAMP, "vBloomSubtractor", 1.0f, 0.0f, 1.0f, 0.0f);
    } else if (mBlurMode == BLUR_MODE_BLUR) {
        SetVector(PASS_CLAMP, "vBloomSubtractor", 0.0f, 0.0f, 0.0f, 0.0f);
        SetFloat(PASS_BLUR_COMPOSITE, "fBlurParameter", mControls.blurParameter);
    } else {
        SetVector(PASS_CLAMP, "vBloomSubtractor", subtractor.x, subtractor.y, subtractor.z, 0.0f);
    }
    SetVector(PASS_CLAMP, "fUVOffset", 0.0f, 0.0f, 0.0f, 0.0f);
    // 2. The clamp into blur B. While the last counted frame had nothing glowing, and every
    // GLOW_COUNT_INTERVAL frames otherwise, it is drawn over black with an alpha test that lets only glowing
    // pixels through, and they are counted: with none, the bloom is black and the composite would give the
    // scene back, so neither is drawn. A count waits for the draws before it, so a scene that glows is not
    // counted every frame; the frame is the same either way.
    SampleTexelForTexel(mpSceneTarget, true);
    BindTarget(mpBlurTargetB, nullptr, 0, 0);
    opaque();
    uint64_t glowing = 1;
    if (mpInstances[PASS_CLAMP] != nullptr && (!mGlowing || mFramesToCount == 0)) {
        ri.setClearColour(0.0f, 0.0f, 0.0f, 0.0f);
        (void)ri.clear(CLEAR_COLOUR);
        (void)ri.setAlphaTest(true, COMPARE_GREATER, 0.0f);
        const bool counting = ri.beginSampleCount() == PE_NO_ERROR;
        DrawInstance(PASS_CLAMP, "bright pass, counted");
        if (counting && ri.endSampleCount(&glowing) != PE_NO_ERROR) {
            glowing = 1;
        }
        (void)ri.setAlphaTest(false, COMPARE_ALWAYS, 0.0f);
        mGlowing = glowing != 0;
        mFramesToCount = GLOW_COUNT_INTERVAL;
    } else {
        DrawInstance(PASS_CLAMP, "bright pass");
        mFramesToCount = mFramesToCount > 0 ? mFramesToCount - 1 : 0;
    }
    const bool bloom = glowing != 0;
    // 3. Blur B blurred into blur C.
    if (bloom) {
        SetVector(PASS_BLOOM_1, "fUVOffset", 0.0f, 0.0f, 0.0f, 0.0f);
        SetTexture(PASS_BLOOM_1, "texture", mpBlurTargetB);
        BindTarget(mpBlurTargetC, nullptr, 0, 0);
        opaque();
        DrawInstance(PASS_BLOOM_1, "bloom blur");
    }
    // 4. The scene over the haze buffer.
    SetVector(PASS_FEEDBACK, "fUVOffset", std::sin(0.3f * mTime) / 400.0f, -0.5f * mTime, 0.0f, 0.0f);
    SampleTexelForTexel(mpSceneTarget, false);
    BindTarget(mpFeedbackTarget, nullptr, 0, 0);
    (void)ri.setDepthMask(false);
    blended();
    DrawInstance(PASS_FEEDBACK, "haze feedback");
    // 5, 6. The haze blurred into itself, shifted up and sideways.
    const float wobble =
        (std::sin(1.3f * mTime) * 0.35f + std::sin(0.2f * mTime) * 0.5f + std::sin(2.5f * mTime) * 0.15f) / 400.0f;
    SetVector(PASS_BLOOM_1, "fUVOffset", wobble, -HAZE_RISE, 0.0f, 0.0f);
    SetVector(PASS_BLOOM_2, "fUVOffset", wobble, -HAZE_RISE, 0.0f, 0.0f);
    SetTexture(PASS_BLOOM_1, "texture", mpFeedbackTarget);
    SampleTexelForTexel(mpFeedbackTarget, false);
    BindTarget(mpBlurTargetA, nullptr, 0, 0);
    blended();
    DrawInstance(PASS_BLOOM_1, "haze blur 1");
    BindTarget(mpFeedbackTarget, nullptr, 0, 0);
    blended();
    DrawInstance(PASS_BLOOM_2, "haze blur 2");
    // 7. Bloom (or blur) over the scene; the bloom's composite is left to the final (which may draw it with
    // its own).
    mBloomPending = bloom && mBlurMode != BLUR_MODE_BLUR;
    if (bloom && mBlurMode == BLUR_MODE_BLUR) {
        DrawComposite(PASS_BLUR_COMPOSITE);
    }
    // 8. The final image onto the back buffer; 9. into the capture when asked.
    DrawFinal(nullptr, nullptr);
    if (mControls.captureRequested) {
        Capture();
        mControls.captureRequested = false;
    }
    mBloomPending = false;
}

// The back buffer holds the final image at the chain's size when the window is that size: it is copied into
// the capture (the finals write alpha 1, which a back buffer without alpha gives back too). A window of
// another size holds the image scaled, so the final is drawn into the capture again at the capture's size.
void cPostEffects::Capture() {
    if (mpCaptureTarget == nullptr) {
        return;
    }
    PRenderInterface& ri = *mpRenderInterface;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rowSize = 0;
    // The first use makes the capture's texture, as binding it as a target would.
    const bool sameSize = ri.getViewportSize(&width, &height, &rowSize) == PE_NO_ERROR &&
                          width == (uint32_t)mWidth && height == (uint32_t)mHeight &&
                          mpCaptureTarget->getBoundData(&ri) != nullptr;
    if (sameSize && ri.copyFramebufferToTexture(mpCaptureTarget, 0) == PE_NO_ERROR) {
        return;
    }
    DrawFinal(mpCaptureTarget, mpDepthTarget);
    BindTarget(nullptr, nullptr, 0, 0);
}
