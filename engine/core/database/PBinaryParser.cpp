#include "engine/core/database/PBinaryParser.h"

#include "engine/core/platform/PMemory.h"

namespace VRDX {

PElementType PBinaryParser::staticType(&PParser::staticType);

PBinaryParser::PBinaryParser(PStream* stream, PDatabase* database) : PParser(stream, database) {
}

PBinaryParser::~PBinaryParser() {
    PMemory::free(elementTable);
    PMemory::free(attributeTable);
    PMemory::free(types); // the writer's tables share one block
    PMemory::free(swapBuffer);
}

} // namespace VRDX
