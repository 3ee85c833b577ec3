/*
 * Reads and writes a pass as a scene file element. A table ties each attribute name to a slot in
 * the attributes array, and PassReader and PassWriter go through those slots to fetch or store one
 * value at a time. load takes the attributes first and then lets loadRenderTargets walk the child
 * elements, since moving the parser leaves the pass element behind. save mirrors this: attributes
 * of the overridden states, the masks, then one child per set target. Both sides must agree on
 * names, value types and target order, or a saved pass will not load as it was.
 */
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PParser.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderGroupPass.h"
#include "engine/render/shading/PShaderParameterValue.h"
#include "engine/render/shading/PShaderProgram.h"

namespace VRDX {

// One slot per Attribute value, zero until the indices are filled in. Reading or writing
// attributes makes sense only after that.
int32_t PShaderGroupPass::attributes[PASS_ATTRIBUTE_COUNT] = {};

// Gives the address of a slot, not its value, because the table below is built before the indices
// are known.
static constexpr int32_t* at(uint32_t attribute) {
    return &PShaderGroupPass::attributes[attribute];
}

// Each row names its slot through at(), so a name stays tied to its Attribute value even if rows
// are moved. The stencil rows count up from the first attribute of their face, in the order that
// both face() helpers use. A new attribute needs an enum value before PASS_ATTRIBUTE_COUNT and a
// row here.
static const PAttributeDescriptor passAttributes[] = {
    {"vertexProgram", at(PShaderGroupPass::PASS_VERTEX_PROGRAM), ATTRIBUTE_TEXT},
    {"fragmentProgram", at(PShaderGroupPass::PASS_FRAGMENT_PROGRAM), ATTRIBUTE_TEXT},
    {"blendEnable", at(PShaderGroupPass::PASS_BLEND_ENABLE), ATTRIBUTE_INT},
    {"blendSource", at(PShaderGroupPass::PASS_BLEND_SOURCE), ATTRIBUTE_TEXT},
    {"blendDest", at(PShaderGroupPass::PASS_BLEND_DEST), ATTRIBUTE_TEXT},
    {"blendEquationColor", at(PShaderGroupPass::PASS_BLEND_EQUATION_COLOR), ATTRIBUTE_TEXT},
    {"blendEquationAlpha", at(PShaderGroupPass::PASS_BLEND_EQUATION_ALPHA), ATTRIBUTE_TEXT},
    {"alphaTestEnable", at(PShaderGroupPass::PASS_ALPHA_TEST_ENABLE), ATTRIBUTE_INT},
    {"alphaTestFunc", at(PShaderGroupPass::PASS_ALPHA_TEST_FUNC), ATTRIBUTE_TEXT},
    {"alphaTestRef", at(PShaderGroupPass::PASS_ALPHA_TEST_REF), ATTRIBUTE_FLOAT},
    {"alphaToDitherEnable", at(PShaderGroupPass::PASS_ALPHA_TO_DITHER_ENABLE), ATTRIBUTE_INT},
    {"alphaToDitherLevel", at(PShaderGroupPass::PASS_ALPHA_TO_DITHER_LEVEL), ATTRIBUTE_INT},
    {"depthTestEnable", at(PShaderGroupPass::PASS_DEPTH_TEST_ENABLE), ATTRIBUTE_INT},
    {"depthTestFunc", at(PShaderGroupPass::PASS_DEPTH_TEST_FUNC), ATTRIBUTE_TEXT},
    {"depthMaskEnable", at(PShaderGroupPass::PASS_DEPTH_MASK_ENABLE), ATTRIBUTE_INT},
    {"cullFaceType", at(PShaderGroupPass::PASS_CULL_FACE_TYPE), ATTRIBUTE_TEXT},
    {"polyFillType", at(PShaderGroupPass::PASS_POLY_FILL_TYPE), ATTRIBUTE_TEXT},
    {"polyOffsetEnable", at(PShaderGroupPass::PASS_POLY_OFFSET_ENABLE), ATTRIBUTE_INT},
    {"polyOffsetFactor", at(PShaderGroupPass::PASS_POLY_OFFSET_FACTOR), ATTRIBUTE_FLOAT},
    {"polyOffsetUnits", at(PShaderGroupPass::PASS_POLY_OFFSET_UNITS), ATTRIBUTE_FLOAT},
    {"colorMaskRed", at(PShaderGroupPass::PASS_COLOR_MASK_RED), ATTRIBUTE_INT},
    {"colorMaskGreen", at(PShaderGroupPass::PASS_COLOR_MASK_GREEN), ATTRIBUTE_INT},
    {"colorMaskBlue", at(PShaderGroupPass::PASS_COLOR_MASK_BLUE), ATTRIBUTE_INT},
    {"colorMaskAlpha", at(PShaderGroupPass::PASS_COLOR_MASK_ALPHA), ATTRIBUTE_INT},
    {"stencilMode", at(PShaderGroupPass::PASS_STENCIL_MODE), ATTRIBUTE_TEXT},
    {"2SidedStencilFrontFunc", at(PShaderGroupPass::PASS_STENCIL_FRONT + 0), ATTRIBUTE_TEXT},
    {"2SidedStencilFrontRef", at(PShaderGroupPass::PASS_STENCIL_FRONT + 1), ATTRIBUTE_INT},
    {"2SidedStencilFrontMask", at(PShaderGroupPass::PASS_STENCIL_FRONT + 2), ATTRIBUTE_INT},
    {"2SidedStencilFrontFailOp", at(PShaderGroupPass::PASS_STENCIL_FRONT + 3), ATTRIBUTE_TEXT},
    {"2SidedStencilFrontZFailOp", at(PShaderGroupPass::PASS_STENCIL_FRONT + 4), ATTRIBUTE_TEXT},
    {"2SidedStencilFrontZPassOp", at(PShaderGroupPass::PASS_STENCIL_FRONT + 5), ATTRIBUTE_TEXT},
    {"2SidedStencilFrontStencilMask", at(PShaderGroupPass::PASS_STENCIL_FRONT + 6), ATTRIBUTE_INT},
    {"2SidedStencilBackFunc", at(PShaderGroupPass::PASS_STENCIL_BACK + 0), ATTRIBUTE_TEXT},
    {"2SidedStencilBackRef", at(PShaderGroupPass::PASS_STENCIL_BACK + 1), ATTRIBUTE_INT},
    {"2SidedStencilBackMask", at(PShaderGroupPass::PASS_STENCIL_BACK + 2), ATTRIBUTE_INT},
    {"2SidedStencilBackFailOp", at(PShaderGroupPass::PASS_STENCIL_BACK + 3), ATTRIBUTE_TEXT},
    {"2SidedStencilBackZFailOp", at(PShaderGroupPass::PASS_STENCIL_BACK + 4), ATTRIBUTE_TEXT},
    {"2SidedStencilBackZPassOp", at(PShaderGroupPass::PASS_STENCIL_BACK + 5), ATTRIBUTE_TEXT},
    {"2SidedStencilBackStencilMask", at(PShaderGroupPass::PASS_STENCIL_BACK + 6), ATTRIBUTE_INT},
    {"pointSize", at(PShaderGroupPass::PASS_POINT_SIZE), ATTRIBUTE_FLOAT},
    {"pointTexCoordMask", at(PShaderGroupPass::PASS_POINT_TEXCOORD_MASK), ATTRIBUTE_INT},
    {"renderTargetMask", at(PShaderGroupPass::PASS_RENDER_TARGET_MASK), ATTRIBUTE_INT},
    {"clearMask", at(PShaderGroupPass::PASS_CLEAR_MASK), ATTRIBUTE_INT},
    {"normalizeEnable", at(PShaderGroupPass::PASS_NORMALIZE_ENABLE), ATTRIBUTE_INT},
    {"lineWidth", at(PShaderGroupPass::PASS_LINE_WIDTH), ATTRIBUTE_FLOAT},
    {"passConfigMask", at(PShaderGroupPass::PASS_CONFIG_MASK), ATTRIBUTE_INT},
};
// Catches an enum value without a row, or the reverse: both sides come to 46 now. It compares
// counts only, so two rows sharing one slot would still pass.
static_assert(sizeof(passAttributes) / sizeof(passAttributes[0]) == PShaderGroupPass::PASS_ATTRIBUTE_COUNT);

// Has to stay below passAttributes, which it takes by reference to its rows; objects in one source
// file are initialised from top to bottom.
PElementType PShaderGroupPass::elementType("SHADERGROUPPASS", nullptr, nullptr, passAttributes);

namespace {

// The attribute values of the element the reader stands on, by Attribute. Each getter answers false when
// the element did not carry the attribute.
class PassReader {
public:
    explicit PassReader(PParser* parser) : parser(parser) {}

    // The parser picks the conversion from the pointer type, so integer and real differ only in
    // the type of value.
    bool integer(uint32_t attribute, int32_t* value) const {
        return parser->getAttribute(PShaderGroupPass::attributes[attribute], value);
    }
    bool real(uint32_t attribute, float* value) const {
        return parser->getAttribute(PShaderGroupPass::attributes[attribute], value);
    }
    bool text(uint32_t attribute, const char** value) const {
        return parser->readStringAttribute(PShaderGroupPass::attributes[attribute], value);
    }
    // Reads the text and turns it into its code through the table. The answer false means only
    // that the attribute is absent; it does not report whether the table knew the name.
    bool name(uint32_t attribute, const PEnumName* table, uint32_t* value) const {
        const char* found = nullptr;
        if (!text(attribute, &found)) {
            return false;
        }
        *value = findEnumValueByName(table, found);
        return true;
    }
    // Reads the seven attributes that follow one another from first. With PASS_STENCIL_BACK as
    // first, first + 3 is the fail operation of the back face. The offsets must match the enum,
    // the table and PassWriter::face.
    bool face(uint32_t first, PStencilFace* face) const {
        int32_t reference = 0;
        int32_t compareMask = 0;
        int32_t writeMask = 0;
        // Values are collected here so that the caller's face stays untouched when one of the
        // seven is missing.
        PStencilFace read;
        if (!name(first + 0, compareFunctionNames, &read.compare) || !integer(first + 1, &reference) ||
            !integer(first + 2, &compareMask) || !name(first + 3, stencilOperationNames, &read.fail) ||
            !name(first + 4, stencilOperationNames, &read.depthFail) ||
            !name(first + 5, stencilOperationNames, &read.pass) || !integer(first + 6, &writeMask)) {
            return false;
        }
        // The file holds signed integers while these fields are unsigned. The cast keeps the bits:
        // -1 becomes 0xFFFFFFFF, the default of all three fields.
        read.reference = (uint32_t)reference;
        read.compareMask = (uint32_t)compareMask;
        read.writeMask = (uint32_t)writeMask;
        *face = read;
        return true;
    }

private:
    PParser* parser;
};

// Writes attributes of the open pass element by Attribute, up to the first failure.
class PassWriter {
public:
    explicit PassWriter(PParser* writer) : writer(writer) {}

    // Does nothing once a call has failed, so save can list its writes without checking each one.
    // The value is a parameter because the writer takes its address and needs a full int32_t,
    // while many states are single bytes.
    void integer(uint32_t attribute, int32_t value) {
        if (result == PE_NO_ERROR) {
            result = writer->writeAttribute(PShaderGroupPass::attributes[attribute], ATTRIBUTE_INT, &value);
        }
    }
    void real(uint32_t attribute, float value) {
        if (result == PE_NO_ERROR) {
            result = writer->writeAttribute(PShaderGroupPass::attributes[attribute], ATTRIBUTE_FLOAT, &value);
        }
    }
    // Stores the name from the table instead of the number, so the file does not depend on the
    // numeric codes. The same table must be used for reading.
    void name(uint32_t attribute, const PEnumName* table, uint32_t value) {
        if (result == PE_NO_ERROR) {
            result = writer->writeAttribute(PShaderGroupPass::attributes[attribute], ATTRIBUTE_TEXT,
                                            findEnumNameByValue(table, value));
        }
    }
    // Takes the address of the member, not the pointer in it, because a link that is still pending
    // is known by its member.
    void program(uint32_t attribute, PShaderProgram* const* member) {
        // A program that was never set is left out, and load then skips the request for it. A
        // pending one is written, so saving before links are resolved does not lose it.
        if (result == PE_NO_ERROR && isLinkSetOrPending(PConstLinkProxy<PShaderProgram>(member))) {
            result = writer->writeLink<PShaderProgram>(PShaderGroupPass::attributes[attribute],
                                                       ATTRIBUTE_LINK, member);
        }
    }
    // Writes the seven attributes in the order of the enum, as the counterpart of
    // PassReader::face.
    void face(uint32_t first, const PStencilFace& face) {
        name(first + 0, compareFunctionNames, face.compare);
        // The cast keeps the bits, so a mask of 0xFFFFFFFF is written as -1 and turned back when
        // read.
        integer(first + 1, (int32_t)face.reference);
        integer(first + 2, (int32_t)face.compareMask);
        name(first + 3, stencilOperationNames, face.fail);
        name(first + 4, stencilOperationNames, face.depthFail);
        name(first + 5, stencilOperationNames, face.pass);
        integer(first + 6, (int32_t)face.writeMask);
    }

    // Holds the first failure and stays on it, which is what makes the later calls do nothing.
    // save picks it up after the last attribute.
    PResult result = PE_NO_ERROR;

private:
    PParser* writer;
};

} // namespace

// Sets the override bit only when the mode and the faces that mode needs are all there. It must
// run while the parser still stands on the pass element.
void PShaderGroupPass::loadStencil(PParser* parser) {
    const PassReader read(parser);
    uint32_t mode = STENCIL_MODE_NONE;
    if (!read.name(PASS_STENCIL_MODE, stencilModeNames, &mode)) {
        return;
    }
    // Stored before the faces are checked. On a fresh pass this has no effect if a face turns out
    // incomplete, because the override bit then stays clear.
    states.stencilMode = mode;
    PStencilFace front;
    PStencilFace back;
    // No faces are needed here, and save writes none for this mode. The bit is still raised,
    // because forcing stencilling off is an override too.
    if (mode == STENCIL_MODE_NONE) {
        overrideMask |= OVERRIDE_STENCIL;
    } else if (mode == STENCIL_MODE_TWO_SIDED) {
        // Both faces are read into locals before either is stored, so one good face with one
        // incomplete face changes neither.
        if (read.face(PASS_STENCIL_BACK, &back) && read.face(PASS_STENCIL_FRONT, &front)) {
            states.stencilBack = back;
            states.stencilFront = front;
            overrideMask |= OVERRIDE_STENCIL;
        }
    } else if (mode == STENCIL_MODE_ONE_SIDED && read.face(PASS_STENCIL_FRONT, &front)) {
        // The file carries only the front face for this mode; copying it to the back gives the
        // same result as setStencil.
        states.stencilFront = front;
        states.stencilBack = front;
        overrideMask |= OVERRIDE_STENCIL;
    }
}

// From the pass element: one "RENDERTARGET" child per set target, then past the end of the pass.
PResult PShaderGroupPass::loadRenderTargets(PParser* parser, PObject* owner) {
    // Leaves the pass element for its first child, so no attribute of the pass can be read after
    // this.
    parser->nextElement(true);
    for (uint32_t i = 0; i < RENDER_TARGET_COUNT; i++) {
        // The children carry no index, so the mask decides which target each one belongs to. With
        // 0x11 the first child fills target 0 and the second fills target 4, the depth target.
        // save writes in the same rising order. Bits above 4 are not looked at.
        if ((renderTargetMask & (1u << i)) == 0) {
            continue;
        }
        const char* text = nullptr;
        int32_t face = 0;
        int32_t mip = 0;
        // A set bit promises a child with all three attributes. If there are fewer children than
        // bits, the parser stands on something else and the load stops here.
        if (parser->getCurrentElement() != &PRenderTargetRecord::staticType ||
            !parser->readStringAttribute(PRenderTargetRecord::attributeTexture, &text) ||
            !parser->getAttribute(PRenderTargetRecord::attributeFace, &face) ||
            !parser->getAttribute(PRenderTargetRecord::attributeMip, &mip)) {
            return PE_CORRUPT_DATA;
        }
        // The texture is only requested by name here, and the member's address goes along so that
        // the link can be filled in. Targets requested before a failure keep their requests.
        const PResult result = PLinkResolver::requestLink<PTexture>(owner, text, &renderTargets[i].texture);
        if (result != PE_NO_ERROR) {
            return result;
        }
        renderTargets[i].face = (uint32_t)face;
        renderTargets[i].mip = (uint32_t)mip;
        // Moves past this child so that the next set bit finds its own element.
        parser->skipChildElement();
    }
    parser->nextElement(true);
    return PE_NO_ERROR;
}

// Meant for a new pass: bits are only added to overrideMask, and a state group that the file lacks
// keeps the values it had. A failure can leave some links requested and some states taken, since
// nothing is rolled back.
PResult PShaderGroupPass::load(PParser* parser, PObject* owner) {
    if (parser->getCurrentElement() != &elementType) {
        return PE_CORRUPT_DATA;
    }
    const PassReader read(parser);
    const char* text = nullptr;
    PResult result = PE_NO_ERROR;
    // An absent program is not an error; the member stays as it is and result remains PE_NO_ERROR.
    if (read.text(PASS_VERTEX_PROGRAM, &text)) {
        result = PLinkResolver::requestLink<PShaderProgram>(owner, text, &vertexProgram);
    }
    if (result == PE_NO_ERROR && read.text(PASS_FRAGMENT_PROGRAM, &text)) {
        result = PLinkResolver::requestLink<PShaderProgram>(owner, text, &fragmentProgram);
    }
    // Stops before any state is touched if a program request failed.
    if (result != PE_NO_ERROR) {
        return result;
    }

    // A state group is taken only whole.
    int32_t enable = 0;
    // These locals are shared by the groups below: reference, for one, serves the alpha reference,
    // the offset factor, the point size and the line width. A group may use them only after its
    // own reads have all answered true, because otherwise they hold leftovers.
    int32_t level = 0;
    uint32_t first = 0;
    uint32_t second = 0;
    float reference = 0.0f;
    float units = 0.0f;
    // The reads run from left to right and stop at the first missing attribute. With blendEnable
    // and blendSource present but no blendDest, the states and the override bit stay as they were.
    if (read.integer(PASS_BLEND_ENABLE, &enable) && read.name(PASS_BLEND_SOURCE, blendFactorNames, &first) &&
        read.name(PASS_BLEND_DEST, blendFactorNames, &second)) {
        states.blendEnable = enable != 0 ? 1 : 0;
        states.blendSource = first;
        states.blendDestination = second;
        // The bit is set directly instead of through setOverride, so that the group hears of one
        // change at the end and not of one per state group.
        overrideMask |= OVERRIDE_BLEND;
    }
    // Independent of the blend group above; a file may carry either one without the other.
    if (read.name(PASS_BLEND_EQUATION_COLOR, blendEquationNames, &first) &&
        read.name(PASS_BLEND_EQUATION_ALPHA, blendEquationNames, &second)) {
        states.blendEquationColour = first;
        states.blendEquationAlpha = second;
        overrideMask |= OVERRIDE_BLEND_EQUATION;
    }
    if (read.integer(PASS_ALPHA_TEST_ENABLE, &enable) &&
        read.name(PASS_ALPHA_TEST_FUNC, compareFunctionNames, &first) &&
        read.real(PASS_ALPHA_TEST_REF, &reference)) {
        states.alphaTestEnable = enable != 0 ? 1 : 0;
        states.alphaTestFunction = first;
        states.alphaTestReference = reference;
        overrideMask |= OVERRIDE_ALPHA_TEST;
    }
    if (read.integer(PASS_ALPHA_TO_DITHER_ENABLE, &enable) &&
        read.integer(PASS_ALPHA_TO_DITHER_LEVEL, &level)) {
        states.alphaToDitherEnable = enable != 0 ? 1 : 0;
        states.alphaToDitherLevel = (uint32_t)level;
        overrideMask |= OVERRIDE_ALPHA_TO_DITHER;
    }
    if (read.integer(PASS_DEPTH_TEST_ENABLE, &enable) &&
        read.name(PASS_DEPTH_TEST_FUNC, compareFunctionNames, &first)) {
        states.depthTestEnable = enable != 0 ? 1 : 0;
        states.depthTestFunction = first;
        overrideMask |= OVERRIDE_DEPTH_TEST;
    }
    if (read.integer(PASS_DEPTH_MASK_ENABLE, &enable)) {
        states.depthMaskEnable = enable != 0 ? 1 : 0;
        overrideMask |= OVERRIDE_DEPTH_MASK;
    }
    if (read.name(PASS_CULL_FACE_TYPE, cullTypeNames, &first)) {
        states.cullType = first;
        overrideMask |= OVERRIDE_CULL;
    }
    if (read.name(PASS_POLY_FILL_TYPE, polygonFillNames, &first)) {
        states.polygonFill = first;
        overrideMask |= OVERRIDE_POLYGON_FILL;
    }
    if (read.integer(PASS_POLY_OFFSET_ENABLE, &enable) && read.real(PASS_POLY_OFFSET_FACTOR, &reference) &&
        read.real(PASS_POLY_OFFSET_UNITS, &units)) {
        states.polygonOffsetEnable = enable != 0 ? 1 : 0;
        states.polygonOffsetFactor = reference;
        states.polygonOffsetUnits = units;
        overrideMask |= OVERRIDE_POLYGON_OFFSET;
    }
    // Four locals, so that a missing channel leaves the whole stored mask alone. Any value other
    // than zero counts as on: 1, 0, 2, 1 is stored as 1, 0, 1, 1.
    int32_t mask[4] = {};
    if (read.integer(PASS_COLOR_MASK_RED, &mask[0]) && read.integer(PASS_COLOR_MASK_GREEN, &mask[1]) &&
        read.integer(PASS_COLOR_MASK_BLUE, &mask[2]) && read.integer(PASS_COLOR_MASK_ALPHA, &mask[3])) {
        for (int i = 0; i < 4; i++) {
            states.colourMask[i] = mask[i] != 0 ? 1 : 0;
        }
        overrideMask |= OVERRIDE_COLOUR_MASK;
    }
    // Stencil has its own method because the attributes it needs depend on the mode.
    loadStencil(parser);
    if (read.real(PASS_POINT_SIZE, &reference)) {
        states.pointSize = reference;
        overrideMask |= OVERRIDE_POINT_SIZE;
    }
    // Reuses level for a bit mask; the cast brings back a mask whose top bit made it negative in
    // the file.
    if (read.integer(PASS_POINT_TEXCOORD_MASK, &level)) {
        states.pointTexCoordMask = (uint32_t)level;
        overrideMask |= OVERRIDE_POINT_TEXCOORD;
    }
    if (read.integer(PASS_NORMALIZE_ENABLE, &enable)) {
        states.normalizeEnable = enable != 0 ? 1 : 0;
        overrideMask |= OVERRIDE_NORMALIZE;
    }
    if (read.real(PASS_LINE_WIDTH, &reference)) {
        states.lineWidth = reference;
        overrideMask |= OVERRIDE_LINE_WIDTH;
    }
    // The 1 stands when the attribute is absent, so the answer of the read is not looked at.
    int32_t value = 1;
    read.integer(PASS_CONFIG_MASK, &value);
    passConfigMask = (uint32_t)value;
    int32_t targets = 0;
    int32_t clear = 0;
    // Unlike the states, these two have no default. save writes them for every pass, even when
    // they are zero.
    if (!read.integer(PASS_RENDER_TARGET_MASK, &targets) || !read.integer(PASS_CLEAR_MASK, &clear)) {
        return PE_CORRUPT_DATA;
    }
    // Has to be set before loadRenderTargets, which goes by this mask to match children to
    // targets.
    renderTargetMask = (uint32_t)targets;
    clearMask = (uint32_t)clear;

    result = loadRenderTargets(parser, owner);
    // Runs even if a render target failed, because the states have changed by then.
    if (group != nullptr) {
        group->noteStateChange();
    }
    return result;
}

// Must keep in step with load: a state group is written with all its attributes or not at all,
// since load ignores one that is incomplete.
PResult PShaderGroupPass::save(PParser* writer) const {
    PResult result = writer->beginElement(&elementType);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // From here on errors gather in write.result, and the attributes after a failure are skipped.
    PassWriter write(writer);
    write.program(PASS_VERTEX_PROGRAM, &vertexProgram);
    write.program(PASS_FRAGMENT_PROGRAM, &fragmentProgram);
    // The test is on the override bit, not on the value. A pass that forces blending off writes
    // blendEnable 0, while a pass without the override writes nothing and leaves the state open
    // when loaded.
    if (overrides(OVERRIDE_BLEND)) {
        write.integer(PASS_BLEND_ENABLE, states.blendEnable);
        write.name(PASS_BLEND_SOURCE, blendFactorNames, states.blendSource);
        write.name(PASS_BLEND_DEST, blendFactorNames, states.blendDestination);
    }
    if (overrides(OVERRIDE_BLEND_EQUATION)) {
        write.name(PASS_BLEND_EQUATION_COLOR, blendEquationNames, states.blendEquationColour);
        write.name(PASS_BLEND_EQUATION_ALPHA, blendEquationNames, states.blendEquationAlpha);
    }
    if (overrides(OVERRIDE_ALPHA_TEST)) {
        write.integer(PASS_ALPHA_TEST_ENABLE, states.alphaTestEnable);
        write.name(PASS_ALPHA_TEST_FUNC, compareFunctionNames, states.alphaTestFunction);
        write.real(PASS_ALPHA_TEST_REF, states.alphaTestReference);
    }
    if (overrides(OVERRIDE_ALPHA_TO_DITHER)) {
        write.integer(PASS_ALPHA_TO_DITHER_ENABLE, states.alphaToDitherEnable);
        write.integer(PASS_ALPHA_TO_DITHER_LEVEL, (int32_t)states.alphaToDitherLevel);
    }
    if (overrides(OVERRIDE_DEPTH_TEST)) {
        write.integer(PASS_DEPTH_TEST_ENABLE, states.depthTestEnable);
        write.name(PASS_DEPTH_TEST_FUNC, compareFunctionNames, states.depthTestFunction);
    }
    if (overrides(OVERRIDE_DEPTH_MASK)) {
        write.integer(PASS_DEPTH_MASK_ENABLE, states.depthMaskEnable);
    }
    if (overrides(OVERRIDE_CULL)) {
        write.name(PASS_CULL_FACE_TYPE, cullTypeNames, states.cullType);
    }
    if (overrides(OVERRIDE_POLYGON_FILL)) {
        write.name(PASS_POLY_FILL_TYPE, polygonFillNames, states.polygonFill);
    }
    if (overrides(OVERRIDE_POLYGON_OFFSET)) {
        write.integer(PASS_POLY_OFFSET_ENABLE, states.polygonOffsetEnable);
        write.real(PASS_POLY_OFFSET_FACTOR, states.polygonOffsetFactor);
        write.real(PASS_POLY_OFFSET_UNITS, states.polygonOffsetUnits);
    }
    if (overrides(OVERRIDE_COLOUR_MASK)) {
        write.integer(PASS_COLOR_MASK_RED, states.colourMask[0]);
        write.integer(PASS_COLOR_MASK_GREEN, states.colourMask[1]);
        write.integer(PASS_COLOR_MASK_BLUE, states.colourMask[2]);
        write.integer(PASS_COLOR_MASK_ALPHA, states.colourMask[3]);
    }
    if (overrides(OVERRIDE_STENCIL)) {
        write.name(PASS_STENCIL_MODE, stencilModeNames, states.stencilMode);
        // Writes just the faces that loadStencil asks for in each mode: two here, the front one
        // for one-sided, and none when stencilling is off.
        if (states.stencilMode == STENCIL_MODE_TWO_SIDED) {
            write.face(PASS_STENCIL_BACK, states.stencilBack);
            write.face(PASS_STENCIL_FRONT, states.stencilFront);
        } else if (states.stencilMode == STENCIL_MODE_ONE_SIDED) {
            write.face(PASS_STENCIL_FRONT, states.stencilFront);
        }
    }
    if (overrides(OVERRIDE_POINT_SIZE)) {
        write.real(PASS_POINT_SIZE, states.pointSize);
    }
    if (overrides(OVERRIDE_POINT_TEXCOORD)) {
        write.integer(PASS_POINT_TEXCOORD_MASK, (int32_t)states.pointTexCoordMask);
    }
    if (overrides(OVERRIDE_NORMALIZE)) {
        write.integer(PASS_NORMALIZE_ENABLE, states.normalizeEnable);
    }
    if (overrides(OVERRIDE_LINE_WIDTH)) {
        write.real(PASS_LINE_WIDTH, states.lineWidth);
    }
    // The three masks are written whether or not any state is overridden.
    write.integer(PASS_CONFIG_MASK, (int32_t)passConfigMask);
    write.integer(PASS_RENDER_TARGET_MASK, (int32_t)renderTargetMask);
    write.integer(PASS_CLEAR_MASK, (int32_t)clearMask);
    // Taken over before the children, so a failed attribute keeps the loop below from starting.
    result = write.result;

    // Children follow all the attributes, in rising order of target. That order is the only thing
    // that tells load which target a child describes.
    for (uint32_t i = 0; i < RENDER_TARGET_COUNT && result == PE_NO_ERROR; i++) {
        if ((renderTargetMask & (1u << i)) == 0) {
            continue;
        }
        const PRenderTargetRecord& target = renderTargets[i];
        // Signed copies, because the writer takes the address of an int32_t and the record holds
        // unsigned values.
        const int32_t face = (int32_t)target.face;
        const int32_t mip = (int32_t)target.mip;
        result = writer->beginElement(&PRenderTargetRecord::staticType);
        if (result == PE_NO_ERROR) {
            // Passes the member's address, as for the programs, so the link is written from the
            // record itself.
            result = writer->writeLink<PTexture>(PRenderTargetRecord::attributeTexture, ATTRIBUTE_LINK,
                                                 &target.texture);
        }
        if (result == PE_NO_ERROR) {
            result = writer->writeAttribute(PRenderTargetRecord::attributeFace, ATTRIBUTE_INT, &face);
        }
        if (result == PE_NO_ERROR) {
            result = writer->writeAttribute(PRenderTargetRecord::attributeMip, ATTRIBUTE_INT, &mip);
        }
        if (result == PE_NO_ERROR) {
            result = writer->endEmptyElement();
        }
    }
    // The pass element is closed only if everything before succeeded; otherwise the first failing
    // code is returned and the element stays open in the writer.
    return result == PE_NO_ERROR ? writer->endElement(&elementType) : result;
}

} // namespace VRDX
