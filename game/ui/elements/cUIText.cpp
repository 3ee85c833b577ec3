/*
 * Turns a UTF-16 string and a style into coloured, textured triangles, with images laid over the
 * places of button codes. Create and SetText count quads and codes, then measure. Render asks
 * NeedsLayout whether anything visible has changed, and if so LayOut walks the string with a pen,
 * fills the vertex list and uploads it to three streams. The draw goes to an open batch or
 * straight out, followed by the icon images. Counting and layout must parse codes alike, since the
 * counts size the vertex list. Strings and styles are held by pointer, so they must outlive their
 * use here.
 */
#include "game/ui/elements/cUIText.h"

#include <algorithm>
#include <cstring>

#include "engine/builders/PGeneratedGeometry.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PUniqueName.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PSegmentSet.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/interface/PPrimitive.h"
#include "engine/render/shading/PRenderStateNames.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderGroupPass.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderProgramCode.h"
#include "game/ui/elements/cFont.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/cUIReleaseQueue.h"
#include "game/ui/elements/cUITransformStack.h"

using namespace VRDX;

namespace {

// The icon codes in icon order; "L1" and "L2" swap with a pad in use.
const char16_t ICON_CODES[16][3] = {u"/T", u"/O", u"/S", u"/X", u"/D", u"/U", u"/L", u"/R",
                                    u"L1", u"L2", u"R1", u"R2", u"L3", u"R3", u"#L", u"#R"};

// The atlas cell of each icon: u0, v bottom, u1, v top (v = 1 at the top).
const float ICON_CELLS[16][4] = {
    {0.0f, 0.75f, 0.25f, 1.0f},  {0.25f, 0.75f, 0.5f, 1.0f},  {0.5f, 0.75f, 0.75f, 1.0f}, {0.75f, 0.75f, 1.0f, 1.0f},
    {0.0f, 0.5f, 0.25f, 0.75f},  {0.25f, 0.5f, 0.5f, 0.75f},  {0.75f, 0.5f, 1.0f, 0.75f}, {0.5f, 0.5f, 0.75f, 0.75f},
    {0.0f, 0.25f, 0.25f, 0.5f},  {0.25f, 0.25f, 0.5f, 0.5f},  {0.5f, 0.25f, 0.75f, 0.5f}, {0.75f, 0.25f, 1.0f, 0.5f},
    {0.75f, 0.0f, 1.0f, 0.25f},  {0.25f, 0.0f, 0.5f, 0.25f},  {0.5f, 0.0f, 0.75f, 0.25f}, {0.0f, 0.0f, 0.25f, 0.25f},
};

// The local owner takes the object and deletes it when the function ends. The caller's pointer is
// null by then, so it cannot be used or deleted again.
template <typename T> void DeleteObject(T*& object) {
    POwner<T> owned(object);
    object = nullptr;
}

constexpr char16_t LINE_FEED = 10;
constexpr char16_t SPACE = 32;

// Pulse and flash share one ramp: up to 1 at half the duration, down again after.
float Ramp(float elapsed, float duration) {
    // The duration must be above 0, because half of it is the divisor. For a duration of 2, an
    // elapsed time of 0.5 gives 0.5, 1 gives 1 and 1.5 gives 0.5 again.
    const float half = duration * 0.5f;
    return half >= elapsed ? elapsed / half : 1.0f - (elapsed - half) / half;
}

} // namespace

cUIText::cUIText() = default;

// Releasing here also takes the text out of the release queue, which would otherwise keep a
// pointer to a dead object.
cUIText::~cUIText() {
    ReleaseResources();
}

// Pointers and the queue slot are forgotten, not released, so a text that was created needs
// ReleaseResources first. Fields left alone here, such as the wrap width and the ramps, are set by
// Create.
void cUIText::Reset() {
    mDisabled = 0;
    mpNext = mpPrevious = nullptr;
    mPosition.x = mPosition.y = 0.0f;
    mWidth = 0.0f;
    mId = -1;
    mIcons = 0;
    mAlpha = 1.0f;
    mpStyle = nullptr;
    mpText = nullptr;
    mItemCount = 0;
    mAlignment = ALIGN_NONE;
    mLineCount = 0;
    mIconCodeCount = 0;
    mLargeIcons = 0;
    mFlag = 0;
    mCreated = false;
    mDatabase = 0;
    mpSegmentSet = nullptr;
    mpDataSource = nullptr;
    mpShaderGroup = nullptr;
    mpShaderInstance = nullptr;
    mpPageTexture = nullptr;
    mpRenderInstance = nullptr;
    mVertexCapacity = 0;
    mQueued = false;
    mpIconAtlas = nullptr;
    mIconAlpha = 1.0f;
    mIconsOwed = false;
    mIconImagesMade = 0;
    for (cUIImage& image : mIconImages) {
        image.Reset();
    }
}

// The point is kept twice: layout and NeedsLayout work from mPosition, while GetPositionPixels
// answers from the anchor. The next Render sees the moved position and lays out again.
void cUIText::SetPositionPixels(const PVector4& pixels) {
    mPosition.x = pixels.x * TO_NORMAL_X;
    mPosition.y = pixels.y * TO_NORMAL_Y;
    mAnchorX = mPosition.x;
    mAnchorY = mPosition.y;
    OnLayoutChanged();
}

PVector4 cUIText::GetPositionPixels() const {
    return PVector4(mAnchorX * VIRTUAL_WIDTH, mAnchorY * VIRTUAL_HEIGHT, 0.0f, 0.0f);
}

float cUIText::GetStyleSize() const {
    return mpStyle != nullptr ? mpStyle->GetSize() : 0.0f;
}

void cUIText::Create(float x, float y, const char16_t* text, cTextStyleBase* style, int32_t alignment, float wrapWidth,
                     bool doNotQueue, bool icons, bool flag, bool largeIcons, bool menuAtlas) {
    Create(PVector4(x, y, 0.0f, 0.0f), text, style, alignment, wrapWidth, doNotQueue, icons, flag, largeIcons,
           menuAtlas);
}

// Puts the text into a drawable state, reusing render objects that still exist. Counting comes
// first because measuring, wrapping and the vertex list depend on it. Without a database or a
// shader instance the fields are still set and measured, but nothing is drawn.
void cUIText::Create(const PVector4& pixels, const char16_t* text, cTextStyleBase* style, int32_t alignment,
                     float wrapWidth, bool doNotQueue, bool icons, bool flag, bool largeIcons, bool menuAtlas) {
    mpNext = mpPrevious = nullptr;
    mPosition.x = pixels.x * TO_NORMAL_X;
    mPosition.y = pixels.y * TO_NORMAL_Y;
    mVisible = 1;
    mAnchorX = mPosition.x;
    mAnchorY = mPosition.y;
    mpText = text;
    mpStyle = style;
    mAlignment = alignment;
    mAlpha = 1.0f;
    mWrapWidth = wrapWidth * TO_NORMAL_X;
    mIcons = icons ? 1 : 0;
    mFlag = flag ? 1 : 0;
    mLargeIcons = largeIcons ? 1 : 0;
    mMenuAtlas = menuAtlas ? 1 : 0;
    mPulseActive = mFlashActive = false;
    mPulseDuration = mPulseElapsed = 0.0f;
    mFlashAmount = mFlashElapsed = mFlashDuration = mLayoutFlashAmount = 0.0f;
    if (mIcons != 0) {
        // The atlas is the one in force now; the images are made with it when an icon code first needs them.
        cUITextEnvironment* environment = cUIDrawContext::Get().textEnvironment;
        mpIconAtlas = environment != nullptr ? environment->GetIconAtlas(menuAtlas) : nullptr;
        mIconAlpha = 1.0f;
        mIconsOwed = true;
        mIconImagesMade = 0;
    }
    CountItems(mpText, &mItemCount, &mIconCodeCount);
    MakeIconImagesIfUsed();
    // Cleared so that NeedsLayout asks for a layout even if text, colours and position equal those
    // of an earlier creation.
    mCreated = false;

    // The key is looked up once and survives ReleaseResources, so creating the text again goes
    // back to the same database; Reset clears it.
    if (mDatabase == 0) {
        mDatabase = cUIDrawContext::Get().Database();
    }
    // The lock lasts to the end of the function, since the page texture and the geometry below
    // also change objects in the database.
    PDatabaseWriteLock lock(mDatabase, false);
    PDatabase* database = mDatabase != 0 ? lock.get() : nullptr;
    if (database != nullptr) {
        (void)MakeRenderObjects();
    }
    if (mpStyle == nullptr) {
        mWidth = 0.0f;
        OnLayoutChanged();
    } else {
        // The width must be set before the lines are counted, because WrapsAt builds its estimate
        // from mWidth.
        mWidth = MeasureWidth(mpText, Length());
        mLineCount = CountLines();
        OnLayoutChanged();
        SetPageTexture();
        // An empty text gets no geometry yet. mCreated stays false and a later BuildGlyphs makes
        // it.
        if (mItemCount != 0) {
            CreateGeometry();
        }
    }
    if (mpShaderInstance == nullptr) {
        mId = -1;                               // nothing to draw with: not queued
    } else if (!doNotQueue && !mQueued) {
        // A text already in the queue keeps its slot, as a second entry would have it released
        // twice. A full queue answers -1, and the text then stays unqueued.
        mId = cUIReleaseQueue::Get().Add(this);
        mQueued = mId >= 0;
    } else if (doNotQueue && !mQueued) {
        mId = -1;
    }
}

// Only counts and measures; the next Render finds the changed characters and builds the glyphs. A
// caller that rewrites its buffer in place must call this again, because the layout relies on the
// counts taken here.
void cUIText::SetText(const char16_t* text) {
    mpText = text;
    CountItems(mpText, &mItemCount, &mIconCodeCount);
    MakeIconImagesIfUsed();
    if (mpStyle == nullptr) {
        mWidth = 0.0f;
    } else {
        mWidth = MeasureWidth(mpText, Length());
        mLineCount = CountLines();
    }
    OnLayoutChanged();
}

// Lays out at once, unlike SetText, because NeedsLayout does not compare font or size. With no
// text yet the style is only stored, and a later SetText or Create does the measuring.
void cUIText::SetStyle(cTextStyleBase* style) {
    mpStyle = style;
    if (mpText == nullptr) {
        return;
    }
    CountItems(mpText, &mItemCount, &mIconCodeCount);
    MakeIconImagesIfUsed();
    mWidth = mpStyle != nullptr ? MeasureWidth(mpText, Length()) : 0.0f;
    mLineCount = mpStyle != nullptr ? CountLines() : mLineCount;
    OnLayoutChanged();
    (void)BuildGlyphs();
    SetPageTexture();
}

void cUIText::SetAlignment(int32_t alignment) {
    mAlignment = alignment;
    OnLayoutChanged();
}

// A restart during a running fade begins again from alpha 0 at the next update. The duration must
// be above 0 for Ramp.
void cUIText::StartFade(float duration) {
    mPulseDuration = duration;
    mPulseElapsed = 0.0f;
    mPulseActive = true;
}

void cUIText::StartFlash(float duration) {
    mFlashDuration = duration;
    mFlashElapsed = 0.0f;
    mFlashActive = true;
}

// Advances the two ramps and leaves the vertices to Render. The fade writes its alpha to the icon
// images and to mIconAlpha, so an image made later starts with the same alpha as the rest. When a
// fade ends the last alpha stays.
void cUIText::Update(float dt) {
    if (mPulseActive) {
        mPulseElapsed += dt;
        mAlpha = Ramp(mPulseElapsed, mPulseDuration);
        mIconAlpha = mAlpha;
        for (cUIImage& image : mIconImages) {
            image.SetAlpha(mAlpha);
        }
        if (mPulseDuration < mPulseElapsed) {
            mPulseActive = false;
            mPulseElapsed = 0.0f;
        }
    }
    if (mFlashActive) {
        mFlashElapsed += dt;
        mFlashAmount = Ramp(mFlashElapsed, mFlashDuration);
        if (mFlashDuration < mFlashElapsed) {
            mFlashActive = false;
            mFlashElapsed = 0.0f;
            // The last layout during the flash recorded its own amount. Setting 0 here makes the
            // two differ, so NeedsLayout asks for one more layout, which brings back the style's
            // colours.
            mFlashAmount = 0.0f;
        }
    }
    for (cUIImage& image : mIconImages) {
        image.Update(dt);
    }
}

// Decides by comparing the present state with the copies LayOut stored. Exact float comparison
// works because those copies are plain assignments of the same values, so an unchanged text
// compares equal.
bool cUIText::NeedsLayout() const {
    // Geometry made (again) by Create holds nothing yet, whatever an earlier creation laid out.
    if (!mCreated && mpStyle != nullptr) {
        return true;
    }
    // A flash changes the colours from update to update, so it forces a layout each time. Without
    // a style and without a flash the answer is false.
    if (mFlashActive || mpStyle == nullptr) {
        return mFlashActive;
    }
    const float alpha = mpStyle->GetAlpha();
    // Red, green and blue are compared with the laid-out colour, while the style's alpha is
    // compared with that colour's fourth component.
    auto differs = [alpha](const PVector4& style, const PVector4& laid) {
        return style.x != laid.x || style.y != laid.y || style.z != laid.z || alpha != laid.w;
    };
    if (differs(mpStyle->PeekColour(0), mLayoutColour0) || differs(mpStyle->PeekColour(1), mLayoutColour1)) {
        return true;
    }
    // Compares characters, not pointers, so new contents at the same address are noticed. A null
    // text matches only an empty layout.
    if (mpText == nullptr ? !mLayoutText.empty() : mLayoutText != mpText) {
        return true;
    }
    return mPosition.x != mLayoutX || mPosition.y != mLayoutY || mFlashAmount != mLayoutFlashAmount;
}

void cUIText::Render() {
    if (mpStyle != nullptr) {
        const float styleAlpha = mpStyle->GetAlpha();
        // A style can serve several texts, so this text's alpha is lent to it only for the
        // comparison and the layout, and the style's own alpha is put back before drawing.
        mpStyle->SetAlpha(mAlpha);
        if (NeedsLayout()) {
            (void)BuildGlyphs();
        }
        mpStyle->SetAlpha(styleAlpha);
        if (mpRenderInstance != nullptr && mpShaderInstance != nullptr && mItemCount != 0) {
            // The batch gets the first chance. If it takes the glyphs, the transform travels in
            // its key; otherwise the rows go to this text's shader instance and it is drawn right
            // away.
            if (!AddToBatch()) {
                float rows[4][4];
                cUIImage::TransformRows(cUITransformStack::Get().GetComposite(), rows);
                static const char* const ROW_NAMES[4] = {"lTransform0", "lTransform1", "lTransform2",
                                                         "lTransform3"};
                for (int r = 0; r < 4; ++r) {
                    (void)mpShaderInstance->setParameterVector(ROW_NAMES[r], rows[r]);
                }
                cUIDrawContext::Get().DrawAtOnce(mpRenderInstance, mpShaderInstance);
            }
        }
    }
    // Icons come after the glyphs, and only slots that the current text uses are drawn. A slot
    // filled by an earlier, longer text keeps its image but stays unseen.
    for (int32_t i = 0; i < mIconCodeCount && i < ICON_IMAGES; i++) {
        mIconImages[i].Render();
    }
}

// The glyphs to the open batch with what the programs would be given: the page the shader instance holds, the
// stroke colour of the last layout (every layout sets it) and the transform rows.
bool cUIText::AddToBatch() {
    cUIDrawBatch& batch = cUIDrawContext::Get().batch;
    cUIDrawKey key;
    // A false answer here is no error: Render then draws the text by itself.
    if (!batch.IsOpen() || mpPageTexture == nullptr || !cUIDrawKey::FromGroup(mpShaderGroup, &key)) {
        return false;
    }
    key.texture = mpPageTexture;
    cUIImage::TransformRows(cUITransformStack::Get().GetComposite(), key.rows);
    // The stroke colour is a program constant and not part of the vertices, so the key has to
    // carry it.
    key.constantName = "strokeCol";
    key.constantSize = 4;
    key.constant[0] = mLayoutOutline.x;
    key.constant[1] = mLayoutOutline.y;
    key.constant[2] = mLayoutOutline.z;
    key.constant[3] = mLayoutOutline.w;
    // If larger streams could not be made, the vertex list is longer than what they hold. The
    // smaller number keeps the batch within the data source.
    const uint32_t vertices = (uint32_t)std::min<size_t>(mVertices.size(), mVertexCapacity);
    return batch.Add(key, mpDataSource, vertices, false);
}

// Gives back the icon images, the database objects and the queue slot. Text, style and database
// key remain, so Create can build everything again.
void cUIText::ReleaseResources() {
    mIconsOwed = false;                         // what the last Create owed goes with the rest
    if (mIcons != 0) {
        for (cUIImage& image : mIconImages) {
            image.ReleaseResources();
        }
    }
    {
        PDatabaseWriteLock lock(mDatabase, false);
        if (mDatabase != 0 && lock.get() != nullptr) {
            // Dependent objects go first: the geometry was made with the shader instance, and the
            // instance refers to the group.
            ReleaseGeometry();
            DeleteObject(mpShaderInstance);
            DeleteObject(mpShaderGroup);
        }
    }
    // Without the database the objects went with it.
    mpSegmentSet = nullptr;
    mpDataSource = nullptr;
    mpRenderInstance = nullptr;
    mpShaderInstance = nullptr;
    mpPageTexture = nullptr;
    mpShaderGroup = nullptr;
    mVertexCapacity = 0;
    if (mQueued) {
        // The slot number is current even if other elements have left the queue, because Remove
        // gives a moved element its new id.
        cUIReleaseQueue::Get().Remove(mId, this);
        mId = -1;
        mQueued = false;
    }
    mCreated = false;
}

// The icon images the last Create owes, made as it would have made them (with the atlas then in force, at the
// alpha a fade has left on them since), each once its text holds that many icon codes: the layout places icon k
// in slot k, and only the slots below the count draw. Most texts made with icons never show one, few show more
// than two, and each image is a shader group, an instance and geometry in the interface's database.
void cUIText::MakeIconImagesIfUsed() {
    if (!mIconsOwed || mIconCodeCount == 0) {
        return;
    }
    MakeIconImages(mIconCodeCount < ICON_IMAGES ? mIconCodeCount : ICON_IMAGES);
}

// Continues from the images already made. If one exists and a new text has three codes, only the
// second and third are created.
void cUIText::MakeIconImages(int32_t count) {
    for (; mIconImagesMade < count; mIconImagesMade++) {
        cUIImage& image = mIconImages[mIconImagesMade];
        image.Create(PVector4(320.0f, 280.0f, 0.0f, 0.0f), PVector4(40.0f, 40.0f, 0.0f, 0.0f), mpIconAtlas, 1,
                     0, 1);
        image.SetAlpha(mIconAlpha);
    }
    // While some slots are still unmade the debt stays open, so a later text with more codes can
    // add the rest.
    mIconsOwed = mIconImagesMade < ICON_IMAGES;
}

// A caller may ask for a slot the text has not needed, so the remaining images are made first. The
// index must be a valid slot; it is not checked.
cUIImage& cUIText::GetIconImage(int32_t index) {
    if (mIconsOwed) {
        MakeIconImages(ICON_IMAGES);
    }
    return mIconImages[index];
}

void cUIText::Refresh() {
    for (cUIImage& image : mIconImages) {
        image.Refresh();
    }
}

// ---------------------------------------------------------------------------
// Render objects (the caller holds the database's writer lock)

bool cUIText::MakeRenderObjects() {
    // Makes only what is missing, so a second Create without a release keeps its group and
    // instance. The two programs are held by the draw context and shared between texts.
    PDatabase* database = PLinkResolver::findDatabase(mDatabase);
    cUIDrawContext& context = cUIDrawContext::Get();
    if (database == nullptr ||
        !cUIDrawContext::LoadProgram(database, &context.textVertexProgram, "textVertexProgram", VERTEX_PROGRAM,
                                     PShaderProgramCode::KIND_VERTEX) ||
        !cUIDrawContext::LoadProgram(database, &context.textFragmentProgram, "textFragmentProgram",
                                     FRAGMENT_PROGRAM, PShaderProgramCode::KIND_FRAGMENT)) {
        return false;
    }
    PResult result = PE_NO_ERROR;
    if (mpShaderGroup == nullptr) {
        PUniqueName groupName(database, "cgShaderGroup");
        mpShaderGroup = groupName.getName() != nullptr
                            ? Extra::createShaderGroup(context.textVertexProgram, context.textFragmentProgram,
                                                       database, groupName.getName(), &result)
                            : nullptr;
    }
    if (mpShaderGroup != nullptr && mpShaderInstance == nullptr) {
        PUniqueName instanceName(database, "sampleShader");
        // The owner deletes the new instance if it cannot be tied to the group. The member is set
        // only after that has worked, so a non-null mpShaderInstance always has a group.
        POwner<PShaderInstance> instance(instanceName.getName() != nullptr
                                             ? database->createObject<PShaderInstance>(instanceName.getName(), &result)
                                             : nullptr);
        if (instance != nullptr && instance->setShaderGroup(mpShaderGroup) == PE_NO_ERROR) {
            mpShaderInstance = instance.release();
        }
    }
    if (mpShaderInstance == nullptr) {
        return false;
    }
    ApplyRenderState();
    return true;
}

void cUIText::ApplyRenderState() {
    PShaderGroupPass* pass = mpShaderGroup->getPass(0);
    if (pass == nullptr) {
        return;
    }
    // The new colour is weighted by its alpha and the old one by the remainder. The alpha test
    // lets every pixel pass, the target's alpha channel is left alone, and with depth test and
    // depth writes off the draw order alone decides what is on top.
    pass->setBlend(true, BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
    pass->setAlphaTest(true, COMPARE_ALWAYS, 0.0f);
    pass->setColorMask(true, true, true, false);
    pass->setDepthTest(false, COMPARE_LESS);
    pass->setDepthMask(false);
}

void cUIText::SetPageTexture() {
    const cFont* font = mpStyle != nullptr ? mpStyle->GetFont() : nullptr;
    if (mpShaderInstance != nullptr && font != nullptr && font->GetPageTexture() != nullptr) {
        if (mpShaderInstance->setParameterTexture("textureMap", font->GetPageTexture()) == PE_NO_ERROR) {
            // Recorded only when the instance accepted the texture, so the batch key and a direct
            // draw use the same page.
            mpPageTexture = font->GetPageTexture();
        }
        (void)mpShaderInstance->updateSortKey();
    }
}

bool cUIText::MakeGeometry(PDatabase* database, uint32_t vertices) {
    const bool made = cUIDrawContext::MakeGeometry(database, "RenderDataSource", "RenderInstance", vertices,
                                                   PRIMITIVE_TRIANGLES, mpShaderInstance, mpRenderInstance,
                                                   mpSegmentSet, mpDataSource);
    if (mpDataSource == nullptr || mpShaderInstance == nullptr) {
        return false;
    }
    // Upload and AddToBatch take this as the limit of the streams, so it is set only once a data
    // source exists.
    mVertexCapacity = vertices;
    return made;
}

void cUIText::ReleaseGeometry() {
    cUIDrawContext::DeleteGeometry(mpRenderInstance, mpSegmentSet, mpDataSource);
    // With the capacity at 0, a failed attempt to make new geometry leaves nothing for Upload or
    // AddToBatch to use.
    mVertexCapacity = 0;
}

// The layout's vertices into the three streams; past them, degenerate vertices at the origin.
void cUIText::Upload() {
    for (uint32_t stream = 0; mpDataSource != nullptr && stream < 3; stream++) {
        PRenderStream* renderStream = mpDataSource->getStream(stream);
        PDataBlock* block = renderStream != nullptr ? renderStream->getDataBlock() : nullptr;
        // A stream without memory, or with fewer elements than the capacity, is skipped so that
        // the loop below cannot write past its end.
        if (block == nullptr || block->getData() == nullptr || block->getElementCount() < mVertexCapacity) {
            continue;
        }
        const PStreamDescriptor* descriptor = block->getStream(0);
        // Positions and texture coordinates take two floats, colours take four.
        const uint32_t floats = stream == 2 ? 4 : 2;
        // Runs over the whole capacity because a direct draw is given no vertex count. After a
        // change from 10 items to 4, 24 vertices are written and the other 36 are zeroed, so no
        // old glyphs remain.
        for (uint32_t vertex = 0; vertex < mVertexCapacity; vertex++) {
            float* out = (float*)(block->getData() + descriptor->offset + vertex * descriptor->stride);
            if (vertex >= mVertices.size()) {
                std::memset(out, 0, floats * sizeof(float));
                continue;
            }
            const cTextVertex& v = mVertices[vertex];
            const float values[3][4] = {{v.x, v.y, 0.0f, 0.0f}, {v.u, v.v, 0.0f, 0.0f}, {v.r, v.g, v.b, v.a}};
            std::memcpy(out, values[stream], floats * sizeof(float));
        }
        block->markBoundDataDirty(true, false);
    }
}

// ---------------------------------------------------------------------------
// Layout

float cUIText::Aspect() const {
    return cUIDrawContext::Get().ViewportAspect();
}

int32_t cUIText::Length() const {
    int32_t length = 0;
    while (mpText != nullptr && mpText[length] != 0) {
        length++;
    }
    return length;
}

// Answers the icon index of the two characters at i, or -1. Testing text[i] before text[i + 1]
// keeps the read inside the string. Once ICON_IMAGES codes have been found, further ones count as
// plain characters, which also bounds the icon slots LayOut uses.
int32_t cUIText::CodeAt(const char16_t* text, int32_t i, int32_t codesBefore) {
    if (text == nullptr || codesBefore >= ICON_IMAGES || text[i] == 0 || text[i + 1] == 0) {
        return -1;
    }
    for (int32_t icon = 0; icon < 16; icon++) {
        if (text[i] == ICON_CODES[icon][0] && text[i + 1] == ICON_CODES[icon][1]) {
            cUITextEnvironment* environment = cUIDrawContext::Get().textEnvironment;
            const bool swap = (icon == 8 || icon == 9) && environment != nullptr && environment->SwapShoulderCodes();
            // 17 - icon exchanges 8 and 9. The swap changes which icon is shown and never whether
            // there is one, so counts taken before a pad change remain valid.
            return swap ? 17 - icon : icon;
        }
    }
    return -1;
}

int32_t cUIText::ParseButtonCode(int32_t i, int32_t codesBefore) const {
    return CodeAt(mpText, i, codesBefore);
}

// An icon code is two characters but one item, and each item becomes one quad. For "/X OK" the
// length is 5 with 1 code, which gives 4 items and so 24 vertices. LayOut adds items and codes to
// get the length of 5 back.
void cUIText::CountItems(const char16_t* text, int32_t* items, int32_t* iconCodes) {
    int32_t length = 0;
    while (text != nullptr && text[length] != 0) {
        length++;
    }
    int32_t codes = 0;
    for (int32_t i = 0; i + 1 < length; i++) {
        if (CodeAt(text, i, codes) >= 0) {
            codes++;
            i++;
        }
    }
    *iconCodes = codes;
    *items = length - codes;
}

// Pen movement for one character as a fraction of the screen width. Font units are scaled so that
// one line height equals the style's size, and the aspect factor turns that vertical fraction into
// a horizontal one. With s at 0.05, a line height of 32, aspect 0.75, an advance of 16 and no
// kerning, the result is 0.01875. A missing font or glyph gives 0.
float cUIText::Advance(char16_t c, char16_t next, bool hasNext, bool lowByte) const {
    const cFont* font = mpStyle != nullptr ? mpStyle->GetFont() : nullptr;
    cFontChar glyph;
    if (font == nullptr || font->IsEmpty() || !font->GetChar(lowByte ? (c & 0xff) : c, &glyph)) {
        return 0.0f;
    }
    const float s = mpStyle->GetSize() * TO_NORMAL_Y;
    const float k = hasNext ? font->GetKerning(c, next) : 0.0f;
    return s / font->GetLineHeight() * Aspect() * ((float)glyph.xAdvance + k);
}

// Adds up the whole string as if it were one line; line feeds do not split it, and an icon code is
// measured as its two characters.
float cUIText::MeasureWidth(const char16_t* text, int32_t count) const {
    float width = 0.0f;
    for (int32_t i = 0; text != nullptr && i < count && text[i] != 0; i++) {
        const bool hasNext = i + 1 < count && text[i + 1] != 0;
        width += Advance(text[i], hasNext ? text[i + 1] : 0, hasNext, true);
    }
    return width;
}

// Measures up to the next line feed or the end and takes no account of wrapping. A start at the
// end of the text gives 0.
float cUIText::GetLineWidth(int32_t from) const {
    float width = 0.0f;
    const int32_t length = Length();
    for (int32_t i = from; i < length && mpText[i] != LINE_FEED; i++) {
        const bool hasNext = i + 1 < length;
        width += Advance(mpText[i], hasNext ? mpText[i + 1] : 0, hasNext, true);
    }
    return width;
}

float cUIText::LineStart(int32_t from) const {
    switch (mAlignment) {
    case ALIGN_LEFT:
        return mPosition.x;
    case ALIGN_CENTRE:
        return mPosition.x - GetLineWidth(from) * 0.5f;
    case ALIGN_RIGHT:
        return mPosition.x - GetLineWidth(from);
    default:
        return mPosition.x;
    }
}

// A word that follows a space breaks the line when the pen's distance from x plus the word's estimate reaches
// the wrap width.
bool cUIText::WrapsAt(int32_t i, float penX) const {
    // A wrap width of 0 turns wrapping off. The test for i == 0 must come before the look at the
    // previous character.
    if (mWrapWidth == 0.0f || i == 0 || mpText[i - 1] != SPACE) {
        return false;
    }
    int32_t characters = 0;
    for (int32_t j = i + 1; j < mItemCount && mpText[j] != 0 && mpText[j] != SPACE; j++) {
        characters++;
    }
    // The word is not measured glyph by glyph: its characters after the first are multiplied by a
    // factor taken from the width of the whole text, so "score" counts as 4.
    const float estimate = (float)characters * (mWidth * TO_NORMAL_X);
    return mWrapWidth <= (penX - mPosition.x) + estimate;
}

// A first count for use before any layout: the pen stays at the start of the line here. LayOut
// counts again with a moving pen and replaces the result. Text without an alignment breaks only at
// line feeds, and an empty text has one line.
int32_t cUIText::CountLines() const {
    int32_t lines = 1;
    const int32_t length = Length();
    const bool aligned = mAlignment == ALIGN_LEFT || mAlignment == ALIGN_RIGHT || mAlignment == ALIGN_CENTRE;
    float penX = aligned ? LineStart(0) : mPosition.x;
    for (int32_t i = 0; i < length; i++) {
        if (mpText[i] == LINE_FEED) {
            lines++;
            if (aligned) {
                penX = LineStart(i + 1);
            }
        } else if (aligned && WrapsAt(i, penX)) {
            lines++;
            penX = LineStart(i + 1);
        }
    }
    return lines;
}

void cUIText::GetIconUV(int32_t icon, float uv[4]) {
    std::memcpy(uv, ICON_CELLS[icon & 15], sizeof(ICON_CELLS[0]));
}

void cUIText::WriteQuad(cTextVertex* out, float left, float right, float top, float bottom, const float uv[4],
                        const PVector4& colour0, const PVector4& colour1) const {
    const float l = 2.0f * left - 1.0f, r = 2.0f * right - 1.0f;
    const float t = 1.0f - 2.0f * top, b = 1.0f - 2.0f * bottom;
    const float u0 = uv[0], vb = uv[1], u1 = uv[2], vt = uv[3];
    const PVector4& c0 = colour0;
    const PVector4& c1 = colour1;
    out[0] = {l, b, u0, vb, c0.x, c0.y, c0.z, c0.w};
    out[1] = {r, b, u1, vb, c0.x, c0.y, c0.z, c0.w};
    out[2] = {l, t, u0, vt, c1.x, c1.y, c1.z, c1.w};
    out[3] = {l, t, u0, vt, c1.x, c1.y, c1.z, c1.w};
    out[4] = {r, b, u1, vb, c0.x, c0.y, c0.z, c0.w};
    out[5] = {r, t, u1, vt, c1.x, c1.y, c1.z, c1.w};
}

// Both paths end in LayOut. The first one marks the geometry as made, leaves mLayoutCount alone
// and answers false.
bool cUIText::BuildGlyphs() {
    PDatabaseWriteLock lock(mDatabase, false);
    if (!mCreated) {
        CreateGeometry();                       // the first call makes the geometry; the next render lays out
        return false;
    }
    LayOut(true);
    return true;
}

// Lays out without asking NeedsLayout and without counting it. The returned list is the member
// itself, so the next layout overwrites it.
const std::vector<cTextVertex>& cUIText::LayOutNow() {
    PDatabaseWriteLock lock(mDatabase, false);
    LayOut(false);
    return mVertices;
}

void cUIText::CreateGeometry() {
    // Set even if no geometry can be made, so a text without a database does not come back here on
    // each render.
    mCreated = true;
    LayOut(false);
}

// Writes exactly one quad per item, including items that show nothing, so the list always matches
// the count. The caller holds the database's writer lock, as streams may be replaced and are
// filled at the end.
void cUIText::LayOut(bool counted) {
    mVertices.resize((size_t)mItemCount * VERTICES_PER_ITEM);
    PDatabase* database = mDatabase != 0 && mpShaderInstance != nullptr ? PLinkResolver::findDatabase(mDatabase) : nullptr;
    // Streams only grow. A shorter text keeps the larger ones and Upload blanks the rest.
    if (database != nullptr && mVertices.size() > mVertexCapacity) {
        ReleaseGeometry();                      // grown past the streams: new ones of the text's size
        (void)MakeGeometry(database, (uint32_t)mVertices.size());
    }
    if (counted) {
        mLayoutCount++;
    }

    float penX = mPosition.x, penY = mPosition.y;
    PVector4 colour0(1.0f, 1.0f, 1.0f, 1.0f), colour1(1.0f, 1.0f, 1.0f, 1.0f), outline(0.0f, 0.0f, 0.0f, 0.0f);
    if (mpStyle != nullptr) {
        colour0 = mpStyle->GetColour(0);
        colour1 = mpStyle->GetColour(1);
        if (mpStyle->HasOutline()) {
            outline = mpStyle->GetOutlineColour();
        }
    }
    // Every layout fills the streams, so every one is the last layout a render compares with (a text made
    // again, as a page opened a second time makes its title, must not match an earlier opening's layout).
    mLayoutColour0 = colour0;
    mLayoutColour1 = colour1;
    mLayoutText.assign(mpText != nullptr ? mpText : u"");
    mLayoutX = mPosition.x;
    mLayoutY = mPosition.y;
    // The mix comes after the style's colours were recorded, so NeedsLayout still compares like
    // with like. At an amount of 0.5 a component of 0.2 becomes 0.6, and alpha is held at 1 while
    // the flash runs.
    if (mFlashActive) {
        for (PVector4* colour : {&colour0, &colour1, &outline}) {
            colour->x += (1.0f - colour->x) * mFlashAmount;
            colour->y += (1.0f - colour->y) * mFlashAmount;
            colour->z += (1.0f - colour->z) * mFlashAmount;
            colour->w = 1.0f;
        }
    }
    mLayoutFlashAmount = mFlashAmount;
    mLayoutOutline = outline;
    if (mpShaderInstance != nullptr) {
        const float stroke[4] = {outline.x, outline.y, outline.z, outline.w};
        (void)mpShaderInstance->setParameterVector("strokeCol", stroke);
    }

    mLineCount = 1;
    const cFont* font = mpStyle != nullptr ? mpStyle->GetFont() : nullptr;
    const float size = mpStyle != nullptr ? mpStyle->GetSize() : 0.0f;
    const float s = size * TO_NORMAL_Y;
    const float a = Aspect();
    const bool aligned = mAlignment == ALIGN_LEFT || mAlignment == ALIGN_RIGHT || mAlignment == ALIGN_CENTRE;
    // Items plus codes is the length in characters, since each code was counted as one item but
    // takes two.
    const int32_t total = mItemCount + mIconCodeCount;
    size_t item = 0;
    int32_t icons = 0;
    bool skip = false;
    static const float NO_UV[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < total && item < (size_t)mItemCount; i++) {
        if (skip) {
            skip = false;                       // the second character of an icon code
            continue;
        }
        cTextVertex* out = &mVertices[item * VERTICES_PER_ITEM];
        const char16_t c = mpText[i];
        if (c == LINE_FEED) {
            // With icons enabled a line feed moves down by 1.5 sizes, while a wrapped line moves
            // by one. Without an alignment the pen does not move, though the line is still
            // counted.
            const float step = size * (mIcons != 0 ? 1.5f : 1.0f) * TO_NORMAL_Y;
            if (aligned) {
                penX = LineStart(i + 1);
                penY += step;
            }
            mLineCount++;
            WriteQuad(out, penX, penX, penY, penY, NO_UV, colour0, colour1);
            item++;
            continue;
        }
        // The wrap test uses the pen as the previous character left it, so it must run before this
        // character is placed.
        if (aligned && WrapsAt(i, penX)) {
            penX = LineStart(i + 1);
            penY += s;
            mLineCount++;
        } else if (i == 0 && aligned) {
            penX = LineStart(0);
        }

        // The last character cannot begin a code, which matches the end of the loop in CountItems.
        const int32_t icon = i != total - 1 ? ParseButtonCode(i, icons) : -1;
        if (icon >= 0) {
            const float q = mLargeIcons != 0 ? 1.5f * s : s;
            float uv[4];
            GetIconUV(icon, uv);
            // The icon image draws the icon from the icon atlas. The text's own quad for the code stays
            // empty: the text samples its font page, where the icon's cell holds glyphs, not the icon.
            WriteQuad(out, penX, penX, penY, penY, NO_UV, colour0, colour1);
            cTextIconPlacement& placement = mIconPlacements[icons];
            placement.x = penX * VIRTUAL_WIDTH;
            // A large icon is 1.5 times the text size and is raised by a quarter of it to sit
            // centred on the line: at size 20 it is 30 high and starts 5 pixels higher.
            placement.y = penY * VIRTUAL_HEIGHT - (mLargeIcons != 0 ? size * 0.25f : 0.0f);
            placement.width = placement.height = mLargeIcons != 0 ? 1.5f * size : size;
            placement.u0 = uv[0], placement.vBottom = uv[1], placement.u1 = uv[2], placement.vTop = uv[3];
            placement.icon = icon;
            cUIImage& image = mIconImages[icons];
            image.SetSizePixels(placement.width, placement.height);
            image.SetPositionPixels(PVector4(placement.x, placement.y, 0.0f, 0.0f));
            image.SetCornerUV(uv[0], uv[1], 0);
            image.SetCornerUV(uv[0], uv[3], 1);
            image.SetCornerUV(uv[2], uv[1], 2);
            image.SetCornerUV(uv[2], uv[3], 3);
            icons++;
            // The pen moves by a share of the icon's height; the two characters of the code add no
            // advance of their own.
            penX += 0.55f * q;
            skip = true;
        } else {
            cFontChar glyph;
            if (font == nullptr || font->IsEmpty() || !font->GetChar(c, &glyph)) {
                // A character without a glyph gets an empty quad and leaves the pen where it is.
                WriteQuad(out, penX, penX, penY, penY, NO_UV, colour0, colour1);
            } else {
                const float lh = font->GetLineHeight();
                const bool hasNext = i + 1 < total;
                const float k = hasNext ? font->GetKerning(c, mpText[i + 1]) : 0.0f;
                // Glyph metrics are divided by the line height and scaled to the style's size;
                // horizontal ones also take the aspect factor so that glyphs keep their shape.
                const float w = (float)glyph.width / lh * s * a;
                const float h = (float)glyph.height / lh * s;
                const float xo = (float)glyph.xOffset / lh * s * a;
                const float yo = (float)glyph.yOffset / lh * s;
                const float sw = font->GetScaleWidth(), sh = font->GetScaleHeight();
                // The font page counts y from the top while v = 1 is the top of the texture, hence
                // the subtraction. A glyph at y 0 with height 32 on a page 256 high spans v from
                // 0.875 to 1.
                const float uv[4] = {(float)glyph.x / sw, 1.0f - (float)(glyph.y + glyph.height) / sh,
                                     (float)(glyph.x + glyph.width) / sw, 1.0f - (float)glyph.y / sh};
                WriteQuad(out, penX + xo, penX + xo + w, penY + yo, penY + yo + h, uv, colour0, colour1);
                // The pen follows the advance and kerning, not the width of the quad, so
                // neighbouring quads may overlap or leave a gap.
                penX += s / lh * a * ((float)glyph.xAdvance + k);
            }
        }
        item++;
    }
    Upload();
}

// ---------------------------------------------------------------------------

char16_t* InsertThousandsSeparators(char16_t* text, size_t capacity, int32_t group) {
    // A null text or a group size below 1 returns the argument unchanged. Every character counts
    // towards a group, so the text should hold digits only.
    if (text == nullptr || group <= 0) {
        return text;
    }
    size_t length = 0;
    while (length < capacity && text[length] != 0) {
        length++;
    }
    if (length == capacity || length <= (size_t)group) {
        return text;                            // no terminator within the buffer, or nothing to group
    }
    // A full leading group needs no separator before it: with groups of 3, 7 digits give 2
    // separators and 6 give 1.
    const size_t separators = length / group - (length % group == 0 ? 1 : 0);
    // The terminator needs room too, so 7 digits take 10 units. A buffer that is too small leaves
    // the text as it was.
    if (length + separators + 1 > capacity) {
        return text;
    }
    // Working from the end lets the text grow in place, because each character is read before its
    // position is overwritten. "1234567" becomes "1,234,567".
    size_t from = length, to = length + separators;
    text[to] = 0;
    size_t inGroup = 0;
    while (from > 0) {
        text[--to] = text[--from];
        // The check on from stops a separator from being put before the first character.
        if (++inGroup == (size_t)group && from > 0) {
            text[--to] = u',';
            inGroup = 0;
        }
    }
    return text;
}
