/*
 * Draws scene roots through a camera and binds render resources ahead of drawing. Both database
 * entry points go through one loop that checks the database, settles a camera for each root and
 * calls a per-root draw function passed as a pointer, so the whole-root and zone variants share
 * their checks. Each per-root draw refreshes the camera, resets the frame page allocator, walks
 * the graph to fill the traversal's queues and then draws them, in that order. Binding walks one
 * database or all of them twice, data sources before shaders.
 */
#include "engine/render/traversal/PRenderScene.h"

#include <cstdarg>

#include "engine/core/base/PPrint.h"
#include "engine/core/containers/PPointerList.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/memory/PPageAllocator.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/shading/PShader.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/traversal/PVisibleTraversalRender.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PTraversalContext.h"
#include "engine/scene/traversal/PSceneFind.h"

namespace VRDX::Extra {

// Null in gives null out, which renderRoots relies on when it is called without a camera.
PNode* getTopmostAncestor(PNode* node) {
    PNode* top = node;
    while (top != nullptr && top->getParent() != nullptr) {
        top = top->getParent();
    }
    return top;
}

static void updateCamera(PCameraNode* camera) {
    camera->updateWorldMatrix();
    camera->updateViewMatrices();
}

PResult renderNode(PRenderInterface* renderInterface, PNode* root, PCameraNode* camera, uint32_t renderMask,
                   PTraversalArgumentFunction argumentFunction) {
    if (root == nullptr || camera == nullptr || renderInterface == nullptr) {
        return PE_NULL_POINTER;
    }
    updateCamera(camera);
    // Has to stay ahead of the walk: the contexts made while walking live in these pages, so a
    // reset between traverse and renderQueued would pull them away before the draw.
    getFramePageAllocator().reset();
    PVisibleTraversalTransformAndRender traversal(camera, renderMask);
    traversal.traverse(root, argumentFunction);
    return traversal.renderQueued(renderInterface, renderMask);
}

PResult renderNodeWithPortals(PRenderInterface* renderInterface, PNode* root, PCameraNode* camera,
                              uint32_t renderMask, PTraversalArgumentFunction argumentFunction) {
    if (root == nullptr || camera == nullptr || renderInterface == nullptr) {
        return PE_NULL_POINTER;
    }
    updateCamera(camera);
    // The search uses the camera's near plane, so it needs the matrices updated above. A failed
    // search returns before the allocator is reset and before anything is drawn.
    PPointerList zones;
    const PResult found = findNodesContainingPoint(camera, &zones, root);
    if (found != PE_NO_ERROR) {
        return found;
    }
    getFramePageAllocator().reset();
    PVisibleTraversalTransformAndRender traversal(camera, renderMask);
    traversal.setHonourStopTraversal(true);
    // The list closes with an end node whose next is null and whose value is not a zone. A first
    // node without a next therefore means no zones; with two zones the loop below visits both and
    // stops at the third node.
    if (zones.getFirst()->next == nullptr) {
        traversal.traverse(root, argumentFunction);
    } else {
        for (PPointerList::Node* zone = zones.getFirst(); zone->next != nullptr; zone = zone->next) {
            // All zones fill the queues of one traversal, so their instances are sorted together
            // and drawn by the single renderQueued below.
            traversal.traverse((PNode*)zone->value, argumentFunction);
        }
    }
    return traversal.renderQueued(renderInterface, renderMask);
}

typedef PResult (*PRenderRootFunction)(PRenderInterface* renderInterface, PNode* root, PCameraNode* camera,
                                       uint32_t renderMask, PTraversalArgumentFunction argumentFunction);

static PResult renderRoots(PDatabaseKey databaseId, PRenderInterface* renderInterface, uint32_t width,
                           uint32_t height, uint32_t renderMask, PCameraNode* camera,
                           PTraversalArgumentFunction argumentFunction, PRenderRootFunction renderRoot) {
    // Held until return, so the database stays locked while every root is walked and drawn.
    PDatabaseReadLock lock(databaseId, false);
    PDatabase* database = lock.get();
    if (database == nullptr) {
        return PE_RESOURCE_UNAVAILABLE;
    }
    if (camera != nullptr && camera->getDatabase() != database) {
        return PE_INVALID_VALUE;
    }
    uint32_t pending = 0;
    (void)database->getPendingLinkCount(&pending);
    if (pending != 0) {
        return PE_NOT_INITIALIZED;
    }
    // A minimised window: an aspect of 0 or infinity would leave the camera with a projection of NaNs.
    if (width == 0 || height == 0) {
        // Tested after the checks above, so an unknown id, a foreign camera or pending links are
        // still reported for an empty window.
        return PE_NO_ERROR;
    }
    PTraversalArgumentFunction function =
        argumentFunction != nullptr ? argumentFunction : &PTraversalContext::createArgument;
    // Null without a camera; the loop compares against it only when a camera was given.
    PNode* cameraRoot = getTopmostAncestor(camera);
    for (PSceneEntry* scene = database->getFirstScene(); scene != nullptr; scene = scene->next) {
        PNode* root = castTo<PNode>(scene->root);
        if (root == nullptr || (camera != nullptr && root != cameraRoot)) {
            continue;
        }
        // Set afresh for each root, so a camera found under one root is not carried over to the
        // next.
        PCameraNode* rootCamera = camera;
        if (rootCamera == nullptr) {
            rootCamera = findCamera(root, false);
            rootCamera = rootCamera != nullptr ? rootCamera : findCamera(root, true);
        }
        if (rootCamera == nullptr) {
            continue;
        }
        // Both sides are cast before dividing: 1920 by 1080 gives about 1.78, where integer
        // division would give 1. It is set before renderRoot, which recomputes the camera's
        // matrices, and the camera keeps this aspect after the call.
        rootCamera->setAspect((float)width / (float)height);
        const PResult result = renderRoot(renderInterface, root, rootCamera, renderMask, function);
        // Roots drawn before the failing one stay drawn; later ones are not tried.
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    return PE_NO_ERROR;
}

PResult renderDatabase(PDatabaseKey databaseId, PRenderInterface* renderInterface, uint32_t width, uint32_t height,
                       uint32_t renderMask, PCameraNode* camera, PTraversalArgumentFunction argumentFunction) {
    return renderRoots(databaseId, renderInterface, width, height, renderMask, camera, argumentFunction,
                       &renderNode);
}

PResult renderDatabaseWithPortals(PDatabaseKey databaseId, PRenderInterface* renderInterface, uint32_t width,
                                  uint32_t height, uint32_t renderMask, PCameraNode* camera,
                                  PTraversalArgumentFunction argumentFunction) {
    return renderRoots(databaseId, renderInterface, width, height, renderMask, camera, argumentFunction,
                       &renderNodeWithPortals);
}

// Binding.

bool PDatabaseTraversalBindSource::visit(PObject* object) {
    // The index range is refreshed before bind so that binding sees the current one. The answer is
    // true whatever bind gave, so a source that fails to bind does not end the walk.
    PRenderDataSource* source = castTo<PRenderDataSource>(object);
    if (source != nullptr && source->getPacketCount() == 0) {
        if (PRenderIndexSource* indices = source->getIndexSource()) {
            (void)indices->updateIndexRange();
        }
        (void)source->bind(renderInterface);
    }
    return true;
}

bool PDatabaseTraversalBindShader::visit(PObject* object) {
    // Shaders are reached through their group's chain, not as visited objects of their own, and
    // one that cannot be prepared does not hold back the next.
    if (PShaderGroup* group = castTo<PShaderGroup>(object)) {
        for (PShader* shader = group->getFirstShader(); shader != nullptr; shader = shader->getNextShader()) {
            (void)shader->prepareForInterface(renderInterface);
        }
    }
    return true;
}

// Two full walks instead of one mixed walk put every source ahead of the first shader. Results of
// single binds are dropped, so PE_NO_ERROR means the walks ran, not that each bind succeeded.
PResult bindAllShadersAndSources(PRenderInterface* renderInterface) {
    PDatabaseTraversalBindSource sources(renderInterface);
    PLinkResolver::traverseAllDatabases(sources);
    PDatabaseTraversalBindShader shaders(renderInterface);
    PLinkResolver::traverseAllDatabases(shaders);
    return PE_NO_ERROR;
}

// Takes no lock of its own and dereferences database unchecked: the caller passes a valid database
// and keeps it alive for both walks.
PResult bindDatabaseShadersAndSources(PDatabase* database, PRenderInterface* renderInterface) {
    PDatabaseTraversalBindSource sources(renderInterface);
    database->traverse(sources);
    PDatabaseTraversalBindShader shaders(renderInterface);
    database->traverse(shaders);
    return PE_NO_ERROR;
}

PResult bindDatabaseShadersAndSourcesById(PDatabaseKey databaseId, PRenderInterface* renderInterface) {
    PDatabaseReadLock lock(databaseId, false);
    if (lock.get() == nullptr) {
        return PE_RESOURCE_UNAVAILABLE;
    }
    // The lock outlives this call, so it covers both walks.
    return bindDatabaseShadersAndSources(lock.get(), renderInterface);
}

} // namespace VRDX::Extra
