#pragma once

#include <gtest/gtest.h>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/scene/nodes/PRootNode.h"
#include "game/core/engine/cEngineObjects.h"

/*
===============================================================================

    CreateGlobalScene

    The game's scene as start-up makes it: the database "GlobalDB" and its
    root node "SceneRoot". The engine must be running. A database or root
    that cannot be made fails the test fatally, so call it under
    ASSERT_NO_FATAL_FAILURE; the caller adds what it needs and marks the
    database loaded when it is complete.

        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        ASSERT_NO_FATAL_FAILURE(CreateGlobalScene(&scene, &root));

===============================================================================
*/
inline void CreateGlobalScene(VRDX::PDatabaseKey* key, VRDX::PRootNode** root) {
    VRDX::PResult result = VRDX::PE_NO_ERROR;
    *key = VRDX::PDatabase::createDatabase("GlobalDB", nullptr, &result);
    ASSERT_EQ(result, VRDX::PE_NO_ERROR);
    *root = cDatabase::CreateRootNode(VRDX::PLinkResolver::findDatabase(*key), "SceneRoot", &result);
    ASSERT_NE(*root, nullptr);
}
