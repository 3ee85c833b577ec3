#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseTraversal.h"
#include "engine/scene/nodes/PTraversal.h"

namespace VRDX {

class PCameraNode;
class PNode;
class PRenderInterface;

namespace Extra {

/*
===============================================================================

    Render entry points

    renderNode draws one root through a camera: the camera's world matrix
    is brought up to date along its parent chain and its view and
    view-projection recomputed; the engine's frame page allocator is reset
    (the traversal contexts of the root before are gone then); a
    PVisibleTraversalTransformAndRender walks the root (argument from the
    function) and draws what it queued. PE_NULL_POINTER for a null root,
    camera or render interface; else what renderQueued answers.

    renderNodeWithPortals draws only the zones the camera stands in: the
    stopTraversal nodes below the root whose bounds hold the point on the
    near plane straight ahead of the camera (findNodesContainingPoint),
    each walked from itself (its own stopTraversal not consulted) by one
    traversal, and whatever their portals reveal; the whole root when the
    camera is in no zone.

    renderDatabase and renderDatabaseWithPortals draw every root of a
    database (its scenes, in order) under a read lock by id:

        PE_RESOURCE_UNAVAILABLE     no such database
        PE_INVALID_VALUE            the camera belongs to another database
        PE_NOT_INITIALIZED          the database has links still pending

    With a camera only the root the camera hangs under is drawn; without
    one each root uses its first enabled perspective camera, else its
    first enabled camera of any kind, else is skipped. The camera's aspect
    becomes width / height; a width or height of 0 (a minimised window)
    draws nothing and changes no camera. A null argument function is
    PTraversalContext::createArgument. The first failing root's code ends
    the call.

        const PResult result = Extra::renderDatabase(id, renderInterface, width, height, 0xFFFFFFFFu,
                                                     nullptr, nullptr);

===============================================================================
*/
PResult renderNode(PRenderInterface* renderInterface, PNode* root, PCameraNode* camera, uint32_t renderMask,
                   PTraversalArgumentFunction argumentFunction);
PResult renderNodeWithPortals(PRenderInterface* renderInterface, PNode* root, PCameraNode* camera,
                              uint32_t renderMask, PTraversalArgumentFunction argumentFunction);
PResult renderDatabase(PDatabaseKey databaseId, PRenderInterface* renderInterface, uint32_t width, uint32_t height,
                       uint32_t renderMask, PCameraNode* camera, PTraversalArgumentFunction argumentFunction);
PResult renderDatabaseWithPortals(PDatabaseKey databaseId, PRenderInterface* renderInterface, uint32_t width,
                                  uint32_t height, uint32_t renderMask, PCameraNode* camera,
                                  PTraversalArgumentFunction argumentFunction);

PNode* getTopmostAncestor(PNode* node); // the node itself without a parent

/*
===============================================================================

    Binding shaders and sources

    After a scene is loaded (and whenever a render interface is made
    again) every render data source and every shader is bound to the
    render interface, so that the first frame uploads nothing:

        PDatabaseTraversalBindSource    each data source not split into
                                        packets: its index source's range
                                        recomputed, then bound (sources
                                        split into packets are bound by
                                        their modifier network)
        PDatabaseTraversalBindShader    each shader attached to a shader
                                        group: prepared for the interface

    bindAllShadersAndSources runs both, sources first, over every database
    (under the database-tree lock); bindDatabaseShadersAndSources over one;
    ...ById locks the database by id without waiting for its load
    (PE_RESOURCE_UNAVAILABLE when there is none). Each answers 0 otherwise.

===============================================================================
*/
class PDatabaseTraversalBindSource : public PDatabaseTraversal {
public:
    explicit PDatabaseTraversalBindSource(PRenderInterface* renderInterface) : renderInterface(renderInterface) {}
    bool visit(PObject* object) override;

    PRenderInterface* renderInterface;
};

class PDatabaseTraversalBindShader : public PDatabaseTraversal {
public:
    explicit PDatabaseTraversalBindShader(PRenderInterface* renderInterface) : renderInterface(renderInterface) {}
    bool visit(PObject* object) override;

    PRenderInterface* renderInterface;
};

PResult bindAllShadersAndSources(PRenderInterface* renderInterface);
PResult bindDatabaseShadersAndSources(PDatabase* database, PRenderInterface* renderInterface);
PResult bindDatabaseShadersAndSourcesById(PDatabaseKey databaseId, PRenderInterface* renderInterface);

// Formats into a 16,384-byte buffer and prints through the engine's print channel (one definition, in
// engine/core/base/PPrint.cpp; declared here as well for the callers of this header).
void debugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace Extra

} // namespace VRDX
