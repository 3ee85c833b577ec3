#include "testing/cg/GlslValidator.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace VRDX::Testing {

bool GlslValidator::validate(const std::string& glsl, bool vertex, std::string* messages) {
    char folder[] = "/tmp/vrdx-glsl-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        *messages = "no temporary folder";
        return false;
    }
    const std::string path = std::string(folder) + (vertex ? "/shader.vert" : "/shader.frag");
    const std::string output = std::string(folder) + "/messages.txt";
    {
        std::ofstream file(path, std::ios::binary);
        file << glsl;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    char* const argv[] = {(char*)"glslangValidator", (char*)path.c_str(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "glslangValidator", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    if (spawned == 0) {
        waitpid(child, &status, 0);
    }
    std::ifstream printed(output);
    std::stringstream text;
    text << printed.rdbuf();
    *messages = spawned == 0 ? text.str() : "glslangValidator could not be started (glslang-tools)";
    std::remove(output.c_str());
    std::remove(path.c_str());
    rmdir(folder);
    return spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
