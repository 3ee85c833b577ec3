// The post-processing chain at 1280 x 720 on the headless window (SDL's offscreen driver, Mesa llvmpipe unless
// SDL_VIDEODRIVER says otherwise), over the generated content's programs and look-ups: one frame is the scene
// target cleared to one colour, the off-screen passes and the final pass, finished with glFinish. A glowing
// scene (above the bloom's subtractor) takes all seven passes; a dim one five, as in the game when nothing
// glows (the bloom's blur and composite left out). Their peer is seven textured full-screen copies in raw GL (a
// fixed-function textured quad over the back buffer, seven times, then glFinish): the bare cost of the pixels
// the chain moves. A dim frame asked for a capture (as on leaving a menu page) also fills the capture target;
// its peer is the dim frame without one. All run in interleaved rounds of wall-clock time; the last lines are
// the chain's times as ratios of the copies', the dim scene's last, after the captured frame's to the dim one's.

#include <GL/gl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRounds.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/platform/PMemory.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "game/world/effects/cPostEffects.h"
#include "platform/gl/PSDLGLContext.h"

using namespace VRDX;

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr int ROUNDS = 9;
constexpr int FRAMES = 5;                       // a round's frames of each contender

// A round's frames of the contender, finished with glFinish.
std::function<void()> Frames(std::function<void()> frame) {
    return [frame] {
        for (int i = 0; i < FRAMES; ++i) {
            frame();
        }
        glFinish();
    };
}

// A full-screen texture of the window's size and the fixed-function state that copies it.
GLuint MakeCopySource() {
    std::vector<unsigned char> texels((size_t)WIDTH * HEIGHT * 4);
    for (size_t i = 0; i < texels.size(); ++i) {
        texels[i] = (unsigned char)(i * 7);
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, WIDTH, HEIGHT, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texture;
}

void SevenCopies(GLuint texture) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (int copy = 0; copy < 7; ++copy) {
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0), glVertex2f(-1, -1);
        glTexCoord2f(1, 0), glVertex2f(1, -1);
        glTexCoord2f(1, 1), glVertex2f(1, 1);
        glTexCoord2f(0, 1), glVertex2f(-1, 1);
        glEnd();
    }
    glDisable(GL_TEXTURE_2D);
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const std::string content = argc > 1 ? argv[1] : VRDX_CONTENT_DIR;
    if (chdir(content.c_str()) != 0) {
        std::fprintf(stderr, "post_chain_bench: no content folder %s\n", content.c_str());
        return 1;
    }
    PSDLGLSettings settings;
    settings.width = WIDTH;
    settings.height = HEIGHT;
    std::unique_ptr<PSDLGLContext> window(PSDLGLContext::create(settings));
    if (window == nullptr) {
        std::fprintf(stderr, "post_chain_bench: no GL context: %s\n", PSDLGLContext::getLastError());
        return 1;
    }
    PEngineRuntime engine;
    if (engine.start() != PE_NO_ERROR) {
        return 1;
    }
    int result = 1;
    PCoreGLRenderInterface* gl = PMemory::create<PCoreGLRenderInterface>();
    {
        PRenderWindowRecord record = window->getWindowRecord();
        gl->initialiseContext(&record);
        gl->setViewport(0, 0, WIDTH, HEIGHT);
        // A chain of its own for each scene: a chain that saw a glowing scene counts its glowing pixels only
        // every few frames.
        PResult made = PE_NO_ERROR;
        PDatabase* dimDatabase =
            PLinkResolver::findDatabase(PDatabase::createDatabase("postBenchDim", nullptr, &made));
        PDatabase* glowDatabase =
            PLinkResolver::findDatabase(PDatabase::createDatabase("postBenchGlow", nullptr, &made));
        PDatabase* captureDatabase =
            PLinkResolver::findDatabase(PDatabase::createDatabase("postBenchCapture", nullptr, &made));
        cPostEffects dim;
        cPostEffects glow;
        cPostEffects captured;
        if (dimDatabase != nullptr && glowDatabase != nullptr && captureDatabase != nullptr &&
            dim.Load(dimDatabase, WIDTH, HEIGHT) && glow.Load(glowDatabase, WIDTH, HEIGHT) &&
            captured.Load(captureDatabase, WIDTH, HEIGHT)) {
            for (cPostEffects* post : {&dim, &glow, &captured}) {
                post->ResetParams();
                post->SetRenderInterface(gl);
            }
            const GLuint texture = MakeCopySource();
            // A frame of a scene of one colour: dim (below the subtractor) or glowing (the bloom drawn).
            const auto chain = [gl](cPostEffects* post, float red, float green, float blue) {
                return [post, gl, red, green, blue]() {
                    post->BindScene();
                    gl->setClearColour(red, green, blue, 1.0f);
                    (void)gl->clear(3);
                    post->Update(1.0f / 60.0f);
                    post->Render();
                };
            };
            const auto copies = [&]() { SevenCopies(texture); };
            const auto capture = [&captured, dimFrame = chain(&captured, 0.3f, 0.2f, 0.1f)]() {
                captured.GetControls().captureRequested = true;
                dimFrame();
            };
            Bench::Rounds rounds(Bench::Rounds::WALL);
            // The warm-up clears the haze and uploads the look-ups.
            rounds.add("post chain, dim scene", Frames(chain(&dim, 0.3f, 0.2f, 0.1f)));
            rounds.add("seven raw GL copies", Frames(copies));
            rounds.add("post chain, glowing scene", Frames(chain(&glow, 0.9f, 0.6f, 0.3f)));
            rounds.add("post chain, dim scene, captured", Frames(capture));
            rounds.run(ROUNDS);
            // The capture holds the frame's pixels.
            capture();
            std::vector<unsigned char> frame((size_t)WIDTH * HEIGHT * 4);
            std::vector<unsigned char> held(frame.size());
            glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
            gl->bindTexture(captured.GetCaptureTarget());
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, held.data());
            glBindTexture(GL_TEXTURE_2D, 0);
            glDeleteTextures(1, &texture);
            if (held != frame) {
                std::fprintf(stderr, "post_chain_bench: the capture differs from the frame\n");
            } else {
                std::printf("the post chain at %d x %d (%d frames a round):\n", WIDTH, HEIGHT, FRAMES);
                rounds.printRatio("post chain, dim scene, captured", "post chain, dim scene");
                rounds.printRatio("post chain, glowing scene", "seven raw GL copies");
                rounds.printRatio("post chain, dim scene", "seven raw GL copies");
                result = 0;
            }
        }
    }
    window->makeCurrent();
    PMemory::destroy(gl);
    engine.stop();
    return result;
}
