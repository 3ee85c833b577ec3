/*
 * Makes the two scene parsers for a load or save. The owner holds the parser from the moment it is
 * constructed, so the early return on a failed check also frees it.
 */
#include "engine/core/database/PSceneParsers.h"

namespace VRDX {

POwner<PBinaryParser> createBinaryParser(PStream* stream, PDatabase* database, PResult* result) {
    POwner<PBinaryParser> codec(new PBinaryParser(stream, database));
    if (codec == nullptr || !codec->isValid()) {
        setResult(result, PE_OUT_OF_MEMORY);
        return nullptr;
    }
    setResult(result, PE_NO_ERROR);
    return codec;
}

POwner<PXMLParser> createXMLParser(PStream* stream, PDatabase* database, PResult* result) {
    POwner<PXMLParser> codec(new PXMLParser(stream, database));
    // An XML parser can have its value table and still lack its token buffer, so both are checked.
    if (codec == nullptr || !codec->isValid() || !codec->hasTokenBuffer()) {
        setResult(result, PE_OUT_OF_MEMORY);
        return nullptr;
    }
    setResult(result, PE_NO_ERROR);
    return codec;
}

} // namespace VRDX
