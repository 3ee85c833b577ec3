// A user-interface frame: 100 images of 32 x 32 virtual pixels and 20 texts of 12 characters in the shared menu
// style (the content's GRXFOO.FNT on a white page) drawn as the game draws them (each element's Render: its
// transform rows set, then its render instance drawn at once through the render interface), against the same
// quads (100 images and a quad per character) written once into one vertex buffer and drawn with raw GL in one
// call through one linked program of a vertex and a fragment shader. Both draw into the same headless
// 640 x 480 window (SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise) with the same blend state and
// finish the frame with glFinish. The images alone are measured too, against their quads alone. All run in
// interleaved rounds of wall-clock time (the driver draws on threads of its own); the last lines are the
// interface's times as ratios of the raw GL draws'.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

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
constexpr int FLOATS_PER_VERTEX = 8;    // position 2, texture coordinate 2, colour 4

const char* const RAW_VERTEX = R"(#version 120
attribute vec2 position;
attribute vec2 uv;
attribute vec4 colour;
varying vec2 vUV;
varying vec4 vColour;
void main() {
    vUV = uv;
    vColour = colour;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

const char* const RAW_FRAGMENT = R"(#version 120
uniform sampler2D textureMap;
varying vec2 vUV;
varying vec4 vColour;
void main() {
    gl_FragColor = texture2D(textureMap, vUV) * vColour;
}
)";

struct Scene {
    std::unique_ptr<PSDLGLContext> window;
    PEngineRuntime engine;
    PCoreGLRenderInterface* gl = nullptr;
    PDatabaseKey database = 0;
    std::vector<std::unique_ptr<cUIImage>> images;
    cFont font;
    std::vector<std::unique_ptr<cUIText>> texts;
    GLuint program = 0;
    GLuint buffer = 0;
    GLuint texture = 0;
    GLint position = -1, uv = -1, colour = -1;
};

Scene* scene = nullptr;

// The grid of 10 x 10 images, 48 virtual pixels apart, as the raw quads take it too.
void ImagePlace(int i, float* x, float* y) {
    *x = 40.0f + 48.0f * (float)(i % 10);
    *y = 20.0f + 44.0f * (float)(i / 10);
}

GLuint Compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok != 0 ? shader : 0;
}

bool BuildRaw(Scene* into) {
    const GLuint vertex = Compile(GL_VERTEX_SHADER, RAW_VERTEX);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, RAW_FRAGMENT);
    if (vertex == 0 || fragment == 0) {
        return false;
    }
    into->program = glCreateProgram();
    glAttachShader(into->program, vertex);
    glAttachShader(into->program, fragment);
    glLinkProgram(into->program);
    GLint linked = 0;
    glGetProgramiv(into->program, GL_LINK_STATUS, &linked);
    if (linked == 0) {
        return false;
    }
    into->position = glGetAttribLocation(into->program, "position");
    into->uv = glGetAttribLocation(into->program, "uv");
    into->colour = glGetAttribLocation(into->program, "colour");
    std::vector<float> vertices;
    // The images' quads, then one 16 x 24 quad per character of the texts.
    for (int i = 0; i < IMAGES + TEXTS * CHARACTERS; ++i) {
        float x = 0.0f;
        float y = 0.0f;
        float width = 32.0f;
        float height = 32.0f;
        if (i < IMAGES) {
            ImagePlace(i, &x, &y);
        } else {
            const int character = (i - IMAGES) % CHARACTERS;
            const int text = (i - IMAGES) / CHARACTERS;
            x = 20.0f + 320.0f * (float)(text % 2) + 16.0f * (float)character;
            y = 10.0f + 46.0f * (float)(text / 2);
            width = 16.0f;
            height = 24.0f;
        }
        const float left = 2.0f * x / 640.0f - 1.0f;
        const float right = left + 2.0f * width / 640.0f;
        const float top = 1.0f - 2.0f * y / 480.0f;
        const float bottom = top - 2.0f * height / 480.0f;
        const float corners[6][4] = {{left, bottom, 0, 0}, {left, top, 0, 1}, {right, bottom, 1, 0},
                                     {right, bottom, 1, 0}, {left, top, 0, 1}, {right, top, 1, 1}};
        for (const auto& corner : corners) {
            vertices.insert(vertices.end(), {corner[0], corner[1], corner[2], corner[3], 1.0f, 1.0f, 1.0f, 1.0f});
        }
    }
    glGenBuffers(1, &into->buffer);
    glBindBuffer(GL_ARRAY_BUFFER, into->buffer);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const uint32_t white[16] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    glGenTextures(1, &into->texture);
    glBindTexture(GL_TEXTURE_2D, into->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glBindTexture(GL_TEXTURE_2D, 0);
    return into->position >= 0 && into->uv >= 0 && into->colour >= 0;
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
    scene->gl->clear(3);
    for (const auto& image : scene->images) {
        image->Render();
    }
    if (texts) {
        for (const auto& text : scene->texts) {
            text->Render();
        }
    }
    glFinish();
}

void RawFrame(int quads) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(scene->program);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene->texture);
    glBindBuffer(GL_ARRAY_BUFFER, scene->buffer);
    const GLsizei stride = FLOATS_PER_VERTEX * sizeof(float);
    glEnableVertexAttribArray((GLuint)scene->position);
    glEnableVertexAttribArray((GLuint)scene->uv);
    glEnableVertexAttribArray((GLuint)scene->colour);
    glVertexAttribPointer((GLuint)scene->position, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer((GLuint)scene->uv, 2, GL_FLOAT, GL_FALSE, stride, (const void*)(2 * sizeof(float)));
    glVertexAttribPointer((GLuint)scene->colour, 4, GL_FLOAT, GL_FALSE, stride, (const void*)(4 * sizeof(float)));
    glDrawArrays(GL_TRIANGLES, 0, quads * 6);
    glDisableVertexAttribArray((GLuint)scene->position);
    glDisableVertexAttribArray((GLuint)scene->uv);
    glDisableVertexAttribArray((GLuint)scene->colour);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    glFinish();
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
        if (built.program != 0) {
            glDeleteProgram(built.program);
            glDeleteBuffers(1, &built.buffer);
            glDeleteTextures(1, &built.texture);
        }
        PMemory::destroy(built.gl);
        built.engine.stop();
        scene = nullptr;
    }
    return result;
}
