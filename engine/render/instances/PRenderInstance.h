#pragma once

#include <cstdint>

#include "engine/core/database/PLinkHandler.h"
#include "engine/render/instances/PLinkList.h"
#include "engine/render/interface/PLayerUser.h"
#include "engine/render/interface/PRenderInterfaceBound.h"

namespace VRDX {

class PCameraNode;
class PNode;
class PRenderInterface;
class PRenderStream;
class PShaderGroup;
class PShaderInstance;
struct PMatrix4;

/*
===============================================================================

    PRenderInstance

    The unit the renderer queues and draws: one shader instance applied to
    one piece of geometry. The abstract base holds the shader instance
    link, one render stream per stream definition of the shader
    instance's group (stream slot i feeds definition i), the render node
    that owns it, its own render flags (LAYER children) and what the
    render queue needs: sort bits, camera depth and the process needs.
    Render stream instances (PRenderStreamInstance.h) draw render data
    sources; modifier network instances derive from them and replace the
    processing operations.

    Sorting: getSortBits is the high word of the render state key, the
    shader instance's sort key (bits 12..31) OR the stream sort bits
    (bits 0..11: ((XOR over the set slots of hash(stream id)) >> 4) &
    0xFFF, recomputed whenever a slot is set). The low word is the camera
    depth's bit pattern (getCameraDepth).

    Building: rebuild resolves the stream slots (built = 1), unbuild
    empties them; batched drawing rebuilds an instance whose built flag is
    clear. Linking a shader instance of another group resizes the slots
    to the group's stream definitions (growing leaves them all empty).

    The render node (the visible render node whose list holds the
    instance) is set and cleared by that node's list operations; when the
    instance goes while it has one, the detach callback that the node
    layer installs (setRenderNodeDetach) takes it out of the node's list.

    Scene files ("RENDERINSTANCE", not creatable): streamCount, shader (a
    link), the bound-object part, one "RISTREAM" {stream link, id} per set
    slot whose stream is saved, then the "LAYER" children.

    The names some other parts of the system use for these operations:

        computeSortKey            updateStreamSortBits
        getSortDepth              getCameraDepth
        prepareModifiers          updateForTraversal
        mapOutputBuffers          startDeferredProcessing
        process                   processDeferred
        drawImmediate             drawDeferred
        prepareForRender          startProcessing
        finishProcess             isProcessingFinished
        compile                   rebuild
        releaseCompileData        unbuild
        releaseLinks              removeAllUserData
        memorySizeForProcess      vertexBytesNeeded
        s_indexCountForProcess    indexCountNeeded
        addToRenderList           the visible traversal's queueRenderInstance
        the 12-bit sort key       the stream sort bits

    getCameraDepth takes the camera's view-projection matrix and whether
    it projects orthographically (a camera node's getProjectedDepth:
    p = viewProjection x (point, 1), p.z / p.w, or p.z when orthographic).

===============================================================================
*/
class PRenderInstance : public PRenderInterfaceBound, public PLayerUser {
public:
    // What a per-interface record is marked with when the shader instance changes.
    static constexpr uint32_t DIRTY_SHADER_INSTANCE = 0xFFFFFFF1u;

    PRenderInstance(PDatabase* database, const char* id) : PRenderInterfaceBound(database, id) {}
    ~PRenderInstance() override; // detached from its node, links released, bindings released

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;
    void removeAllUserData() override; // also the shader instance and stream links
    PResult fixup() override;          // postLoadCheck

    PRenderBinding* createBoundData(PRenderInterface* renderInterface) override;
    PRenderBinding* updateBoundData(PRenderInterface* renderInterface, PRenderBinding* binding,
                                    uint32_t dirty) override;
    void releaseBoundData(PRenderInterface* renderInterface, PRenderBinding* binding) override;

    // 22 when the group's stream definition count differs from the slot count; else rebuild (its
    // failure), then the combined flags. 0.
    virtual PResult postLoadCheck();

    virtual void updateStreamSortBits();
    // 3 for a slot at or beyond the count; else links the stream (null clears) and re-sorts.
    virtual PResult setStream(uint32_t slot, PRenderStream* stream, PLinkHandler* handler);
    // Growing: every slot empty afterwards (13 when the storage cannot grow). Shrinking keeps the first
    // slots and releases the others.
    virtual PResult setStreamCount(uint32_t count);
    // The render node's bounds centre in world space, projected as above. 0 without a render node.
    virtual float getCameraDepth(const PMatrix4& viewProjection, bool orthographic);
    // The per-frame operations of instances whose geometry is made at draw time; the kinds here answer
    // at once.
    virtual bool updateForTraversal(uint32_t traversalId, PCameraNode* camera);                // true
    virtual bool startDeferredProcessing(PRenderInterface* renderInterface, void* vertexPlace,
                                         void* indexPlace, uintptr_t* word);                    // false, 0
    virtual bool processDeferred(PRenderInterface* renderInterface, uintptr_t first, uintptr_t second); // true
    virtual bool drawDeferred(PRenderInterface* renderInterface, uintptr_t word);               // draw
    virtual bool startProcessing(PRenderInterface* renderInterface, void* vertexPlace, void* indexPlace) = 0;
    // For reading ahead of startProcessing, nothing written: link `depth` (1 to PROCESS_LINKS - 1) of the
    // records it reads, the links before it asked for at earlier calls (link 0, the caller's, is the first
    // sizeof(PRenderInstance) bytes of the record). Nothing here: these kinds read no more than their draw.
    virtual void prefetchForProcessing(uint32_t depth) const;
    static constexpr uint32_t PROCESS_LINKS = 6;
    virtual bool isProcessingFinished(PRenderInterface* renderInterface) = 0;
    virtual bool draw(PRenderInterface* renderInterface) = 0;
    // Nothing when it is the current one; else the linking step with the default handler.
    virtual PResult setShaderInstance(PShaderInstance* shaderInstance, bool rebind);
    virtual PResult rebuild(); // built = 1
    virtual void unbuild();    // built = 0

    // The linking step: records marked; 5 for a shader instance without group (nothing changes); the
    // link's failure; with another group the combined flags and the slot count follow it.
    PResult setShaderInstance(PShaderInstance* shaderInstance, PLinkHandler* handler);
    PShaderInstance* getShaderInstance() const { return shaderInstance; }
    PShaderGroup* getShaderGroup() const; // of the shader instance; null without

    uint32_t getStreamCount() const { return streams.getCount(); }
    PRenderStream* getStream(uint32_t slot) const { return streams.get(slot); }
    // Where the stream links lie (for reading ahead of a draw); null without streams.
    const void* getStreamLinks() const { return streams.getCount() != 0 ? (const void*)streams.slot(0) : nullptr; }

    uint32_t getSortBits() const; // the shader instance's key OR the stream sort bits
    uint32_t getStreamSortBits() const { return streamSortBits; }
    uint64_t updateCombinedFlags(); // own flags OR the group's; answers them
    uint64_t getCombinedFlags() const { return combinedFlags; }
    // True when the combined flags hold every bit of value (an empty value is held by every instance).
    bool hasCombinedFlags(uint64_t value) const { return (combinedFlags & value) == value; }
    // The target gets this shader instance when it has none (through the handler), and these flags. 0.
    PResult copySettingsTo(PRenderInstance* target, PLinkHandler* handler) const;

    bool isBuilt() const { return built != 0; }
    uint32_t getVertexBytesNeeded() const { return vertexBytesNeeded; }
    int32_t getIndexCountNeeded() const { return indexCountNeeded; } // > 0 32-bit, < 0 16-bit indices

    PNode* getRenderNode() const { return renderNode; }
    void setRenderNode(PNode* node) { renderNode = node; } // the node's list operations only
    PRenderInstance* next = nullptr; // the owning node's list

    // How an instance that goes leaves its node's list; installed by the node layer.
    typedef void (*PRenderNodeDetach)(PNode* node, PRenderInstance* instance);
    static void setRenderNodeDetach(PRenderNodeDetach detach) { renderNodeDetach = detach; }

    static PElementType staticType; // "RENDERINSTANCE"
    static PElementType streamType; // "RISTREAM"
    static int32_t attributeStreamCount;
    static int32_t attributeShader;
    static int32_t attributeStream;
    static int32_t attributeStreamId;

protected:
    PResult loadStreamLinks(PParser* parser);
    void setStreamSortBits(uint32_t bits) { streamSortBits = bits & 0xFFF; } // kinds with a key of their own

    uint8_t built = 0;
    uint32_t vertexBytesNeeded = 0;
    int32_t indexCountNeeded = 0;

private:
    PLinkList<PRenderStream> streams;
    PNode* renderNode = nullptr;
    PShaderInstance* shaderInstance = nullptr;
    uint32_t streamSortBits = 0;
    uint64_t combinedFlags = 0;

    static PRenderNodeDetach renderNodeDetach;
};

} // namespace VRDX
