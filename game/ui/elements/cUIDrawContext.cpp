/*
 * Gives the user interface's drawables shared access to the database, render interface and
 * programs, and holds the helpers that build, draw and delete their geometry. An element passes
 * its shader instance to MakeGeometry, keeps the pointers it gets back, draws through DrawAtOnce
 * and hands the same pointers to DeleteGeometry. Bound values win over those of the global
 * resources, which are asked on each call instead of being stored. The program slots stay filled
 * until Unbind, so Unbind has to run before another database is used.
 */
#include "game/ui/elements/cUIDrawContext.h"

#include <cstdio>

#include "engine/builders/PGeneratedGeometry.h"
#include "engine/core/database/PUniqueName.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PSegmentSet.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/interface/PRenderInterface.h"
#include "engine/render/shading/PShaderProgram.h"
#include "game/core/assets/cShaderFiles.h"
#include "engine/render/traversal/PRenderBatch.h"
#include "game/core/resources/cGlobalResources.h"
#include "game/core/services/cUIElement.h"

cUIDrawContext& cUIDrawContext::Get() {
    static cUIDrawContext context;  // the program's one, made on first use
    return context;
}

void cUIDrawContext::Unbind() {
    // The hook is copied to a local because the assignment below resets the whole struct, and it
    // must survive for the next database.
    void (*release)() = releaseShared;
    if (release != nullptr) {
        release();
    }
    // Runs while the batch still has its record of its render objects; the assignment below would
    // drop that record and leave them undeleted.
    batch.Release();
    *this = cUIDrawContext();
    releaseShared = release;
}

VRDX::PDatabaseKey cUIDrawContext::Database() const {
    if (database != 0 || resources == nullptr) {
        return database;
    }
    return resources->GetDatabase();
}

VRDX::PRenderInterface* cUIDrawContext::RenderInterface() const {
    if (renderInterface != nullptr || resources == nullptr) {
        return renderInterface;
    }
    return resources->GetRenderInterface();
}

float cUIDrawContext::ViewportAspect() const {
    VRDX::PRenderInterface* renderInterface = RenderInterface();
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t row = 0;
    // The size is asked for on each call, so a resized viewport counts from the next layout on; a
    // failed query gives the neutral factor 1.
    if (renderInterface == nullptr || renderInterface->getViewportSize(&width, &height, &row) != VRDX::PE_NO_ERROR) {
        return 1.0f;
    }
    return cUIElement::AspectFactor((int32_t)width, (int32_t)height);
}

bool cUIDrawContext::LoadProgram(VRDX::PDatabase* database, VRDX::PShaderProgram** slot, const char* id,
                                 const char* file, uint32_t kind) {
    using namespace VRDX;
    // A filled slot returns before the database is looked at, so only the first caller pays for
    // the lookup or the load.
    if (*slot != nullptr) {
        return true;
    }
    PShaderProgram* found = castTo<PShaderProgram>(database->findObject(id));
    if (found == nullptr) {
        PResult result = PE_NO_ERROR;
        found = LoadGameProgram(database, id, file, kind, &result);
    }
    *slot = found;
    return found != nullptr;
}

void cUIDrawContext::DrawAtOnce(VRDX::PRenderStreamInstance* instance, VRDX::PShaderInstance* shaderInstance) {
    // Flushing first keeps the painting order: what was gathered earlier must lie beneath this
    // instance.
    batch.Flush();
    DrawInstance(instance, shaderInstance);
}

void cUIDrawContext::DrawInstance(VRDX::PRenderStreamInstance* instance,
                                  VRDX::PShaderInstance* shaderInstance) const {
    using namespace VRDX;
    PRenderInterface* renderInterface = RenderInterface();
    if (renderInterface == nullptr || instance == nullptr) {
        return;
    }
    PShaderContext* context = renderInterface->createShaderContext(nullptr, 0xFFFFFFFFu);
    if (context == nullptr) {
        return;
    }
    // An instance may arrive unbuilt, as after MakeGeometry, which only links its parts; it is
    // built here on its first draw.
    if (!instance->isBuilt()) {
        (void)instance->rebuild();
    }
    PRenderBindingCache cache(context, 0);
    (void)cache.drawInstance(instance, shaderInstance);
    // The cache works on the shader context, so it is ended before that context is destroyed.
    cache.end();
    (void)renderInterface->destroyShaderContext(context);
}

bool cUIDrawContext::MakeGeometry(VRDX::PDatabase* database, const char* setName, const char* instanceName,
                                  uint32_t vertices, uint32_t primitive, VRDX::PShaderInstance* shaderInstance,
                                  VRDX::PRenderStreamInstance*& instance, VRDX::PSegmentSet*& set,
                                  VRDX::PRenderDataSource*& source) {
    using namespace VRDX;
    // The order fixes the stream numbers that writers use: 0 position, 1 texture coordinate, 2
    // colour.
    static const PStreamTypeId STREAMS[3] = {{DATA_TYPE_FLOAT2, &PRenderDataType::vertex},
                                             {DATA_TYPE_FLOAT2, &PRenderDataType::st},
                                             {DATA_TYPE_FLOAT4, &PRenderDataType::color}};
    PResult result = PE_NO_ERROR;
    PUniqueName uniqueSetName(database, "%s", setName);
    set = uniqueSetName.getName() != nullptr ? Extra::createSegmentSet(database, uniqueSetName.getName(), vertices, 0,
                                                                       DATA_TYPE_USHORT, primitive, 3, STREAMS, &result)
                                             : nullptr;
    source = set != nullptr ? set->getSegment(0) : nullptr;
    // On this path the set and source stay with the caller, who must still pass them to
    // DeleteGeometry.
    if (source == nullptr || shaderInstance == nullptr) {
        return false;
    }
    PUniqueName renderName(database, "%s", instanceName);
    // The owner deletes the render instance if linking the source, index source or shader instance
    // fails; only a fully linked one is released to the caller. The result tests the caller's
    // pointer, so it should be null on entry.
    POwner<PRenderStreamInstance> made(
        renderName.getName() != nullptr ? database->createObject<PRenderStreamInstance>(renderName.getName(), &result)
                                        : nullptr);
    PLinkHandler* handler = PLinkHandler::getDefault();
    if (made != nullptr && made->addSource(source, handler) == PE_NO_ERROR &&
        made->setIndexSource(source, handler) == PE_NO_ERROR &&
        made->setShaderInstance(shaderInstance, true) == PE_NO_ERROR) {
        instance = made.release();
    }
    return instance != nullptr;
}

void cUIDrawContext::DeleteGeometry(VRDX::PRenderStreamInstance*& instance, VRDX::PSegmentSet*& set,
                                    VRDX::PRenderDataSource*& source) {
    using namespace VRDX;
    // The render instance goes first because it refers to the source, which is deleted with the
    // set.
    POwner<PRenderStreamInstance> ownedInstance(instance);
    instance = nullptr;
    ownedInstance.reset();
    // The set takes its source and the source its streams; the streams' blocks stay in the database unless they
    // go too.
    PDataBlock* blocks[3] = {};
    // The blocks are noted now, since the streams that lead to them are gone once the set is
    // deleted. A null source, as after a failed MakeGeometry, skips the loop and leaves three null
    // entries.
    for (uint32_t i = 0; source != nullptr && i < 3; ++i) {
        PRenderStream* stream = source->getStream(i);
        blocks[i] = stream != nullptr ? stream->getDataBlock() : nullptr;
    }
    POwner<PSegmentSet> ownedSet(set);
    set = nullptr;
    source = nullptr;
    ownedSet.reset();
    for (PDataBlock* block : blocks) {
        POwner<PDataBlock> ownedBlock(block);
    }
}
