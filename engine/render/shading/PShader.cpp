/*
 * Binds a shader to the group that owns it, moves its two counts through scene files and copies,
 * and inverts 4 x 4 matrices. The parent link is what records the owner: getShaderGroup reads it
 * back, and the destructor uses it to leave the group's list. setShaderGroup, load and copyInto
 * pass the counts through the virtual setters, streams before parameters, so that the derived
 * shader can size its own storage.
 */
#include "engine/render/shading/PShader.h"

#include "engine/core/database/PParser.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/render/interface/PShaderContext.h"
#include "engine/render/shading/PShaderGroup.h"

namespace VRDX {

int32_t PShader::attributeStreamCount = 0;
int32_t PShader::attributeParameterCount = 0;

static const PAttributeDescriptor shaderAttributes[] = {
    {"streamCount", &PShader::attributeStreamCount, ATTRIBUTE_INT},
    {"parameterCount", &PShader::attributeParameterCount, ATTRIBUTE_INT},
};

PElementType PShader::staticType("SHADER", nullptr, &PObject::staticType, shaderAttributes);

// Sixteen floats, so that one array can answer for a 4-float vector and for a whole matrix.
const float PShader::zeroValues[16] = {};

PShader::~PShader() {
    // Null when the group is itself being destroyed: its destructor clears the parent link first,
    // so the list it is taking apart is not searched.
    PShaderGroup* group = getShaderGroup();
    if (group != nullptr) {
        group->unlinkShader(this);
    }
}

PShaderGroup* PShader::getShaderGroup() const {
    return castTo<PShaderGroup>(getParentObject());
}

PResult PShader::setShaderGroup(PShaderGroup* group) {
    if (group != nullptr) {
        // Walking up from the group finds a cycle before it is made: if the group hangs below this
        // shader, the walk reaches the shader and the link is refused.
        for (const PObject* owner = group; owner != nullptr; owner = owner->getParentObject()) {
            if (owner == static_cast<const PObject*>(this)) {
                return PE_INVALID_VALUE;
            }
        }
        if (group->getDatabase() != getDatabase()) {
            return PE_INVALID_VALUE;
        }
    }
    // Read before setParentLink replaces the link it comes from. A shader that already belongs to
    // this group keeps its place on the list.
    PShaderGroup* old = getShaderGroup();
    if (old != nullptr && old != group) {
        old->unlinkShader(this);
    }
    setParentLink(group);
    if (group == nullptr) {
        return PE_NO_ERROR;
    }
    // A setter that fails does not undo the link, which is why attachShader asks getShaderGroup
    // who the owner is instead of relying on the result.
    PResult result = setStreamCount(group->getStreamCount());
    if (result == PE_NO_ERROR) {
        result = setParameterCount(group->getParameterCount());
    }
    return result;
}

bool PShader::isPassEnabled(PShaderContext* context, uint32_t pass) {
    const PShaderGroup* group = getShaderGroup();
    if (group == nullptr || pass >= group->getPassCount()) {
        return false;
    }
    // Masks 6 and 4 share a bit, so that pass is enabled; a pass whose mask is 0 is enabled for no
    // context.
    return (group->getPass(pass)->getPassConfigMask() & context->getPassMask()) != 0;
}

PResult PShader::load(PParser* parser) {
    int32_t streams = 0;
    int32_t parameters = 0;
    // Both attributes are read before a setter runs, so a missing one leaves the shader's counts
    // as they were.
    if (!parser->getAttribute(attributeStreamCount, &streams) ||
        !parser->getAttribute(attributeParameterCount, &parameters)) {
        return PE_CORRUPT_DATA;
    }
    PResult result = setStreamCount((uint32_t)streams);
    if (result == PE_NO_ERROR) {
        result = setParameterCount((uint32_t)parameters);
    }
    return result == PE_NO_ERROR ? PObject::load(parser) : result;
}

PResult PShader::save(PParser* writer) const {
    const int32_t streams = (int32_t)streamCount;
    const int32_t parameters = (int32_t)parameterCount;
    PResult result = writer->writeAttribute(attributeStreamCount, ATTRIBUTE_INT, &streams);
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(attributeParameterCount, ATTRIBUTE_INT, &parameters);
    }
    return result == PE_NO_ERROR ? PObject::save(writer) : result;
}

PResult PShader::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PObject::copyInto(target, handler);
    PShader* copy = castTo<PShader>(target);
    // A target that is not a shader has received the object part and ends with that result.
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    result = copy->setStreamCount(streamCount);
    return result == PE_NO_ERROR ? copy->setParameterCount(parameterCount) : result;
}

PMatrix4 invertMatrix4(const PMatrix4& in) {
    // a(r, c): row r, column c of the column-major input.
    const float* m = in.getData();
    const auto a = [m](int r, int c) { return m[4 * c + r]; };
    // The 2 x 2 minors of the first two rows (s) and of the last two (c), by column pair.
    const float s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    const float s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    const float s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    const float s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    const float s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    const float s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    const float c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    const float c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    const float c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    const float c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    const float c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    const float c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    // The minors run over the column pairs 01, 02, 03, 12, 13, 23, so an s and the c of the two
    // remaining columns have indices that add up to 5: s0 goes with c5, s1 with c4.
    const float determinant = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // For the diagonal 2, 2, 2, 1, s0 is 4 and c5 is 2, so the determinant is 8; b[0][0] is 2 * 2
    // = 4, which scales to 0.5.
    const float inverse = 1.0f / determinant;

    // b[r][c]: the adjugate's entries, row by row.
    const float b[4][4] = {
        {a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3, -a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3,
         a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3, -a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3},
        {-a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1, a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1,
         -a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1, a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1},
        {a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0, -a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0,
         a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0, -a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0},
        {-a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0, a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0,
         -a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0, a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0},
    };
    PMatrix4 out;
    float* o = out.getData();
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            o[4 * c + r] = b[r][c] * inverse;
        }
    }
    return out;
}

} // namespace VRDX
