/*
 * Checks the order, removal and extension lookup of the parser registry, which the tests share as
 * one static list. The parsers live on the stack, and the first test leaves three registered when
 * it ends, so the second test's opening check relies on their destructors to unlist them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/streams/PFileParser.h"

using namespace VRDX;

namespace {

// Collects addresses, so the tests compare the records themselves and not their extensions.
std::vector<const PFileParser*> registryOrder() {
    std::vector<const PFileParser*> order;
    for (PFileParser* parser = PFileParser::getFirst(); parser != nullptr; parser = parser->getNext()) {
        order.push_back(parser);
    }
    return order;
}

TEST(PFileParserTest, RegistryKeepsAscendingPriorityNewestFirstAmongEquals) {
    PFileParser png("png", nullptr, 128);
    PFileParser early("bin", nullptr, 10);
    PFileParser dds("dds", nullptr, 128);
    PFileParser late("tga", nullptr, 1000);
    // A priority of 1000 is held at 255, the largest kept.
    EXPECT_EQ(late.getPriority(), 255u);

    PFileParser::registerParser(&png);
    PFileParser::registerParser(&early);
    PFileParser::registerParser(&late);
    PFileParser::registerParser(&dds);
    // dds and png both have 128, and dds was registered later, so it comes first.
    EXPECT_EQ(registryOrder(), (std::vector<const PFileParser*>{&early, &dds, &png, &late}));

    PFileParser::registerParser(&png);          // again: moves before its equals, no ring
    EXPECT_EQ(registryOrder(), (std::vector<const PFileParser*>{&early, &png, &dds, &late}));

    PFileParser::unregisterParser(&dds);
    // Removing a record that is no longer listed must leave the others in place.
    PFileParser::unregisterParser(&dds);
    EXPECT_EQ(registryOrder(), (std::vector<const PFileParser*>{&early, &png, &late}));
    {
        PFileParser temporary("tmp", nullptr, 0);
        PFileParser::registerParser(&temporary);
        EXPECT_EQ(PFileParser::getFirst(), &temporary);
    }
    // The destroyed record left the registry.
    EXPECT_EQ(registryOrder(), (std::vector<const PFileParser*>{&early, &png, &late}));
}

TEST(PFileParserTest, HasParserComparesExtensionsWithoutRegardToCase) {
    PFileParser dds("dds", nullptr, 128);
    EXPECT_FALSE(PFileParser::hasParser("dds"));
    PFileParser::registerParser(&dds);
    EXPECT_TRUE(PFileParser::hasParser("dds"));
    EXPECT_TRUE(PFileParser::hasParser("DdS"));
    // The whole extension has to match: neither a shorter beginning nor a longer word counts.
    EXPECT_FALSE(PFileParser::hasParser("dd"));
    EXPECT_FALSE(PFileParser::hasParser("ddss"));
    EXPECT_FALSE(PFileParser::hasParser(nullptr));
    PFileParser::unregisterParser(&dds);
    EXPECT_FALSE(PFileParser::hasParser("dds"));
}

} // namespace
