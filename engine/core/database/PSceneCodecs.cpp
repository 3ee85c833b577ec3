/*
 * Makes the two scene codecs and passes one on only once its buffers exist, so a caller that gets
 * a codec need not test isValid itself.
 */
#include "engine/core/database/PSceneCodecs.h"

#include "engine/core/database/PBinaryParser.h"
#include "engine/core/database/PXMLParser.h"

namespace VRDX {

PBinaryParser* createBinaryCodec(PStream* stream, PDatabase* database, PResult* result) {
    PBinaryParser* codec = new PBinaryParser(stream, database);
    // One branch serves both failures, since deleting a null pointer does nothing.
    if (codec == nullptr || !codec->isValid()) {
        delete codec;
        setResult(result, PE_OUT_OF_MEMORY);
        return nullptr;
    }
    setResult(result, PE_NO_ERROR);
    return codec;
}

PXMLParser* createXMLCodec(PStream* stream, PDatabase* database, PResult* result) {
    PXMLParser* codec = new PXMLParser(stream, database);
    // The XML codec also needs its token buffer.
    if (codec == nullptr || !codec->isValid() || !codec->hasTokenBuffer()) {
        delete codec;
        setResult(result, PE_OUT_OF_MEMORY);
        return nullptr;
    }
    setResult(result, PE_NO_ERROR);
    return codec;
}

} // namespace VRDX
