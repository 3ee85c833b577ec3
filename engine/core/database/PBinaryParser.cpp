#include "engine/core/database/PBinaryParser.h"

#include "engine/core/platform/PMemory.h"
#include "engine/core/streams/PStream.h"

namespace VRDX {

PElementType PBinaryParser::staticType(&PParser::staticType);

// Two 64 KiB stream buffers: the writer swaps a large block into it a piece at a time, well inside the
// second-level cache.
static const uint32_t TRANSFER_SIZE = 131072;

PBinaryParser::PBinaryParser(PStream* stream, PDatabase* database) : PParser(stream, database) {
}

PBinaryParser::~PBinaryParser() {
    PMemory::free(elementTable);
    PMemory::free(attributeTable);
    PMemory::free(types); // the writer's tables share one block
    PMemory::free(transferBuffer);
}

// Whole stream buffers, aligned to the stream's block size: the stream moves such transfers straight between
// its source and this memory, in large pieces instead of one buffer at a time.
uint8_t* PBinaryParser::getTransferBuffer() {
    if (transferBuffer == nullptr) {
        const uint32_t bufferSize = stream->getBufferSize();
        const uint32_t size = (TRANSFER_SIZE + bufferSize - 1) / bufferSize * bufferSize;
        transferBuffer = (uint8_t*)PMemory::allocateAligned(size, stream->getBlockSize());
        transferSize = transferBuffer != nullptr ? size : 0;
    }
    return transferBuffer;
}

} // namespace VRDX
