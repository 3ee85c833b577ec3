#pragma once

#include <string>

#include "platform/cg/PCg.h"

namespace VRDX::Testing {

/*
===============================================================================

    GlslValidator

    Hands GLSL text to glslangValidator (found on PATH, run without a
    shell) as a vertex or fragment shader in a file of a fresh temporary
    folder, and answers whether it compiled; *messages takes what the
    compiler printed. translateAndValidate first translates Cg-lite text
    through the Cg layer with the ARB profile of the stage.

        std::string messages;
        EXPECT_TRUE(GlslValidator::validate(glsl, true, &messages)) << messages;

===============================================================================
*/
class GlslValidator {
public:
    static bool validate(const std::string& glsl, bool vertex, std::string* messages);
    // False with the Cg listing when the translation fails.
    static bool translateAndValidate(const char* source, bool vertex, std::string* messages);
};

} // namespace VRDX::Testing
