#pragma once

#include <string>

namespace VRDX::Tools {

/*
===============================================================================

    ShaderScene

    Writes the demo shader scene twice under a root folder, with the same
    objects, uncompressed so that the scene fuzzers can start from it:
    scenes/shaders.vrdx (binary) and scenes/xml/shaders.vrdx (XML). It
    holds

        texturedV, texturedF    programs of one "CgSource" block each, with
                                their streams and parameters listed
        checker                 the demo checker texture
        fade                    a shared value object (constant float 0.75)
        texturedShader          a group made from the two programs: one pass
                                with depth test, back-face culling and
                                alpha blending, defaults for "tint" and
                                "diffuseMap", "fade" linked as its "time",
                                render flag "opaque"
        outlineShader           two passes on the same programs: the first
                                writes the stencil (two-sided) into the
                                8x8 glow target, the second draws lines where
                                the stencil is not set

===============================================================================
*/
class ShaderScene {
public:
    static constexpr const char* VERTEX_SOURCE =
        "struct In { float3 position : POSITION; float2 uv : TEXCOORD0; };\n"
        "struct Out { float4 position : POSITION; float2 uv : TEXCOORD0; };\n"
        "Out main(In IN, uniform float4x4 modelViewProj)\n"
        "{\n"
        "    Out result;\n"
        "    result.position = mul(modelViewProj, float4(IN.position, 1.0));\n"
        "    result.uv = IN.uv;\n"
        "    return result;\n"
        "}\n";
    static constexpr const char* FRAGMENT_SOURCE =
        "struct In { float2 uv : TEXCOORD0; };\n"
        "float4 main(In IN, uniform sampler2D diffuseMap, uniform float4 tint, uniform float time) : COLOR\n"
        "{\n"
        "    return tex2D(diffuseMap, IN.uv) * tint * time;\n"
        "}\n";

    // False when a file could not be written.
    static bool write(const std::string& root, int* fileCount);
};

} // namespace VRDX::Tools
