#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"

namespace VRDX::Testing {

// What the tests of link tracking and object moves look at: the links to an object and the bookkeeping
// between databases.

// Loading steps on this thread until nothing is pending; the number of failed steps.
inline int resolvePending() {
    int failures = 0;
    while (PLinkRequestBase* request = PLinkResolver::takePendingRequest(true)) {
        failures += PLinkResolver::resolveTakenRequest(request) != PE_NO_ERROR ? 1 : 0;
    }
    return failures;
}

inline uint32_t linksTo(const PObject* object) {
    uint32_t count = 0xffffffffu;
    EXPECT_EQ(PLinkResolver::countLinksToObject(&count, object), PE_NO_ERROR);
    return count;
}

inline std::vector<PDatabaseKey> referencesOf(const PDatabase* database) {
    std::vector<PDatabaseKey> ids(database->countReferences());
    (void)database->getReferences(ids.data(), (uint32_t)ids.size());
    return ids;
}

inline std::vector<PDatabaseKey> dependenciesOf(const PDatabase* database) {
    std::vector<PDatabaseKey> ids(database->countDependencies());
    (void)database->getDependencies(ids.data(), (uint32_t)ids.size());
    return ids;
}

} // namespace VRDX::Testing
