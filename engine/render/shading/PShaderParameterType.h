#pragma once

#include <cstdint>

namespace VRDX {

/*
===============================================================================

    Shader parameter types

    What a shader parameter holds and where its value comes from. Scene
    files spell a type by its name ("color", "lightPositionWS" ...); names
    are read without regard to ASCII case, and an unknown name reads as
    SHADER_PARAMETER_UNKNOWN. SHADER_PARAMETER_NONE marks a parameter
    record that was never given a type and is written as "unknown".

        SHADER_PARAMETER_CONSTANT .. _TEXTURE_MATRIX   numbers the application sets
        SHADER_PARAMETER_TEXTURE                       a linked texture
        SHADER_PARAMETER_LIGHT_COLOR .. _POSITION_CS   a linked light node
        SHADER_PARAMETER_CUSTOM                        a registered custom source
        the others                                     computed at draw time from
                                                       the camera, the drawn node
                                                       and the viewport

    Usage: uint32_t type = findShaderParameterType("LightColor"); // SHADER_PARAMETER_LIGHT_COLOR

===============================================================================
*/
enum PShaderParameterType : uint32_t {
    SHADER_PARAMETER_CONSTANT = 0,
    SHADER_PARAMETER_COLOR = 1,
    SHADER_PARAMETER_TEXTURE_MATRIX = 2,
    SHADER_PARAMETER_TEXTURE = 3,
    SHADER_PARAMETER_LIGHT_COLOR = 4,
    SHADER_PARAMETER_LIGHT_ATTENUATION = 5,
    SHADER_PARAMETER_LIGHT_INNER_CONE_ANGLE = 6,
    SHADER_PARAMETER_LIGHT_OUTER_CONE_ANGLE = 7,
    SHADER_PARAMETER_LIGHT_DIRECTION_OS = 8,
    SHADER_PARAMETER_LIGHT_POSITION_OS = 9,
    SHADER_PARAMETER_LIGHT_DIRECTION_WS = 10,
    SHADER_PARAMETER_LIGHT_POSITION_WS = 11,
    SHADER_PARAMETER_LIGHT_DIRECTION_CS = 12,
    SHADER_PARAMETER_LIGHT_POSITION_CS = 13,
    SHADER_PARAMETER_EYE_DIRECTION_OS = 14,
    SHADER_PARAMETER_EYE_POSITION_OS = 15,
    SHADER_PARAMETER_EYE_DIRECTION_WS = 16,
    SHADER_PARAMETER_EYE_POSITION_WS = 17,
    SHADER_PARAMETER_MODEL = 18,
    SHADER_PARAMETER_MODELVIEW = 19,
    SHADER_PARAMETER_MODELVIEWPROJ = 20,
    SHADER_PARAMETER_MODELI = 21,
    SHADER_PARAMETER_MODELVIEWI = 22,
    SHADER_PARAMETER_MODELVIEWPROJI = 23,
    SHADER_PARAMETER_MODELIT = 24,
    SHADER_PARAMETER_MODELVIEWIT = 25,
    SHADER_PARAMETER_MODELVIEWPROJIT = 26,
    SHADER_PARAMETER_MODELT = 27,
    SHADER_PARAMETER_MODELVIEWT = 28,
    SHADER_PARAMETER_MODELVIEWPROJT = 29,
    SHADER_PARAMETER_PROJECTION = 30,
    SHADER_PARAMETER_VIEW = 31,
    SHADER_PARAMETER_VIEWI = 32,
    SHADER_PARAMETER_VIEWIT = 33,
    SHADER_PARAMETER_VIEWPROJECTION = 34,
    SHADER_PARAMETER_CAMERA_NEAR = 35,
    SHADER_PARAMETER_CAMERA_FAR = 36,
    SHADER_PARAMETER_CAMERA_NEAR_FAR = 37,
    SHADER_PARAMETER_CAMERA_FAR_MINUS_NEAR = 38,
    SHADER_PARAMETER_CAMERA_FAR_MINUS_NEAR_I = 39,
    SHADER_PARAMETER_VIEWPORT_WIDTH = 40,
    SHADER_PARAMETER_VIEWPORT_HEIGHT = 41,
    SHADER_PARAMETER_VIEWPORT_WIDTH_INV = 42,
    SHADER_PARAMETER_VIEWPORT_HEIGHT_INV = 43,
    SHADER_PARAMETER_BONE_COUNT = 44,
    SHADER_PARAMETER_CUSTOM = 45,
    SHADER_PARAMETER_UNKNOWN = 46,
    SHADER_PARAMETER_NONE = 47,
};

// The type's name; "unknown" from SHADER_PARAMETER_UNKNOWN on.
const char* getShaderParameterTypeName(uint32_t type);
// The type of that name, compared without regard to ASCII case; SHADER_PARAMETER_UNKNOWN for null or none.
uint32_t findShaderParameterType(const char* name);

inline bool isNumberParameterType(uint32_t type) {
    return type <= SHADER_PARAMETER_TEXTURE_MATRIX;
}
inline bool isLightParameterType(uint32_t type) {
    return type >= SHADER_PARAMETER_LIGHT_COLOR && type <= SHADER_PARAMETER_LIGHT_POSITION_CS;
}

} // namespace VRDX
