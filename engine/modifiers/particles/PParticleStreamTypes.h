#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/render/data/PRenderDataType.h"

namespace VRDX {

/*
===============================================================================

    PParticleStreamTypes

    The render data types of particle streams, owned by the particle
    plug-in, which registers them in this order and unregisters them at
    terminate. The local-space matrix types (matRight to transposedMat3)
    are per-instance: an instanced-geometry emitter supplies one value of
    them per drawn copy.

        position                "ParticlePosition"          float3
        prevPosition            "ParticlePrevPosition"
        velocity                "ParticleVelocity"          float3
        size                    "ParticleSize"              float
        color                   "ParticleColor"             float4
        lifetime                "ParticleLifetime"          float, seconds left; <= 0 dead
        textureFrame            "ParticleTextureFrame"
        uvTileScaleOffset       "ParticleUVTileScaleOffset"
        quadPosition            "ParticleQuadPosition"      float3, four per particle
        quadColor               "ParticleQuadColor"         float4, four per particle
        screenSpaceAngle        "ParticleScreenSpaceAngle"  float, radians
        screenSpaceAngularVelocity "ParticleScreenSpaceAngularVelocity"
        localSpaceQuat          "ParticleLocalSpaceQuat"    float4 (x, y, z, w)
        localSpaceQuatVelocity  "ParticleLocalSpaceQuatVelocity"
        matRight, matUp, matAt, matPos      "ParticleLocalSpaceMat..." float4
        transposedMat1, 2, 3    "ParticleLocalSpaceTransposedMat1..3" float4

===============================================================================
*/
struct PParticleStreamTypes {
    static constexpr uint32_t COUNT = 21;

    static PRenderDataType position;
    static PRenderDataType prevPosition;
    static PRenderDataType velocity;
    static PRenderDataType size;
    static PRenderDataType color;
    static PRenderDataType lifetime;
    static PRenderDataType textureFrame;
    static PRenderDataType uvTileScaleOffset;
    static PRenderDataType quadPosition;
    static PRenderDataType quadColor;
    static PRenderDataType screenSpaceAngle;
    static PRenderDataType screenSpaceAngularVelocity;
    static PRenderDataType localSpaceQuat;
    static PRenderDataType localSpaceQuatVelocity;
    static PRenderDataType matRight;
    static PRenderDataType matUp;
    static PRenderDataType matAt;
    static PRenderDataType matPos;
    static PRenderDataType transposedMat1;
    static PRenderDataType transposedMat2;
    static PRenderDataType transposedMat3;

    static PRenderDataType* const all[COUNT]; // in registration order

    // Registers all in order, passing over those registered already; the first failure (PE_DUPLICATE_NAME
    // for a name another record has) ends it.
    static PResult registerAll();
    static void unregisterAll();
};

} // namespace VRDX
