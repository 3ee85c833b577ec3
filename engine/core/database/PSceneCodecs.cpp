#include "engine/core/database/PSceneCodecs.h"

#include "engine/core/database/PBinaryParser.h"

namespace VRDX {

PBinaryParser* createBinaryCodec(PStream* stream, PDatabase* database, PResult* result) {
    PBinaryParser* codec = new PBinaryParser(stream, database);
    if (codec == nullptr || !codec->isValid()) {
        delete codec;
        setResult(result, PE_OUT_OF_MEMORY);
        return nullptr;
    }
    setResult(result, PE_NO_ERROR);
    return codec;
}

PParser* createXMLCodec(PStream*, PDatabase*, PResult* result) {
    setResult(result, PE_UNSUPPORTED);
    return nullptr;
}

} // namespace VRDX
