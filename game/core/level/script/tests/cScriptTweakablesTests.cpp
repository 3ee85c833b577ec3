#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/core/level/script/cScriptRecords.h"
#include "game/core/tweak/cTweakable.h"
#include "game/core/tweak/cTweakableRegistry.h"

namespace {

// Script actions are read within their fields: a name of 48 characters and a text of 256 without their
// terminating zeros (the action is a heap block of exactly its size, so a read past it would be seen).
TEST(cTweakableTest, ActionsAreReadWithinTheirFields) {
    auto registry = std::make_unique<cTweakableRegistry>();
    const std::string name48(48, 'n');
    constinit static cStringTweakable text("s", "");
    cTweakable named(name48.c_str(), 0);
    ASSERT_TRUE(registry->Register(&named));
    ASSERT_TRUE(registry->Register(&text));

    auto action = std::make_unique<cScriptAction>();
    std::memset(action->name, 'n', sizeof(action->name));
    std::memset(action->string, 'v', sizeof(action->string));
    action->intValue = 77;
    EXPECT_TRUE(registry->SetInt(*action, false));
    EXPECT_EQ(named.GetInt(), 77);

    std::memset(action->name, 0, sizeof(action->name));
    action->name[0] = 's';
    EXPECT_TRUE(registry->SetString(*action, true));
    EXPECT_EQ(std::string(text.GetString()), std::string(255, 'v'));
    EXPECT_TRUE(text.IsLocked());

    action->name[0] = 'x';
    EXPECT_FALSE(registry->SetBool(*action, true));
}

} // namespace
