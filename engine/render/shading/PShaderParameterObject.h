#pragma once

#include "engine/core/database/PObject.h"
#include "engine/render/shading/PShaderParameterValue.h"

namespace VRDX {

/*
===============================================================================

    PShaderParameterObject

    One shader parameter value that lives in a database on its own, so
    that many parameters can share it through their object link: a value
    linked to one uses the object's value in place of its own. The game
    keeps its global values ("time" ...) in such objects, registered as
    shared parameters that every shader group binds to by name, and
    writes them each frame (then stamp()).

    Its own links (texture, light) are registered on the object itself.

    Scene files ("SHADERPARAMETEROBJECT"): the object part, then the value
    as one "SHADERINPUT" child with parameterID 0.

        PShaderParameterObject* time =
            database->createObject<PShaderParameterObject>("time", &result);

===============================================================================
*/
class PShaderParameterObject : public PObject, public PShaderParameterValue {
public:
    PShaderParameterObject(PDatabase* database, const char* id) : PObject(database, id) {}
    ~PShaderParameterObject() override; // releases the value's links

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;
    void removeAllUserData() override;

    static PElementType staticType; // "SHADERPARAMETEROBJECT"
};

} // namespace VRDX
