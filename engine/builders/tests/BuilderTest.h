#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/interface/PRenderFlag.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

/*
===============================================================================

    BuilderTest

    The engine started as the application starts it (PEngineRuntime), a
    database "builders" with base path "file:<base>", and makers of the
    records the builders work on. Databases made through makeDatabase go
    before the engine stops.

===============================================================================
*/
class BuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        database = makeDatabase("builders");
        ASSERT_NE(database, nullptr);
    }
    void TearDown() override {
        for (auto it = databases.rbegin(); it != databases.rend(); ++it) {
            (void)PLinkResolver::deleteDatabase(*it); // each is deleted once; a failure shows as a report
        }
        (void)PRenderFlag::releaseNamedFlags();
        engine.stop();
    }

    PDatabase* makeDatabase(const char* name, const std::string& base = ".") {
        PResult result = PE_NO_ERROR;
        const PDatabaseKey id = PDatabase::createDatabase(name, ("file:" + base).c_str(), &result);
        EXPECT_EQ(result, PE_NO_ERROR) << name;
        if (id == 0) {
            return nullptr;
        }
        databases.push_back(id);
        return PLinkResolver::findDatabase(id);
    }

    template <typename T> T* make(const std::string& id, PDatabase* in = nullptr) {
        PResult result = PE_NO_ERROR;
        T* object = (in != nullptr ? in : database)->createObject<T>(id.c_str(), &result);
        EXPECT_EQ(result, PE_NO_ERROR) << id;
        return object;
    }

    // The number of objects of the type (and its subtypes) in the database.
    uint32_t count(const PElementType* type, PDatabase* in = nullptr) const {
        uint32_t n = 0;
        for (PDatabase::TypeIterator it(in != nullptr ? in : database, type); it.get() != nullptr;
             it.next()) {
            n++;
        }
        return n;
    }

    // A source with one stream per entry, each in a block of its own filled with the floats given (as many
    // elements as the values hold for the data type's component count).
    struct StreamValues {
        uint32_t dataType;
        const PRenderDataType* renderType;
        std::vector<float> values;
    };
    PRenderDataSource* makeFloatSource(const std::string& id, std::initializer_list<StreamValues> streams,
                                       PDatabase* in = nullptr) {
        PRenderDataSource* source = make<PRenderDataSource>(id, in);
        EXPECT_EQ(source->createStreams((uint32_t)streams.size(), false), PE_NO_ERROR);
        uint32_t i = 0;
        for (const StreamValues& stream : streams) {
            const PDataTypeInfo* info = getDataTypeInfo(stream.dataType);
            const uint32_t elements = (uint32_t)stream.values.size() / info->componentCount;
            PDataBlock* block = source->getStream(i)->getDataBlock();
            EXPECT_EQ(block->initialiseSingleStream(elements, info, stream.renderType), PE_NO_ERROR);
            std::memcpy(block->getData(), stream.values.data(), stream.values.size() * sizeof(float));
            i++;
        }
        return source;
    }

    // A group whose stream definitions have the render types in order, and a shader instance of it.
    PShaderGroup* makeGroup(const std::string& id, std::initializer_list<const PRenderDataType*> types) {
        PShaderGroup* group = make<PShaderGroup>(id);
        EXPECT_EQ(group->setStreamCount((uint32_t)types.size()), PE_NO_ERROR);
        uint32_t i = 0;
        for (const PRenderDataType* type : types) {
            const std::string name = join("in", i);
            EXPECT_EQ(group->setStreamDefinition(i++, name.c_str(), type), PE_NO_ERROR);
        }
        return group;
    }
    PShaderInstance* makeMaterial(const std::string& id, PShaderGroup* group) {
        PShaderInstance* material = make<PShaderInstance>(id);
        EXPECT_EQ(material->setShaderGroup(group), PE_NO_ERROR);
        return material;
    }

    PEngineRuntime engine;
    PDatabase* database = nullptr;
    std::vector<PDatabaseKey> databases;
};

} // namespace VRDX::Testing
