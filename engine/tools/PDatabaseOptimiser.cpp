/*
 * Shrinks a database by merging objects of equal content and by deleting objects that nothing
 * links to. Merging runs one pass per entry of mergePasses: objects are hashed, sorted so that
 * equal hashes meet, compared in full, and the links to a duplicate are moved to the object that
 * is kept. The merge deletes nothing itself, so a call to removeUnusedObjects afterwards can
 * collect the duplicates left without links. Both halves rest on complete link records and refuse
 * to work without them.
 */
#include "engine/tools/PDatabaseOptimiser.h"

#include <algorithm>
#include <cstring>

#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationChannel.h"
#include "engine/animation/PAnimationChannelDataBlock.h"
#include "engine/core/platform/PArray.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/types/PElementType.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PSegmentSet.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/data/PTextureImageBlockType.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderParameterObject.h"
#include "engine/render/shading/PShaderProgram.h"
#include "engine/render/shading/PShaderProgramCode.h"

namespace VRDX {
namespace Extra {

namespace {

// The engine name hash, fed with the bytes a pass compares.
constexpr uint32_t HASH_SEED = 1973;

// Only the low five bits of a byte count, so 'A' (65) and 'a' (97) both add 1: from the seed, 1973
// * 33 + 1 = 65110. Overflow wraps, as the type is unsigned. Such collisions cost a full
// comparison but never a wrong merge, since the equal functions decide.
uint32_t mixBytes(uint32_t hash, const void* bytes, size_t count) {
    const uint8_t* at = (const uint8_t*)bytes;
    for (size_t i = 0; i < count; i++) {
        hash = hash * 33 + (at[i] & 31);
    }
    return hash;
}

// Takes the word's bytes in memory order, so the value depends on the machine's byte order. That
// is enough here, as hashes are only compared with others made in the same pass.
uint32_t mixWord(uint32_t hash, uint32_t word) {
    return mixBytes(hash, &word, sizeof word);
}

// A null text leaves the hash as it was; telling null from other texts is left to sameText.
uint32_t mixText(uint32_t hash, const char* text) {
    return text != nullptr ? mixBytes(hash, text, std::strlen(text)) : hash;
}

// Two null texts are equal, a null and a non-null one are not, and strcmp is never handed a null.
bool sameText(const char* a, const char* b) {
    return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

// The object test every type starts with: the same no-save byte and the same user data.
bool sameObjectPart(const PObject* a, const PObject* b) {
    // Only the low byte of the flags is compared; differences in the higher bits do not keep two
    // objects apart.
    if ((a->getFlags() & 0xff) != (b->getFlags() & 0xff)) {
        return false;
    }
    // The search further down only asks whether the entries of a occur in b. The counts catch the
    // case where b has more of them.
    uint32_t countA = 0;
    uint32_t countB = 0;
    for (const PObject* data = a->getFirstUserData(); data != nullptr; data = a->getNextUserData(data)) {
        countA++;
    }
    for (const PObject* data = b->getFirstUserData(); data != nullptr; data = b->getNextUserData(data)) {
        countB++;
    }
    if (countA != countB) {
        return false;
    }
    // Entries are matched by address and in any order: X, Y on one object matches Y, X on the
    // other.
    for (const PObject* data = a->getFirstUserData(); data != nullptr; data = a->getNextUserData(data)) {
        bool found = false;
        for (const PObject* other = b->getFirstUserData(); other != nullptr && !found;
             other = b->getNextUserData(other)) {
            found = other == data;
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

// Shader programs.

uint32_t hashProgram(const PObject* object) {
    // Only the code bytes enter the hash; entry names, streams and parameters are left to
    // sameProgram. A hash may leave out something the comparison checks, but must not add
    // something the comparison ignores, or equal objects would land under different hashes and
    // never be compared.
    const PShaderProgram* program = static_cast<const PShaderProgram*>(object);
    uint32_t hash = HASH_SEED;
    for (uint32_t i = 0; i < program->getCodeCount(); i++) {
        const PShaderProgramCode* code = program->getCode(i);
        hash = mixBytes(hash, code->getCode(), code->getCodeSize());
    }
    return hash;
}

// Streams and parameter definitions are compared index by index, so the same entries in another
// order make the codes different. The counts are checked first, which keeps the indices valid for
// both sides.
bool sameCode(const PShaderProgramCode& a, const PShaderProgramCode& b) {
    if (a.getCodeType() != b.getCodeType() || a.getProfile() != b.getProfile() ||
        a.getProgramKind() != b.getProgramKind() || !sameText(a.getEntry(), b.getEntry()) ||
        a.getFlags() != b.getFlags() || a.getStreamCount() != b.getStreamCount() ||
        a.getParameterCount() != b.getParameterCount() || a.getCodeSize() != b.getCodeSize()) {
        return false;
    }
    for (uint32_t i = 0; i < a.getStreamCount(); i++) {
        if (!sameText(a.getStreamName(i), b.getStreamName(i)) ||
            a.getStreamRenderType(i) != b.getStreamRenderType(i) ||
            a.getStreamDataType(i) != b.getStreamDataType(i)) {
            return false;
        }
    }
    for (uint32_t i = 0; i < a.getParameterCount(); i++) {
        const PShaderParameterDefinition* da = a.getParameterDefinition(i);
        const PShaderParameterDefinition* db = b.getParameterDefinition(i);
        if (da->type != db->type || da->format != db->format || !sameText(da->name, db->name)) {
            return false;
        }
    }
    // The sizes are known to be equal here; with a size of zero the buffers are not touched.
    return a.getCodeSize() == 0 || std::memcmp(a.getCode(), b.getCode(), a.getCodeSize()) == 0;
}

// The codes have to match pairwise in the same order.
bool sameProgram(const PObject* x, const PObject* y) {
    const PShaderProgram* a = static_cast<const PShaderProgram*>(x);
    const PShaderProgram* b = static_cast<const PShaderProgram*>(y);
    if (a->getCodeCount() != b->getCodeCount()) {
        return false;
    }
    for (uint32_t i = 0; i < a->getCodeCount(); i++) {
        if (!sameCode(*a->getCode(i), *b->getCode(i))) {
            return false;
        }
    }
    return true;
}

// Textures.

const PTextureImageBlock* rawBlock(const PTexture* texture) {
    return texture->findImageBlock(&PTextureImageBlockType::raw);
}

// Hashes the raw bytes alone, without width, height or format. Textures without a raw block all
// get the bare seed and so meet in one group, where sameTexture turns them down.
uint32_t hashTexture(const PObject* object) {
    const PTextureImageBlock* raw = rawBlock(static_cast<const PTexture*>(object));
    return raw != nullptr ? mixBytes(HASH_SEED, raw->data, raw->size) : HASH_SEED;
}

// Two textures without a "Raw" block are never taken for equal; nor are equal bytes of another shape.
bool sameTexture(const PObject* x, const PObject* y) {
    const PTexture* a = static_cast<const PTexture*>(x);
    const PTexture* b = static_cast<const PTexture*>(y);
    const PTextureImageBlock* rawA = rawBlock(a);
    const PTextureImageBlock* rawB = rawBlock(b);
    if (rawA == nullptr || rawB == nullptr || rawA->size != rawB->size) {
        return false;
    }
    // Equal sizes do not imply equal shapes: a 4 x 2 and a 2 x 4 image of one texel format can
    // hold the same bytes.
    if (a->getWidth() != b->getWidth() || a->getHeight() != b->getHeight() || a->getDepth() != b->getDepth() ||
        a->getTexelFormat() != b->getTexelFormat() || a->getNumberMipMapLevels() != b->getNumberMipMapLevels()) {
        return false;
    }
    return rawA->size == 0 || std::memcmp(rawA->data, rawB->data, rawA->size) == 0;
}

// Data blocks.

uint32_t hashDataBlock(const PObject* object) {
    // Blocks without data share the bare seed; whether they match is then settled by their counts,
    // sizes and streams.
    const PDataBlock* block = static_cast<const PDataBlock*>(object);
    return block->getData() != nullptr ? mixBytes(HASH_SEED, block->getData(), block->getSize()) : HASH_SEED;
}

// The layout is compared before the bytes, because the same bytes read with another stride, offset
// or data type are different data.
bool sameDataBlock(const PObject* x, const PObject* y) {
    const PDataBlock* a = static_cast<const PDataBlock*>(x);
    const PDataBlock* b = static_cast<const PDataBlock*>(y);
    if (a->getElementCount() != b->getElementCount() || a->getSize() != b->getSize() ||
        a->getStreamCount() != b->getStreamCount()) {
        return false;
    }
    for (uint32_t i = 0; i < a->getStreamCount(); i++) {
        const PStreamDescriptor* sa = a->getStream(i);
        const PStreamDescriptor* sb = b->getStream(i);
        if (sa->renderType != sb->renderType || sa->dataType != sb->dataType || sa->stride != sb->stride ||
            sa->offset != sb->offset) {
            return false;
        }
    }
    // Two blocks without data are equal once their layouts agree; a block with data never equals
    // one without.
    if (a->getData() == nullptr || b->getData() == nullptr) {
        return a->getData() == b->getData();
    }
    return std::memcmp(a->getData(), b->getData(), a->getSize()) == 0;
}

// Parameter groups: the same count and definitions, and the same set of present values, each equal.

bool sameValue(const PShaderParameterValue& a, const PShaderParameterValue& b) {
    // Objects, textures and lights are compared by address, not by content. Two values that refer
    // to duplicate textures become equal only after the texture pass has moved both links to the
    // same one. The data array is compared whole, whatever the type of the value.
    return a.type == b.type && a.format == b.format && a.object == b.object && a.texture == b.texture &&
           a.light == b.light && a.custom == b.custom && std::memcmp(a.data, b.data, sizeof a.data) == 0;
}

// Works index by index. A definition or a value that is present on one side only makes the groups
// differ, even if the rest agrees.
bool sameParameters(const PShaderParameterGroup& a, const PShaderParameterGroup& b) {
    if (a.getParameterCount() != b.getParameterCount()) {
        return false;
    }
    for (uint32_t i = 0; i < a.getParameterCount(); i++) {
        const PShaderParameterDefinition* da = a.getParameterDefinition(i);
        const PShaderParameterDefinition* db = b.getParameterDefinition(i);
        if ((da == nullptr) != (db == nullptr)) {
            return false;
        }
        if (da != nullptr && (da->type != db->type || da->format != db->format ||
                              (da->name != nullptr && !sameText(da->name, db->name)))) {
            return false;
        }
        const PShaderParameterValue* va = a.findParameterValue(i);
        const PShaderParameterValue* vb = b.findParameterValue(i);
        if ((va == nullptr) != (vb == nullptr)) {
            return false;
        }
        if (va != nullptr && !sameValue(*va, *vb)) {
            return false;
        }
    }
    return true;
}

// The starting hash is passed in, so a caller can go on mixing into the result. Linked objects,
// textures and lights are left out; groups that differ only in those share a hash and are
// separated by sameParameters.
uint32_t hashParameters(uint32_t hash, const PShaderParameterGroup& group) {
    for (uint32_t i = 0; i < group.getParameterCount(); i++) {
        if (const PShaderParameterDefinition* definition = group.getParameterDefinition(i)) {
            hash = mixWord(mixWord(hash, definition->type), definition->format);
            hash = mixText(hash, definition->name);
        }
        if (const PShaderParameterValue* value = group.findParameterValue(i)) {
            hash = mixWord(mixWord(hash, value->type), value->format);
            hash = mixBytes(hash, value->data, sizeof value->data);
        }
    }
    return hash;
}

// Shader groups.

bool sameStencil(const PStencilFace& a, const PStencilFace& b) {
    return a.compare == b.compare && a.reference == b.reference && a.compareMask == b.compareMask &&
           a.fail == b.fail && a.depthFail == b.depthFail && a.pass == b.pass && a.writeMask == b.writeMask;
}

// Floating-point states are compared by their bits: 0.0 and -0.0 count as different, while two
// NaNs of the same bits count as equal. A state added to PShaderPassStates has to be added here as
// well, or groups that differ only in it would be merged.
bool sameStates(const PShaderPassStates& a, const PShaderPassStates& b) {
    return a.blendEnable == b.blendEnable && a.blendSource == b.blendSource &&
           a.blendDestination == b.blendDestination && a.blendEquationColour == b.blendEquationColour &&
           a.blendEquationAlpha == b.blendEquationAlpha && a.alphaTestEnable == b.alphaTestEnable &&
           a.alphaTestFunction == b.alphaTestFunction &&
           std::memcmp(&a.alphaTestReference, &b.alphaTestReference, sizeof(float)) == 0 &&
           a.alphaToDitherEnable == b.alphaToDitherEnable && a.alphaToDitherLevel == b.alphaToDitherLevel &&
           a.depthTestEnable == b.depthTestEnable && a.depthTestFunction == b.depthTestFunction &&
           a.depthMaskEnable == b.depthMaskEnable && a.cullType == b.cullType && a.polygonFill == b.polygonFill &&
           a.polygonOffsetEnable == b.polygonOffsetEnable &&
           std::memcmp(&a.polygonOffsetFactor, &b.polygonOffsetFactor, sizeof(float)) == 0 &&
           std::memcmp(&a.polygonOffsetUnits, &b.polygonOffsetUnits, sizeof(float)) == 0 &&
           std::memcmp(a.colourMask, b.colourMask, sizeof a.colourMask) == 0 && a.stencilMode == b.stencilMode &&
           sameStencil(a.stencilFront, b.stencilFront) && sameStencil(a.stencilBack, b.stencilBack) &&
           std::memcmp(&a.pointSize, &b.pointSize, sizeof(float)) == 0 &&
           a.pointTexCoordMask == b.pointTexCoordMask && a.normalizeEnable == b.normalizeEnable &&
           std::memcmp(&a.lineWidth, &b.lineWidth, sizeof(float)) == 0;
}

// Programs and render target textures are compared by address, which is why the program and
// texture passes run before the one for groups.
bool samePass(const PShaderGroupPass& a, const PShaderGroupPass& b) {
    if (a.getVertexProgram() != b.getVertexProgram() || a.getFragmentProgram() != b.getFragmentProgram() ||
        a.getOverrideMask() != b.getOverrideMask() || !sameStates(a.getStates(), b.getStates()) ||
        a.getRenderTargetMask() != b.getRenderTargetMask() || a.getClearMask() != b.getClearMask() ||
        a.getPassConfigMask() != b.getPassConfigMask()) {
        return false;
    }
    for (uint32_t i = 0; i < PShaderGroupPass::RENDER_TARGET_COUNT; i++) {
        const PRenderTargetRecord& ta = a.getRenderTarget(i);
        const PRenderTargetRecord& tb = b.getRenderTarget(i);
        if (ta.texture != tb.texture || ta.face != tb.face || ta.mip != tb.mip) {
            return false;
        }
    }
    return true;
}

// Covers parameters, the stream and pass counts and the override masks. Pass states and programs
// are not hashed, so groups that differ only there are told apart by samePass.
uint32_t hashGroup(const PObject* object) {
    const PShaderGroup* group = static_cast<const PShaderGroup*>(object);
    uint32_t hash = hashParameters(HASH_SEED, *group);
    hash = mixWord(mixWord(hash, group->getStreamCount()), group->getPassCount());
    for (uint32_t i = 0; i < group->getPassCount(); i++) {
        hash = mixWord(hash, group->getPass(i)->getOverrideMask());
    }
    return hash;
}

bool sameGroup(const PObject* x, const PObject* y) {
    const PShaderGroup* a = static_cast<const PShaderGroup*>(x);
    const PShaderGroup* b = static_cast<const PShaderGroup*>(y);
    // A group for which getFirstShader returns something is never merged, neither as the one kept
    // nor as the duplicate.
    if (a->getFirstShader() != nullptr || b->getFirstShader() != nullptr || !sameParameters(*a, *b) ||
        a->getInstancesRequireSorting() != b->getInstancesRequireSorting() ||
        a->getDefaultRenderSortPriority() != b->getDefaultRenderSortPriority() ||
        a->getStreamCount() != b->getStreamCount() || a->getPassCount() != b->getPassCount()) {
        return false;
    }
    for (uint32_t i = 0; i < a->getStreamCount(); i++) {
        const PShaderStreamDefinition* sa = a->getStreamDefinition(i);
        const PShaderStreamDefinition* sb = b->getStreamDefinition(i);
        if (!sameText(sa->name, sb->name) || sa->format != sb->format || sa->renderType != sb->renderType) {
            return false;
        }
    }
    // Passes are matched by position, since their order is part of what the group does.
    for (uint32_t i = 0; i < a->getPassCount(); i++) {
        if (!samePass(*a->getPass(i), *b->getPass(i))) {
            return false;
        }
    }
    return true;
}

// Shader instances.

// A linked object enters the hash by its id, which is the same on every run where its address is not.
uint32_t mixLinked(uint32_t hash, const PObject* object) {
    // The leading 1 or 0 marks whether there is a link, so a null link and an object without id
    // text do not mix the same bytes.
    return object != nullptr ? mixText(mixWord(hash, 1), object->getID()) : mixWord(hash, 0);
}

// Unlike hashParameters, this mixes the ids of linked objects and textures, which separates
// instances that differ only in their textures. The format and type of a definition go in the
// other way round than there; this does no harm, as instance hashes are never compared with group
// hashes.
uint32_t hashInstance(const PObject* object) {
    const PShaderInstance* instance = static_cast<const PShaderInstance*>(object);
    uint32_t hash = HASH_SEED;
    for (uint32_t i = 0; i < instance->getParameterCount(); i++) {
        if (const PShaderParameterValue* value = instance->findParameterValue(i)) {
            hash = mixWord(mixWord(hash, value->type), value->format);
            hash = mixLinked(mixLinked(hash, value->object), value->texture);
            hash = mixBytes(hash, value->data, sizeof value->data);
        }
        if (const PShaderParameterDefinition* definition = instance->getParameterDefinition(i)) {
            hash = mixWord(mixWord(hash, definition->format), definition->type);
            hash = mixText(hash, definition->name);
        }
    }
    return mixWord(mixLinked(hash, instance->getShaderGroup()), instance->getSortKey());
}

// The same group (so the same definitions), the same key, and the same overrides present in both.
bool sameInstance(const PObject* x, const PObject* y) {
    const PShaderInstance* a = static_cast<const PShaderInstance*>(x);
    const PShaderInstance* b = static_cast<const PShaderInstance*>(y);
    // The group is compared by address, so instances of two duplicate groups match only once the
    // group pass has moved their links to one group.
    return a->getShaderGroup() == b->getShaderGroup() && a->getSortKey() == b->getSortKey() &&
           sameParameters(*a, *b);
}

// Animation channel data blocks.

uint32_t hashChannelData(const PObject* object) {
    const PAnimationChannelDataBlock* block = static_cast<const PAnimationChannelDataBlock*>(object);
    uint32_t hash = mixWord(mixWord(HASH_SEED, block->getKeyCount()), block->getComponentCount());
    if (block->getKeys() != nullptr) {
        // The cast comes first so that the product is computed in size_t: 100 keys of 4 components
        // with 4-byte floats give 1600 bytes.
        hash = mixBytes(hash, block->getKeys(),
                        (size_t)block->getKeyCount() * block->getComponentCount() * sizeof(float));
    }
    return hash;
}

bool sameChannelData(const PObject* x, const PObject* y) {
    const PAnimationChannelDataBlock* a = static_cast<const PAnimationChannelDataBlock*>(x);
    const PAnimationChannelDataBlock* b = static_cast<const PAnimationChannelDataBlock*>(y);
    if (a->getKeyCount() != b->getKeyCount() || a->getKeyType() != b->getKeyType() ||
        (a->getKeys() == nullptr) != (b->getKeys() == nullptr)) {
        return false;
    }
    // Both are null here, as the test above has already turned away a pair with keys on one side
    // only.
    if (a->getKeys() == nullptr) {
        return true;
    }
    const size_t bytes = (size_t)a->getKeyCount() * a->getComponentCount() * sizeof(float);
    return std::memcmp(a->getKeys(), b->getKeys(), bytes) == 0;
}

// One kind of object that can be merged. The two functions belong together: whenever equal accepts
// a pair, hash must give both objects the same value. Both cast their argument without a check, so
// they may only be given objects of the entry's type.
struct MergePass {
    const PElementType* type;
    uint32_t (*hash)(const PObject* object);
    bool (*equal)(const PObject* a, const PObject* b);
};

// In the order the passes run: each pass sees the links the earlier ones re-pointed, so shader instances of
// two merged groups are equal by the time theirs runs.
const MergePass mergePasses[] = {
    {&PShaderProgram::staticType, hashProgram, sameProgram},
    {&PTexture::staticType, hashTexture, sameTexture},
    {&PDataBlock::staticType, hashDataBlock, sameDataBlock},
    {&PShaderGroup::staticType, hashGroup, sameGroup},
    {&PShaderInstance::staticType, hashInstance, sameInstance},
    {&PAnimationChannelDataBlock::staticType, hashChannelData, sameChannelData},
};

// Matches the exact type, so a subtype of a listed type has no pass and gets null.
const MergePass* findPass(const PElementType* type) {
    for (const MergePass& pass : mergePasses) {
        if (pass.type == type) {
            return &pass;
        }
    }
    return nullptr;
}

// One object in a merge pass. Its object pointer turns null once the object has been merged into
// an earlier one.
struct MergeRecord {
    uint32_t hash;
    uint32_t position; // in the database's type order
    PObject* object;
};

// Example: X at position 0 and Z at position 2 hash to 5, Y at position 1 hashes to 3. Sorted, the
// order is Y, X, Z; only X and Z are compared, and if they are equal the links to Z move to X. The
// statistics then grow by 3 hashed, 1 full comparison and 1 merged.
PResult runMergePass(PDatabase* database, const MergePass& pass, PMergeStatistics* statistics) {
    // Moving links needs to know about all of them; a link missing from the records would keep
    // pointing at the duplicate.
    if (!areLinkRecordsComplete()) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    PArray<MergeRecord> records;
    uint32_t position = 0;
    for (PDatabase::TypeIterator it(database, pass.type); it.get() != nullptr; it.next()) {
        PObject* object = it.get();
        // The iterator also yields subtypes. They are skipped, because the pass's functions
        // compare only what the listed type holds.
        if (object->getType() != pass.type) {
            continue;
        }
        if (!records.push({pass.hash(object), position++, object})) {
            return PE_OUT_OF_MEMORY;
        }
    }
    statistics->hashed += (uint32_t)records.size();
    // std::sort does not keep the order of equal elements, so position breaks ties. Among equal
    // objects, the one that comes first in the database is therefore kept, on every run.
    std::sort(records.begin(), records.end(), [](const MergeRecord& a, const MergeRecord& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.position < b.position;
    });
    for (size_t i = 0; i < records.size(); i++) {
        if (records[i].object == nullptr) {
            continue;
        }
        // Equal hashes are neighbours after the sort, so the first different hash ends the
        // candidates for this object.
        for (size_t j = i + 1; j < records.size() && records[j].hash == records[i].hash; j++) {
            if (records[j].object == nullptr) {
                continue;
            }
            // Counts each pair that shares a hash, including those sameObjectPart turns down at
            // once.
            statistics->fullComparisons++;
            if (!sameObjectPart(records[i].object, records[j].object) ||
                !pass.equal(records[i].object, records[j].object)) {
                continue;
            }
            // Links move from the later object to the earlier one. On failure the pass stops, and
            // the merges already made stay in place.
            const PResult result = PLinkResolver::retargetLinks(records[j].object, records[i].object);
            if (result != PE_NO_ERROR) {
                return result;
            }
            // Takes the duplicate out of the remaining loops, so it is neither compared again nor
            // chosen as an object to keep. The object itself stays in the database.
            records[j].object = nullptr;
            statistics->merged++;
        }
    }
    return PE_NO_ERROR;
}

// Deletes every object of the type (and its subtypes) that is not external and that nothing links to.
void runRemovalPass(PDatabase* database, const PElementType* type) {
    // PElementType::findByName can give null for a type that is not registered; there is nothing
    // to remove then.
    if (type == nullptr) {
        return;
    }
    // Candidates are collected first, so that no object is deleted while the iterator is still
    // walking the database.
    PArray<PObject*> candidates;
    for (PDatabase::TypeIterator it(database, type); it.get() != nullptr; it.next()) {
        if (!it.get()->isExternal() && !candidates.push(it.get())) {
            return;
        }
    }
    for (PObject* object : candidates) {
        // Links are counted just before each deletion and not while collecting, so the count
        // reflects deletions made earlier in the loop. An object whose links cannot be counted is
        // kept.
        uint32_t links = 0;
        if (PLinkResolver::countLinksToObject(&links, object) == PE_NO_ERROR && links == 0) {
            // The owner deletes the object when it goes out of scope at the end of this block.
            POwner<PObject> deleted(object);
        }
    }
}

} // namespace

// Both conditions are needed: tracking must be on now, and the records must be complete. Otherwise
// a count of zero would not prove that an object is unused.
bool areLinkRecordsComplete() {
    return PLinkResolver::isLinkTracking() && PLinkResolver::isTrackingComplete();
}

// Applies the same two tests as a merge pass, without the hash and without changing anything. Null
// arguments, objects of different types and types that have no merge pass all give false.
bool haveEqualContent(const PObject* a, const PObject* b) {
    if (a == nullptr || b == nullptr || a->getType() != b->getType()) {
        return false;
    }
    const MergePass* pass = findPass(a->getType());
    return pass != nullptr && sameObjectPart(a, b) && pass->equal(a, b);
}

// Runs the passes in table order and stops at the first that fails; what earlier passes merged
// stays merged. The counters are added to and not reset, so a caller can total several databases.
PResult mergeDuplicateObjects(PDatabase* database, PMergeStatistics* statistics) {
    if (database == nullptr) {
        return PE_NULL_POINTER;
    }
    PMergeStatistics ignored;
    // Lets the passes count without a null check when the caller wants no statistics.
    PMergeStatistics* counts = statistics != nullptr ? statistics : &ignored;
    for (const MergePass& pass : mergePasses) {
        const PResult result = runMergePass(database, pass, counts);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    return PE_NO_ERROR;
}

PResult removeUnusedObjects(PDatabase* database) {
    if (database == nullptr) {
        return PE_NULL_POINTER;
    }
    // Checked once for all the removal passes, as runRemovalPass does not check it itself.
    if (!areLinkRecordsComplete()) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    // Modifier networks sit in a layer above this one: their records are found by element name, and the
    // pass is passed over in a process that has not registered them.
    const PElementType* order[] = {
        &PShaderInstance::staticType,
        &PShaderGroup::staticType,
        &PShaderProgram::staticType,
        &PTexture::staticType,
        PElementType::findByName("MODIFIERNETWORK"),
        &PDataBlock::staticType,
        &PAnimation::staticType,
        &PAnimationChannel::staticType,
        &PAnimationChannelDataBlock::staticType,
    };
    // Users come before what they use. If an unlinked instance holds the last link to a group, the
    // instance goes first, the group then has no links left and goes in the next pass, and its
    // programs and textures can follow. The reverse order would leave them behind until another
    // call.
    for (const PElementType* type : order) {
        runRemovalPass(database, type);
    }
    return removeUnusedSegmentSets(database);
}

// Segment sets need a rule of their own: links may point at a segment and not at the set, so a set
// goes only if neither it nor any of its segments is linked to. With no link to the set and 0, 2
// and 0 links to its three segments the total is 2, and the set stays.
PResult removeUnusedSegmentSets(PDatabase* database) {
    if (database == nullptr) {
        return PE_NULL_POINTER;
    }
    if (!areLinkRecordsComplete()) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    // The list is complete before the first deletion, so running out of memory here leaves the
    // database unchanged.
    PArray<PSegmentSet*> sets;
    for (PDatabase::TypeIterator it(database, &PSegmentSet::staticType); it.get() != nullptr; it.next()) {
        if (!sets.push(static_cast<PSegmentSet*>(it.get()))) {
            return PE_OUT_OF_MEMORY;
        }
    }
    for (PSegmentSet* set : sets) {
        uint32_t total = 0;
        PResult result = PLinkResolver::countLinksToObject(&total, set);
        // The loop also ends at the first failed count, and that error reaches the check below
        // before the total is used.
        for (uint32_t i = 0; i < set->getSegmentCount() && result == PE_NO_ERROR; i++) {
            uint32_t links = 0;
            // An empty segment slot adds nothing to the total.
            if (const PRenderDataSource* segment = set->getSegment(i)) {
                result = PLinkResolver::countLinksToObject(&links, segment);
            }
            total += links;
        }
        // An incomplete total must not decide a deletion. Sets deleted earlier in the loop stay
        // deleted.
        if (result != PE_NO_ERROR) {
            return result;
        }
        if (total == 0) {
            POwner<PObject> deleted(set);
        }
    }
    return PE_NO_ERROR;
}

} // namespace Extra
} // namespace VRDX
