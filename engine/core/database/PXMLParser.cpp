/*
 * Defines the element types the XML codec matches tags against, and manages the lifetime of the
 * parser's token buffer.
 */
#include "engine/core/database/PXMLParser.h"

#include "engine/core/platform/PMemory.h"

namespace VRDX {

int32_t PXMLParser::attributeVersion = 0;

static const PAttributeDescriptor fileAttributes[] = {
    {"version", &PXMLParser::attributeVersion, ATTRIBUTE_TEXT},
};

PElementType PXMLParser::staticType(&PParser::staticType);
PElementType PXMLParser::declarationType("?xml", nullptr, nullptr, nullptr, 0);
PElementType PXMLParser::fileType("VRDXFILE", nullptr, nullptr, fileAttributes);

PXMLParser::PXMLParser(PStream* stream, PDatabase* database) : PParser(stream, database) {
    token = (char*)PMemory::allocate(TOKEN_BUFFER_START);
    // Capacity stays 0 when the allocation failed, so it never promises bytes the null buffer
    // lacks.
    tokenCapacity = token != nullptr ? TOKEN_BUFFER_START : 0;
}

PXMLParser::~PXMLParser() {
    PMemory::free(token);
}

} // namespace VRDX
