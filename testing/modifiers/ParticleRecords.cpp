/*
 * Registers the particle module first, then gives each listed element type its instance size, and
 * ends with the stream types and kernels, whose results are dropped.
 */
#include "testing/modifiers/ParticleRecords.h"

#include "engine/core/types/PElementType.h"
#include "engine/modifiers/particles/PParticleKernels.h"
#include "engine/modifiers/particles/PParticleStreamTypes.h"
#include "engine/modifiers/particles/PUtilityParticle.h"

namespace VRDX::Testing {

void registerParticleRecords() {
    registerParticleModule();
    uint32_t count = 0;
    // The call reports the table's length through count, which bounds the loop.
    const PUtilityParticle::InstanceSize* sizes = PUtilityParticle::getInstanceSizes(&count);
    for (uint32_t i = 0; i < count; i++) {
        sizes[i].type->setInstanceSize(sizes[i].size);
    }
    (void)PParticleStreamTypes::registerAll();
    (void)PParticleKernels::registerAll();
}

} // namespace VRDX::Testing
