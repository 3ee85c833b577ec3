/*
 * Gathers the triangles of successive interface elements and draws each run of equal state in one
 * call. Add copies an element's vertices into three float arrays, one for each stream; a key that
 * differs from the pending one first draws what is pending, and the outermost End draws the rest.
 * Flush gets a pipe, which is the shader objects and geometry for one pair of programs, has it
 * made or grown when needed, copies the arrays in, applies the key and draws. The pipes live in
 * one database, whose key mDatabase holds, and Release deletes them.
 */
#include "game/ui/elements/cUIDrawBatch.h"

#include <cstring>

#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PUniqueName.h"
#include "engine/core/platform/POwner.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/interface/PPrimitive.h"
#include "engine/render/shading/PRenderStateNames.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderGroupPass.h"
#include "engine/render/shading/PShaderInstance.h"
#include "game/ui/elements/cUIDrawContext.h"

using namespace VRDX;

namespace {

// Floats a vertex in each of the elements' three streams: position, texture coordinate, colour.
const uint32_t STREAM_FLOATS[3] = {2, 2, 4};

// A strip of four as the two triangles GL draws of it: (0, 1, 2) and, the second turned, (2, 1, 3).
const uint32_t STRIP_TRIANGLES[6] = {0, 1, 2, 2, 1, 3};

const uint32_t FIRST_CAPACITY = 256;

// The stream's block when it holds at least `count` elements of `floats` floats.
PDataBlock* StreamBlock(const PRenderDataSource* source, uint32_t stream, uint32_t count, uint32_t floats) {
    PRenderStream* renderStream = source->getStream(stream);
    PDataBlock* block = renderStream != nullptr ? renderStream->getDataBlock() : nullptr;
    const PStreamDescriptor* descriptor = block != nullptr ? block->getStream(0) : nullptr;
    if (descriptor == nullptr || block->getData() == nullptr || block->getElementCount() < count ||
        descriptor->stride < floats * sizeof(float)) {
        return nullptr;
    }
    return block;
}

} // namespace

bool cUIDrawKey::FromGroup(const PShaderGroup* group, cUIDrawKey* key) {
    // A key holds one pair of programs and one alpha flag, so only a group of exactly one pass
    // fits it. Texture, rows and constant are not filled here, and on failure the key is
    // untouched.
    const PShaderGroupPass* pass = group != nullptr && group->getPassCount() == 1 ? group->getPass(0) : nullptr;
    if (pass == nullptr) {
        return false;
    }
    key->vertexProgram = pass->getVertexProgram();
    key->fragmentProgram = pass->getFragmentProgram();
    key->alphaWrite = pass->getStates().colourMask[3] != 0;
    return true;
}

bool cUIDrawKey::operator==(const cUIDrawKey& other) const {
    // Pointers are compared by address, the constant's name too, and the rows and the constant
    // byte by byte. An equal name at another address, or 0.0 against -0.0, counts as different:
    // that costs an extra draw but merges no unequal state.
    return vertexProgram == other.vertexProgram && fragmentProgram == other.fragmentProgram &&
           texture == other.texture && constantName == other.constantName && constantSize == other.constantSize &&
           alphaWrite == other.alphaWrite && std::memcmp(rows, other.rows, sizeof(rows)) == 0 &&
           std::memcmp(constant, other.constant, sizeof(constant)) == 0;
}

void cUIDrawBatch::End() {
    // An End without an open batch is ignored. With two open, the first End only lowers the depth
    // to 1 and collecting goes on.
    if (mDepth == 0) {
        return;
    }
    if (--mDepth == 0) {
        Flush();
    }
}

bool cUIDrawBatch::Add(const cUIDrawKey& key, const PRenderDataSource* source, uint32_t count, bool strip) {
    // Only a strip of exactly four vertices can be turned into triangles here. Every refusal comes
    // before the first change, so the pending run and its key stay as they were.
    if (mDepth == 0 || source == nullptr || (strip && count != 4)) {
        return false;
    }
    PDataBlock* blocks[3] = {};
    for (uint32_t stream = 0; stream < 3; ++stream) {
        blocks[stream] = StreamBlock(source, stream, count, STREAM_FLOATS[stream]);
        if (blocks[stream] == nullptr) {
            return false;
        }
    }
    // Depth testing is off, so later draws cover earlier ones and the old run must go out first.
    // It also has to go before the new key is stored, because Flush draws with mKey.
    if (!mPositions.empty() && !(key == mKey)) {
        Flush();
    }
    mKey = key;
    std::vector<float>* outs[3] = {&mPositions, &mUVs, &mColours};
    // Strips become separate triangles so that quads can lie end to end in one list without
    // joining up: 4 vertices in, 6 out.
    const uint32_t added = strip ? 6 : count;
    for (uint32_t stream = 0; stream < 3; ++stream) {
        const PStreamDescriptor* descriptor = blocks[stream]->getStream(0);
        const uint8_t* first = blocks[stream]->getData() + descriptor->offset;
        const uint32_t floats = STREAM_FLOATS[stream];
        std::vector<float>& out = *outs[stream];
        // An index, not a pointer, because resize may move the array.
        const size_t at = out.size();
        out.resize(at + (size_t)added * floats);
        for (uint32_t i = 0; i < added; ++i) {
            const uint32_t vertex = strip ? STRIP_TRIANGLES[i] : i;
            std::memcpy(&out[at + (size_t)i * floats], first + (size_t)vertex * descriptor->stride,
                        floats * sizeof(float));
        }
    }
    return true;
}

cUIDrawBatch::cPipe* cUIDrawBatch::FindPipe() {
    // Only the programs decide the match. ApplyKey sets the rest of the key for each run, so runs
    // with different textures can share a pipe.
    for (cPipe& pipe : mPipes) {
        if (pipe.vertexProgram == mKey.vertexProgram && pipe.fragmentProgram == mKey.fragmentProgram) {
            return &pipe;
        }
    }
    return nullptr;
}

// The group's pass as the elements set theirs: blended by alpha, every fragment kept, no depth.
bool cUIDrawBatch::MakePipe(PDatabase* database, cPipe& pipe) {
    PResult result = PE_NO_ERROR;
    PUniqueName groupName(database, "uiBatchGroup");
    pipe.group = groupName.getName() != nullptr ? Extra::createShaderGroup(pipe.vertexProgram, pipe.fragmentProgram,
                                                                           database, groupName.getName(), &result)
                                                : nullptr;
    PShaderGroupPass* pass = pipe.group != nullptr ? pipe.group->getPass(0) : nullptr;
    if (pass == nullptr) {
        return false;
    }
    pass->setBlend(true, BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
    pass->setAlphaTest(true, COMPARE_ALWAYS, 0.0f);
    pass->setColorMask(true, true, true, false);
    pass->setDepthTest(false, COMPARE_LESS);
    pass->setDepthMask(false);
    PUniqueName instanceName(database, "uiBatchShader");
    // The owner deletes the instance if its group cannot be set. pipe.instance is then not
    // assigned, and ReadyPipe knows a failed pipe by its null instance.
    POwner<PShaderInstance> instance(
        instanceName.getName() != nullptr ? database->createObject<PShaderInstance>(instanceName.getName(), &result)
                                          : nullptr);
    if (instance == nullptr || instance->setShaderGroup(pipe.group) != PE_NO_ERROR) {
        return false;
    }
    pipe.instance = instance.release();
    return MakeGeometry(database, pipe, FIRST_CAPACITY);
}

bool cUIDrawBatch::MakeGeometry(PDatabase* database, cPipe& pipe, uint32_t vertices) {
    // The old vertices need no copying across, since Fill writes the whole run at each flush.
    cUIDrawContext::DeleteGeometry(pipe.renderInstance, pipe.set, pipe.source);
    const bool made = cUIDrawContext::MakeGeometry(database, "uiBatchGeometry", "uiBatchInstance", vertices,
                                                   PRIMITIVE_TRIANGLES, pipe.instance, pipe.renderInstance,
                                                   pipe.set, pipe.source);
    // A failure leaves capacity 0, so a later ReadyPipe starts again from FIRST_CAPACITY.
    pipe.capacity = made ? vertices : 0;
    return made;
}

// What the elements of the run would have given their own shader instances and passes.
void cUIDrawBatch::ApplyKey(cPipe& pipe) {
    static const char* const ROW_NAMES[4] = {"lTransform0", "lTransform1", "lTransform2", "lTransform3"};
    for (int r = 0; r < 4; ++r) {
        (void)pipe.instance->setParameterVector(ROW_NAMES[r], mKey.rows[r]);
    }
    if (mKey.constantName != nullptr) {
        if (mKey.constantSize == 4) {
            (void)pipe.instance->setParameterVector(mKey.constantName, mKey.constant);
        } else {
            (void)pipe.instance->setParameterFloat(mKey.constantName, mKey.constant[0]);
        }
    }
    // The pipe remembers its last texture and alpha mask, so these two steps run only on a change,
    // while the rows and the constant are sent for every run.
    if (pipe.texture != mKey.texture) {
        pipe.texture = mKey.texture;
        (void)pipe.instance->setParameterTexture("textureMap", mKey.texture);
        (void)pipe.instance->updateSortKey();
    }
    if (pipe.alphaWrite != mKey.alphaWrite) {
        pipe.alphaWrite = mKey.alphaWrite;
        pipe.group->getPass(0)->setColorMask(true, true, true, mKey.alphaWrite);
    }
}

// The pipe of the run's programs with room for `vertices`: made or grown under the database's writer lock; null
// when that fails.
cUIDrawBatch::cPipe* cUIDrawBatch::ReadyPipe(PDatabaseKey key, uint32_t vertices) {
    cPipe* pipe = FindPipe();
    if (pipe != nullptr && pipe->renderInstance != nullptr && pipe->capacity >= vertices) {
        return pipe;
    }
    PDatabaseWriteLock lock(key, false);
    if (lock.get() == nullptr) {
        return nullptr;
    }
    if (pipe == nullptr) {
        cPipe made;
        made.vertexProgram = mKey.vertexProgram;
        made.fragmentProgram = mKey.fragmentProgram;
        mPipes.push_back(made);
        // Taken after push_back, which may move the pipes. For the same reason a returned pointer
        // holds only until another pipe is added.
        pipe = &mPipes.back();
        if (!MakePipe(lock.get(), *pipe)) {
            return nullptr;                         // kept: Release deletes what was made
        }
    }
    // A pipe whose programs failed stays in the list and is refused here instead of being rebuilt
    // at every flush. One that failed only on its geometry passes and tries again below.
    if (pipe->instance == nullptr) {
        return nullptr;                             // its programs made no group or instance before
    }
    // Doubling keeps regrowth rare: 600 vertices on a capacity of 256 give 512, then 1024.
    uint32_t capacity = pipe->capacity != 0 ? pipe->capacity : FIRST_CAPACITY;
    while (capacity < vertices) {
        capacity *= 2;
    }
    if ((capacity != pipe->capacity || pipe->renderInstance == nullptr) && !MakeGeometry(lock.get(), *pipe, capacity)) {
        return nullptr;
    }
    return pipe;
}

void cUIDrawBatch::Flush() {
    const uint32_t vertices = (uint32_t)(mPositions.size() / 2);
    cUIDrawContext& context = cUIDrawContext::Get();
    const PDatabaseKey key = context.Database();
    if (vertices != 0 && key != 0 && context.RenderInterface() != nullptr) {
        if (mDatabase != key) {
            Release();                              // the pipes of another database
            mDatabase = key;
        }
        cPipe* pipe = ReadyPipe(key, vertices);
        if (pipe != nullptr && Fill(*pipe, vertices)) {
            ApplyKey(*pipe);
            context.DrawInstance(pipe->renderInstance, pipe->instance);
            ++mDrawCount;
        }
    }
    // Cleared even when nothing was drawn, so a failed run is dropped and not mixed into the next.
    // The vectors keep their memory for reuse.
    mPositions.clear();
    mUVs.clear();
    mColours.clear();
}

// The pending vertices into the pipe's streams, whose element count becomes theirs.
bool cUIDrawBatch::Fill(cPipe& pipe, uint32_t vertices) {
    const std::vector<float>* ins[3] = {&mPositions, &mUVs, &mColours};
    for (uint32_t stream = 0; stream < 3; ++stream) {
        PRenderStream* renderStream = pipe.source->getStream(stream);
        PDataBlock* block = renderStream != nullptr ? renderStream->getDataBlock() : nullptr;
        const PStreamDescriptor* descriptor = block != nullptr ? block->getStream(0) : nullptr;
        const uint32_t floats = STREAM_FLOATS[stream];
        // Room is measured in bytes because the element count set below follows the last run and
        // no longer tells what the block can hold. The 64-bit product cannot wrap.
        if (descriptor == nullptr || block->getData() == nullptr || descriptor->stride < floats * sizeof(float) ||
            (uint64_t)descriptor->offset + (uint64_t)vertices * descriptor->stride > block->getSize()) {
            return false;
        }
        uint8_t* first = block->getData() + descriptor->offset;
        for (uint32_t i = 0; i < vertices; ++i) {
            std::memcpy(first + (size_t)i * descriptor->stride, ins[stream]->data() + (size_t)i * floats,
                        floats * sizeof(float));
        }
        // Keeps vertices left by a longer earlier run out of this draw.
        block->setElementCount(vertices);
        block->markBoundDataDirty(true, false);
    }
    return true;
}

void cUIDrawBatch::Release() {
    mPositions.clear();
    mUVs.clear();
    mColours.clear();
    PDatabaseWriteLock lock(mDatabase, false);
    if (mDatabase != 0 && lock.get() != nullptr) {
        for (cPipe& pipe : mPipes) {
            // The geometry goes first, as its render instance was made over the pipe's shader
            // instance. The two owners below then delete the shader objects as each turn of the
            // loop ends.
            cUIDrawContext::DeleteGeometry(pipe.renderInstance, pipe.set, pipe.source);
            POwner<PShaderInstance> instance(pipe.instance);
            POwner<PShaderGroup> group(pipe.group);
        }
    }
    // Without the database the objects went with it.
    mPipes.clear();
    mDatabase = 0;
}
