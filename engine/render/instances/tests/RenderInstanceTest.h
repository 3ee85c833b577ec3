#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/interface/PRenderFlag.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/scene/nodes/PSceneNodeTypes.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/render/RenderRecords.h"
#include "testing/render/RenderRecordsTest.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

// The scene node and render records (render instances among them) join the registry before the runtime
// builds the type tables.
struct RenderInstanceRecords {
    RenderInstanceRecords() {
        registerSceneNodeTypes();
        (void)setNodeInstanceSizes();
        registerRenderRecords();
    }
};

// The object-model runtime with the render records, a database "instances.vrdx" and makers of the
// objects render instances are built from.
class RenderInstanceTest : public RenderRecordsTest<RenderInstanceRecords> {
protected:
    RenderInstanceTest() : RenderRecordsTest("instances.vrdx") {}

    // A source whose streams (of the render types, in order) share one interleaved block of elements.
    PRenderDataSource* makeSource(const char* id, std::initializer_list<const PRenderDataType*> types,
                                  uint32_t elements = 4) {
        PRenderDataSource* source = make<PRenderDataSource>(id);
        PStreamTypeId pairs[8];
        uint32_t count = 0;
        for (const PRenderDataType* type : types) {
            pairs[count++] = {DATA_TYPE_FLOAT4, type};
        }
        EXPECT_EQ(source->createInterleavedStreams(count, pairs, elements), PE_NO_ERROR) << id;
        return source;
    }

    // A group whose stream definitions have the render types in order, and a shader instance of it.
    PShaderGroup* makeGroup(const char* id, std::initializer_list<const PRenderDataType*> types,
                            uint32_t priority = 0x50000000u) {
        PShaderGroup* group = make<PShaderGroup>(id);
        EXPECT_EQ(group->setStreamCount((uint32_t)types.size()), PE_NO_ERROR);
        uint32_t i = 0;
        for (const PRenderDataType* type : types) {
            const std::string name = join("in", i);
            EXPECT_EQ(group->setStreamDefinition(i++, name.c_str(), type), PE_NO_ERROR);
        }
        group->setDefaultRenderSortPriority(priority);
        return group;
    }
    PShaderInstance* makeMaterial(const char* id, PShaderGroup* group) {
        PShaderInstance* material = make<PShaderInstance>(id);
        EXPECT_EQ(material->setShaderGroup(group), PE_NO_ERROR);
        (void)material->updateSortKey();
        return material;
    }

    // "ri" with the sources added in order.
    PRenderStreamInstance* makeInstance(std::initializer_list<PRenderDataSource*> sources, const char* id = "ri") {
        PRenderStreamInstance* instance = make<PRenderStreamInstance>(id);
        for (PRenderDataSource* source : sources) {
            EXPECT_EQ(instance->addSource(source, PLinkHandler::getDefault()), PE_NO_ERROR);
        }
        return instance;
    }

    // Every slot as "binding=stream", each as "source.stream" (the stream found in the instance's sources),
    // "-" for an empty slot.
    static std::string slots(const PRenderStreamInstance* instance) {
        std::string out;
        for (uint32_t i = 0; i < instance->getStreamCount(); i++) {
            const PRenderStream* stream = instance->getStream(i);
            const PStreamBinding pair = instance->getStreamBinding(i);
            std::string at = stream != nullptr ? "?" : "-";
            for (uint32_t s = 0; stream != nullptr && s < instance->getSourceCount(); s++) {
                const PRenderDataSource* source = instance->getSource(s);
                for (uint32_t k = 0; source != nullptr && k < source->getStreamCount(); k++) {
                    if (source->getStream(k) == stream && at == "?") {
                        at = std::to_string(s) + "." + std::to_string(k);
                    }
                }
            }
            out += i > 0 ? " " : "";
            out += std::to_string(pair.source) + "." + std::to_string(pair.stream) + "=" + at;
        }
        return out;
    }
};

} // namespace VRDX::Testing
