#pragma once

#include <cstdint>

namespace VRDX {

class PModifierNetwork;
class PRenderDataType;
class PRenderStream;
struct PModifierNetworkStream;

/*
===============================================================================

    Walks over a built modifier network's connections, for the network
    instances that bind, size and compile over it. Every walk moves to
    an earlier entry (backwards) or a later one (forwards) at each step,
    so each ends within the entry count.

    resolveRenderType: the render type a network output declares, else
    the first one met along its writeback chain backwards (the input the
    output writes back over, the output feeding that input, ...); null
    when the chain reaches a network input (*networkInput set) or ends.

    forwardPath: from the modifier input a network input feeds, through
    the output that writes back over it, to the input that output feeds,
    ... The path ends at the first input declaring a render type (*type),
    or where the data leaves the network (*output, the network output), or
    nowhere (both left empty).

===============================================================================
*/
// The network output of an entry's output; -1 for none.
int32_t findNetworkOutput(const PModifierNetwork& network, uint32_t entry, uint32_t output);
uint32_t outputDataType(const PModifierNetwork& network, const PModifierNetworkStream& output);
uint32_t inputDataType(const PModifierNetwork& network, uint32_t networkInput); // DATA_TYPE_NONE for none
uint32_t dataTypeBytes(uint32_t id); // the bytes of a value of the data type; 0 for an unknown type
// Whether the stream can feed the network input: its modifier's kernel reads the input as the data type the
// modifier declares, so a stream of another type (a float where a float4 is read) would be read past its end.
// No stream reads nothing and fits.
bool streamFitsInput(const PModifierNetwork& network, uint32_t networkInput, const PRenderStream* stream);
const PRenderDataType* resolveRenderType(const PModifierNetwork& network, uint32_t output, int32_t* networkInput);
void forwardPath(const PModifierNetwork& network, uint32_t networkInput, const PRenderDataType** type,
                 int32_t* output);
// Follows an entry input back, at each feeding modifier to its input at the position of the output that
// feeds the chain, to a network input (-1 when a modifier on the way has no such input). True when the
// input itself reads the network input.
bool traceSamePosition(const PModifierNetwork& network, uint32_t entry, uint32_t input, int32_t* networkInput);
// Follows an entry input back through the first input of each feeding modifier; false when the chain meets
// an entry without modifier or inputs.
bool traceFirstInputs(const PModifierNetwork& network, uint32_t entry, uint32_t input, int32_t* networkInput);

} // namespace VRDX
