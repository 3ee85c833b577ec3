#pragma once

#include <cstdint>

#include "engine/render/instances/PRenderInstance.h"

namespace VRDX {

class PRenderDataSource;

// Where stream slot i of a render stream instance comes from: stream `stream` of source `source`;
// {-1, -1} = unbound.
struct PStreamBinding {
    int32_t source = -1;
    int32_t stream = -1;
};

/*
===============================================================================

    PRenderStreamInstance

    A render instance that draws render data sources: a list of sources,
    an "indices" source whose index source (or, without one, whose
    primitive) is drawn, and per stream slot a binding {source, stream}
    from which rebuild resolves the slot's stream.

    bindStreamsToShader matches the group's stream definitions with the
    streams of the sources by render type: for each definition in order
    the first candidate of its type not yet assigned, in source and stream
    order; a definition left over shares the candidate of the lowest
    definition; a type no candidate has answers 7 when requireAll. Sources
    with packets give no candidates. setShaderInstance with rebind binds
    and resolves the streams again when the group changes.

    All sources agree: a new source's first stream has the element count
    of every other source's first stream, and every source has the same
    packet count (5 otherwise).

    Scene files ("RENDERSTREAMINSTANCE"): sourceCount, indices (a link,
    optional), the RENDERINSTANCE part, one "RENDERINSTANCESOURCE"
    {source} per source, then one "RENDERINSTANCESTREAM" {sourceID,
    streamID} per stream slot (6 when one is missing).

        PRenderStreamInstance* instance = database->createObject<PRenderStreamInstance>("ri", &result);
        instance->addSource(source, PLinkHandler::getDefault());
        instance->setIndexSource(source, PLinkHandler::getDefault());
        instance->setShaderInstance(material, true);   // binds, resolves, built

===============================================================================
*/
class PRenderStreamInstance : public PRenderInstance {
public:
    PRenderStreamInstance(PDatabase* database, const char* id) : PRenderInstance(database, id) {}
    ~PRenderStreamInstance() override; // links released, bindings and sources freed

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;
    void removeAllUserData() override; // releaseLinks

    PResult setStreamCount(uint32_t count) override; // the bindings first
    bool startProcessing(PRenderInterface* renderInterface, void* vertexPlace, void* indexPlace) override;
    bool isProcessingFinished(PRenderInterface* renderInterface) override;
    bool draw(PRenderInterface* renderInterface) override;
    PResult setShaderInstance(PShaderInstance* shaderInstance, bool rebind) override;
    using PRenderInstance::setShaderInstance;
    PResult rebuild() override;
    void unbuild() override;
    // 3 for an index beyond the count; 5 for a source that disagrees with the others; the link's code.
    virtual PResult setSource(uint32_t index, PRenderDataSource* source, PLinkHandler* handler);
    virtual PResult setIndexSource(PRenderDataSource* source, PLinkHandler* handler);

    void releaseLinks(); // the shader instance, streams, indices and sources

    // Sources. setSourceCount: the links from (keep ? count : 0) on are released when it does not grow; a
    // grown list keeps every link (13 when it cannot grow). addSource appends (the count goes back on
    // failure). detachSource unbinds and empties every slot bound to the source index.
    PResult setSourceCount(uint32_t count, bool keep);
    PResult addSource(PRenderDataSource* source, PLinkHandler* handler);
    void detachSource(uint32_t index);
    uint32_t getSourceCount() const { return sources.getCount(); }
    PRenderDataSource* getSource(uint32_t index) const { return sources.get(index); }
    PRenderDataSource* getIndexSource() const { return indices; }

    // 3 for a slot beyond the stream count or a source index (signed) not below the source count.
    PResult setStreamBinding(uint32_t slot, int32_t sourceIndex, int32_t streamIndex);
    PResult setStreamBinding(uint32_t slot, const PStreamBinding& binding);
    PStreamBinding getStreamBinding(uint32_t slot) const; // {-1, -1} beyond the count

    // 21 without a shader instance, 17 without sources or candidate streams, 7 (requireAll) for a stream
    // definition whose render type no candidate has; the pairs bound so far stay.
    PResult bindStreamsToShader(bool requireAll);

    // The first data block element count that is not 0 over the slots (empty slots, streams without a
    // block and per-instance render types left out); 0 for none.
    uint32_t getElementCount() const;
    // The target's indices, sources and the bindings that fit it; 0.
    PResult copySourcesTo(PRenderStreamInstance* target, PLinkHandler* handler) const;
    // Whether the indices stay within the vertices every slot supplies (prints why not).
    bool validate() const;

    static PElementType staticType;   // "RENDERSTREAMINSTANCE"
    static PElementType sourceType;   // "RENDERINSTANCESOURCE"
    static PElementType bindingType;  // "RENDERINSTANCESTREAM"
    static int32_t attributeSourceCount;
    static int32_t attributeIndices;
    static int32_t attributeSource;
    static int32_t attributeSourceId;
    static int32_t attributeStreamIndex;

protected:
    PResult linkSource(uint32_t index, PRenderDataSource* source, PLinkHandler* handler);
    PResult loadSources(PParser* parser, uint32_t claimed);
    PResult loadBindings(PParser* parser);

private:
    PResult resizeBindings(uint32_t count);

    PLinkList<PRenderDataSource> sources;
    PRenderDataSource* indices = nullptr;
    PStreamBinding* bindings = nullptr;
    uint32_t bindingCapacity = 0;
};

/*
===============================================================================

    PRenderStreamMultiInstance

    A render stream instance drawn instanceCount times with one repeated
    draw (an index source's, or the primitive's arrays); its sources may
    have no packets. Scene files ("RENDERSTREAMMULTIINSTANCE"):
    instanceCount, then the RENDERSTREAMINSTANCE part.

===============================================================================
*/
class PRenderStreamMultiInstance : public PRenderStreamInstance {
public:
    PRenderStreamMultiInstance(PDatabase* database, const char* id) : PRenderStreamInstance(database, id) {}

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;
    bool draw(PRenderInterface* renderInterface) override;
    PResult setSource(uint32_t index, PRenderDataSource* source, PLinkHandler* handler) override;

    uint32_t getInstanceCount() const { return instanceCount; }
    void setInstanceCount(uint32_t count) { instanceCount = count; }

    static PElementType staticType; // "RENDERSTREAMMULTIINSTANCE"
    static int32_t attributeInstanceCount;

private:
    uint32_t instanceCount = 0;
};

} // namespace VRDX
