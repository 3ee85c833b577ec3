/*
 * Describes the "RENDERTARGET" element type: the table ties each attribute name to the static
 * variable for it, with the texture given as text and face and mip as ints.
 */
#include "engine/render/interface/PRenderTargetRecord.h"

#include "engine/core/types/PAttributeDescriptor.h"

namespace VRDX {

int32_t PRenderTargetRecord::attributeTexture = 0;
int32_t PRenderTargetRecord::attributeFace = 0;
int32_t PRenderTargetRecord::attributeMip = 0;

static const PAttributeDescriptor renderTargetAttributes[] = {
    {"texture", &PRenderTargetRecord::attributeTexture, ATTRIBUTE_TEXT},
    {"face", &PRenderTargetRecord::attributeFace, ATTRIBUTE_INT},
    {"mip", &PRenderTargetRecord::attributeMip, ATTRIBUTE_INT},
};

PElementType PRenderTargetRecord::staticType("RENDERTARGET", nullptr, nullptr, renderTargetAttributes);

} // namespace VRDX
