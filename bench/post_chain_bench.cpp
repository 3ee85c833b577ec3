// The post-processing chain at 1280 x 720 on the headless window (SDL's offscreen driver, Mesa llvmpipe unless
// SDL_VIDEODRIVER says otherwise), over the generated content's programs and look-ups: one frame is the scene
// target cleared to one colour, the off-screen passes and the final pass, finished with glFinish. A glowing
// scene (above the bloom's subtractor) takes all seven passes; a dim one five, as in the game when nothing
// glows (the bloom's blur and composite left out). Their peer is seven textured full-screen copies in raw GL
// (a fixed-function textured quad) in a chain, as the passes run: each copy reads what the one before wrote,
// six into targets of the chain's size, the last onto the back buffer, then glFinish: the bare cost of the
// pixels the chain moves, pass after pass. Beside it the older peer, the same seven copies onto the back
// buffer in one go: the driver then draws all seven tile by tile with each tile in the caches and no copy
// waiting for another, which no chain of dependent passes can do. A dim frame asked for a capture (as on
// leaving a menu page) also fills the capture target; its peer is the dim frame without one. All run in
// interleaved rounds of wall-clock time; the last lines are the chain's times as ratios of the copies' (the
// chained copies last, the dim scene's last of all), after the captured frame's to the dim one's. Before
// them, the two chains against the chained copies once more in interleaved rounds of the CPU time of all the
// program's threads (the rasteriser's workers too).
// Before them, each pass on its own against one plain copy: a frame of each scene with every pass finished
// (glFinish) before the next starts, and one copy finished alike, in interleaved rounds; a pass's time is from
// the end of the one before (the first's from the start of the chain), so it holds its state changes too.
// The copies set their own state (no program, texture unit 0) and must leave their source's texels in the
// back buffer exactly, or the run fails.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <map>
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
constexpr int SPLIT_ROUNDS = 15;                // rounds of the pass-by-pass split

// A round's frames of the contender, finished with glFinish.
std::function<void()> Frames(std::function<void()> frame) {
    return [frame] {
        for (int i = 0; i < FRAMES; ++i) {
            frame();
        }
        glFinish();
    };
}

// The copies' source, byte by byte: no two neighbouring rows or texels alike, so that a copy shifted or
// flipped either way shows.
unsigned char CopySourceByte(size_t i) {
    return (unsigned char)(i * 7 + i / ((size_t)WIDTH * 4) * 3);
}

// A full-screen texture of the window's size.
GLuint MakeCopySource() {
    std::vector<unsigned char> texels((size_t)WIDTH * HEIGHT * 4);
    for (size_t i = 0; i < texels.size(); ++i) {
        texels[i] = CopySourceByte(i);
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, WIDTH, HEIGHT, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texture;
}

// count textured full-screen copies of texture onto the bound target by the fixed-function pipeline; the state
// it changes (program, active unit and its texture) is put back as it was.
void Copies(GLuint texture, int count) {
    GLint unit = 0;
    GLint pipeline = 0;
    GLint program = 0;
    GLint bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glGetIntegerv(GL_PROGRAM_PIPELINE_BINDING, &pipeline);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glUseProgram(0);
    glBindProgramPipeline(0);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (int copy = 0; copy < count; ++copy) {
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0), glVertex2f(-1, -1);
        glTexCoord2f(1, 0), glVertex2f(1, -1);
        glTexCoord2f(1, 1), glVertex2f(1, 1);
        glTexCoord2f(0, 1), glVertex2f(-1, 1);
        glEnd();
    }
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
    glActiveTexture((GLenum)unit);
    glBindProgramPipeline((GLuint)pipeline);
    glUseProgram((GLuint)program);
}

void SevenCopies(GLuint texture) { Copies(texture, 7); }

// Seven copies in a chain, as the post passes run: each copy reads what the one before wrote, six into two
// targets of the window's size in turn, the last onto the target bound before (the back buffer). Each waits for
// the one before it, and each is a pass of its own over its whole target.
class ChainedCopies {
public:
    ChainedCopies() {
        GLint framebuffer = 0;
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGenTextures(2, targets);
        glGenFramebuffers(2, framebuffers);
        for (int i = 0; i < 2; ++i) {
            glBindTexture(GL_TEXTURE_2D, targets[i]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, WIDTH, HEIGHT, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targets[i], 0);
            complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
        glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)framebuffer);
    }
    ~ChainedCopies() {
        glDeleteFramebuffers(2, framebuffers);
        glDeleteTextures(2, targets);
    }
    ChainedCopies(const ChainedCopies&) = delete;
    ChainedCopies& operator=(const ChainedCopies&) = delete;

    bool isComplete() const { return complete; }
    void draw(GLuint source) const {
        GLint framebuffer = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        for (int copy = 0; copy < 6; ++copy) {
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[copy % 2]);
            Copies(copy == 0 ? source : targets[(copy + 1) % 2], 1);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)framebuffer);
        Copies(targets[1], 1);
    }

private:
    GLuint targets[2] = {};
    GLuint framebuffers[2] = {};
    bool complete = true;
};

// The copies left the source's texels in the back buffer (colour; the back buffer may hold no alpha).
bool CopiesCopied(const std::function<void()>& copies) {
    copies();
    std::vector<unsigned char> frame((size_t)WIDTH * HEIGHT * 4);
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    for (size_t i = 0; i < frame.size(); ++i) {
        if (i % 4 != 3 && frame[i] != CopySourceByte(i)) {
            return false;
        }
    }
    return true;
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Each pass's times, by scene and pass name, from the end of the pass before.
struct PassClock {
    std::map<std::string, std::vector<double>> times;
    std::vector<std::string> order;             // the names as first seen
    const char* scene = "";
    double last = 0;

    void add(const std::string& name, double seconds) {
        if (times.find(name) == times.end()) {
            order.push_back(name);
        }
        times[name].push_back(seconds);
    }
    static void observe(void* context, const char* pass) {
        PassClock& clock = *(PassClock*)context;
        glFinish();
        const double now = Now();
        clock.add(std::string(clock.scene) + ", " + pass, now - clock.last);
        clock.last = now;
    }
};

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
            const ChainedCopies chained;
            const auto chainedCopies = [&]() { chained.draw(texture); };
            const auto capture = [&captured, dimFrame = chain(&captured, 0.3f, 0.2f, 0.1f)]() {
                captured.GetControls().captureRequested = true;
                dimFrame();
            };
            Bench::Rounds rounds(Bench::Rounds::WALL);
            // The warm-up clears the haze and uploads the look-ups.
            rounds.add("post chain, dim scene", Frames(chain(&dim, 0.3f, 0.2f, 0.1f)));
            rounds.add("seven raw GL copies", Frames(copies));
            rounds.add("seven chained GL copies", Frames(chainedCopies));
            rounds.add("post chain, glowing scene", Frames(chain(&glow, 0.9f, 0.6f, 0.3f)));
            rounds.add("post chain, dim scene, captured", Frames(capture));
            rounds.run(ROUNDS);
            // The same frames in the CPU time of all the program's threads (the rasteriser's workers too), which
            // the other programs on a loaded machine disturb less than the wall clock.
            Bench::Rounds cpuOfAll(Bench::Rounds::PROCESS_CPU);
            cpuOfAll.add("post chain, dim scene", Frames(chain(&dim, 0.3f, 0.2f, 0.1f)));
            cpuOfAll.add("seven chained GL copies", Frames(chainedCopies));
            cpuOfAll.add("post chain, glowing scene", Frames(chain(&glow, 0.9f, 0.6f, 0.3f)));
            cpuOfAll.run(ROUNDS);
            // Pass by pass, against one copy finished alike.
            PassClock clock;
            const auto split = [&clock](cPostEffects* post, const char* scene, const std::function<void()>& frame) {
                post->SetPassObserver(&PassClock::observe, &clock);
                clock.scene = scene;
                glFinish();
                clock.last = Now();
                frame();
                post->SetPassObserver(nullptr, nullptr);
            };
            const auto dimFrame = chain(&dim, 0.3f, 0.2f, 0.1f);
            const auto glowFrame = chain(&glow, 0.9f, 0.6f, 0.3f);
            for (int round = 0; round < SPLIT_ROUNDS; ++round) {
                split(&dim, "dim", dimFrame);
                split(&glow, "glowing", glowFrame);
                glFinish();
                const double start = Now();
                Copies(texture, 1);
                glFinish();
                clock.add("one copy", Now() - start);
            }
            // The capture holds the frame's pixels.
            capture();
            std::vector<unsigned char> frame((size_t)WIDTH * HEIGHT * 4);
            std::vector<unsigned char> held(frame.size());
            glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
            gl->bindTexture(captured.GetCaptureTarget());
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, held.data());
            glBindTexture(GL_TEXTURE_2D, 0);
            const bool copied = chained.isComplete() && CopiesCopied(copies) && CopiesCopied(chainedCopies);
            glDeleteTextures(1, &texture);
            if (held != frame) {
                std::fprintf(stderr, "post_chain_bench: the capture differs from the frame\n");
            } else if (!copied) {
                std::fprintf(stderr, "post_chain_bench: the copies did not copy their texture\n");
            } else {
                const double copy = Bench::median(clock.times["one copy"]);
                std::printf("each pass finished on its own, against one copy finished alike (%.3f ms; medians of %d "
                            "rounds, load %.2f):\n", copy * 1e3, SPLIT_ROUNDS, Bench::Rounds::loadAverage());
                for (const std::string& name : clock.order) {
                    const double pass = Bench::median(clock.times[name]);
                    if (name != "one copy") {
                        std::printf("  %-34s %8.3f ms  %.2f x one copy  (%zu frames)\n", name.c_str(), pass * 1e3,
                                    pass / copy, clock.times[name].size());
                    }
                }
                std::printf("the post chain at %d x %d in the CPU time of all threads (%d frames a round):\n", WIDTH,
                            HEIGHT, FRAMES);
                cpuOfAll.printRatio("post chain, glowing scene", "seven chained GL copies");
                cpuOfAll.printRatio("post chain, dim scene", "seven chained GL copies");
                std::printf("the post chain at %d x %d (%d frames a round):\n", WIDTH, HEIGHT, FRAMES);
                rounds.printRatio("post chain, dim scene, captured", "post chain, dim scene");
                rounds.printRatio("seven raw GL copies", "seven chained GL copies");
                rounds.printRatio("post chain, glowing scene", "seven raw GL copies");
                rounds.printRatio("post chain, dim scene", "seven raw GL copies");
                rounds.printRatio("post chain, glowing scene", "seven chained GL copies");
                rounds.printRatio("post chain, dim scene", "seven chained GL copies");
                result = 0;
            }
        }
    }
    window->makeCurrent();
    PMemory::destroy(gl);
    engine.stop();
    return result;
}
