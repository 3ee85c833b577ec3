/*
 * Joins a parameter value to a database object, so loading, saving and copying run the PObject
 * part first and reach the value only if that succeeded. The object acts as owner of its own
 * value's links.
 */
#include "engine/render/shading/PShaderParameterObject.h"

#include "engine/render/shading/PShaderGroup.h"

namespace VRDX {

PElementType PShaderParameterObject::staticType("SHADERPARAMETEROBJECT",
                                                &PObject::createFunction<PShaderParameterObject>,
                                                &PObject::staticType, nullptr, 0);

PShaderParameterObject::~PShaderParameterObject() {
    // The value base has no destructor that drops links, so they are released here, while this
    // object is still whole enough to be their owner.
    PShaderGroup::releaseSharedParametersOf(this);
    releaseLinks(this);
}

PResult PShaderParameterObject::load(PParser* parser) {
    const PResult result = PObject::load(parser);
    return result == PE_NO_ERROR ? PShaderParameterValue::load(parser, this) : result;
}

PResult PShaderParameterObject::save(PParser* writer) const {
    const PResult result = PObject::save(writer);
    return result == PE_NO_ERROR ? PShaderParameterValue::save(writer, 0) : result;
}

PResult PShaderParameterObject::copyInto(PObject* target, PLinkHandler* handler) const {
    const PResult result = PObject::copyInto(target, handler);
    PShaderParameterObject* copy = castTo<PShaderParameterObject>(target);
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    // The copy is passed twice: as the value written to and as the owner its new links are
    // registered on.
    return copy->copyFrom(*this, copy, handler);
}

void PShaderParameterObject::removeAllUserData() {
    PObject::removeAllUserData();
    releaseLinks(this);
}

} // namespace VRDX
