#pragma once

#include <cstdint>

#include "engine/core/database/PObject.h"
#include "engine/render/shading/PShaderProgramCode.h"

namespace VRDX {

/*
===============================================================================

    PShaderProgram

    The program a shader group pass names as its vertex or fragment
    program: one or more code blocks (program text or precompiled code of
    different code types), each with the program's stream inputs and
    parameters once they are known. Render interfaces turn blocks into
    code bindings of their own.

    Scene files ("SHADERPROGRAM"): codeCount (required), the object part,
    then one "SHADERPROGRAMCODE" child per block.

        PShaderProgram* program = database->createObject<PShaderProgram>("blurV", &result);
        PShaderProgramCode* code = program->addCode(&result);
        code->setCode(text, size, &PShaderProgramCodeType::cgSource, PShaderProgramCode::KIND_VERTEX,
                      PShaderProgramCode::PROFILE_ANY);

===============================================================================
*/
class PShaderProgram : public PObject {
public:
    PShaderProgram(PDatabase* database, const char* id) : PObject(database, id) {}
    ~PShaderProgram() override; // clears every block (their bindings go)

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    // Blocks kept move over with their code, lists and bindings; new blocks are empty; dropped ones are
    // cleared. PE_OUT_OF_MEMORY changes nothing.
    PResult setCodeCount(uint32_t count);
    PShaderProgramCode* addCode(PResult* result); // a new last block; null with the failure
    PShaderProgramCode* findCode(const PShaderProgramCodeType* type) const; // the first of that type
    PShaderProgramCode* getCode(uint32_t index) const { return index < codeCount ? &codes[index] : nullptr; }
    uint32_t getCodeCount() const { return codeCount; }

    static PElementType staticType; // "SHADERPROGRAM"
    static int32_t attributeCodeCount;

private:
    PShaderProgramCode* codes = nullptr;
    uint32_t codeCount = 0;
};

} // namespace VRDX
