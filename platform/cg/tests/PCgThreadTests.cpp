// The front half of the Cg layer on several threads at once: each thread has its own context and its own
// error code, and nothing is shared between them.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/cg/PCg.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

namespace {

TEST(CgThreads, ContextsOnSeveralThreadsCompileIndependently) {
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 50;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++) {
        threads.emplace_back([t, &failures] {
            CGcontext context = cgCreateContext();
            const std::string good = join("uniform float4 tint", t, ";\nfloat4 main(float2 uv : TEXCOORD0) : COLOR { return tint", t, " * uv.x; }\n");
            for (int round = 0; round < ROUNDS; round++) {
                // Every other thread also fails a compile, whose error stays on that thread.
                if (t % 2 == 1 &&
                    (cgCreateProgram(context, CG_SOURCE, "float4 main(", CG_PROFILE_ARBFP1, "main", nullptr) !=
                         nullptr ||
                     cgGetError() != CG_COMPILER_ERROR)) {
                    failures++;
                }
                CGprogram program = cgCreateProgram(context, CG_SOURCE, good.c_str(), CG_PROFILE_ARBFP1, "main",
                                                    nullptr);
                const std::string name = join("tint", t);
                if (program == nullptr || cgGetError() != CG_NO_ERROR ||
                    cgGetNamedParameter(program, name.c_str()) == nullptr ||
                    std::string(cgGetProgramString(program, CG_COMPILED_PROGRAM)).find("vrdx_u_" + name) ==
                        std::string::npos) {
                    failures++;
                }
                cgDestroyProgram(program);
            }
            cgDestroyContext(context);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
