#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/core/startup/PModifier.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "testing/database/RecordsTest.h"
#include "testing/modifiers/ModifierRecords.h"
#include "testing/render/RenderRecords.h"

namespace VRDX::Testing {

// The render and modifier records join the registry before the runtime builds the type tables.
struct ModifierRecordsForTest {
    ModifierRecordsForTest() {
        registerRenderRecords();
        registerModifierRecords();
    }
};

// The runtime of the object model with the render and modifier records, a database to build in, and a
// builder of networks from modifier names.
class ModifierTest : public RecordsTest<ModifierRecordsForTest> {
protected:
    ModifierTest() : RecordsTest("modifiers.vrdx") {}

    static const PModifier* modifier(const char* name) {
        const PModifier* found = PModifier::findModifier(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // A network of one entry per name (null: an empty entry), nothing connected, not built.
    PModifierNetwork* makeNetwork(const char* id, const std::vector<const char*>& names) {
        PResult result = PE_NO_ERROR;
        PModifierNetwork* network = PModifierNetwork::create(database, id, &result);
        EXPECT_EQ(result, PE_NO_ERROR) << id;
        if (network == nullptr) {
            return nullptr;
        }
        EXPECT_EQ(network->setModifierCount((uint32_t)names.size()), PE_NO_ERROR);
        for (uint32_t e = 0; e < names.size(); e++) {
            EXPECT_EQ(network->setModifier(e, names[e] != nullptr ? modifier(names[e]) : nullptr),
                      PE_NO_ERROR);
        }
        return network;
    }
};

} // namespace VRDX::Testing
