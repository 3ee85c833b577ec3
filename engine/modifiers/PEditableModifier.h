#pragma once

#include <cstdint>

#include "engine/core/startup/PModifier.h"

namespace VRDX {

/*
===============================================================================

    PEditableModifier

    A modifier assembled at run time: it owns a copy of its name and its
    input, output and parameter tables (zero-filled as they grow), and one
    packet index stream descriptor that a packet modifier points at when
    enablePacketIndexStream switches it on. It starts as
    "unnamedModifier" without streams. Counts and tables of the record
    follow every resize; a failed resize keeps the old table (13). The
    destructor frees what it owns and unregisters the record.

    Editing a registered record changes what every network naming it
    sees: edit before registering, or while no network uses it.

        PEditableModifier modifier(nullptr, kernel);
        modifier.setName("Brighten");
        modifier.setInputCount(1);
        modifier.setInputStream(0, {&PRenderDataType::color, DATA_TYPE_FLOAT4, 0});
        PModifier::registerModifier(&modifier);

===============================================================================
*/
class PEditableModifier : public PModifier {
public:
    PEditableModifier(PModifierPrepareFunction prepare, PModifierKernel kernel);
    PEditableModifier(PModifierPrepareFunction prepare, PModifierPacketKernel kernel,
                      PModifierPacketSizeFunction packetSizeCallback, uint32_t primitiveType);
    ~PEditableModifier();

    PResult setName(const char* text); // a copy; null: "unnamedModifier"; PE_OUT_OF_MEMORY
    // Resize the owned table to n descriptors: the first min(old, n) stay, the rest are zero;
    // PE_OUT_OF_MEMORY keeps the old table.
    PResult setInputCount(uint32_t n);
    PResult setOutputCount(uint32_t n);
    PResult setParameterCount(uint32_t n);
    // PE_OUT_OF_RANGE when i is not below the table size.
    PResult setInputStream(uint32_t i, const PModifierStream& stream);
    PResult setOutputStream(uint32_t i, const PModifierStream& stream);
    PResult setParameter(uint32_t i, const PModifierParameter& parameter);
    // PE_WRONG_TYPE for a stream modifier; else the record points at its own descriptor, or at none.
    PResult enablePacketIndexStream(bool on);
    // PE_OUT_OF_RANGE while no packet index stream is enabled.
    PResult setPacketIndexStream(const PModifierStream& stream);

    static constexpr const char* DEFAULT_NAME = "unnamedModifier";

private:
    char* ownName = nullptr;
    uint32_t inputCapacity = 0;
    PModifierStream* ownInputs = nullptr;
    uint32_t outputCapacity = 0;
    PModifierStream* ownOutputs = nullptr;
    uint32_t parameterCapacity = 0;
    PModifierParameter* ownParameters = nullptr;
    PModifierStream ownPacketIndexStream = {nullptr, 0, 0};
};

} // namespace VRDX
