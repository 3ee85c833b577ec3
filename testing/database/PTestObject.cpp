/*
 * Gives the object model three test classes to register, and the load, save and fix-up that they
 * share. The descriptor table ties attribute names to the static ids which load and save pass to
 * the parser, so registration comes before either. Links go through the link resolver on every
 * path: requested by text in load, set directly in setLinkTo, released in the destructor.
 */
#include "testing/database/PTestObject.h"

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PParser.h"

namespace VRDX::Testing {

int32_t PTestObject::attributeValue = 0;
int32_t PTestObject::attributeLink = 0;
int32_t PTestObject::attributeWeight = 0;

// The link is declared as text because load reads it as a string and leaves finding the target to
// the resolver.
static const PAttributeDescriptor testAttributes[] = {
    {"value", &PTestObject::attributeValue, ATTRIBUTE_INT},
    {"link", &PTestObject::attributeLink, ATTRIBUTE_TEXT},
    {"weight", &PTestObject::attributeWeight, ATTRIBUTE_FLOAT},
};

PElementType PTestObject::staticType("TESTOBJECT", &PObject::createFunction<PTestObject>,
                                     &PObject::staticType, testAttributes);
PElementType PTestDerived::staticType("TESTDERIVED", &PObject::createFunction<PTestDerived>,
                                      &PTestObject::staticType, nullptr, 0);
PElementType PTestHeapObject::staticType("TESTHEAPOBJECT", &PObject::createFunction<PTestHeapObject>,
                                         &PTestObject::staticType, nullptr, 0);

void registerTestTypes() {
    PTestObject::staticType.registerType();
    PTestDerived::staticType.registerType();
    PTestHeapObject::staticType.registerType();
    PTestObject::staticType.setInstanceSize(sizeof(PTestObject));
    PTestDerived::staticType.setInstanceSize(sizeof(PTestDerived));
}

// The resolver was handed the address of the link member, so the link is released while that
// member still exists.
PTestObject::~PTestObject() {
    (void)PLinkResolver::releaseLink<PTestObject>(this, &link);
}

// An absent attribute leaves its member as it was. A refused link request returns at once, before
// the base class has loaded its part.
PResult PTestObject::load(PParser* parser) {
    int32_t number = 0;
    if (parser->getAttribute(attributeValue, &number)) {
        value = number;
    }
    const char* text = nullptr;
    if (parser->readStringAttribute(attributeLink, &text)) {
        const PResult result = PLinkResolver::requestLink<PTestObject>(this, text, &link);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    return PObject::load(parser);
}

// The first failing write ends the save, and its result is returned.
PResult PTestObject::save(PParser* writer) const {
    PResult result = writer->writeAttribute(attributeValue, ATTRIBUTE_INT, &value);
    if (result == PE_NO_ERROR) {
        result = writer->writeLink<PTestObject>(attributeLink, ATTRIBUTE_LINK, &link);
    }
    return result == PE_NO_ERROR ? PObject::save(writer) : result;
}

PResult PTestObject::fixup() {
    fixupCount++;
    return fixupResult;
}

PResult PTestObject::setLinkTo(PTestObject* target) {
    return PLinkResolver::setLink<PTestObject>(&link, this, target);
}

} // namespace VRDX::Testing
