/*
 * Carries a particle system from frame to frame: the clock, the fraction of a particle still owed,
 * the seeds for random draws, the owned behaviour and the place of the bounding box in the
 * modifier state. A frame's step goes through advanceTime, accumulateEmission and
 * takeWholeEmissionCount, in that order, since each feeds the next. The bounds are kept as an
 * offset, so whatever changes the network's layout has to be followed by findPositionBounds before
 * getPositionBounds is asked. Loading, saving and copying let the base go first and then handle
 * the behaviour. The instanced variant draws a separate geometry once per particle.
 */
#include "engine/modifiers/particles/PParticleModifierNetworkInstance.h"

#include <cmath>
#include <cstring>

#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PParser.h"
#include "engine/core/platform/PThread.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/particles/PParticleModifier.h"
#include "engine/modifiers/particles/PParticleModifierBehavior.h"
#include "engine/modifiers/particles/PParticleStreamTypes.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/interface/PPrimitive.h"
#include "engine/render/interface/PRenderInterface.h"

namespace VRDX {

PElementType PParticleModifierNetworkInstance::staticType("PARTICLEMODIFIERNETWORKINSTANCE",
                                                          &PObject::createFunction<PParticleModifierNetworkInstance>,
                                                          &PModifierNetworkInstance::staticType, nullptr, 0);
PElementType PParticleModifierNetworkInstanceInstancedGeometry::staticType(
    "PARTICLEMODIFIERNETWORKINSTANCEINSTANCEDGEOMETRY",
    &PObject::createFunction<PParticleModifierNetworkInstanceInstancedGeometry>,
    &PParticleModifierNetworkInstance::staticType, nullptr, 0);

const char* const PParticleModifierNetworkInstance::expectedBehaviorMessage =
    "PParticleModifierNetworkInstance::load : Expected PParticleModifierBehavior, found %s\n";

namespace {

// The parser shows the end of an element as the pseudo type, so this tells an end marker from the
// start of a child.
bool isAtEnd(const PParser* parser) {
    return parser->getCurrentElement() == PElementType::getPseudoType();
}

// Set while the element after an instance loads (per loading thread).
thread_local uint32_t trailingDepth = 0;

// From an element: past everything below it, onto its own end marker.
bool skipToElementEnd(PParser* parser) {
    // The current element counts as open, so depth starts at 1. With one child inside, the markers
    // give 2 at its start, 1 at its end and 0 at the element's own end. Input that runs out before
    // 0 returns false.
    uint32_t depth = 1;
    while (parser->nextElement(true)) {
        depth = isAtEnd(parser) ? depth - 1 : depth + 1;
        if (depth == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

// The pointer is cleared before the delete, so a forgetBehavior call made during the deletion
// finds nothing left to change.
PParticleModifierNetworkInstance::~PParticleModifierNetworkInstance() {
    PParticleModifierBehavior* owned = behavior;
    behavior = nullptr;
    delete owned;
}

// Time and emission.

float PParticleModifierNetworkInstance::advanceTime(float now) {
    // Without an earlier step there is no interval to measure, and the whole engine time would
    // otherwise count as one huge step. With lastTime 0 and now 12.5 the result is 0; the next
    // call at 12.75 gives 0.25.
    const float dt = lastTime > 0.0f ? now - lastTime : 0.0f;
    lastTime = now;
    return dt;
}

// Seeding waits for the first draw and happens once. A seed given through setRandomSeed sets the
// same flag, so the name's hash does not replace it.
uint32_t PParticleModifierNetworkInstance::takeRandomSeed() {
    if (!randomSeeded) {
        setRandomSeed(getNameHash());
    }
    return randomStream.nextSeed();
}

void PParticleModifierNetworkInstance::setRandomSeed(uint32_t seed) {
    randomStream.seed(seed);
    randomSeeded = true;
}

uint32_t PParticleModifierNetworkInstance::takeWholeEmissionCount() {
    // NaN would survive every later addition and stop emission for good, so it is cleared here. An
    // infinite accumulator also ends up here: subtracting its infinite whole part below leaves
    // NaN, which the next call resets.
    if (std::isnan(emissionAccumulator)) {
        emissionAccumulator = 0.0f;
        return 0;
    }
    // Written as a negated comparison; a negative balance stays as it is and has to be paid back
    // by later additions before anything is emitted.
    if (!(emissionAccumulator >= 1.0f)) {
        return 0;
    }
    // No emitter holds anywhere near 2^32 particles: a count that large is a rate gone wild.
    const float whole = std::trunc(emissionAccumulator);
    // 4294967040 is the largest float below 2^32, so the cast stays in range. An accumulator of
    // 3.75 gives a count of 3 and keeps 0.75 for the next frame; the full whole part is subtracted
    // even when the count is capped.
    const uint32_t count = whole < 4294967040.0f ? (uint32_t)whole : 0xFFFFFF00u;
    emissionAccumulator -= whole;
    return count;
}

// The behaviour.

PResult PParticleModifierNetworkInstance::setBehavior(PParticleModifierBehavior* to) {
    // Attaching the same behaviour again must stop here, because the code below would delete it
    // and then store the dangling pointer.
    if (to == behavior) {
        return PE_NO_ERROR;
    }
    PParticleModifierBehavior* old = behavior;
    behavior = nullptr;
    delete old;
    // setParentObject refuses another database and an owner chain that would come back to the behaviour.
    if (to != nullptr && (const PObject*)to != this) {
        (void)setParentObject(to, this);
    }
    // Stored whatever setParentObject answered: a refused parent link still leaves the behaviour
    // attached and deleted with this instance.
    behavior = to;
    return PE_NO_ERROR;
}

// The comparison keeps the attached behaviour when a different one is being deleted.
void PParticleModifierNetworkInstance::forgetBehavior(const PParticleModifierBehavior* gone) {
    if (behavior == gone) {
        behavior = nullptr;
    }
}

// Bounds.

void* PParticleModifierNetworkInstance::getModifierState(uint32_t entry) const {
    const PModifierNetwork* net = getNetwork();
    void* state = getModifierState();
    const PModifierNetworkEntry* found = net != nullptr ? net->getEntry(entry) : nullptr;
    return state != nullptr && found != nullptr ? (uint8_t*)state + found->parameterOffset : nullptr;
}

void PParticleModifierNetworkInstance::findPositionBounds() {
    // Cleared first, so a network without a fitting binding leaves no offset from an earlier
    // layout.
    positionBoundsOffset = NO_BOUNDS;
    const PModifierNetwork* net = getNetwork();
    if (net == nullptr) {
        return;
    }
    for (uint32_t e = 0; e < net->getModifierCount(); e++) {
        const PModifierNetworkEntry* entry = net->getEntry(e);
        if (entry->modifier == nullptr || entry->modifier->getStateSize() == 0) {
            continue;
        }
        const PParticleModifierMixin* mixin = PParticleModifierMixin::find(entry->modifier);
        if (mixin == nullptr) {
            continue;
        }
        for (uint32_t b = 0; b < mixin->getBoundsBindingCount(); b++) {
            const PParticleBoundsBinding& binding = mixin->getBoundsBindings()[b];
            if (binding.index == 0 && binding.renderDataType == &PParticleStreamTypes::position) {
                // Both corners must lie inside the slice.
                if ((uint64_t)binding.offset + 2 * sizeof(PVector3) <= entry->modifier->getStateSize()) {
                    // The sum is relative to the whole state block: an entry at 64 with a binding
                    // at 16 gives 80. The break below leaves only this modifier's bindings, so a
                    // later particle modifier in the network overrides this one.
                    positionBoundsOffset = entry->parameterOffset + binding.offset;
                }
                break;
            }
        }
    }
}

PVector3* PParticleModifierNetworkInstance::getPositionBounds() const {
    const PModifierNetwork* net = getNetwork();
    void* state = getModifierState();
    // The offset is checked again against the current total size, since the network may have
    // changed since it was found. The sum is made in 64 bits so that a large offset cannot wrap
    // round and pass.
    if (positionBoundsOffset == NO_BOUNDS || state == nullptr || net == nullptr ||
        (uint64_t)positionBoundsOffset + 2 * sizeof(PVector3) > net->getTotalParameterSize()) {
        return nullptr;
    }
    return (PVector3*)((uint8_t*)state + positionBoundsOffset);
}

PResult PParticleModifierNetworkInstance::rebuild() {
    const PResult result = PModifierNetworkInstance::rebuild();
    // Runs even when the base reports an error, so the offset always matches the network as it now
    // stands.
    findPositionBounds();
    return result;
}

PResult PParticleModifierNetworkInstance::setNetwork(PModifierNetwork* to, bool resetBindings) {
    const PResult result = PModifierNetworkInstance::setNetwork(to, resetBindings);
    findPositionBounds();
    return result;
}

void PParticleModifierNetworkInstance::resetParticles(float time) {
    // Set before the early returns, so the clock restarts even when there is no lifetime stream to
    // clear. A time of 0 makes the next advanceTime return 0. The emission accumulator keeps its
    // value.
    lastTime = time;
    PRenderDataSource* source = getSourceCount() != 0 ? getSource(0) : nullptr;
    if (source == nullptr) {
        return;
    }
    const uint32_t index = source->findStreamByRenderType(&PParticleStreamTypes::lifetime, 0);
    const PRenderStream* stream = source->getStream(index);
    uint8_t* data = stream != nullptr ? stream->getElementData() : nullptr;
    const PDataBlock* block = stream != nullptr ? stream->getDataBlock() : nullptr;
    const PStreamDescriptor* descriptor =
        block != nullptr && stream->getSubStream() >= 0 ? block->getStream((uint32_t)stream->getSubStream()) : nullptr;
    if (data == nullptr || descriptor == nullptr || descriptor->dataType == nullptr) {
        return;
    }
    // A process in flight writes the stream: it ends first.
    while (!isProcessingFinished(nullptr)) {
        PThread::sleep(1);
    }
    const uint32_t bytes = descriptor->dataType->totalBytes;
    const uint32_t count = stream->getElementCount();
    // When the stride equals the element size the lifetimes lie back to back and one fill covers
    // them. Otherwise other data lies between them: with 4 bytes and a stride of 32, only bytes 0
    // to 3, 32 to 35 and so on are cleared.
    if (descriptor->stride == bytes) {
        std::memset(data, 0, (size_t)bytes * count);
    } else {
        for (uint32_t i = 0; i < count; i++) {
            std::memset(data + (size_t)i * descriptor->stride, 0, bytes);
        }
    }
}

// Scene files and copies.

PResult PParticleModifierNetworkInstance::load(PParser* parser) {
    PResult result = PModifierNetworkInstance::load(parser);
    if (result != PE_NO_ERROR) {
        return result;
    }
    PElementType* type = parser->getCurrentElement();
    if (type == nullptr || isAtEnd(parser)) {
        return PE_NO_ERROR;
    }
    // A plain child element is no object: passed over whole. So is any element that follows an instance
    // loaded as such an element itself: a file cannot nest instance in element in instance without end.
    if (type->getCreateFunction() == nullptr || trailingDepth != 0) {
        // After the skip the parser stands on the element's end marker and has to move one
        // further. Input that stops before that is reported as corrupt.
        return skipToElementEnd(parser) && parser->nextElement(true) ? PE_NO_ERROR : PE_CORRUPT_DATA;
    }
    PObject* object = nullptr;
    // Raised only around loadObject and lowered before the result is looked at, so a failed load
    // does not leave later instances on this thread skipping their behaviours.
    trailingDepth++;
    result = getDatabase()->loadObject(parser, &object);
    trailingDepth--;
    if (result != PE_NO_ERROR) {
        return result;
    }
    if (PParticleModifierBehavior* loaded = castTo<PParticleModifierBehavior>(object)) {
        (void)setBehavior(loaded);
    } else if (object != nullptr) {
        VRDX::printf(expectedBehaviorMessage, object->getType()->getName());
    }
    parser->nextElement(true);
    return PE_NO_ERROR;
}

PResult PParticleModifierNetworkInstance::save(PParser* writer) const {
    // The base content goes first and the behaviour after it, the order in which load reads them
    // back. An error from the base is returned without writing the behaviour.
    const PResult result = PModifierNetworkInstance::save(writer);
    return result == PE_NO_ERROR && behavior != nullptr ? behavior->saveElement(writer) : result;
}

PResult PParticleModifierNetworkInstance::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PModifierNetworkInstance::copyInto(target, handler);
    PParticleModifierNetworkInstance* copy = castTo<PParticleModifierNetworkInstance>(target);
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    copy->lastTime = lastTime;
    copy->emissionAccumulator = emissionAccumulator;
    // Searched anew in the copy's own network instead of copying the offset. The random stream is
    // not carried over either, so an unseeded copy starts from its own name's hash.
    copy->findPositionBounds();
    if (behavior == nullptr) {
        return PE_NO_ERROR;
    }
    PParticleModifierBehavior* clone = castTo<PParticleModifierBehavior>(
        PDatabase::cloneObject(behavior, copy->getDatabase(), handler, &result));
    // Without a clone the copy keeps the behaviour it had, and result carries the code cloneObject
    // left.
    if (clone != nullptr) {
        (void)copy->setBehavior(clone);
    }
    return result;
}

PResult PParticleModifierNetworkInstance::postLoadCheck() {
    if (behavior == nullptr) {
        // Looked for only when load attached none, so a behaviour in the instance's content takes
        // precedence. It is removed from the user data before it is attached, which leaves
        // setBehavior as its one holder.
        if (PParticleModifierBehavior* held =
                castTo<PParticleModifierBehavior>(findUserData(&PParticleModifierBehavior::staticType))) {
            (void)removeUserData(held);
            (void)setBehavior(held);
        }
    }
    const PResult result = PModifierNetworkInstance::postLoadCheck();
    if (result != PE_NO_ERROR) {
        return result;
    }
    findPositionBounds();
    return PE_NO_ERROR;
}

// Instanced geometry.

PResult PParticleModifierNetworkInstanceInstancedGeometry::setSource(uint32_t index, PRenderDataSource* source,
                                                                    PLinkHandler* handler) {
    // A null source passes both checks and goes on to linkSource.
    if (index >= getSourceCount()) {
        return PE_OUT_OF_RANGE;
    }
    if (source != nullptr && source->getPacketCount() != 0) {
        return PE_INVALID_VALUE;
    }
    // Unlike other instances, the particles and the geometry have element counts of their own.
    return linkSource(index, source, handler);
}

uint32_t PParticleModifierNetworkInstanceInstancedGeometry::getCopyCount() const {
    // The first dynamic stream's block sets the number of copies; with no such stream, or no block
    // behind it, the count is 0.
    const PDynamicStream* first = getDynamicStreams().getCount() != 0 ? getDynamicStreams().get(0) : nullptr;
    const PDataBlock* block = first != nullptr ? first->getDataBlock() : nullptr;
    return block != nullptr ? block->getElementCount() : 0;
}

bool PParticleModifierNetworkInstanceInstancedGeometry::drawCopies(PRenderInterface* renderInterface, bool) {
    const PModifierNetwork* net = getNetwork();
    if (net != nullptr && net->getPacketModifierCount() != 0) {
        return false;
    }
    const uint32_t copies = getCopyCount();
    PRenderDataSource* geometry = getIndexSource();
    PRenderIndexSource* indices = geometry != nullptr ? geometry->getIndexSource() : nullptr;
    // Geometry with indices is drawn through them: 36 indices and 500 particles give 500 repeats
    // of the 36. An empty index source falls through to the plain vertex path.
    if (indices != nullptr && indices->getCount() != 0) {
        return renderInterface->drawIndexSourceRepeated(indices, copies);
    }
    // A missing geometry becomes PRIMITIVE_NONE and returns below, so geometry can be used without
    // a null check after that test.
    const uint32_t primitive = geometry != nullptr ? geometry->getPrimitive() : PRIMITIVE_NONE;
    if (primitive == PRIMITIVE_NONE) {
        return false;
    }
    // The geometry's own vertices: the particle source holds as many elements as particles, which would read
    // past a geometry with fewer vertices.
    const PRenderStream* first = geometry->getStream(0);
    const uint32_t vertices = first != nullptr ? first->getElementCount() : 0;
    return renderInterface->drawArraysRepeated(primitive, 0, vertices, copies);
}

bool PParticleModifierNetworkInstanceInstancedGeometry::draw(PRenderInterface* renderInterface) {
    return drawCopies(renderInterface, false);
}

bool PParticleModifierNetworkInstanceInstancedGeometry::drawDeferred(PRenderInterface* renderInterface, uintptr_t) {
    return drawCopies(renderInterface, true);
}

} // namespace VRDX
