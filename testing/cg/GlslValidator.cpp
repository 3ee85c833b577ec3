/*
 * One run of glslangValidator over a private temporary folder gives the verdict, and the folder is
 * cleaned up whether the shader passed or not. The Cg path feeds its translated text into that
 * same check and appends the GLSL to the messages when it is rejected. Both write through the
 * messages pointer without testing it, so it must not be null.
 */
#include "testing/cg/GlslValidator.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "testing/process/ChildProcess.h"

namespace VRDX::Testing {

bool GlslValidator::validate(const std::string& glsl, bool vertex, std::string* messages) {
    char folder[] = "/tmp/vrdx-glsl-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        *messages = "no temporary folder";
        return false;
    }
    // The tool takes the shader stage from the file extension.
    const std::string path = std::string(folder) + (vertex ? "/shader.vert" : "/shader.frag");
    const std::string output = std::string(folder) + "/messages.txt";
    {
        // The block closes the stream, so the whole text is written before the child opens the
        // file.
        std::ofstream file(path, std::ios::binary);
        file << glsl;
    }
    ChildProcess child;
    const bool spawned = child.start("glslangValidator", {path}, folder, folder, output);
    const bool passed = spawned && child.wait() && child.exitCode == 0;
    *messages = spawned ? child.output() : "glslangValidator could not be started (glslang-tools)";
    // rmdir removes only empty folders, so the files go first and the outer folder last.
    std::remove(output.c_str());
    std::remove(path.c_str());
    rmdir((std::string(folder) + "/data").c_str());   // the child's data folder below its home
    rmdir(folder);
    return passed;
}

bool GlslValidator::translateAndValidate(const char* source, bool vertex, std::string* messages) {
    CGcontext context = cgCreateContext();
    CGprogram program = cgCreateProgram(context, CG_SOURCE, source, vertex ? CG_PROFILE_ARBVP1 : CG_PROFILE_ARBFP1,
                                        "main", nullptr);
    bool valid = false;
    if (program == nullptr) {
        const char* listing = cgGetLastListing(context);
        *messages = listing != nullptr ? listing : "no listing";
    } else {
        // Copied into a string because the context is destroyed before the return.
        const std::string glsl = cgGetProgramString(program, CG_COMPILED_PROGRAM);
        valid = validate(glsl, vertex, messages);
        if (!valid) {
            *messages += "\n" + glsl;
        }
    }
    cgGetError();
    cgDestroyContext(context);
    return valid;
}

} // namespace VRDX::Testing
