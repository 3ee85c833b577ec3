#pragma once

#include <cstdint>

#include "engine/core/database/PObject.h"

namespace VRDX {

/*
===============================================================================

    PBinaryObject

    An object that carries a block of bytes ("BINARYOBJECT", attribute
    binaryDataSize). In a scene file the bytes follow as the content of one
    child element "BINARYDATA", after the object's user data; an empty
    object has no such child. A file whose content is no scene at all is
    loaded as one binary object "object" holding the whole file.

        PBinaryObject* blob = database->createBinaryObject("blob", &result);
        blob->setData(size, nullptr, true);     // size owned bytes to fill
        memcpy(blob->getData(), bytes, size);

===============================================================================
*/
class PBinaryObject : public PObject {
public:
    PBinaryObject(PDatabase* database, const char* id) : PObject(database, id) {}
    ~PBinaryObject() override; // frees owned bytes

    PElementType* getType() const override { return &staticType; }
    // PE_CORRUPT_DATA no binaryDataSize (or a negative one) or no BINARYDATA, PE_OUT_OF_RANGE a size above
    // the load size limit (getLoadSizeLimit)
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override; // the clone owns a copy

    // Frees owned old bytes. With data: keeps the pointer, owned when takeOwnership is set. Without:
    // allocates size bytes it owns (PE_OUT_OF_MEMORY when that fails; the object is then empty).
    PResult setData(uint32_t size, void* data, bool takeOwnership);
    uint8_t* getData() const { return data; }
    uint32_t getSize() const { return size; }
    bool isOwned() const { return owned != 0; }

    static PElementType staticType; // "BINARYOBJECT"
    static PElementType dataType;   // "BINARYDATA"
    static int32_t attributeBinaryDataSize;

private:
    void releaseData();
    PResult readData(PParser* parser, uint32_t total);

    uint8_t* data = nullptr;
    uint32_t size = 0;
    uint8_t owned = 0;
};

} // namespace VRDX
