/*
 * Fills the matrix and light blocks from plain inputs and supplies the block cache's reset and
 * default allocator. A PLightSelection is fed through add and read by write, which may come at any
 * point since add keeps both candidate lists current.
 */
#include "engine/modifiers/PModifierBlocks.h"

#include <cstring>

#include "engine/core/memory/PScratchAllocator.h"

namespace VRDX {

void buildScreenMatrix(void* block, const PMatrix4& viewProjection, const PMatrix4& world) {
    const PMatrix4 screen = PMatrix4::multiplyTransform(viewProjection, PTransform3::fromMatrix4(world));
    std::memcpy(block, &screen, sizeof(PMatrix4));
}

PLightSelection::PLightSelection(const PMatrix4& world, const PVector3& boundsMin, const PVector3& boundsMax)
    : centre(world.transformPoint((boundsMin + boundsMax) * 0.5f).getXYZ()) {
}

// Both lists are kept because only a fifth light decides that distance matters. With squared
// distances 1, 4, 9, 16 held, a new 4 stops at index 2, 9 moves to the last place and 16 drops
// out.
void PLightSelection::add(const PVector4& worldPosition, const PVector4& colour) {
    const PVector3 d = worldPosition.getXYZ() - centre;
    const Light light = {worldPosition, colour, dot(d, d)};
    if (count < MAX_BLOCK_LIGHTS) {
        inOrder[count] = light;
    }
    // Insertion behind every light at the same or a smaller distance: ties keep the earlier one first.
    const uint32_t held = count < MAX_BLOCK_LIGHTS ? count : MAX_BLOCK_LIGHTS;
    uint32_t at = held;
    while (at > 0 && nearest[at - 1].distance > light.distance) {
        at--;
    }
    if (at < MAX_BLOCK_LIGHTS) {
        // Shifts from the end so that no light is overwritten before it is copied; a full list
        // loses its last.
        for (uint32_t i = held < MAX_BLOCK_LIGHTS ? held : MAX_BLOCK_LIGHTS - 1; i > at; i--) {
            nearest[i] = nearest[i - 1];
        }
        nearest[at] = light;
    }
    count++;
}

// The cleared block leaves slots past the chosen lights without position or colour.
void PLightSelection::write(PLightBlock* block, const PMatrix4* inverseWorld) const {
    const Light* chosen = count <= MAX_BLOCK_LIGHTS ? inOrder : nearest;
    const uint32_t used = count < MAX_BLOCK_LIGHTS ? count : MAX_BLOCK_LIGHTS;
    std::memset(block, 0, sizeof(PLightBlock));
    for (uint32_t k = 0; k < used; k++) {
        const PVector4 position =
            inverseWorld != nullptr ? inverseWorld->multiplyVector4(chosen[k].position) : chosen[k].position;
        block->x[k] = position.x;
        block->y[k] = position.y;
        block->z[k] = position.z;
        block->colours[k][0] = chosen[k].colour.x;
        block->colours[k][1] = chosen[k].colour.y;
        block->colours[k][2] = chosen[k].colour.z;
        block->colours[k][3] = chosen[k].colour.w;
    }
}

// The full copy brings the positions over; only the colours are then replaced.
void buildMaterialLightBlock(PLightBlock* block, const PLightBlock& lights, const float color[4]) {
    std::memcpy(block, &lights, sizeof(PLightBlock));
    for (uint32_t k = 0; k < MAX_BLOCK_LIGHTS; k++) {
        for (uint32_t c = 0; c < 4; c++) {
            block->colours[k][c] = lights.colours[k][c] * color[c];
        }
    }
}

// With block null the next prepare builds whatever its stamp, even one equal to the reset value.
void PModifierBlockCache::reset() {
    stamp = 0xFFFFFFFF;
    block = nullptr;
    node = nullptr;
    camera = nullptr;
}

// The cache does not free what this answers; it only drops the pointer.
void* PModifierBlockCache::allocateScratch(size_t bytes) {
    return PScratchAllocator::get().allocate(bytes);
}

} // namespace VRDX
