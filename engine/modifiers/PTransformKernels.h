#pragma once

#include "engine/core/startup/PModifier.h"
#include "engine/core/platform/PKernelInstructions.h"

namespace VRDX {

/*
===============================================================================

    Kernels of the transform, skinning and lighting modifiers

    Stream kernels over dense runs (the kernel contract of PModifier).
    Each works on four components or four lights at a time with the
    compiler's vector types, doing per lane exactly the operations of the
    scalar rule below in the same order, so it gives the same bits
    (the build never fuses or reorders floating-point operations).
    M is the block's column-major matrix, columns c0 to c3.

    transformPoints     float3 p in, float4 out: c0 px + c1 py + c2 pz + c3
    transformPoints4    float4 in, its w ignored; the same
    transformDirections float3 n in and out: c0 nx + c1 ny + c2 nz
    skin...             palette P (256 matrices), weights w (float4), joint
                        numbers j (four bytes): position = w0 T0 + w1 T1 +
                        w2 T2 + w3 T3 with Tk = P[jk] (p, 1), summed in
                        that order, xyz kept; normal and tangent = the
                        upper 3x3 of P[j0] applied alone, unweighted,
                        not renormalised
    light               light block (PLightBlock), position p and normal n:
                        per light d = L - p, dd = dx dx + dy dy + dz dz,
                        f = (dx nx + dy ny + dz nz) x (1 / sqrt(dd)), the
                        light adding f only when f > 0 and dd > 0 (a vertex
                        at a light's position gets nothing from it rather
                        than a NaN); colour = f0 C0 + f1 C1 + f2 C2 + f3 C3,
                        each component above 1 made 1; float4 out

    Inputs and outputs follow the modifiers' stream lists: skinPositions
    takes (position, weights, joints), skinPositionsNormals (position,
    normal, weights, joints), skinPositionsNormalsTangents (position,
    normal, tangent, weights, joints).

===============================================================================
*/
void transformPoints(const void* block, uint32_t count, const void* const* inputs, void* const* outputs,
                     const PModifierKernelContext* context);
void transformPoints4(const void* block, uint32_t count, const void* const* inputs, void* const* outputs,
                      const PModifierKernelContext* context);
void transformDirections(const void* block, uint32_t count, const void* const* inputs, void* const* outputs,
                         const PModifierKernelContext* context);
void skinPositions(const void* block, uint32_t count, const void* const* inputs, void* const* outputs,
                   const PModifierKernelContext* context);
void skinPositionsNormals(const void* block, uint32_t count, const void* const* inputs, void* const* outputs,
                          const PModifierKernelContext* context);
void skinPositionsNormalsTangents(const void* block, uint32_t count, const void* const* inputs,
                                  void* const* outputs, const PModifierKernelContext* context);
// The skin kernels run on the widest instruction set the processor has: in 512-bit registers sixteen
// vertices a step where their joints are below 64, else eight; two in 256-bit ones, else one at a time.
// skinVertices does a skin kernel's work on the given set (normals and tangents, or tangents alone, may be
// null: not skinned); false, and nothing written, when the processor lacks the set.
bool skinVertices(KernelInstructions set, const float* palette, uint32_t count, const float* positions,
                  const float* normals, const float* tangents, const float* weights, const uint8_t* joints,
                  float* outPositions, float* outNormals, float* outTangents);
void lightVertices(const void* block, uint32_t count, const void* const* inputs, void* const* outputs,
                   const PModifierKernelContext* context);

} // namespace VRDX
