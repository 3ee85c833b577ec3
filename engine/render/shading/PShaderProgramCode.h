#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/containers/PRegistry.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/core/types/PElementType.h"
#include "engine/core/types/PMemoryBase.h"
#include "engine/render/shading/PShaderParameterValue.h"

namespace VRDX {

class PParser;
class PRenderDataType;

/*
===============================================================================

    PShaderProgramCodeType

    What kind of code a program code block holds: "CgSource" (Cg program
    text, the kind the OpenGL back end runs) or one of the two precompiled
    binary kinds, "CgBinary" (the kind program creation gives binary
    files) and "CgBinaryAlternate". Types are identified by address and
    sit on one list, newest first, once registered; find takes the first
    whose name matches byte for byte. Engine start-up registers the three
    built-in records (registerBuiltInTypes).

===============================================================================
*/
class PShaderProgramCodeType {
public:
    constexpr explicit PShaderProgramCodeType(const char* name) : name(name) {}
    PShaderProgramCodeType(const PShaderProgramCodeType&) = delete;
    PShaderProgramCodeType& operator=(const PShaderProgramCodeType&) = delete;

    const char* getName() const { return name; }
    PShaderProgramCodeType* getNext() const { return next; }

    void registerType(); // at the head of the list; nothing when it is listed already
    void unregister();   // nothing when it is not listed
    static PShaderProgramCodeType* find(const char* name); // null for null or none
    static PShaderProgramCodeType* getFirst() { return registry.getFirst(); }
    static void registerBuiltInTypes(); // cgSource, cgBinary, cgBinaryAlternate

    static PShaderProgramCodeType cgSource;
    static PShaderProgramCodeType cgBinary;
    static PShaderProgramCodeType cgBinaryAlternate;

private:
    bool isListed() const;

    const char* name;
    PShaderProgramCodeType* next = nullptr;

    static PRegistry<PShaderProgramCodeType, &PShaderProgramCodeType::next, &PShaderProgramCodeType::name>
        registry;
};

/*
===============================================================================

    PShaderProgramCodeBinding

    What a render interface keeps for one code block (a compiled program
    ...): each back end derives its own. A block lists its bindings, one
    per render interface (its serial), and deletes them whenever its code
    changes or it is cleared.

===============================================================================
*/
class PShaderProgramCodeBinding : public PMemoryBase {
public:
    explicit PShaderProgramCodeBinding(uint32_t serial) : serial(serial) {}
    virtual ~PShaderProgramCodeBinding() = default;
    PShaderProgramCodeBinding(const PShaderProgramCodeBinding&) = delete;
    PShaderProgramCodeBinding& operator=(const PShaderProgramCodeBinding&) = delete;

    uint32_t getSerial() const { return serial; }

    PShaderProgramCodeBinding* next = nullptr;

private:
    uint32_t serial;
};

// The binding of a Cg program, whichever back end made it: the Cg handlers' bindings derive from it. It adds
// nothing to the code binding.
class PCgBinding : public PShaderProgramCodeBinding {
public:
    using PShaderProgramCodeBinding::PShaderProgramCodeBinding;
};

// One stream input (varying) of a program: its name (pooled text), data type id and render type.
struct PShaderProgramStream {
    const char* name = nullptr;
    uint32_t dataType = DATA_TYPE_NONE;
    const PRenderDataType* renderType = nullptr;
};

/*
===============================================================================

    PShaderProgramCode

    One code block of a shader program: the code (an owned copy, always
    followed in memory by one zero byte that the size does not count, so
    that program text is a C string however the file ended it), its code
    type, Cg profile (PROFILE_ANY when any will do) and program kind, the
    entry point, the compiler's listing, and the program's stream inputs
    and parameters once they are known. A block whose inputs a file does
    not describe waits with FLAG_INSPECTION_PENDING until a back end
    inspects it.

    Scene files ("SHADERPROGRAMCODE"): codeSize, profileType, profile,
    parameterCount, streamCount (required), codeType and codeEntry
    (optional); children: the code as "SHADERPROGRAMCODEBLOCK" data, one
    "CGSTREAM" per stream, one "SHADERINPUTDEFINITION" per parameter.

===============================================================================
*/
class PShaderProgramCode {
public:
    enum ProgramKind : uint32_t {
        KIND_UNKNOWN = 0,
        KIND_VERTEX = 1,
        KIND_FRAGMENT = 2,
    };
    static constexpr uint32_t PROFILE_ANY = 6145;
    static constexpr uint32_t FLAG_INSPECTION_PENDING = 0x1;

    PShaderProgramCode() = default;
    ~PShaderProgramCode() { clear(); }
    PShaderProgramCode(const PShaderProgramCode&) = delete;
    PShaderProgramCode& operator=(const PShaderProgramCode&) = delete;

    // Deletes every binding first; null code or size 0 frees the code. PE_OUT_OF_MEMORY keeps the old
    // code (the bindings are gone).
    PResult setCode(const void* bytes, uint32_t size, PShaderProgramCodeType* type, uint32_t kind,
                    uint32_t profile);
    PResult setEntry(const char* text); // a copy; null clears; PE_OUT_OF_MEMORY keeps the old one
    PResult setListing(const char* text);
    // New records get the defaults (parameters: type SHADER_PARAMETER_NONE); dropped names go back to the
    // pool. PE_OUT_OF_MEMORY changes nothing.
    PResult setStreamCount(uint32_t count);
    PResult setParameterCount(uint32_t count);
    // PE_OUT_OF_RANGE beyond the count, PE_NULL_POINTER for a null name, PE_OUT_OF_MEMORY.
    PResult setStream(uint32_t index, const char* name, const PRenderDataType* renderType, uint32_t dataType);
    PResult setParameter(uint32_t index, const char* name, uint32_t type, uint32_t format);
    void clear(); // everything back to a new block's state

    const uint8_t* getCode() const { return code; }
    uint32_t getCodeSize() const { return codeSize; }
    PShaderProgramCodeType* getCodeType() const { return codeType; }
    uint32_t getProfile() const { return profile; }
    uint32_t getProgramKind() const { return programKind; }
    uint32_t getFlags() const { return flags; }
    void setFlags(uint32_t value) { flags = value; }
    bool isInspectionPending() const { return (flags & FLAG_INSPECTION_PENDING) != 0; }
    const char* getEntry() const { return entry; }
    const char* getListing() const { return listing; }
    uint32_t getStreamCount() const { return streamCount; }
    uint32_t getParameterCount() const { return parameterCount; }
    const char* getStreamName(uint32_t index) const;                                // null beyond the count
    const PRenderDataType* getStreamRenderType(uint32_t index) const;               // null beyond
    uint32_t getStreamDataType(uint32_t index) const;                               // DATA_TYPE_NONE beyond
    const PShaderParameterDefinition* getParameterDefinition(uint32_t index) const; // null beyond

    // Bindings. addBinding: PE_INVALID_VALUE when it is listed already. releaseBinding deletes the first
    // binding of that serial (none is no failure).
    PShaderProgramCodeBinding* findBinding(uint32_t serial) const;
    PResult addBinding(PShaderProgramCodeBinding* binding);
    PResult releaseBinding(uint32_t serial);
    PShaderProgramCodeBinding* getFirstBinding() const { return bindings; }

    void moveFrom(PShaderProgramCode& source); // takes everything over; source is left empty
    // The program copy of a block: code, entry, streams, parameters and flags; not the listing or the
    // bindings. The first failure.
    PResult copyFrom(const PShaderProgramCode& source);

    // Reads the element the reader stands on; stops on the end of its child list. PE_CORRUPT_DATA for
    // another element, a missing required attribute or a child out of place, else a setter's or the
    // codec's code.
    PResult load(PParser* parser);
    PResult save(PParser* writer) const;

    static PElementType elementType;   // "SHADERPROGRAMCODE": no parent, not creatable
    static PElementType codeBlockType; // "SHADERPROGRAMCODEBLOCK": the code as "uchar" values
    static PElementType streamType;    // "CGSTREAM"
    static int32_t attributeCodeSize;
    static int32_t attributeCodeType;
    static int32_t attributeProfileType;
    static int32_t attributeProfile;
    static int32_t attributeCodeEntry;
    static int32_t attributeParameterCount;
    static int32_t attributeStreamCount;
    static int32_t attributeStreamName;
    static int32_t attributeStreamDataType;
    static int32_t attributeStreamRenderType;

private:
    void deleteBindings();
    PResult loadStreams(PParser* parser, uint32_t claimed);
    PResult loadParameters(PParser* parser, uint32_t claimed);

    uint8_t* code = nullptr;
    uint32_t codeSize = 0;
    PShaderProgramCodeType* codeType = nullptr;
    uint32_t profile = 0;
    uint32_t programKind = KIND_UNKNOWN;
    uint32_t flags = 0;
    char* entry = nullptr;
    char* listing = nullptr;
    uint32_t streamCount = 0;
    PShaderProgramStream* streams = nullptr;
    uint32_t parameterCount = 0;
    PShaderParameterDefinition* parameters = nullptr;
    PShaderProgramCodeBinding* bindings = nullptr;
};

} // namespace VRDX
