/*
 * Lets a modifier be assembled at run time, with its name and its input, output and parameter
 * tables held in memory it owns. The base class reads plain pointers and counts, so each setter
 * that replaces a table also repoints the matching base field. Counts are set first, which makes
 * zeroed entries, and the entries are then filled one by one.
 */
#include "engine/modifiers/PEditableModifier.h"

#include <cstring>

#include "engine/core/platform/PMemory.h"

namespace VRDX {

namespace {

// Reallocates table to n entries, keeping the first min(old, n) and zeroing the rest.
template <typename T> PResult resizeTable(T** table, uint32_t* capacity, uint32_t n) {
    // The old table is released only after the new one is complete, so running out of memory
    // changes nothing. Growing from 2 to 5 keeps 2 entries and zeroes 3; n = 0 leaves a null
    // table. Entries are copied as raw bytes, so T must be trivially copyable.
    T* fresh = nullptr;
    if (n != 0) {
        fresh = (T*)PMemory::allocate((size_t)n * sizeof(T));
        if (fresh == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        const uint32_t kept = *capacity < n ? *capacity : n;
        // A first call has no old table, and memcpy must not be given a null source.
        if (kept != 0) {
            std::memcpy(fresh, *table, (size_t)kept * sizeof(T));
        }
        std::memset(fresh + kept, 0, (size_t)(n - kept) * sizeof(T));
    }
    PMemory::free(*table);
    *table = fresh;
    *capacity = n;
    return PE_NO_ERROR;
}

} // namespace

PEditableModifier::PEditableModifier(PModifierPrepareFunction prepareFunction, PModifierKernel streamKernel)
    : PModifier(DEFAULT_NAME, false) {
    prepare = prepareFunction;
    kernel = streamKernel;
}

PEditableModifier::PEditableModifier(PModifierPrepareFunction prepareFunction, PModifierPacketKernel kernel,
                                     PModifierPacketSizeFunction sizeCallback, uint32_t primitive)
    : PModifier(DEFAULT_NAME, true) {
    prepare = prepareFunction;
    // The parameter hides the inherited member kernel here, so this stores the argument as the
    // packet kernel.
    packetKernel = kernel;
    packetSizeCallback = sizeCallback;
    primitiveType = primitive;
}

// Unregistering comes first, while the name and tables are still valid. The base fields are then
// cleared because the base destructor runs after this body and must not find pointers to freed
// memory.
PEditableModifier::~PEditableModifier() {
    (void)unregisterModifier(this);
    PMemory::free(ownName);
    PMemory::free(ownInputs);
    PMemory::free(ownOutputs);
    PMemory::free(ownParameters);
    ownName = nullptr;
    ownInputs = ownOutputs = nullptr;
    ownParameters = nullptr;
    inputCount = outputCount = parameterCount = 0;
    inputStreams = outputStreams = packetIndexStream = nullptr;
    parameters = nullptr;
    name = DEFAULT_NAME;
}

PResult PEditableModifier::setName(const char* text) {
    char* copy = nullptr;
    if (text != nullptr) {
        const size_t length = std::strlen(text);
        copy = (char*)PMemory::allocate(length + 1);
        if (copy == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        std::memcpy(copy, text, length + 1);
    }
    // The old name is freed only after the copy is made, so text may be the current name itself
    // and a failed allocation keeps it. A null text restores DEFAULT_NAME.
    PMemory::free(ownName);
    ownName = copy;
    name = copy != nullptr ? copy : DEFAULT_NAME;
    return PE_NO_ERROR;
}

// A successful call moves the table even for an unchanged count, so pointers into the former one
// become invalid.
PResult PEditableModifier::setInputCount(uint32_t n) {
    const PResult result = resizeTable(&ownInputs, &inputCapacity, n);
    if (result == PE_NO_ERROR) {
        inputStreams = ownInputs;
        inputCount = n;
    }
    return result;
}

PResult PEditableModifier::setOutputCount(uint32_t n) {
    const PResult result = resizeTable(&ownOutputs, &outputCapacity, n);
    if (result == PE_NO_ERROR) {
        outputStreams = ownOutputs;
        outputCount = n;
    }
    return result;
}

PResult PEditableModifier::setParameterCount(uint32_t n) {
    const PResult result = resizeTable(&ownParameters, &parameterCapacity, n);
    if (result == PE_NO_ERROR) {
        parameters = ownParameters;
        parameterCount = n;
    }
    return result;
}

PResult PEditableModifier::setInputStream(uint32_t i, const PModifierStream& stream) {
    // The capacity is the count last set, so setInputCount has to come before this.
    if (i >= inputCapacity) {
        return PE_OUT_OF_RANGE;
    }
    ownInputs[i] = stream;
    return PE_NO_ERROR;
}

PResult PEditableModifier::setOutputStream(uint32_t i, const PModifierStream& stream) {
    if (i >= outputCapacity) {
        return PE_OUT_OF_RANGE;
    }
    ownOutputs[i] = stream;
    return PE_NO_ERROR;
}

PResult PEditableModifier::setParameter(uint32_t i, const PModifierParameter& parameter) {
    if (i >= parameterCapacity) {
        return PE_OUT_OF_RANGE;
    }
    ownParameters[i] = parameter;
    return PE_NO_ERROR;
}

PResult PEditableModifier::enablePacketIndexStream(bool on) {
    if (!isPacket) {
        return PE_WRONG_TYPE;
    }
    // The pointer itself is the on/off switch. The description stays in ownPacketIndexStream while
    // off and applies again when switched back on.
    packetIndexStream = on ? &ownPacketIndexStream : nullptr;
    return PE_NO_ERROR;
}

PResult PEditableModifier::setPacketIndexStream(const PModifierStream& stream) {
    // The stream must be enabled first; a description given while it is off is refused, not
    // remembered.
    if (packetIndexStream == nullptr) {
        return PE_OUT_OF_RANGE;
    }
    ownPacketIndexStream = stream;
    return PE_NO_ERROR;
}

} // namespace VRDX
