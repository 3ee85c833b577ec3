/*
 * Draws vertex data taken from a list of linked data sources, with one more linked source for the
 * indices or the primitive. A stream slot has a binding pair, which names a source and one of its
 * streams, and the stream itself, held by the base class. bindStreamsToShader writes pairs from
 * the shader group's definitions, rebuild turns pairs into streams, and draw and validate read the
 * streams. rebuild does nothing while built is set, so new pairs take effect after unbuild and
 * rebuild. The multi-instance reuses this with another source rule and repeated draws.
 */
#include "engine/render/instances/PRenderStreamInstance.h"

#include "engine/core/base/PPrint.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/platform/PMemory.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/instances/PStreamCandidateList.h"
#include "engine/render/interface/PPrimitive.h"
#include "engine/render/interface/PRenderInterface.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"

namespace VRDX {

namespace {

// The first stream of a source that is not null.
const PRenderStream* firstStream(const PRenderDataSource* source) {
    // The null test sits in the loop condition, so a null source falls through to the null result,
    // as does a source whose streams are all null.
    for (uint32_t i = 0; source != nullptr && i < source->getStreamCount(); i++) {
        if (source->getStream(i) != nullptr) {
            return source->getStream(i);
        }
    }
    return nullptr;
}

// Whether a slot's stream counts for vertex counts: set, with a block, of a per-vertex render type.
bool countsVertices(const PRenderStream* stream) {
    return stream != nullptr && stream->getDataBlock() != nullptr && !stream->getRenderType()->isPerInstance();
}

} // namespace

PRenderStreamInstance::~PRenderStreamInstance() {
    // The links live in the list's slots, so they are released before the storage that holds them
    // is freed.
    releaseLinks();
    PMemory::free(bindings);
    sources.freeStorage();
}

void PRenderStreamInstance::removeAllUserData() {
    releaseLinks();
}

void PRenderStreamInstance::releaseLinks() {
    // The call names the base class because the virtual one would lead back here through the
    // override and recurse without end.
    PRenderInstance::removeAllUserData();
    (void)PLinkResolver::releaseLink<PRenderDataSource>(this, &indices);
    sources.releaseAll(this);
}

PResult PRenderStreamInstance::resizeBindings(uint32_t count) {
    if (count == 0) {
        PMemory::free(bindings);
        bindings = nullptr;
        bindingCapacity = 0;
        return PE_NO_ERROR;
    }
    // Capacity and stream count are separate: the array can be longer than the number of slots in
    // use.
    if (count <= bindingCapacity) {
        return PE_NO_ERROR; // a shrunk list keeps the larger array
    }
    // The new array is allocated before the old one is freed, so running out of memory leaves the
    // present pairs intact.
    PStreamBinding* grown = (PStreamBinding*)PMemory::allocate((size_t)count * sizeof(PStreamBinding));
    if (grown == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    // getStreamCount still gives the old count here, since setStreamCount calls the base class
    // afterwards. Growing from 2 slots with capacity 4 to 6 slots copies pairs 0 and 1 and starts
    // pairs 2 to 5 at {-1, -1}.
    for (uint32_t i = 0; i < count; i++) {
        grown[i] = i < bindingCapacity && i < getStreamCount() ? bindings[i] : PStreamBinding();
    }
    PMemory::free(bindings);
    bindings = grown;
    bindingCapacity = count;
    return PE_NO_ERROR;
}

// The pair array is resized before the base count changes, so a slot below the stream count has a
// pair behind it, and a failed allocation leaves the count as it was.
PResult PRenderStreamInstance::setStreamCount(uint32_t count) {
    const PResult result = resizeBindings(count);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Pairs a shrink leaves behind are fresh when the count grows again.
    for (uint32_t i = count; i < getStreamCount() && i < bindingCapacity; i++) {
        bindings[i] = PStreamBinding();
    }
    return PRenderInstance::setStreamCount(count);
}

// There is no work to wait for: starting succeeds at once, the arguments are ignored, and
// isProcessingFinished answers true from the beginning.
bool PRenderStreamInstance::startProcessing(PRenderInterface*, void*, void*) {
    return true;
}

bool PRenderStreamInstance::isProcessingFinished(PRenderInterface*) {
    return true;
}

PResult PRenderStreamInstance::setShaderInstance(PShaderInstance* shaderInstance, bool rebind) {
    // The old group is read before the base class replaces the shader instance; afterwards the two
    // groups could no longer be compared.
    const PShaderGroup* oldGroup = getShaderGroup();
    PResult result = PRenderInstance::setShaderInstance(shaderInstance, PLinkHandler::getDefault());
    if (result != PE_NO_ERROR) {
        return result;
    }
    if (shaderInstance == nullptr || shaderInstance->getShaderGroup() == oldGroup || !rebind) {
        return PE_NO_ERROR;
    }
    // If binding fails, the new shader instance is already set and the slots keep the streams they
    // had.
    result = bindStreamsToShader(true);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Without this a built instance would skip rebuild, and its filled slots would overwrite the
    // new pairs with the old ones.
    unbuild();
    return rebuild();
}

// Sources.

PResult PRenderStreamInstance::setSourceCount(uint32_t count, bool keep) {
    // This is the number of leading links to keep. With 3 sources, a count of 5 keeps 3, a count
    // of 2 keeps 2 with keep set and 0 without it, and a count of 3 keeps all 3 either way.
    const uint32_t kept = count >= sources.getCount() ? sources.getCount() : keep ? count : 0;
    return sources.resize(count, this, kept);
}

PResult PRenderStreamInstance::addSource(PRenderDataSource* source, PLinkHandler* handler) {
    // The old count is both the index of the appended source and the size to return to when
    // linking it fails.
    const uint32_t count = sources.getCount();
    PResult result = setSourceCount(count + 1, true);
    if (result == PE_NO_ERROR) {
        result = setSource(count, source, handler);
    }
    if (result != PE_NO_ERROR) {
        (void)setSourceCount(count, true);
    }
    return result;
}

void PRenderStreamInstance::detachSource(uint32_t index) {
    // Pair and stream are cleared together: a pair left behind would let a later rebuild fill the
    // slot from whatever source then has this index, and a stream left behind would still be
    // drawn.
    for (uint32_t slot = 0; slot < getStreamCount(); slot++) {
        if (bindings[slot].source == (int32_t)index) {
            bindings[slot] = PStreamBinding();
            (void)PRenderInstance::setStream(slot, nullptr, PLinkHandler::getDefault());
        }
    }
}

// The caller must have checked the index. Slots are detached before the link changes, so none
// keeps a stream of the replaced source; they stay detached if the new link then fails.
PResult PRenderStreamInstance::linkSource(uint32_t index, PRenderDataSource* source, PLinkHandler* handler) {
    detachSource(index);
    return source != nullptr ? PLinkHandler::setLink(handler, this, source, sources.slot(index))
                             : PLinkResolver::releaseLink<PRenderDataSource>(this, sources.slot(index));
}

PResult PRenderStreamInstance::setSource(uint32_t index, PRenderDataSource* source, PLinkHandler* handler) {
    if (index >= sources.getCount()) {
        return PE_OUT_OF_RANGE;
    }
    // The comparisons run before anything is changed, so a refused source leaves the old link and
    // its slots alone. A null source skips them and just empties the entry.
    if (source != nullptr) {
        const PRenderStream* first = firstStream(source);
        for (uint32_t j = 0; j < sources.getCount(); j++) {
            const PRenderDataSource* other = sources.get(j);
            // The entry being replaced is left out, so the only source in the list can be
            // exchanged for one of another size.
            if (j == index || other == nullptr) {
                continue;
            }
            const PRenderStream* otherFirst = firstStream(other);
            // Element counts are compared only for a source without packets, and only when both
            // have a stream: 24 against 24 passes, 24 against 36 is refused.
            if (source->getPacketCount() == 0 && first != nullptr && otherFirst != nullptr &&
                first->getElementCount() != otherFirst->getElementCount()) {
                return PE_INVALID_VALUE;
            }
            if (other->getPacketCount() != source->getPacketCount()) {
                return PE_INVALID_VALUE;
            }
        }
    }
    return linkSource(index, source, handler);
}

PResult PRenderStreamInstance::setIndexSource(PRenderDataSource* source, PLinkHandler* handler) {
    return source != nullptr ? PLinkHandler::setLink(handler, this, source, &indices)
                             : PLinkResolver::releaseLink<PRenderDataSource>(this, &indices);
}

PResult PRenderStreamInstance::setStreamBinding(uint32_t slot, int32_t sourceIndex, int32_t streamIndex) {
    // The signed comparison lets a negative source index through, which is how a slot is unbound.
    // The stream index is not checked here; rebuild reports a stream it cannot find.
    if (slot >= getStreamCount() || sourceIndex >= (int32_t)sources.getCount()) {
        return PE_OUT_OF_RANGE;
    }
    bindings[slot] = {sourceIndex, streamIndex};
    return PE_NO_ERROR;
}

PResult PRenderStreamInstance::setStreamBinding(uint32_t slot, const PStreamBinding& binding) {
    return setStreamBinding(slot, binding.source, binding.stream);
}

PStreamBinding PRenderStreamInstance::getStreamBinding(uint32_t slot) const {
    return slot < getStreamCount() ? bindings[slot] : PStreamBinding();
}

// Streams.

PResult PRenderStreamInstance::bindStreamsToShader(bool requireAll) {
    const PShaderGroup* group = getShaderGroup();
    if (getShaderInstance() == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    if (sources.getCount() == 0) {
        return PE_INSUFFICIENT_DATA;
    }
    // The candidates are counted first so that the list is sized once. The filling loop below must
    // use the same conditions, or n would not end at this count: sources with 3 and 2 usable
    // streams give 5 entries in both passes.
    uint32_t candidates = 0;
    for (uint32_t s = 0; s < sources.getCount(); s++) {
        const PRenderDataSource* source = sources.get(s);
        for (uint32_t k = 0; source != nullptr && source->getPacketCount() == 0 && k < source->getStreamCount(); k++) {
            candidates += source->getStream(k) != nullptr ? 1 : 0;
        }
    }
    if (candidates == 0) {
        return PE_INSUFFICIENT_DATA;
    }
    PStreamCandidateList list;
    if (list.resize(candidates) != PE_NO_ERROR) {
        return PE_OUT_OF_MEMORY;
    }
    uint32_t n = 0;
    for (uint32_t s = 0; s < sources.getCount(); s++) {
        const PRenderDataSource* source = sources.get(s);
        for (uint32_t k = 0; source != nullptr && source->getPacketCount() == 0 && k < source->getStreamCount(); k++) {
            const PRenderStream* stream = source->getStream(k);
            if (stream != nullptr) {
                list.set(n++, s, k, stream->getRenderType(), 0);
            }
        }
    }
    // Definitions beyond the instance's own slots are ignored, as are slots beyond the
    // definitions. Without requireAll, a definition that finds no candidate leaves its pair as it
    // was.
    for (uint32_t d = 0; d < group->getStreamCount() && d < getStreamCount(); d++) {
        const PStreamCandidate* best = list.findBest((int32_t)d, group->getStreamDefinition(d)->renderType, 0);
        if (best != nullptr) {
            bindings[d] = {(int32_t)best->sourceIndex, (int32_t)best->streamIndex};
        } else if (requireAll) {
            return PE_INSUFFICIENT_INFORMATION;
        }
    }
    return PE_NO_ERROR;
}

// Works in two directions: a slot that already has a stream gets its pair from that stream, and an
// empty slot gets its stream from the pair. On failure built stays 0 and the slots filled so far
// keep their streams.
PResult PRenderStreamInstance::rebuild() {
    if (built != 0) {
        return PE_NO_ERROR;
    }
    for (uint32_t slot = 0; slot < getStreamCount(); slot++) {
        const PRenderStream* stream = getStream(slot);
        // This is a reference, so assigning to it changes the stored binding.
        PStreamBinding& pair = bindings[slot];
        if (stream != nullptr) {
            const PRenderDataSource* parent = castTo<PRenderDataSource>(stream->getParentObject());
            for (uint32_t s = 0; parent != nullptr && s < sources.getCount(); s++) {
                // The first entry that links the stream's parent wins when a source is listed
                // twice. If no entry matches, the pair stays unchanged.
                if (sources.get(s) != parent) {
                    continue;
                }
                for (uint32_t k = 0; k < parent->getStreamCount(); k++) {
                    if (parent->getStream(k) == stream) {
                        pair = {(int32_t)s, (int32_t)k};
                        break;
                    }
                }
                break;
            }
            continue;
        }
        // A source index out of range or an empty entry leaves the slot empty without an error.
        // With two sources set, {1, 2} takes stream 2 of source 1, {-1, -1} gives an empty slot,
        // and {1, -1} fails below.
        const PRenderDataSource* source =
            pair.source >= 0 && (uint32_t)pair.source < sources.getCount() ? sources.get((uint32_t)pair.source)
                                                                          : nullptr;
        PRenderStream* found = nullptr;
        if (source != nullptr) {
            found = pair.stream >= 0 ? source->getStream((uint32_t)pair.stream) : nullptr;
            if (found == nullptr) {
                return PE_INSUFFICIENT_DATA;
            }
        }
        (void)PRenderInstance::setStream(slot, found, PLinkHandler::getDefault());
    }
    built = 1;
    return PE_NO_ERROR;
}

// Only the streams are dropped; the pairs stay so that rebuild can resolve them again. An instance
// that is not built keeps the streams set on it directly.
void PRenderStreamInstance::unbuild() {
    if (built == 0) {
        return;
    }
    built = 0;
    for (uint32_t slot = 0; slot < getStreamCount(); slot++) {
        (void)PRenderInstance::setStream(slot, nullptr, PLinkHandler::getDefault());
    }
}

uint32_t PRenderStreamInstance::getElementCount() const {
    for (uint32_t slot = 0; slot < getStreamCount(); slot++) {
        const PRenderStream* stream = getStream(slot);
        // The first usable count is taken, not the smallest: blocks of 0, 24 and 20 elements give
        // 24 here, while validate works with 20.
        if (countsVertices(stream) && stream->getDataBlock()->getElementCount() != 0) {
            return stream->getDataBlock()->getElementCount();
        }
    }
    return 0;
}

// The vertex count walks the streams' blocks: an index source with indices draws without it.
bool PRenderStreamInstance::draw(PRenderInterface* renderInterface) {
    if (indices == nullptr) {
        return false;
    }
    PRenderIndexSource* indexSource = indices->getIndexSource();
    if (indexSource != nullptr) {
        // An index source without indices of its own is given the vertex count to draw with.
        return indexSource->getCount() != 0 ? renderInterface->drawIndexSource(indexSource)
                                            : indexSource->draw(renderInterface, getElementCount());
    }
    if (indices->getPrimitive() == PRIMITIVE_NONE) {
        return false;
    }
    return renderInterface->drawArrays(indices->getPrimitive(), 0, getElementCount());
}

bool PRenderStreamInstance::validate() const {
    if (indices == nullptr || getStreamCount() == 0) {
        return true;
    }
    // Zero stands for no count found yet, so empty slots and empty blocks do not lower the limit.
    // Counts of 24, 0 and 20 give 20, and indices may then run from 0 to 19.
    uint32_t smallest = 0;
    for (uint32_t slot = 0; slot < getStreamCount(); slot++) {
        const PRenderStream* stream = getStream(slot);
        const uint32_t count = countsVertices(stream) ? stream->getDataBlock()->getElementCount() : 0;
        if (count != 0 && (smallest == 0 || count < smallest)) {
            smallest = count;
        }
    }
    // Returning here also keeps smallest - 1 below from wrapping round to the largest unsigned
    // value.
    if (smallest == 0) {
        printf("Streams supply no vertices but index source references some\n");
        printf("Render stream instance validation failed\n");
        return false;
    }
    const PRenderIndexSource* indexSource = indices->getIndexSource();
    if (indexSource != nullptr && !indexSource->checkIndexRange(0, smallest - 1)) {
        printf("Render stream instance validation failed\n");
        return false;
    }
    return true;
}

PResult PRenderStreamInstance::copySourcesTo(PRenderStreamInstance* target, PLinkHandler* handler) const {
    (void)target->setIndexSource(indices, handler);
    (void)target->setSourceCount(sources.getCount(), true);
    // The sources go in before the pairs because setSource detaches the slots bound to its index
    // and would wipe pairs already copied. The call is virtual, so the target's own class decides
    // which sources it accepts.
    for (uint32_t i = 0; i < sources.getCount(); i++) {
        (void)target->setSource(i, sources.get(i), handler);
    }
    for (uint32_t i = 0; i < getStreamCount() && i < target->getStreamCount(); i++) {
        // The signed comparison also copies unbound pairs, whose source is -1.
        if (bindings[i].source < (int32_t)target->getSourceCount()) {
            target->bindings[i] = bindings[i];
        }
    }
    return PE_NO_ERROR;
}

// The multi-instance.

PResult PRenderStreamMultiInstance::setSource(uint32_t index, PRenderDataSource* source, PLinkHandler* handler) {
    if (index >= getSourceCount()) {
        return PE_OUT_OF_RANGE;
    }
    // Sources are not compared with one another here, so one with 24 elements and one with 10 can
    // be used together; having no packets is the only condition.
    if (source != nullptr && source->getPacketCount() != 0) {
        return PE_INVALID_VALUE;
    }
    return linkSource(index, source, handler);
}

bool PRenderStreamMultiInstance::draw(PRenderInterface* renderInterface) {
    const PRenderDataSource* source = getIndexSource();
    if (source != nullptr && source->getIndexSource() != nullptr) {
        return renderInterface->drawIndexSourceRepeated(source->getIndexSource(), instanceCount);
    }
    if (source != nullptr && source->getPrimitive() != PRIMITIVE_NONE) {
        return renderInterface->drawArraysRepeated(source->getPrimitive(), 0, getElementCount(), instanceCount);
    }
    // This is reached without an index source or a primitive, and the base draw then returns
    // false.
    return PRenderStreamInstance::draw(renderInterface);
}

} // namespace VRDX
