#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/database/PObject.h"

namespace VRDX::Testing {

/*
===============================================================================

    PTestObject / PTestDerived / PTestHeapObject

    Synthetic scene classes for the object-model tests. PTestObject
    ("TESTOBJECT", pooled) has an integer attribute "value", a float "weight" and one link
    member "link" to another PTestObject, read and written by the usual
    protocol; its fix-up counts its runs and answers fixupResult.
    PTestDerived ("TESTDERIVED") is a subclass for type-range walks;
    PTestHeapObject ("TESTHEAPOBJECT") is left without instance size, so
    its objects come from the heap and a use after free shows under the
    address sanitizer.

===============================================================================
*/
class PTestObject : public PObject {
public:
    PTestObject(PDatabase* database, const char* id) : PObject(database, id) {}
    ~PTestObject() override;

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult fixup() override;

    PResult setLinkTo(PTestObject* target); // through the link resolver

    PTestObject* link = nullptr;
    int32_t value = 0;
    std::atomic<uint32_t> fixupCount{0};
    PResult fixupResult = PE_NO_ERROR;

    static PElementType staticType;
    static int32_t attributeValue;
    static int32_t attributeLink;
    static int32_t attributeWeight; // a float nobody reads: for the codec's value table
};

class PTestDerived : public PTestObject {
public:
    using PTestObject::PTestObject;
    PElementType* getType() const override { return &staticType; }
    static PElementType staticType;
};

class PTestHeapObject : public PTestObject {
public:
    using PTestObject::PTestObject;
    PElementType* getType() const override { return &staticType; }
    static PElementType staticType;
};

// Registers the three records (after the engine's own) and sets the pooled instance sizes.
void registerTestTypes();

} // namespace VRDX::Testing
