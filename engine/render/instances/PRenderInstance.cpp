/*
 * Keeps what one draw unit links to, a shader instance and one stream per slot, consistent with
 * the values cached from those links: stream sort bits, combined flags and the built flag. Loading
 * only requests links; fixup runs postLoadCheck once they can be checked, which compares the slot
 * count with the shader group and then fills the caches. At run time setShaderInstance and
 * setStream change the links, and setStreamCount follows a change of group. Deferred drawing falls
 * back to the plain draw of the derived kind.
 */
#include "engine/render/instances/PRenderInstance.h"

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PParser.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/core/types/PHashName.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PSceneFileValues.h"
#include "engine/render/interface/PRenderInterface.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderParameterValue.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX {

int32_t PRenderInstance::attributeStreamCount = 0;
int32_t PRenderInstance::attributeShader = 0;
int32_t PRenderInstance::attributeStream = 0;
int32_t PRenderInstance::attributeStreamId = 0;
PRenderInstance::PRenderNodeDetach PRenderInstance::renderNodeDetach = nullptr;

// Each entry ties a file attribute's name to the static that load and save pass to the parser as
// its id. The shader and stream entries are declared as text and read as strings, though save
// writes them through writeLink.
static const PAttributeDescriptor instanceAttributes[] = {
    {"streamCount", &PRenderInstance::attributeStreamCount, ATTRIBUTE_INT},
    {"shader", &PRenderInstance::attributeShader, ATTRIBUTE_TEXT},
};
static const PAttributeDescriptor streamAttributes[] = {
    {"stream", &PRenderInstance::attributeStream, ATTRIBUTE_TEXT},
    {"id", &PRenderInstance::attributeStreamId, ATTRIBUTE_INT},
};

PElementType PRenderInstance::staticType("RENDERINSTANCE", nullptr, &PRenderInterfaceBound::staticType,
                                         instanceAttributes);
// loadStreamLinks recognises its child elements by comparing the parser's current element with
// this object's address.
PElementType PRenderInstance::streamType("RISTREAM", nullptr, nullptr, streamAttributes);

// A stream count a file can claim before any group backs it.
static constexpr uint32_t MAX_FILE_STREAMS = 65536;
// Keeps the stream part within bits 0 to 11, so that getSortBits can OR it below the shader
// instance's key.
static constexpr uint32_t STREAM_SORT_MASK = 0xFFFu;

// The order matters: the node lets go of the instance while it is still whole, then the links are
// released, and the slot storage goes last because freeStorage drops entries without releasing
// them. Virtual calls made here reach this class's versions, as the derived part is already gone.
PRenderInstance::~PRenderInstance() {
    if (renderNode != nullptr && renderNodeDetach != nullptr) {
        renderNodeDetach(renderNode, this);
    }
    removeAllUserData();
    releaseAllBoundData();
    streams.freeStorage();
}

// Releases the links but leaves the slot count and storage as they are; only the destructor frees
// the storage.
void PRenderInstance::removeAllUserData() {
    PRenderInterfaceBound::removeAllUserData();
    (void)PLinkResolver::releaseLink<PShaderInstance>(this, &shaderInstance);
    streams.releaseAll(this);
}

PResult PRenderInstance::fixup() {
    return postLoadCheck();
}

PRenderBinding* PRenderInstance::createBoundData(PRenderInterface* renderInterface) {
    return renderInterface->createRenderInstanceBinding(this);
}

PRenderBinding* PRenderInstance::updateBoundData(PRenderInterface* renderInterface, PRenderBinding* binding,
                                                 uint32_t dirty) {
    return renderInterface->uploadRenderInstance(this, binding, dirty);
}

void PRenderInstance::releaseBoundData(PRenderInterface* renderInterface, PRenderBinding* binding) {
    renderInterface->releaseRenderInstanceBinding(binding);
}

PShaderGroup* PRenderInstance::getShaderGroup() const {
    return shaderInstance != nullptr ? shaderInstance->getShaderGroup() : nullptr;
}

// A file that claims 2 streams for a group with 3 stops here with PE_LINK_INVALIDATED, before the
// built flag is set. Without a group there is nothing to compare, and the check passes.
PResult PRenderInstance::postLoadCheck() {
    const PShaderGroup* group = getShaderGroup();
    if (group != nullptr && group->getStreamCount() != streams.getCount()) {
        return PE_LINK_INVALIDATED;
    }
    // The resolver set the loaded slots without setStream: their sort bits are made here.
    updateStreamSortBits();
    // Virtual, so a derived kind can fail here; the combined flags then keep their earlier value.
    const PResult result = rebuild();
    if (result != PE_NO_ERROR) {
        return result;
    }
    (void)updateCombinedFlags();
    return PE_NO_ERROR;
}

// XOR makes the result independent of slot order, and two slots whose streams share an id cancel
// out. Empty slots and streams without an id add nothing, so with no named stream the bits are 0.
void PRenderInstance::updateStreamSortBits() {
    uint32_t hash = 0;
    for (uint32_t i = 0; i < streams.getCount(); i++) {
        const PRenderStream* stream = streams.get(i);
        if (stream != nullptr && stream->getID() != nullptr) {
            hash ^= hashName(stream->getID(), NAME_HASH_SEED, 0);
        }
    }
    // A hash of 0x12345678 becomes 0x1234567 after the shift and 0x567 after the mask.
    streamSortBits = (hash >> 4) & STREAM_SORT_MASK;
}

PResult PRenderInstance::setStream(uint32_t slot, PRenderStream* stream, PLinkHandler* handler) {
    // streams.slot does no range check of its own, so this test must come before its use below.
    if (slot >= streams.getCount()) {
        return PE_OUT_OF_RANGE;
    }
    const PResult result = stream != nullptr ? PLinkHandler::setLink(handler, this, stream, streams.slot(slot))
                                             : PLinkResolver::releaseLink<PRenderStream>(this, streams.slot(slot));
    updateStreamSortBits();
    return result;
}

PResult PRenderInstance::setStreamCount(uint32_t count) {
    // Going from 4 slots to 2 keeps slots 0 and 1; going from 2 to 4 keeps none, so all four start
    // empty. An equal count makes resize return at once with every link untouched.
    const uint32_t kept = count > streams.getCount() ? 0 : count;
    const PResult result = streams.resize(count, this, kept);
    if (result == PE_NO_ERROR) {
        updateStreamSortBits();
    }
    return result;
}

// Measures at the middle of the node's bounds: corners (0,0,0) and (2,4,6) give the local point
// (1,2,3), which is then taken to world space and projected.
float PRenderInstance::getCameraDepth(const PMatrix4& viewProjection, bool orthographic) {
    if (renderNode == nullptr) {
        return 0.0f;
    }
    const PVector3 centre = (renderNode->getBoundsMin() + renderNode->getBoundsMax()) * 0.5f;
    const PVector4 world = renderNode->getWorldMatrix().transformPoint(centre);
    const PVector4 projected = viewProjection.transformPoint(PVector3(world.x, world.y, world.z));
    // In perspective, z = 5 with w = 10 gives a depth of 0.5; the orthographic case takes z
    // without the divide.
    return orthographic ? projected.z : projected.z / projected.w;
}

bool PRenderInstance::updateForTraversal(uint32_t, PCameraNode*) {
    return true;
}

bool PRenderInstance::startDeferredProcessing(PRenderInterface*, void*, void*, uintptr_t* word) {
    if (word != nullptr) {
        *word = 0;
    }
    return false;
}

bool PRenderInstance::processDeferred(PRenderInterface*, uintptr_t, uintptr_t) {
    return true;
}

// The word is ignored because startDeferredProcessing prepares nothing here; a kind that does
// prepare something overrides both.
bool PRenderInstance::drawDeferred(PRenderInterface* renderInterface, uintptr_t) {
    return draw(renderInterface);
}

// Only this overload is virtual. copySettingsTo and copyInto call the one with a handler directly,
// so an override of this one does not see their changes.
PResult PRenderInstance::setShaderInstance(PShaderInstance* instance, bool) {
    if (instance == shaderInstance) {
        return PE_NO_ERROR;
    }
    return setShaderInstance(instance, PLinkHandler::getDefault());
}

PResult PRenderInstance::setShaderInstance(PShaderInstance* instance, PLinkHandler* handler) {
    if (instance == shaderInstance) {
        return PE_NO_ERROR;
    }
    // Marked ahead of the checks below, so the records are marked even when the call then fails.
    markBoundRecords(DIRTY_SHADER_INSTANCE);
    if (instance != nullptr && instance->getShaderGroup() == nullptr) {
        return PE_INVALID_VALUE;
    }
    // Must be read before linking, since getShaderGroup follows the very link that is about to
    // change.
    const PShaderGroup* oldGroup = getShaderGroup();
    const PResult linked = instance != nullptr ? PLinkHandler::setLink(handler, this, instance, &shaderInstance)
                                               : PLinkResolver::releaseLink<PShaderInstance>(this, &shaderInstance);
    if (linked != PE_NO_ERROR) {
        return linked;
    }
    PShaderGroup* group = getShaderGroup();
    // With the link cleared, or not yet set by the handler, the slots and combined flags stay as
    // they were.
    if (shaderInstance == nullptr || group == oldGroup) {
        return PE_NO_ERROR;
    }
    (void)updateCombinedFlags();
    // Another group with the same stream count keeps the linked streams; one with more streams
    // empties every slot.
    return setStreamCount(group->getStreamCount());
}

PResult PRenderInstance::rebuild() {
    built = 1;
    return PE_NO_ERROR;
}

void PRenderInstance::unbuild() {
    built = 0;
}

void PRenderInstance::prefetchForProcessing(uint32_t) const {
}

// A shader key of 0x00345000 with stream bits 0x567 gives 0x00345567.
uint32_t PRenderInstance::getSortBits() const {
    return shaderInstance != nullptr ? streamSortBits | shaderInstance->getSortKey() : streamSortBits;
}

// The result is a cached copy: a later change to this instance's mask or the group's shows only
// after another call. Own flags 0x5 and group flags 0x2 combine to 0x7.
uint64_t PRenderInstance::updateCombinedFlags() {
    const PShaderGroup* group = getShaderGroup();
    combinedFlags = getMask() | (group != nullptr ? group->getMask() : 0);
    return combinedFlags;
}

// Streams are not copied, and a failure to link the shader instance is not reported.
PResult PRenderInstance::copySettingsTo(PRenderInstance* target, PLinkHandler* handler) const {
    if (target->shaderInstance == nullptr && shaderInstance != nullptr) {
        (void)target->setShaderInstance(shaderInstance, handler);
    }
    // Assigns only the PLayerUser part. The combined flags follow it because setShaderInstance may
    // have just computed them from the target's former mask.
    static_cast<PLayerUser&>(*target) = *this;
    target->combinedFlags = combinedFlags;
    return PE_NO_ERROR;
}

// Files.

PResult PRenderInstance::loadStreamLinks(PParser* parser) {
    // Stops at the first element of another type, which is left for PLayerUser::load.
    while (parser->getCurrentElement() == &streamType) {
        int32_t slot = -1;
        const char* text = nullptr;
        if (!parser->getAttribute(attributeStreamId, &slot) || !parser->readStringAttribute(attributeStream, &text)) {
            return PE_CORRUPT_DATA;
        }
        // The id comes from the file: one outside the slots would be written past them.
        if (slot < 0 || (uint32_t)slot >= streams.getCount()) {
            return PE_CORRUPT_DATA;
        }
        (void)PLinkResolver::releaseLink<PRenderStream>(this, streams.slot((uint32_t)slot));
        // The release just before lets a file name the same slot twice: the later element replaces
        // the earlier one's link or request.
        const PResult result = PLinkResolver::requestLink<PRenderStream>(this, text, streams.slot((uint32_t)slot));
        if (result != PE_NO_ERROR) {
            return result;
        }
        parser->skipChildElement();
    }
    return PE_NO_ERROR;
}

// The slots must exist before loadStreamLinks runs, because it checks each id against their count
// and hands out their addresses. The remaining steps follow the order in which save writes.
PResult PRenderInstance::load(PParser* parser) {
    uint32_t count = 0;
    const char* shaderText = nullptr;
    if (!readFileCount(parser, attributeStreamCount, &count) ||
        !parser->readStringAttribute(attributeShader, &shaderText)) {
        return PE_CORRUPT_DATA;
    }
    // Bounds the allocation a damaged file can cause: 65536 is accepted, 65537 refused.
    if (count > MAX_FILE_STREAMS) {
        return PE_CORRUPT_DATA;
    }
    if (setStreamCount(count) != PE_NO_ERROR) {
        return PE_OUT_OF_MEMORY;
    }
    // Requested directly and not through setShaderInstance, so the slot count stays the file's own
    // until postLoadCheck compares it with the group.
    PResult result = PLinkResolver::requestLink<PShaderInstance>(this, shaderText, &shaderInstance);
    if (result == PE_NO_ERROR) {
        result = PRenderInterfaceBound::load(parser);
    }
    if (result == PE_NO_ERROR) {
        result = loadStreamLinks(parser);
    }
    if (result == PE_NO_ERROR) {
        result = PLayerUser::load(parser);
    }
    return result;
}

PResult PRenderInstance::save(PParser* writer) const {
    // Counts empty slots too, so slot ids stay valid on loading: three slots with the middle one
    // empty give a streamCount of 3 and elements with ids 0 and 2.
    const int32_t count = (int32_t)streams.getCount();
    PResult result = writer->writeAttribute(attributeStreamCount, ATTRIBUTE_INT, &count);
    if (result == PE_NO_ERROR) {
        result = writer->writeLink<PShaderInstance>(attributeShader, ATTRIBUTE_LINK, &shaderInstance);
    }
    if (result == PE_NO_ERROR) {
        result = PRenderInterfaceBound::save(writer);
    }
    for (uint32_t i = 0; i < streams.getCount() && result == PE_NO_ERROR; i++) {
        // A link still waiting for its stream (one that is itself incomplete) is written as it was read, so
        // the next load asks for the same stream.
        const PRenderStream* stream = streams.get(i);
        const bool kept = stream != nullptr ? !stream->isNoSave()
                                            : isLinkSetOrPending(PConstLinkProxy<PRenderStream>(streams.slot(i)));
        if (!kept) {
            continue;
        }
        const int32_t slot = (int32_t)i;
        result = writer->beginElement(&streamType);
        if (result == PE_NO_ERROR) {
            // Takes the slot's address, since a pending request is tied to the slot while the
            // pointer in it is still null.
            result = writer->writeLink<PRenderStream>(attributeStream, ATTRIBUTE_LINK, streams.slot(i));
        }
        if (result == PE_NO_ERROR) {
            result = writer->writeAttribute(attributeStreamId, ATTRIBUTE_INT, &slot);
        }
        if (result == PE_NO_ERROR) {
            result = writer->endEmptyElement();
        }
    }
    if (result == PE_NO_ERROR) {
        result = PLayerUser::save(writer);
    }
    return result;
}

// Copies the shader link, slot count and flags but links no streams. A target of another type gets
// only the base part, and a shader instance the copy already has is kept.
PResult PRenderInstance::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PRenderInterfaceBound::copyInto(target, handler);
    PRenderInstance* copy = castTo<PRenderInstance>(target);
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    if (copy->shaderInstance == nullptr && shaderInstance != nullptr) {
        result = copy->setShaderInstance(shaderInstance, handler);
    }
    // A cloner that copies the shader instance too sets the link only when it runs, so the slots the
    // group asks for are not made by the call above: the copy takes this instance's count.
    if (result == PE_NO_ERROR && copy->streams.getCount() != streams.getCount()) {
        result = copy->setStreamCount(streams.getCount());
    }
    static_cast<PLayerUser&>(*copy) = *this;
    copy->combinedFlags = combinedFlags;
    return result;
}

} // namespace VRDX
