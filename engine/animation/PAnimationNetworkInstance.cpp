/*
 * Turns a network of animation nodes into a flat evaluation plan and runs that plan at each
 * update. compile checks the graph below the root, lists its data sources, assigns shared buffers,
 * lays out the nodes' state and binds the set's target names to objects. beginUpdate prepares the
 * nodes and then queues a job or evaluates at once; endUpdate waits for the job and releases it,
 * and has to come before the targets are read. All instances share one pool, one job freelist and
 * one slot memory, set through static functions. The derived classes differ mainly in how they
 * find targets.
 */
#include "engine/animation/PAnimationNetworkInstance.h"

#include <cstring>
#include <new>

#include "engine/animation/PAnimationDataSource.h"
#include "engine/animation/PAnimationFile.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/animation/PAnimationTargetBlenderController.h"
#include "engine/animation/PNetworkOptimizer.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/memory/PFreelist.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/threads/PThreadPool.h"
#include "engine/core/threads/PThreadPoolQueued.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX {

// Attribute indices that load and save pass to the parser. The descriptor tables below tie each
// one to its attribute name by address.
int32_t PAnimationNetworkInstance::attributeTarget = 0;
int32_t PAnimationNetworkInstance::attributeStringBufferSize = 0;
int32_t PAnimationNetworkInstance::attributeRenameCount = 0;
int32_t PAnimationNetworkInstanceSimpleHierarchy::attributeRootOfTarget = 0;

static const PAttributeDescriptor instanceAttributes[] = {
    {"target", &PAnimationNetworkInstance::attributeTarget, ATTRIBUTE_TEXT},
};
static const PAttributeDescriptor renameAttributes[] = {
    {"stringBufferSize", &PAnimationNetworkInstance::attributeStringBufferSize, ATTRIBUTE_INT},
    {"renameCount", &PAnimationNetworkInstance::attributeRenameCount, ATTRIBUTE_INT},
};
static const PAttributeDescriptor hierarchyAttributes[] = {
    {"rootOfTarget", &PAnimationNetworkInstanceSimpleHierarchy::attributeRootOfTarget, ATTRIBUTE_TEXT},
};

PElementType PAnimationNetworkInstance::staticType("ANIMATIONNETWORKINSTANCE",
                                                   &PObject::createFunction<PAnimationNetworkInstance>,
                                                   &PObject::staticType, instanceAttributes);
// Has neither a create function nor a parent: it is a child element inside an instance, written by
// saveRenames and read by load, not an object of its own.
PElementType PAnimationNetworkInstance::renameType("ANIMCLONERENAME", nullptr, nullptr, renameAttributes);
PElementType PAnimationNetworkInstanceSimpleHierarchy::staticType(
    "ANIMATIONNETWORKINSTANCESIMPLEHIERARCHY",
    &PObject::createFunction<PAnimationNetworkInstanceSimpleHierarchy>,
    &PAnimationNetworkInstance::staticType, hierarchyAttributes);
PElementType PAnimationNetworkInstanceMorphTarget::staticType(
    "ANIMATIONNETWORKINSTANCEMORPHTARGET", &PObject::createFunction<PAnimationNetworkInstanceMorphTarget>,
    &PAnimationNetworkInstance::staticType, nullptr, 0);

// Size of the input arrays on the stack in planBuffers and runKernels. planBuffers refuses a node
// with more inputs, which is why runKernels fills its array without a check.
static const uint32_t MAX_INPUTS = 32;
// Alignment of the whole state block. The individual states inside it start at multiples of 16
// only.
static const uint32_t STATE_ALIGNMENT = 128;
static const uint32_t JOB_GROW_COUNT = 128;

// The job resources and the shared slot memory; set up and taken down on the main thread at engine start-up
// and shut-down, used by the thread that drives the animation update.
namespace {
struct JobResources {
    // Null means that there are no workers, and beginUpdate then evaluates on the calling thread
    // before it returns.
    PThreadPoolQueued* pool = nullptr;
    PFreelist* jobs = nullptr;
    uint8_t* slotMemory = nullptr;
    uint32_t slotCapacity = 0; // entries of 32 bytes
};
JobResources resources;
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Names

// The number after the second '#', read as atoi reads it (leading blanks, a sign, digits), clamped to
// the 32-bit range instead of overflowing; the bits of that int.
static uint32_t parseSubIndex(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) {
        text++;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        text++;
    }
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        value = value * 10 + (*text - '0');
        // Clamping after each digit keeps the product far inside 64 bits however long the text is.
        // The limit is one above the largest int so that a negative number can still reach
        // -2147483648; the positive case is cut to 2147483647 below. So "99999999999" gives
        // 2147483647, and "-1" gives the bits 0xFFFFFFFF.
        if (value > 2147483648ll) {
            value = 2147483648ll;
        }
    }
    value = negative ? -value : value;
    if (value > 2147483647ll) {
        value = 2147483647ll;
    }
    return (uint32_t)(int32_t)value;
}

// A NUL-ended copy of a piece of a name, on the stack while short.
class NamePiece {
public:
    NamePiece(const char* text, size_t length) {
        char* target = local;
        // The terminator needs a byte too, so 255 characters are the most that fit locally and 256
        // go to the heap.
        if (length >= sizeof(local)) {
            heap = (char*)PMemory::allocate(length + 1);
            target = heap;
        }
        if (target != nullptr) {
            std::memcpy(target, text, length);
            target[length] = '\0';
        }
        // May point into the object's own local array, which is why copying is disabled: a copied
        // pointer would still refer to the first object.
        value = target;
    }
    ~NamePiece() { PMemory::free(heap); }
    NamePiece(const NamePiece&) = delete;
    NamePiece& operator=(const NamePiece&) = delete;

    const char* get() const { return value; } // null without memory

private:
    char local[256];
    char* heap = nullptr;
    const char* value = nullptr;
};

// Resolves "#id" or "#id#n". For "#arm#3" the id is "arm" and the sub-index 3; without a second
// '#' the sub-index is 0. The id goes through the rename table first, so a clone finds its own
// object under the new id. The binding is written only on success.
PResult PAnimationNetworkInstance::bindById(const char* name, PAnimationBinding* binding) const {
    if (name == nullptr || name[0] != '#') {
        return PE_INVALID_VALUE;
    }
    const char* idStart = name + 1;
    const char* second = std::strchr(idStart, '#');
    const size_t length = second != nullptr ? (size_t)(second - idStart) : std::strlen(idStart);
    const NamePiece id(idStart, length);
    if (id.get() == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    const char* renamed = findRename(id.get());
    PObject* object = getDatabase()->findObject(renamed != nullptr ? renamed : id.get());
    if (object == nullptr) {
        return PE_NOT_FOUND;
    }
    binding->object = object;
    binding->subIndex = second != nullptr ? parseSubIndex(second + 1) : 0;
    return PE_NO_ERROR;
}

const char* PAnimationNetworkInstance::findRename(const char* id) const {
    // The table is a run of NUL-ended texts in pairs, the old id followed by the new one. The
    // search steps over two texts per pair and the first match wins. The answer points into the
    // table and is valid until setRenameTable replaces it.
    const char* at = renameBytes;
    for (uint32_t i = 0; i < renameCount && id != nullptr; i++) {
        const char* to = at + std::strlen(at) + 1;
        if (std::strcmp(at, id) == 0) {
            return to;
        }
        at = to + std::strlen(to) + 1;
    }
    return nullptr;
}

PResult PAnimationNetworkInstance::setRenameTable(const char* bytes, uint32_t size, uint32_t count) {
    // Every text must end inside the bytes, and the bytes must hold exactly count pairs.
    uint32_t at = 0;
    for (uint32_t i = 0; i < 2 * count; i++) {
        // For the bytes "a", NUL, "b", NUL with a count of 1, the position moves from 0 to 2 to 4
        // and matches the size of 4. This check is what allows findRename to use strlen and strcmp
        // without any bound.
        const void* end = at < size ? std::memchr(bytes + at, '\0', size - at) : nullptr;
        if (end == nullptr) {
            return PE_CORRUPT_DATA;
        }
        at = (uint32_t)((const char*)end - bytes) + 1;
    }
    // Bytes left over behind the last pair are refused too, so a count of 0 is accepted only with
    // a size of 0.
    if (at != size) {
        return PE_CORRUPT_DATA;
    }
    char* copy = nullptr;
    if (count != 0) {
        copy = (char*)PMemory::allocate(size);
        if (copy == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        std::memcpy(copy, bytes, size);
    }
    // The old table is released only after the new copy exists, so a refused or failed call leaves
    // the former renames in force.
    PMemory::free(renameBytes);
    renameBytes = copy;
    renameSize = count != 0 ? size : 0;
    renameCount = count;
    return PE_NO_ERROR;
}

PResult PAnimationNetworkInstance::copyRenameTable(PAnimationNetworkInstance* clone) const {
    return clone->setRenameTable(renameBytes, renameSize, renameCount);
}

// ---------------------------------------------------------------------------------------------------------
// Life cycle

PAnimationNetworkInstance::~PAnimationNetworkInstance() {
    // A queued job reads the records, the state and the buffers released below, so it is waited
    // for first.
    if (pendingJob != nullptr) {
        (void)endUpdate();
    }
    (void)PLinkResolver::releaseLink<PAnimationTargetBlenderController>(this, &root);
    freeCompiled();
    PMemory::free(renameBytes);
}

// Drops what compile builds from the graph but leaves the bindings and the rename table alone. A
// later compile against the same set with the same stamp can therefore skip the search for
// targets. With recordCount at 0 and no job block, beginUpdate has nothing to evaluate, so this is
// also the state after a failed compile.
void PAnimationNetworkInstance::freeCompiled() {
    PMemory::free(records);
    records = nullptr;
    recordCount = 0;
    (void)timeControllers.resize(0);
    PMemory::free(stateMemory);
    stateMemory = nullptr;
    stateSize = 0;
    PMemory::free(jobBlock);
    jobBlock = nullptr;
    (void)buffers.resize(0);
    slotEntriesNeeded = 0;
}

PAnimationSet* PAnimationNetworkInstance::getRootSet() const {
    return root != nullptr ? root->getAnimationSet() : nullptr;
}

PResult PAnimationNetworkInstance::setRoot(PAnimationTargetBlenderController* newRoot,
                                           PLinkHandler* handler) {
    const PResult result = PLinkHandler::setLink<PAnimationTargetBlenderController>(
        handler != nullptr ? handler : PLinkHandler::getDefault(), this, newRoot, &root);
    // The plan belongs to the former root, so a new link is followed by a compile at once. A
    // compile error is returned although the link itself has already been made.
    return result == PE_NO_ERROR ? compile() : result;
}

// Requests the root link, loads the base part and then reads the rename element if one follows.
// Its absence is normal, since saveRenames writes none when nothing was renamed. Compiling is left
// to fixup, because here the link has only been requested.
PResult PAnimationNetworkInstance::load(PParser* parser) {
    PResult result =
        requestLinkAttribute<PAnimationTargetBlenderController>(this, parser, attributeTarget, &root);
    if (result == PE_NO_ERROR) {
        result = PObject::load(parser);
    }
    if (result != PE_NO_ERROR || !isAtElement(parser, &renameType)) {
        return result;
    }
    uint32_t size = 0;
    uint32_t count = 0;
    if (!readFileCount(parser, attributeStringBufferSize, &size) ||
        !readFileCount(parser, attributeRenameCount, &count)) {
        return PE_CORRUPT_DATA;
    }
    void* bytes = nullptr;
    if (size != 0) {
        result = readFileValues(parser, getDataTypeInfo(DATA_TYPE_UCHAR), size, 16, 0, &bytes);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    PMemoryHolder holder(bytes);
    // The table takes its own copy, so the buffer read from the file can go when this function
    // ends. The element is skipped afterwards whether or not the table was accepted.
    result = setRenameTable((const char*)bytes, size, count);
    parser->skipChildElement();
    return result;
}

// The id text of a "#id" or "#id#n" name and its length; false for other names.
static bool idOfName(const char* name, const char** id, size_t* length) {
    if (name == nullptr || name[0] != '#') {
        return false;
    }
    *id = name + 1;
    const char* second = std::strchr(*id, '#');
    *length = second != nullptr ? (size_t)(second - *id) : std::strlen(*id);
    return true;
}

PResult PAnimationNetworkInstance::saveRenames(PParser* writer) const {
    const PAnimationSet* set = boundSet;
    if (set == nullptr) {
        return PE_NO_ERROR;
    }
    // A pair for each "#id" name whose object now has another id (a clone renamed it): the saved name's
    // id, then the object's id.
    uint32_t size = 0;
    uint32_t count = 0;
    // The set can hold a different number of names than when it was bound, so only indices present
    // in both lists are compared.
    const uint32_t names =
        set->getTargetNameCount() < bindings.getCount() ? set->getTargetNameCount() : bindings.getCount();
    // One loop serves two passes: the first measures and counts, the second fills the bytes. Both
    // must select the same pairs, or the second would write past the measured size, so any new
    // condition belongs in here and not in one of the callers.
    const auto forEachPair = [&](auto&& use) {
        for (uint32_t i = 0; i < names; i++) {
            const char* id = nullptr;
            size_t length = 0;
            const PObject* object = bindings[i].object;
            if (object == nullptr || !idOfName(set->getTargetName(i), &id, &length)) {
                continue;
            }
            const char* current = object->getID();
            if (current == nullptr ||
                (std::strlen(current) == length && std::memcmp(current, id, length) == 0)) {
                continue;
            }
            use(id, length, current);
        }
    };
    forEachPair([&](const char*, size_t length, const char* current) {
        // Both terminators are counted. For the name "#arm#2" and an object now called "arm_1",
        // the pair "arm" and "arm_1" takes 3 + 1 + 5 + 1 = 10 bytes.
        size += (uint32_t)(length + 1 + std::strlen(current) + 1);
        count++;
    });
    if (count == 0) {
        return PE_NO_ERROR;
    }
    char* bytes = (char*)PMemory::allocate(size);
    if (bytes == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    PMemoryHolder holder(bytes);
    char* at = bytes;
    forEachPair([&](const char* id, size_t length, const char* current) {
        std::memcpy(at, id, length);
        at[length] = '\0';
        at += length + 1;
        const size_t currentLength = std::strlen(current) + 1;
        std::memcpy(at, current, currentLength);
        at += currentLength;
    });
    PResult result = writer->beginElement(&renameType);
    if (result == PE_NO_ERROR) {
        result = writeIntAttribute(writer, attributeStringBufferSize, size);
    }
    if (result == PE_NO_ERROR) {
        result = writeIntAttribute(writer, attributeRenameCount, count);
    }
    if (result == PE_NO_ERROR) {
        result = writer->writeValues(getDataTypeInfo(DATA_TYPE_UCHAR), bytes, size);
    }
    return result == PE_NO_ERROR ? writer->endElement(&renameType) : result;
}

PResult PAnimationNetworkInstance::save(PParser* writer) const {
    PResult result = writeLinkAttribute<PAnimationTargetBlenderController>(writer, attributeTarget, &root);
    if (result == PE_NO_ERROR) {
        result = PObject::save(writer);
    }
    return result == PE_NO_ERROR ? saveRenames(writer) : result;
}

PResult PAnimationNetworkInstance::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PObject::copyInto(target, handler);
    PAnimationNetworkInstance* copy = castTo<PAnimationNetworkInstance>(target);
    // A target of another kind receives just the base part, with the base's result. The clone is
    // not compiled here; it gets its link and its renames, which a later compile needs to bind the
    // names.
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    result = PLinkHandler::setLink<PAnimationTargetBlenderController>(handler, copy, root, &copy->root);
    // The clone keeps the renames its names were bound through.
    return result == PE_NO_ERROR ? copyRenameTable(copy) : result;
}

PResult PAnimationNetworkInstance::fixup() {
    PAnimationSet* set = getRootSet();
    PResult result = PE_NO_ERROR;
    if (set != nullptr && set->getSlotCount() == 0) {
        // The table is built before compile, which takes the slot count, the target names and the
        // stamp from the set.
        result = set->buildSlotTable();
    }
    (void)compile();
    // Only a failure to build the slot table is reported. A network that cannot be compiled does
    // not fail the fixup; it keeps no records and is passed over in the updates.
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Binding

PResult PAnimationNetworkInstance::findTargets(const char* const* names, PAnimationBinding* targets,
                                               uint32_t count) {
    if (names == nullptr || targets == nullptr) {
        return PE_NULL_POINTER;
    }
    // Cleared in a pass of its own, so a name that is not found ends with a null object instead of
    // an older binding.
    for (uint32_t i = 0; i < count; i++) {
        targets[i] = {nullptr, 0};
    }
    for (uint32_t i = 0; i < count; i++) {
        if (findTarget(names[i], &targets[i]) != PE_NO_ERROR) {
            VRDX::printf(
                "Failed to find target node for %s in VRDX::PAnimationNetworkInstance::findTargets\n",
                names[i] != nullptr ? names[i] : "(null)");
        }
    }
    // Missing names are printed but are no error, so a set made for a larger target still drives
    // the parts that exist.
    return PE_NO_ERROR;
}

PResult PAnimationNetworkInstance::findTarget(const char*, PAnimationBinding*) {
    // The base class knows no way to search, so a plain instance binds none of its names.
    return PE_UNSUPPORTED;
}

void PAnimationNetworkInstance::onAnimationEvent(const PAnimationEvent*, float, float) {
}

PResult PAnimationNetworkInstance::bindTargets(PAnimationSet* set) {
    // Set before the work is done and taken back on each failure below. A null boundSet makes the
    // next compile bind again instead of relying on half-filled bindings.
    boundSet = set;
    const uint32_t count = set->getTargetNameCount();
    PResult result = bindings.resize(0);
    if (result == PE_NO_ERROR) {
        result = bindings.resize(count);
    }
    if (result != PE_NO_ERROR) {
        boundSet = nullptr;
        return result;
    }
    if (count == 0) {
        return PE_NO_ERROR;
    }
    const char** names = (const char**)PMemory::allocate((size_t)count * sizeof(const char*));
    if (names == nullptr) {
        boundSet = nullptr;
        return PE_OUT_OF_MEMORY;
    }
    PMemoryHolder holder(names);
    for (uint32_t i = 0; i < count; i++) {
        // Binding i belongs to target name i of the set; saveRenames depends on this shared index.
        names[i] = set->getTargetName(i);
    }
    result = findTargets(names, bindings.getData(), count);
    if (result != PE_NO_ERROR) {
        boundSet = nullptr;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Compile

// The data-source inputs of a node, in input order (unlinked inputs and inputs of other kinds left out).
static uint32_t dataSourceInputs(const PAnimationDataSource* node, PAnimationDataSource** out,
                                 uint32_t capacity) {
    uint32_t count = 0;
    for (uint32_t i = 0; i < node->getInputCount(); i++) {
        PAnimationDataSource* input = castTo<PAnimationDataSource>(node->getInput(i));
        if (input == nullptr || node->getInputType(i) != ANIMATION_CONNECTION_SLOT_ARRAY) {
            continue;
        }
        // Counting goes on past the capacity while writing stops, so the caller can recognise an
        // overflow: 33 inputs with a capacity of 32 write 32 entries and answer 33.
        if (count < capacity) {
            out[count] = input;
        }
        count++;
    }
    return count;
}

namespace {

// The walks visit a node once per path that reaches it, so nodes that share inputs again and again (a file
// can chain them) make the paths grow exponentially. This count gives up past a bound no real network
// comes near.
class PBoundedCount : public PAnimationHierarchyCountNodes {
public:
    // If each node of a chain feeds the next through two inputs, the visits double per level: 16
    // levels make 65535 and still pass, 17 levels make 131071 and do not.
    static constexpr uint32_t MAX_VISITS = 65536;

    bool enter(PAnimationHierarchyNode* node, void* argument) override {
        // The count is left above the limit when the walk is given up. compile uses that to tell
        // too many paths from a cycle, since both end the walk with false.
        if (++visits > MAX_VISITS) {
            return false;
        }
        return PAnimationHierarchyCountNodes::enter(node, argument);
    }

    uint32_t visits = 0;
};

} // namespace

PResult PAnimationNetworkInstance::compileRecords(PAnimationDataSource* first) {
    PBoundedCount counter;
    first->visit(&counter, nullptr);
    // These are visit counts, so a shared node is included once per path. They are upper bounds
    // for the lists, which hold each node once; the real counts are taken from the second walk.
    const uint32_t sourceCapacity = counter.dataSourceCount;
    const uint32_t timeCapacity = counter.timeControllerCount;
    // The extra entry keeps the allocation from being empty when a count is 0.
    PAnimationHierarchyNode** sources =
        (PAnimationHierarchyNode**)PMemory::allocate((size_t)(sourceCapacity + 1) * sizeof(void*));
    PAnimationHierarchyNode** times =
        (PAnimationHierarchyNode**)PMemory::allocate((size_t)(timeCapacity + 1) * sizeof(void*));
    PMemoryHolder sourceHolder(sources);
    PMemoryHolder timeHolder(times);
    records =
        (PAnimationNodeRecord*)PMemory::allocate((size_t)(sourceCapacity + 1) * sizeof(PAnimationNodeRecord));
    if (sources == nullptr || times == nullptr || records == nullptr ||
        timeControllers.resize(timeCapacity) != PE_NO_ERROR) {
        return PE_OUT_OF_MEMORY;
    }
    std::memset((void*)records, 0, (size_t)(sourceCapacity + 1) * sizeof(PAnimationNodeRecord));
    PAnimationHierarchyPopulateArrays populate(times, timeCapacity, sources, sourceCapacity);
    first->visit(&populate, nullptr);
    // Without the index a node could be listed twice and be evaluated twice, so the lists are not
    // used.
    if (populate.outOfMemory) {
        return PE_OUT_OF_MEMORY;
    }
    timeControllers.shrink(populate.timeControllerCount);
    for (uint32_t i = 0; i < populate.timeControllerCount; i++) {
        timeControllers[i] = static_cast<PTimeController*>(times[i]);
    }
    recordCount = populate.dataSourceCount;
    for (uint32_t i = 0; i < recordCount; i++) {
        records[i].source = static_cast<PAnimationDataSource*>(sources[i]);
    }
    return PE_NO_ERROR;
}

// Assigns each data source an output buffer that can be taken over once its last reader has run,
// then rewrites the records in evaluation order. Process numbers equal record indices until that
// point. On any failure the records stay with the instance, and compile releases them.
PResult PAnimationNetworkInstance::planBuffers() {
    PNetworkProcessList list;
    if (!list.resize(recordCount)) {
        return PE_OUT_OF_MEMORY;
    }
    // More than 32 inputs or readers do not fit a record, and a reader left out would let its buffer be
    // taken before it runs.
    for (uint32_t r = 0; r < recordCount; r++) {
        PAnimationDataSource* inputs[MAX_INPUTS];
        // Inputs that are not data sources are left out here, so the positions in a record count
        // data-source inputs only and can differ from the node's own input numbers.
        const uint32_t count = dataSourceInputs(records[r].source, inputs, MAX_INPUTS);
        if (count > MAX_INPUTS) {
            return PE_UNSUPPORTED;
        }
        PNetworkProcessInput processInputs[MAX_INPUTS];
        for (uint32_t i = 0; i < count; i++) {
            uint32_t index = 0;
            while (index < recordCount && records[index].source != inputs[i]) {
                index++;
            }
            if (index == recordCount) {
                return PE_INVALID_VALUE; // cannot happen: the walk listed every input
            }
            // Refers to output 0 of that process; each process is declared below with exactly one
            // output.
            processInputs[i] = {index, 0};
        }
        list.setProcess(r, records[r].source->getID(), count, processInputs, 1, nullptr);
    }
    for (uint32_t r = 0; r < recordCount; r++) {
        uint32_t readers = 0;
        for (uint32_t q = 0; q < recordCount; q++) {
            const PNetworkProcess* process = list.getProcess(q);
            for (uint32_t i = 0; i < process->inputCount; i++) {
                // Connections are counted, not nodes: a process that reads the same source through
                // two inputs adds 2.
                readers += process->inputs[i].source == list.getProcess(r) ? 1 : 0;
            }
        }
        if (readers > NETWORK_PROCESS_MAX_CONNECTIONS) {
            return PE_UNSUPPORTED;
        }
    }
    (void)list.allocateBuffers(false);

    // Record N-1-k holds the process of order k; the last one's buffer trades places with buffer 0.
    int32_t highest = -1;
    for (int32_t order = 0; order < (int32_t)recordCount; order++) {
        const int32_t buffer = list.getOutputBuffer(order, 0);
        if (list.findProcess(order) < 0) {
            return PE_INVALID_VALUE; // a cycle: refused before this
        }
        if (buffer < 0) {
            return PE_OUT_OF_MEMORY;
        }
        highest = buffer > highest ? buffer : highest;
    }
    const uint32_t rootBuffer = (uint32_t)list.getOutputBuffer((int32_t)recordCount - 1, 0);
    const auto swapped = [rootBuffer](int32_t buffer) {
        // If the last process writes buffer 2, then 2 becomes 0, 0 becomes 2 and 1 stays. The
        // final result therefore lies in buffer 0 whatever the allocator chose.
        return buffer == (int32_t)rootBuffer ? 0u : buffer == 0 ? rootBuffer : (uint32_t)buffer;
    };
    PAnimationNodeRecord* planned =
        (PAnimationNodeRecord*)PMemory::allocate((size_t)recordCount * sizeof(PAnimationNodeRecord));
    if (planned == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    std::memset((void*)planned, 0, (size_t)recordCount * sizeof(PAnimationNodeRecord));
    for (int32_t order = 0; order < (int32_t)recordCount; order++) {
        // With 4 records, order 0 goes to index 3 and the last process to index 0, which is why
        // runKernels counts down.
        PAnimationNodeRecord& record = planned[recordCount - 1 - (uint32_t)order];
        record.source = records[list.findProcess(order)].source;
        record.inputCount = list.getInputCount(order);
        for (uint32_t i = 0; i < record.inputCount; i++) {
            // Inputs and outputs must go through the same exchange, or a reader would look into a
            // buffer its source did not write.
            record.inputs[i] = swapped(list.getInputBuffer(order, i));
        }
        record.output = swapped(list.getOutputBuffer(order, 0));
    }
    PMemory::free(records);
    records = planned;
    // Buffer numbers start at 0, so a highest number of 2 means 3 buffers. Only the pointer table
    // is sized here; the memory is supplied at each evaluation.
    return buffers.resize((uint32_t)(highest + 1));
}

PResult PAnimationNetworkInstance::allocateState() {
    uint64_t total = 0;
    for (uint32_t r = 0; r < recordCount; r++) {
        records[r].stateOffset = (uint32_t)total;
        // Sizes are rounded up to 16: states of 20 and 4 bytes get the offsets 0 and 32 and a
        // total of 48. The sum is kept in 64 bits so that the limit below is tested before
        // anything can wrap.
        total += ((uint64_t)records[r].source->getStateSize() + 15) & ~(uint64_t)15;
        if (total > 0x7FFFFFFFu) {
            return PE_OUT_OF_MEMORY;
        }
    }
    PMemory::free(stateMemory);
    stateMemory = (uint8_t*)PMemory::allocateAligned(total != 0 ? (size_t)total : 16, STATE_ALIGNMENT);
    if (stateMemory == nullptr) {
        stateSize = 0;
        return PE_OUT_OF_MEMORY;
    }
    stateSize = (uint32_t)total;
    // Nodes start from zeroed state after each compile; nothing is carried over from the former
    // plan.
    std::memset(stateMemory, 0, total != 0 ? (size_t)total : 16);
    return PE_NO_ERROR;
}

// Builds the header and one job record per node in a single allocation. It copies the state
// pointer, the buffer count and the records, so it has to run after planBuffers and allocateState.
// The slot table pointer is left null here and filled in by beginUpdate.
PResult PAnimationNetworkInstance::buildJobBlock(uint32_t slotCount) {
    PMemory::free(jobBlock);
    const size_t bytes = sizeof(PAnimationJobHeader) + (size_t)recordCount * sizeof(PAnimationJobRecord);
    jobBlock = (PAnimationJobHeader*)PMemory::allocate(bytes);
    if (jobBlock == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    std::memset((void*)jobBlock, 0, bytes);
    *jobBlock = {0xFFFFFFFFu,
                 stateMemory,
                 stateSize,
                 0,
                 slotCount * (uint32_t)sizeof(PAnimationSlotValue),
                 slotCount,
                 buffers.getCount(),
                 nullptr,
                 recordCount};
    for (uint32_t k = 0; k < recordCount; k++) {
        // Job records run in evaluation order and node records against it: with 4 of them, job 0
        // describes node record 3. Each later lookup repeats this mirrored index.
        const PAnimationNodeRecord& node = records[recordCount - 1 - k];
        PAnimationJobRecord* job = const_cast<PAnimationJobRecord*>(getJobRecord(k));
        job->inputCount = node.inputCount;
        std::memcpy(job->inputs, node.inputs, sizeof(job->inputs));
        job->output = node.output;
        job->stateOffset = node.stateOffset;
    }
    return PE_NO_ERROR;
}

const PAnimationJobRecord* PAnimationNetworkInstance::getJobRecord(uint32_t index) const {
    if (jobBlock == nullptr || index >= jobBlock->recordCount) {
        return nullptr;
    }
    // The records follow the header in the same block.
    return reinterpret_cast<const PAnimationJobRecord*>(jobBlock + 1) + index;
}

// Rebuilds the whole plan: ends a pending job, drops the old plan, checks the graph, then lists,
// plans, lays out state, binds and builds the job block. The order matters, since each step reads
// what the previous ones stored. A missing root or set counts as success and leaves everything as
// it was. Any failure after the old plan is dropped leaves the instance without one, so it
// evaluates nothing.
PResult PAnimationNetworkInstance::compile() {
    if (pendingJob != nullptr) {
        (void)endUpdate();
    }
    PAnimationSet* set = getRootSet();
    if (root == nullptr || set == nullptr) {
        return PE_NO_ERROR;
    }
    freeCompiled();
    // A network from a file may come back to a node it is evaluating, or share nodes so often that its
    // paths cannot be walked; such a network stays inert.
    PBoundedCount paths;
    if (!root->visit(&paths, nullptr)) {
        return paths.visits > PBoundedCount::MAX_VISITS ? PE_UNSUPPORTED : PE_INVALID_VALUE;
    }
    // Comes after the bounded walk, which has shown that the number of paths is small enough to
    // walk again.
    PAnimationHierarchyDetectLoops loops;
    if (!root->visit(&loops, nullptr)) {
        return PE_INVALID_VALUE;
    }
    PResult result = PE_NO_ERROR;
    PAnimationDataSource* first = root->getDataSource();
    // A root without a data source still gets its names bound and an empty job block; beginUpdate
    // then finds no records and queues nothing.
    if (first != nullptr) {
        result = compileRecords(first);
        if (result == PE_NO_ERROR) {
            result = planBuffers();
        }
        if (result == PE_NO_ERROR) {
            result = allocateState();
        }
        if (result != PE_NO_ERROR) {
            freeCompiled();
            return result;
        }
    }
    // Searching for targets is skipped while the set and its stamp are those of the last binding.
    // Whoever changes what the names resolve to must therefore discard the bindings first, as
    // setNetwork does.
    if (set != boundSet || set->getStamp() != boundStamp) {
        result = bindTargets(set);
        if (result != PE_NO_ERROR) {
            freeCompiled();
            return result;
        }
        boundStamp = set->getStamp();
    }
    // Kept apart from boundStamp: this one tells beginUpdate that the set has changed since the
    // plan was built, the other tells compile whether the names must be bound again.
    compiledStamp = set->getStamp();
    const uint32_t slotCount = set->getSlotCount();
    const uint64_t entries = (uint64_t)slotCount * buffers.getCount();
    // Counts entries, not bytes: 100 slots and 3 buffers need 300 entries, which are 9600 bytes at
    // 32 bytes each.
    slotEntriesNeeded = entries < 0xFFFFFFFFu ? (uint32_t)entries : 0xFFFFFFFFu; // never fits: skipped
    result = buildJobBlock(slotCount);
    if (result != PE_NO_ERROR) {
        freeCompiled();
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Evaluation

void PAnimationNetworkInstance::runKernels(uint32_t slotCount) {
    const PAnimationSet* set = getRootSet();
    const PAnimationSlotInfo slotInfo = {set->getSlots(), slotCount, {0, 0}};
    const size_t bufferBytes = (size_t)slotCount * sizeof(PAnimationSlotValue);
    PAnimationSlotValue** storage = buffers.getData();
    // Counting down runs each source before the nodes that read it, ending with record 0.
    for (uint32_t r = recordCount; r-- > 0;) {
        const PAnimationNodeRecord& record = records[r];
        const PAnimationJobRecord* job = getJobRecord(recordCount - 1 - r);
        PAnimationSlotValue** inputs[MAX_INPUTS];
        for (uint32_t i = 0; i < record.inputCount; i++) {
            inputs[i] = &storage[record.inputs[i]];
        }
        // The output is cleared before the kernel reads its inputs, so the plan must never give a
        // node one of its own input buffers as output. A source without a kernel leaves zeros for
        // its readers.
        std::memset((void*)storage[record.output], 0, bufferBytes);
        const PAnimationKernel kernel = record.source->getKernel();
        if (kernel != nullptr) {
            (void)kernel(&storage[record.output], inputs, record.inputCount, job->prepared,
                         stateMemory + record.stateOffset, &slotInfo);
        }
    }
    (void)root->applyToTargets(this, storage);
}

void PAnimationNetworkInstance::evaluate(void* memory, uint32_t bytes) {
    PAnimationSet* set = getRootSet();
    if (set == nullptr || recordCount == 0 || memory == nullptr) {
        return;
    }
    const uint32_t slotCount = set->getSlotCount();
    const size_t bufferBytes = (size_t)slotCount * sizeof(PAnimationSlotValue);
    if (slotCount == 0 || bufferBytes * buffers.getCount() > bytes) {
        return; // checked before the job was queued
    }
    for (uint32_t b = 0; b < buffers.getCount(); b++) {
        // Buffers lie back to back: with 100 slots of 32 bytes, buffer 2 starts at byte 6400. The
        // pointers are set anew each time because each call may bring different memory.
        buffers[b] = reinterpret_cast<PAnimationSlotValue*>((uint8_t*)memory + b * bufferBytes);
    }
    runKernels(slotCount);
}

void PAnimationNetworkInstance::PANIThreadPoolJob::execute(void* scratch, uint32_t scratchBytes) {
    // On a worker this includes applying the result to the targets, so neither the targets nor the
    // set's slots may be touched by others between beginUpdate and endUpdate.
    instance->evaluate(scratch, scratchBytes);
}

// Starts one evaluation. Preparation runs on the calling thread in both modes, so the kernels only
// work with what prepare returned and with their state. With a pool the job stays pending until
// endUpdate; without one everything is finished on return.
PResult PAnimationNetworkInstance::beginUpdate() {
    PAnimationSet* set = getRootSet();
    if (set != nullptr && set->getStamp() != compiledStamp) {
        (void)compile(); // the set's table was rebuilt: sizes and bindings follow it
    }
    const uint32_t slotCount = set != nullptr ? set->getSlotCount() : 0;
    // Covers an unset root, an empty set and a failed compile alike, so an instance that cannot
    // run is skipped without an error.
    if (slotCount == 0 || recordCount == 0 || jobBlock == nullptr) {
        return PE_NO_ERROR; // nothing to evaluate: no job
    }
    const uint64_t bytes = (uint64_t)slotEntriesNeeded * sizeof(PAnimationSlotValue);
    // The shared capacity limits an instance in both modes, even though a pooled job puts its
    // buffers into scratch memory and not into the shared one.
    if (slotEntriesNeeded > resources.slotCapacity) {
        return PE_INSUFFICIENT_DATA;
    }
    PThreadPoolQueued* pool = resources.pool;
    if (pool != nullptr) {
        if (bytes > pool->scratchBytes) {
            return PE_INSUFFICIENT_DATA; // the buffers are laid into the worker's scratch memory
        }
        for (uint32_t r = recordCount; r-- > 0;) {
            // The job record is addressed from the other end: with 4 records, node record 3 fills
            // job record 0.
            PAnimationJobRecord* job = const_cast<PAnimationJobRecord*>(getJobRecord(recordCount - 1 - r));
            job->prepared =
                records[r].source->prepare(this, &job->preparedSize, stateMemory + records[r].stateOffset);
        }
        jobBlock->marker = 0xFFFFFFFFu;
        jobBlock->reserved = 0;
        jobBlock->slotTable = set->getSlots();
        void* element = resources.jobs != nullptr ? resources.jobs->allocate() : nullptr;
        if (element == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        PANIThreadPoolJob* job = new (element) PANIThreadPoolJob(this);
        if (pool->submit(job) != PE_NO_ERROR) {
            // The object was built in place in a freelist element, so it is destroyed by hand
            // before the element goes back. pendingJob is still unset here and endUpdate will not
            // wait for a job that was never queued.
            job->~PANIThreadPoolJob();
            resources.jobs->free(element);
            return PE_OUT_OF_MEMORY;
        }
        pendingJob = job;
        return PE_NO_ERROR;
    }
    for (uint32_t r = 0; r < recordCount; r++) {
        PAnimationJobRecord* job = const_cast<PAnimationJobRecord*>(getJobRecord(recordCount - 1 - r));
        job->prepared =
            records[r].source->prepare(this, &job->preparedSize, stateMemory + records[r].stateOffset);
    }
    jobBlock->slotTable = set->getSlots();
    // The evaluation ends before the call returns, which allows the next instance to use the same
    // memory from its start.
    evaluate(resources.slotMemory, resources.slotCapacity * (uint32_t)sizeof(PAnimationSlotValue));
    return PE_NO_ERROR;
}

PResult PAnimationNetworkInstance::endUpdate() {
    // Nothing is pending after an evaluation without a pool, so the call can be made after each
    // beginUpdate in either mode.
    if (pendingJob == nullptr || resources.pool == nullptr) {
        return PE_NO_ERROR;
    }
    // The wait has to come first: the worker still uses the job object until it is done. Clearing
    // the pointer afterwards makes a second call harmless to the freelist.
    resources.pool->waitAll(pendingJob);
    pendingJob->~PANIThreadPoolJob();
    resources.jobs->free(pendingJob);
    pendingJob = nullptr;
    return PE_NO_ERROR;
}

// ---------------------------------------------------------------------------------------------------------
// Engine-wide resources

PResult PAnimationNetworkInstance::initialize(PThreadPoolQueued* pool) {
    (void)terminate();
    // The former freelist is gone by now, so no instance may still hold a job from it when the
    // pool is exchanged.
    resources.pool = pool;
    if (pool == nullptr) {
        return PE_NO_ERROR;
    }
    resources.jobs =
        PMemory::create<PFreelist>((uint32_t)sizeof(PANIThreadPoolJob), JOB_GROW_COUNT, "ANIThreadPoolJobs");
    if (resources.jobs == nullptr) {
        // Resetting the pool returns the instances to evaluation on the calling thread, as a pool
        // without a freelist could not queue anything.
        resources.pool = nullptr;
        return PE_OUT_OF_MEMORY;
    }
    return PE_NO_ERROR;
}

PResult PAnimationNetworkInstance::initializeJobs() {
    // Takes whatever queued pool exists at this moment, so the pool has to be created earlier to
    // be used.
    return initialize(PThreadPool::getQueuedPool());
}

PResult PAnimationNetworkInstance::terminate() {
    // Each instance must have ended its update before this: without a pool endUpdate returns early
    // and would neither wait nor release the job. The slot memory is not touched here.
    resources.pool = nullptr;
    PMemory::destroy(resources.jobs);
    resources.jobs = nullptr;
    return PE_NO_ERROR;
}

PThreadPoolQueued* PAnimationNetworkInstance::getPool() {
    return resources.pool;
}

void PAnimationNetworkInstance::setSlotBufferMemory(void* memory, uint32_t entryCount) {
    resources.slotMemory = (uint8_t*)memory;
    // The memory stays the caller's and is not released here. Null gives a capacity of 0, with
    // which beginUpdate refuses each instance that has something to evaluate.
    resources.slotCapacity = memory != nullptr ? entryCount : 0;
}

void PAnimationNetworkInstance::resetSlotBufferMemory() {
    // Each instance lays its buffers from the start of the memory and is done with them before the next
    // one begins, so there is nothing to give back between batches.
}

uint32_t PAnimationNetworkInstance::getSlotBufferCapacity() {
    return resources.slotCapacity;
}

// ---------------------------------------------------------------------------------------------------------
// Simple hierarchy

PAnimationNetworkInstanceSimpleHierarchy::~PAnimationNetworkInstanceSimpleHierarchy() {
    (void)PLinkResolver::releaseLink<PNode>(this, &targetRoot);
}

PResult PAnimationNetworkInstanceSimpleHierarchy::load(PParser* parser) {
    const PResult result = requestLinkAttribute<PNode>(this, parser, attributeRootOfTarget, &targetRoot);
    return result == PE_NO_ERROR ? PAnimationNetworkInstance::load(parser) : result;
}

PResult PAnimationNetworkInstanceSimpleHierarchy::save(PParser* writer) const {
    // The attribute is written before the base class saves, because the base may add the rename
    // element as a child and attributes belong ahead of children.
    const PResult result = writeLinkAttribute<PNode>(writer, attributeRootOfTarget, &targetRoot);
    return result == PE_NO_ERROR ? PAnimationNetworkInstance::save(writer) : result;
}

PResult PAnimationNetworkInstanceSimpleHierarchy::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PAnimationNetworkInstance::copyInto(target, handler);
    PAnimationNetworkInstanceSimpleHierarchy* copy = castTo<PAnimationNetworkInstanceSimpleHierarchy>(target);
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    PNode* before = copy->targetRoot;
    result = PLinkHandler::setLink<PNode>(handler, copy, targetRoot, &copy->targetRoot);
    // The names were looked up below the former root. With an unchanged set and stamp compile
    // would keep those bindings, so they are discarded when the root changes.
    if (copy->targetRoot != before) {
        copy->forgetBindings();
    }
    return result;
}

PResult PAnimationNetworkInstanceSimpleHierarchy::setNetwork(PAnimationTargetBlenderController* newRoot,
                                                             PNode* newTargetRoot) {
    PLinkHandler* handler = PLinkHandler::getDefault();
    if (newTargetRoot != targetRoot) {
        forgetBindings();
    }
    // The target root is linked before the network, since setRoot compiles at once and the binding
    // inside it searches below this node. In the other order the names would be bound to the old
    // hierarchy.
    PResult result = PLinkHandler::setLink<PNode>(handler, this, newTargetRoot, &targetRoot);
    if (result == PE_NO_ERROR) {
        result = setRoot(newRoot, handler);
    }
    return result;
}

// Answers the first match in pre-order, so of two nodes with the same nickname the one met first
// wins. The length is passed because the name may continue with a '#' part.
PNode* PAnimationNetworkInstanceSimpleHierarchy::findByNickname(const char* name, uint32_t length) const {
    for (PNode* node = targetRoot; node != nullptr; node = node->getNextInPreOrder(targetRoot)) {
        const char* nickname = node->getNickname();
        if (nickname != nullptr && std::strlen(nickname) == length &&
            std::memcmp(nickname, name, length) == 0) {
            return node;
        }
    }
    return nullptr;
}

// The length of a name up to its first '#'.
static uint32_t keyLength(const char* name) {
    // For "arm#5" the length is 3. What follows the '#' takes no part in the comparison.
    const char* hash = std::strchr(name, '#');
    return (uint32_t)(hash != nullptr ? (size_t)(hash - name) : std::strlen(name));
}

PResult PAnimationNetworkInstanceSimpleHierarchy::findTargets(const char* const* names,
                                                              PAnimationBinding* targets, uint32_t count) {
    if (targetRoot == nullptr) {
        // compile passes this error on, so a network with a set cannot be compiled before it has a
        // target root.
        return PE_NOT_INITIALIZED;
    }
    if (names == nullptr || targets == nullptr) {
        return PE_NULL_POINTER;
    }
    for (uint32_t i = 0; i < count; i++) {
        targets[i] = {nullptr, 0};
    }
    // One walk of the hierarchy: each node binds every unbound plain name whose key is its nickname.
    for (PNode* node = targetRoot; node != nullptr; node = node->getNextInPreOrder(targetRoot)) {
        const char* nickname = node->getNickname();
        if (nickname == nullptr) {
            continue;
        }
        const size_t nicknameLength = std::strlen(nickname);
        for (uint32_t i = 0; i < count; i++) {
            const char* name = names[i];
            // Skipping names that are already bound keeps the first node in pre-order, the same
            // choice findByNickname makes. Several names may bind to one node.
            if (name == nullptr || name[0] == '#' || targets[i].object != nullptr) {
                continue;
            }
            const uint32_t length = keyLength(name);
            if (length == nicknameLength && std::memcmp(name, nickname, length) == 0) {
                targets[i].object = node;
            }
        }
    }
    for (uint32_t i = 0; i < count; i++) {
        // Names that start with '#' are looked up by id in the database, so they can reach objects
        // outside the hierarchy. Those that are not found stay null, without a message or an
        // error.
        if (names[i] != nullptr && names[i][0] == '#' && targets[i].object == nullptr) {
            (void)bindById(names[i], &targets[i]);
        }
    }
    return PE_NO_ERROR;
}

PResult PAnimationNetworkInstanceSimpleHierarchy::findTarget(const char* name, PAnimationBinding* binding) {
    if (name == nullptr || binding == nullptr) {
        return PE_NULL_POINTER;
    }
    if (name[0] == '#') {
        // Each failure of the lookup is reported as not found, including a lack of memory for a
        // long id.
        return bindById(name, binding) == PE_NO_ERROR ? PE_NO_ERROR : PE_NOT_FOUND;
    }
    PNode* node = findByNickname(name, keyLength(name));
    if (node == nullptr) {
        return PE_NOT_FOUND;
    }
    *binding = {node, 0};
    return PE_NO_ERROR;
}

// ---------------------------------------------------------------------------------------------------------
// Morph target

PResult PAnimationNetworkInstanceMorphTarget::findTarget(const char* name, PAnimationBinding* binding) {
    if (name == nullptr || binding == nullptr) {
        return PE_NULL_POINTER;
    }
    // The whole name is taken as the object's id: a '#' has no special meaning here and the rename
    // table is not consulted. The search over all names is the base class's, so names that are not
    // found are printed.
    PObject* object = getDatabase()->findObject(name);
    if (object == nullptr) {
        return PE_NOT_FOUND;
    }
    *binding = {object, 0};
    return PE_NO_ERROR;
}

PResult PAnimationNetworkInstanceMorphTarget::setNetwork(PAnimationTargetBlenderController* newRoot) {
    return setRoot(newRoot, PLinkHandler::getDefault());
}

} // namespace VRDX
