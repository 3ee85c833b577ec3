/*
 * Keeps a program's code blocks in one array that it owns, and loads, saves and copies them along
 * with the object. Every change of size goes through setCodeCount, which allocates a new array and
 * moves the surviving blocks over. Pointers to blocks therefore last only until the count next
 * changes.
 */
#include "engine/render/shading/PShaderProgram.h"

#include <new>

#include "engine/core/database/PParser.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/render/data/PSceneFileValues.h"

namespace VRDX {

int32_t PShaderProgram::attributeCodeCount = 0;

static const PAttributeDescriptor programAttributes[] = {
    {"codeCount", &PShaderProgram::attributeCodeCount, ATTRIBUTE_INT},
};

PElementType PShaderProgram::staticType("SHADERPROGRAM", &PObject::createFunction<PShaderProgram>,
                                        &PObject::staticType, programAttributes);

PShaderProgram::~PShaderProgram() {
    (void)setCodeCount(0); // to no blocks: nothing is allocated
}

PResult PShaderProgram::setCodeCount(uint32_t count) {
    if (count == codeCount) {
        return PE_NO_ERROR;
    }
    PShaderProgramCode* grown = nullptr;
    if (count != 0) {
        // Allocated before anything is touched, so running out of memory leaves the old blocks and
        // count as they were.
        grown = (PShaderProgramCode*)PMemory::allocate((size_t)count * sizeof(PShaderProgramCode));
        if (grown == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
    }
    for (uint32_t i = 0; i < count; i++) {
        new (&grown[i]) PShaderProgramCode();
        // Going from 2 to 3 blocks moves 0 and 1 and leaves 2 newly constructed; going from 3 to 1
        // moves only block 0.
        if (i < codeCount) {
            grown[i].moveFrom(codes[i]);
        }
    }
    for (uint32_t i = 0; i < codeCount; i++) {
        codes[i].~PShaderProgramCode(); // clears the blocks dropped; the others are empty already
    }
    PMemory::free(codes);
    codes = grown;
    codeCount = count;
    return PE_NO_ERROR;
}

PShaderProgramCode* PShaderProgram::addCode(PResult* result) {
    const PResult grown = setCodeCount(codeCount + 1);
    setResult(result, grown);
    // The pointer becomes stale at the next addCode or setCodeCount, because the array is
    // replaced.
    return grown == PE_NO_ERROR ? &codes[codeCount - 1] : nullptr;
}

PShaderProgramCode* PShaderProgram::findCode(const PShaderProgramCodeType* type) const {
    for (uint32_t i = 0; i < codeCount; i++) {
        // If several blocks share a type, the one with the lowest index is returned.
        if (codes[i].getCodeType() == type) {
            return &codes[i];
        }
    }
    return nullptr;
}

// The blocks grow as their elements arrive, never from the count the file claims.
PResult PShaderProgram::load(PParser* parser) {
    // Read ahead of the object part, matching save, which writes the count attribute first.
    uint32_t blocksInFile = 0;
    if (!readFileCount(parser, attributeCodeCount, &blocksInFile)) {
        return PE_CORRUPT_DATA;
    }
    PResult result = PObject::load(parser);
    if (result == PE_NO_ERROR && setCodeCount(umin(blocksInFile, FILE_LIST_START)) != PE_NO_ERROR) {
        result = PE_OUT_OF_MEMORY;
    }
    for (uint32_t i = 0; i < blocksInFile && result == PE_NO_ERROR; i++) {
        // Reached when the blocks made so far are all filled; growing moves the loaded ones, so
        // codes must be read again afterwards.
        if (i == codeCount && setCodeCount(nextListCapacity(codeCount, blocksInFile)) != PE_NO_ERROR) {
            return PE_OUT_OF_MEMORY;
        }
        result = codes[i].load(parser);
        parser->nextElement(true);
    }
    return result;
}

PResult PShaderProgram::save(PParser* writer) const {
    const int32_t count = (int32_t)codeCount;
    PResult result = writer->writeAttribute(attributeCodeCount, ATTRIBUTE_INT, &count);
    if (result == PE_NO_ERROR) {
        result = PObject::save(writer);
    }
    for (uint32_t i = 0; i < codeCount && result == PE_NO_ERROR; i++) {
        result = codes[i].save(writer);
    }
    return result;
}

PResult PShaderProgram::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PObject::copyInto(target, handler);
    PShaderProgram* copy = castTo<PShaderProgram>(target);
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    // The target gets the same count first, which drops its surplus blocks; if a later block fails
    // to copy, the earlier ones stay copied.
    result = copy->setCodeCount(codeCount);
    for (uint32_t i = 0; i < codeCount && result == PE_NO_ERROR; i++) {
        result = copy->codes[i].copyFrom(codes[i]);
    }
    return result;
}

} // namespace VRDX
