#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/types/PElementType.h"

namespace VRDX::Testing {

// Starts and ends every test with an empty registry and owns the synthetic records the test registers,
// so a whole test program can run in one process.
class TypeRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { clearRegistry(); }
    void TearDown() override { clearRegistry(); }

    static void clearRegistry() {
        while (PElementType::getFirst() != nullptr) {
            PElementType::getFirst()->unregister();
        }
        PElementType::freeSortedTypeTable();
        PElementType::freeAttributeTable();
    }

    // Makes and registers a record; a null name makes a plain class.
    PElementType& add(const char* name, PElementType* parent,
                      const PAttributeDescriptor* attributes = nullptr, int32_t attributeCount = 0) {
        if (name == nullptr) {
            records.push_back(std::make_unique<PElementType>(parent));
        } else {
            records.push_back(
                std::make_unique<PElementType>(name, nullptr, parent, attributes, attributeCount));
        }
        records.back()->registerType();
        return *records.back();
    }

    std::vector<std::unique_ptr<PElementType>> records;
};

} // namespace VRDX::Testing
