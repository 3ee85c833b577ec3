#pragma once

#include <cstdint>
#include <string>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/types/PElementType.h"
#include "testing/database/RecordsTest.h"
#include "testing/modifiers/ModifierRecords.h"
#include "testing/modifiers/ParticleRecords.h"
#include "testing/render/RenderRecords.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

// The render, modifier and particle records join the registry before the runtime builds the type tables.
struct ParticleRecordsForTest {
    ParticleRecordsForTest() {
        registerRenderRecords();
        registerModifierRecords();
        registerParticleRecords();
    }
};

// The runtime of the object model with the particle records and a database to build in.
class ParticleTest : public RecordsTest<ParticleRecordsForTest> {
protected:
    ParticleTest() : RecordsTest("particles.vrdx") {}

    // A new database loaded from bytes with the links inside it resolved; the caller deletes it.
    static PDatabase* loadCopy(const std::string& bytes, PResult* result) {
        static int serial = 0;
        PDatabase* copy = createTestDatabase((join("particleCopy", serial++, ".vrdx")).c_str());
        EXPECT_NE(copy, nullptr);
        *result = copy != nullptr ? loadFromBytes(copy, bytes) : PE_OUT_OF_MEMORY;
        if (copy != nullptr) {
            (void)PLinkResolver::resolveRequestsForDatabase(copy);
        }
        return copy;
    }

    // The global index of an attribute of a type (or its ancestors).
    static int32_t attribute(const PElementType& type, const char* name) {
        const PAttributeDescriptor* descriptor = type.findAttribute(name);
        EXPECT_NE(descriptor, nullptr) << name;
        return descriptor != nullptr ? *descriptor->index : 0;
    }
};

} // namespace VRDX::Testing
