// A user-interface frame: 100 images of 32 x 32 virtual pixels and 20 texts of 12 characters in the shared menu
// style (the content's GRXFOO.FNT on a white page) drawn as the game's screens draw them (each element's Render
// inside a draw scope, which sends runs of equal texture, programs and constants to the render interface as one
// buffer and one draw each; the last run drawn before the frame is finished), against the same
// quads (100 images and a quad per character) written once into one vertex buffer and drawn with raw GL in one
// call through one linked program of a vertex and a fragment shader. Both draw into the same headless
// 640 x 480 window (SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise) with the same blend state and
// finish the frame with glFinish. The images alone are measured too, against their quads alone. All run in
// interleaved rounds of wall-clock time (the driver draws on threads of its own); the last lines are the
// interface's times as ratios of the raw GL draws'.

#include "bench/BatchedQuads.h"    // first: it asks for the GL prototypes

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/platform/PMemory.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/data/PTexelFormat.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "game/ui/elements/cFont.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIReleaseQueue.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/elements/cUITransformStack.h"
#include "platform/gl/PSDLGLContext.h"
#include "bench/BenchRounds.h"

using namespace VRDX;

namespace {

constexpr int32_t WIDTH = 640;
constexpr int32_t HEIGHT = 480;
constexpr int IMAGES = 100;
constexpr int TEXTS = 20;
constexpr int CHARACTERS = 12;
constexpr const char16_t* TEXT = u"SCORE 123456";

struct Scene {
    std::unique_ptr<PSDLGLContext> window;
    PEngineRuntime engine;
    PCoreGLRenderInterface* gl = nullptr;
    PDatabaseKey database = 0;
    std::vector<std::unique_ptr<cUIImage>> images;
    cFont font;
    std::vector<std::unique_ptr<cUIText>> texts;
    Bench::BatchedQuads raw;
};

Scene* scene = nullptr;

// The grid of 10 x 10 images, 48 virtual pixels apart, as the raw quads take it too.
void ImagePlace(int i, float* x, float* y) {
    *x = 40.0f + 48.0f * (float)(i % 10);
    *y = 20.0f + 44.0f * (float)(i / 10);
}

// The images' quads, then one 16 x 24 quad per character of the texts.
bool BuildRaw(Scene* into) {
    for (int i = 0; i < IMAGES; ++i) {
        float x = 0.0f;
        float y = 0.0f;
        ImagePlace(i, &x, &y);
        into->raw.add(x, y, 32.0f, 32.0f);
    }
    for (int i = 0; i < TEXTS * CHARACTERS; ++i) {
        const int character = i % CHARACTERS;
        const int text = i / CHARACTERS;
        into->raw.add(20.0f + 320.0f * (float)(text % 2) + 16.0f * (float)character, 10.0f + 46.0f * (float)(text / 2),
                      16.0f, 24.0f);
    }
    return into->raw.build((float)WIDTH, (float)HEIGHT);
}

bool BuildScene(Scene* into) {
    PSDLGLSettings settings;
    settings.width = WIDTH;
    settings.height = HEIGHT;
    into->window.reset(PSDLGLContext::create(settings));
    if (into->window == nullptr) {
        std::fprintf(stderr, "no GL context: %s\n", PSDLGLContext::getLastError());
        return false;
    }
    if (into->engine.start() != PE_NO_ERROR) {
        return false;
    }
    into->gl = PMemory::create<PCoreGLRenderInterface>();
    PRenderWindowRecord record = into->window->getWindowRecord();
    into->gl->initialiseContext(&record);
    into->gl->setViewport(0, 0, WIDTH, HEIGHT);
    PResult result = PE_NO_ERROR;
    into->database = PDatabase::createDatabase("uiBench", (std::string("file:") + VRDX_CONTENT_DIR).c_str(), &result);
    PDatabase* database = PLinkResolver::findDatabase(into->database);
    if (database == nullptr) {
        return false;
    }
    PTexture* white = database->createObject<PTexture>("white", &result);
    if (white == nullptr || white->setFormat2D(4, 4, TEXEL_U8X4, 0) != PE_NO_ERROR) {
        return false;
    }
    white->setAutomipmap(false);
    uint8_t* texels = white->getImageData(0);
    for (int i = 0; i < 64; ++i) {
        texels[i] = 255;
    }
    cUIDrawContext& context = cUIDrawContext::Get();
    context.database = into->database;
    context.renderInterface = into->gl;
    context.whiteSquare = white;
    cUITransformStack::Get().Clear();
    for (int i = 0; i < IMAGES; ++i) {
        float x = 0.0f;
        float y = 0.0f;
        ImagePlace(i, &x, &y);
        auto image = std::make_unique<cUIImage>();
        image->Reset();
        image->Create(PVector4(x, y, 0.0f, 0.0f), PVector4(32.0f, 32.0f, 0.0f, 0.0f), white, 0, 0, 0);
        if (image->GetShaderInstance() == nullptr) {
            std::fprintf(stderr, "the image programs were not made (content in %s?)\n", VRDX_CONTENT_DIR);
            return false;
        }
        into->images.push_back(std::move(image));
    }
    std::ifstream in(std::string(VRDX_CONTENT_DIR) + "/Assets/GameData/UI/Font/GRXFOO.FNT", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!into->font.Parse((const uint8_t*)bytes.data(), bytes.size(), true)) {
        std::fprintf(stderr, "GRXFOO.FNT could not be read from %s\n", VRDX_CONTENT_DIR);
        return false;
    }
    into->font.SetPageTexture(white);
    InitSharedTextStyles();
    DefineTextStylesStep2(&into->font, &into->font);
    for (int i = 0; i < TEXTS; ++i) {
        auto text = std::make_unique<cUIText>();
        text->Reset();
        text->Create(20.0f + 320.0f * (float)(i % 2), 10.0f + 46.0f * (float)(i / 2), TEXT, &gTextStyleMenu,
                     cUIText::ALIGN_LEFT, 0.0f, false, false);
        text->Render();     // the first layout
        into->texts.push_back(std::move(text));
    }
    return BuildRaw(into);
}

const int FRAMES = 20;                          // frames a round

void EngineFrame(bool texts) {
    PCoreGLRenderInterface::touchTextureBindings(); // the raw peer binds textures in the same context
    scene->gl->clear(3);
    cUIDrawScope batched;                       // as a screen renders its elements
    for (const auto& image : scene->images) {
        image->Render();
    }
    if (texts) {
        for (const auto& text : scene->texts) {
            text->Render();
        }
    }
    cUIDrawContext::Get().batch.Flush();
    glFinish();
}

void RawFrame(int quads) {
    scene->raw.draw(quads);
}

void RunRounds() {
    Bench::Rounds rounds(Bench::Rounds::WALL);
    rounds.add("images and texts", [] {
        for (int f = 0; f < FRAMES; ++f) {
            EngineFrame(true);
        }
    });
    rounds.add("same quads, raw GL", [] {
        for (int f = 0; f < FRAMES; ++f) {
            RawFrame(IMAGES + TEXTS * CHARACTERS);
        }
    });
    rounds.add("images", [] {
        for (int f = 0; f < FRAMES; ++f) {
            EngineFrame(false);
        }
    });
    rounds.add("image quads, raw GL", [] {
        for (int f = 0; f < FRAMES; ++f) {
            RawFrame(IMAGES);
        }
    });
    rounds.run(21);
    std::printf("a frame of %d images and %d texts of %d characters (%d frames a round):\n", IMAGES, TEXTS,
                CHARACTERS, FRAMES);
    rounds.printRatio("images", "image quads, raw GL");
    rounds.printRatio("images and texts", "same quads, raw GL");
}

} // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    int result = 1;
    {
        Scene built;
        scene = &built;
        if (BuildScene(&built)) {
            RunRounds();
            result = 0;
        }
        if (built.window != nullptr) {
            built.window->makeCurrent();
        }
        for (auto& image : built.images) {
            image->ReleaseResources();
        }
        for (auto& text : built.texts) {
            text->ReleaseResources();
        }
        cUIReleaseQueue::Get().Reset();
        cUIDrawContext::Get().Unbind();
        built.raw.release();
        PMemory::destroy(built.gl);
        built.engine.stop();
        scene = nullptr;
    }
    return result;
}
