#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PUserAttributeList.h"
#include "engine/core/database/PUserAttributeSemantic.h"
#include "engine/core/database/PXMLParser.h"
#include "engine/core/startup/PStartupHooks.h"
#include "engine/render/data/PRenderDataModule.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/interface/PRenderFlag.h"
#include "engine/render/interface/PRenderInterfaceModule.h"
#include "engine/scene/nodes/PSceneNodeTypes.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/database/PTestDataObject.h"
#include "testing/database/PTestObject.h"
#include "testing/streams/MemoryStream.h"

namespace VRDX::Testing {

// The records the XML tests load and save beyond the object-model fixtures: data blocks, user attribute
// lists, scene nodes and render data; registered before the runtime builds the type tables.
struct XMLTestTypes {
    XMLTestTypes() {
        registerTestDataTypes();
        PUserAttributeList::registerTypes();
        PUserAttributeList::staticType.setInstanceSize(sizeof(PUserAttributeList));
        registerSceneNodeTypes();
        runStartupHook(HOOK_SET_NODE_INSTANCE_SIZES);
        registerRenderInterfaceModule();
        registerRenderDataModule();
        setRenderInstanceSizes();
        PRenderDataType::registerEngineTypes();
    }
};

// The engine runtime with those records, and the file helpers of the XML tests.
class XMLTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(runtime.result, PE_NO_ERROR); }
    void TearDown() override {
        PUserAttributeSemantic::terminate();
        PRenderFlag::releaseNamedFlags();
    }

    static std::string save(PDatabase* database, bool binary = false, PResult expected = PE_NO_ERROR) {
        std::string bytes;
        EXPECT_EQ(saveToBytes(database, binary, &bytes), expected);
        return bytes;
    }

    // A new database loaded from the bytes, with the links into itself resolved as the loader does.
    static PDatabase* reload(const std::string& name, const std::string& bytes) {
        PDatabase* database = createTestDatabase(name.c_str());
        EXPECT_NE(database, nullptr) << name;
        if (database == nullptr) {
            return nullptr;
        }
        EXPECT_EQ(loadFromBytes(database, bytes), PE_NO_ERROR) << name;
        PLinkResolver::resolveRequestsForDatabase(database);
        return database;
    }

    static PTestObject* makeObject(PDatabase* database, const char* id, int32_t value) {
        PTestObject* object = database->createObject<PTestObject>(id, nullptr);
        EXPECT_NE(object, nullptr) << id;
        if (object != nullptr) {
            object->value = value;
        }
        return object;
    }

    XMLTestTypes types;
    DatabaseRuntime runtime;
};

// A whole file around the body: the declaration line and the root element of this engine's version.
inline std::string xmlFile(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n"
           "<VRDXFILE version=\"2.2.0.0\" >\n" +
           body + "</VRDXFILE>\n";
}

} // namespace VRDX::Testing
