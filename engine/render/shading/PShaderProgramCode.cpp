/*
 * Keeps the list of known code types and the contents of one program block: its code, texts,
 * stream and parameter records, and the bindings that render interfaces hang on it. The block owns
 * these through raw pointers, so a setter that allocates makes its new copy first and frees the
 * old one only when that has worked. Pooled texts go back to the string pool, the code and the
 * record arrays to PMemory. clear runs the setters with empty arguments, and moveFrom uses it on
 * both blocks.
 */
#include "engine/render/shading/PShaderProgramCode.h"

#include <cstring>
#include <new>

#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/POwner.h"

namespace VRDX {

PShaderProgramCodeType PShaderProgramCodeType::cgSource("CgSource");
PShaderProgramCodeType PShaderProgramCodeType::cgBinary("CgBinary");
PShaderProgramCodeType PShaderProgramCodeType::cgBinaryAlternate("CgBinaryAlternate");
// constinit makes the compiler reject a registry that would need construction at run time, so
// start-up code cannot reach the list before it is ready.
constinit PRegistry<PShaderProgramCodeType, &PShaderProgramCodeType::next, &PShaderProgramCodeType::name>
    PShaderProgramCodeType::registry;

bool PShaderProgramCodeType::isListed() const {
    return registry.contains(this);
}

void PShaderProgramCodeType::registerType() {
    // The list runs through the type's own next field. Pushing a listed type again would overwrite
    // that link and damage the list.
    if (!isListed()) {
        registry.pushFront(this);
    }
}

void PShaderProgramCodeType::unregister() {
    (void)registry.remove(this);
}

PShaderProgramCodeType* PShaderProgramCodeType::find(const char* wanted) {
    return registry.find(wanted);
}

// Each type goes to the head, so on an empty list these calls leave cgBinaryAlternate first and
// cgSource last. Calling it again changes nothing.
void PShaderProgramCodeType::registerBuiltInTypes() {
    cgSource.registerType();
    cgBinary.registerType();
    cgBinaryAlternate.registerType();
}

// A pooled copy of the text into *slot, the old text freed; null clears. PE_OUT_OF_MEMORY keeps the old.
static PResult replaceText(char** slot, const char* text) {
    char* copy = nullptr;
    if (text != nullptr) {
        // The copy is taken before the old text is freed, so the text may be the one already in
        // the slot.
        copy = PStringPool::get().copyText(text);
        if (copy == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
    }
    PStringPool::get().free(*slot);
    *slot = copy;
    return PE_NO_ERROR;
}

void PShaderProgramCode::deleteBindings() {
    while (bindings != nullptr) {
        // The owner deletes the binding at the end of the loop body. By then the head has moved
        // on, so the list never starts with a deleted binding.
        POwner<PShaderProgramCodeBinding> binding(bindings);
        bindings = binding->next;
    }
}

PResult PShaderProgramCode::setCode(const void* bytes, uint32_t size, PShaderProgramCodeType* type,
                                    uint32_t kind, uint32_t newProfile) {
    // Bindings were built from the old code, so they go even when only the type or profile
    // changes, and before the allocation that may fail. Pointers from findBinding are dead after
    // this call.
    deleteBindings();
    if (bytes == nullptr || size == 0) {
        PMemory::free(code);
        code = nullptr;
        codeSize = 0;
    } else {
        // One zero byte more than the size: program text read from a file need not end with one.
        uint8_t* copy = (uint8_t*)PMemory::allocate((size_t)size + 1);
        if (copy == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        // The old code is still allocated here, so bytes may point into it.
        std::memcpy(copy, bytes, size);
        // Ten bytes of text take eleven: copy[10] is the zero, and codeSize stays 10.
        copy[size] = 0;
        PMemory::free(code);
        code = copy;
        codeSize = size;
    }
    // Also reached when the code was emptied, so a block without code still records its type, kind
    // and profile. A failed allocation returns earlier and leaves these three matching the old
    // code.
    codeType = type;
    programKind = kind;
    profile = newProfile;
    return PE_NO_ERROR;
}

PResult PShaderProgramCode::setEntry(const char* text) {
    return replaceText(&entry, text);
}

PResult PShaderProgramCode::setListing(const char* text) {
    return replaceText(&listing, text);
}

PResult PShaderProgramCode::setStreamCount(uint32_t count) {
    // An unchanged count keeps the records as they are; it does not reset them to defaults. To get
    // fresh records, go through a count of 0.
    if (count == streamCount) {
        return PE_NO_ERROR;
    }
    PShaderProgramStream* grown = nullptr;
    if (count != 0) {
        grown = (PShaderProgramStream*)PMemory::allocate((size_t)count * sizeof(PShaderProgramStream));
        if (grown == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
    }
    for (uint32_t i = 0; i < count; i++) {
        // The memory is raw, so each record is constructed before anything is assigned to it.
        new (&grown[i]) PShaderProgramStream();
        if (i < streamCount) {
            // This copies the name pointer, not the text: the new array takes over the name, and
            // the old array must then be freed without freeing the kept names.
            grown[i] = streams[i];
        }
    }
    // Only the dropped tail gives its names back. Going from 5 streams to 3 frees the names of
    // streams 3 and 4.
    for (uint32_t i = count; i < streamCount; i++) {
        PStringPool::get().free((void*)streams[i].name);
    }
    PMemory::free(streams);
    streams = grown;
    streamCount = count;
    return PE_NO_ERROR;
}

PResult PShaderProgramCode::setParameterCount(uint32_t count) {
    if (count == parameterCount) {
        return PE_NO_ERROR;
    }
    PShaderParameterDefinition* grown = nullptr;
    if (count != 0) {
        grown = (PShaderParameterDefinition*)PMemory::allocate((size_t)count *
                                                               sizeof(PShaderParameterDefinition));
        if (grown == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
    }
    for (uint32_t i = 0; i < count; i++) {
        new (&grown[i]) PShaderParameterDefinition();
        if (i < parameterCount) {
            grown[i] = parameters[i];
        } else {
            grown[i].type = SHADER_PARAMETER_NONE;
        }
    }
    // Only records past the new count are cleared; the earlier ones have been carried into the new
    // array.
    for (uint32_t i = count; i < parameterCount; i++) {
        parameters[i].clear();
    }
    PMemory::free(parameters);
    parameters = grown;
    parameterCount = count;
    return PE_NO_ERROR;
}

// The pooled name for a record: the stored one when it is the same text pointer, else a copy.
static PResult replaceName(const char** slot, const char* name) {
    if (name == nullptr) {
        return PE_NULL_POINTER;
    }
    // A caller may pass back the pointer it got from the record; the name then stays and nothing
    // is allocated.
    if (name == *slot) {
        return PE_NO_ERROR;
    }
    char* copy = PStringPool::get().copyText(name);
    if (copy == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    PStringPool::get().free((void*)*slot);
    *slot = copy;
    return PE_NO_ERROR;
}

PResult PShaderProgramCode::setStream(uint32_t index, const char* name, const PRenderDataType* renderType,
                                      uint32_t dataType) {
    if (index >= streamCount) {
        return PE_OUT_OF_RANGE;
    }
    // The name is the only step that can fail, so it comes first: on failure the record keeps its
    // old name and types together.
    const PResult result = replaceName(&streams[index].name, name);
    if (result != PE_NO_ERROR) {
        return result;
    }
    streams[index].renderType = renderType;
    streams[index].dataType = dataType;
    return PE_NO_ERROR;
}

PResult PShaderProgramCode::setParameter(uint32_t index, const char* name, uint32_t type, uint32_t format) {
    if (index >= parameterCount) {
        return PE_OUT_OF_RANGE;
    }
    const PResult result = replaceName(&parameters[index].name, name);
    if (result != PE_NO_ERROR) {
        return result;
    }
    parameters[index].type = type;
    parameters[index].format = format;
    return PE_NO_ERROR;
}

// Emptying allocates nothing, so none of these can fail.
void PShaderProgramCode::clear() {
    (void)setCode(nullptr, 0, nullptr, KIND_UNKNOWN, 0);
    (void)replaceText(&entry, nullptr);
    (void)replaceText(&listing, nullptr);
    (void)setStreamCount(0);
    (void)setParameterCount(0);
    // None of the setters above touches the flags, so without this line an emptied block could
    // keep its pending inspection.
    flags = 0;
}

const char* PShaderProgramCode::getStreamName(uint32_t index) const {
    return index < streamCount ? streams[index].name : nullptr;
}

const PRenderDataType* PShaderProgramCode::getStreamRenderType(uint32_t index) const {
    return index < streamCount ? streams[index].renderType : nullptr;
}

uint32_t PShaderProgramCode::getStreamDataType(uint32_t index) const {
    return index < streamCount ? streams[index].dataType : DATA_TYPE_NONE;
}

// The pointer leads into the parameter array and is good only until the parameter count changes or
// the block is cleared.
const PShaderParameterDefinition* PShaderProgramCode::getParameterDefinition(uint32_t index) const {
    return index < parameterCount ? &parameters[index] : nullptr;
}

PShaderProgramCodeBinding* PShaderProgramCode::findBinding(uint32_t serial) const {
    for (PShaderProgramCodeBinding* binding = bindings; binding != nullptr; binding = binding->next) {
        if (binding->getSerial() == serial) {
            return binding;
        }
    }
    return nullptr;
}

PResult PShaderProgramCode::addBinding(PShaderProgramCodeBinding* binding) {
    // Linking a listed binding again would make the list loop. The check is by address, so two
    // bindings with the same serial are both accepted, and findBinding then returns the newer one.
    for (const PShaderProgramCodeBinding* listed = bindings; listed != nullptr; listed = listed->next) {
        if (listed == binding) {
            return PE_INVALID_VALUE;
        }
    }
    // From here the block owns the binding and will delete it, so the caller must not.
    binding->next = bindings;
    bindings = binding;
    return PE_NO_ERROR;
}

PResult PShaderProgramCode::releaseBinding(uint32_t serial) {
    // link points at the pointer that leads to the current binding, either the head or a next
    // field, so removing the first needs no special case. With A, B, C listed, removing B sets A's
    // next to C.
    for (PShaderProgramCodeBinding** link = &bindings; *link != nullptr; link = &(*link)->next) {
        if ((*link)->getSerial() == serial) {
            POwner<PShaderProgramCodeBinding> binding(*link);
            *link = binding->next;
            return PE_NO_ERROR;
        }
    }
    return PE_NO_ERROR;
}

// The source must be another block: moving a block onto itself would clear it first and lose
// everything.
void PShaderProgramCode::moveFrom(PShaderProgramCode& source) {
    clear();
    code = source.code;
    codeSize = source.codeSize;
    codeType = source.codeType;
    profile = source.profile;
    programKind = source.programKind;
    flags = source.flags;
    entry = source.entry;
    listing = source.listing;
    streamCount = source.streamCount;
    streams = source.streams;
    parameterCount = source.parameterCount;
    parameters = source.parameters;
    bindings = source.bindings;
    // Both blocks hold the same pointers at this point. They must be nulled before source.clear(),
    // which would otherwise free what this block has just taken over.
    source.code = nullptr;
    source.codeSize = 0;
    source.entry = nullptr;
    source.listing = nullptr;
    source.streamCount = 0;
    source.streams = nullptr;
    source.parameterCount = 0;
    source.parameters = nullptr;
    source.bindings = nullptr;
    // With nothing left to free, this resets the source's type, profile, kind and flags.
    source.clear();
}

PResult PShaderProgramCode::copyFrom(const PShaderProgramCode& source) {
    if (&source == this) {
        return PE_NO_ERROR;
    }
    // The steps stop at the first failure and are not rolled back, so a failed copy can leave the
    // new code beside older streams or parameters.
    PResult result =
        setCode(source.code, source.codeSize, source.codeType, source.programKind, source.profile);
    if (result == PE_NO_ERROR) {
        result = setEntry(source.entry);
    }
    if (result == PE_NO_ERROR) {
        result = setStreamCount(source.streamCount);
    }
    for (uint32_t i = 0; i < streamCount && result == PE_NO_ERROR; i++) {
        // Source names may be null, which setStream would refuse; replaceText copies a null as a
        // null.
        result = replaceText((char**)&streams[i].name, source.streams[i].name);
        streams[i].renderType = source.streams[i].renderType;
        streams[i].dataType = source.streams[i].dataType;
    }
    if (result == PE_NO_ERROR) {
        result = setParameterCount(source.parameterCount);
    }
    for (uint32_t i = 0; i < parameterCount && result == PE_NO_ERROR; i++) {
        result = parameters[i].setName(source.parameters[i].name);
        parameters[i].type = source.parameters[i].type;
        parameters[i].format = source.parameters[i].format;
    }
    // The flags come last, so a copy that failed part way keeps its own.
    if (result == PE_NO_ERROR) {
        flags = source.flags;
    }
    return result;
}

} // namespace VRDX
