/*
 * Holds a shader group's parameter and stream definitions, its passes and its list of shaders, and
 * keeps them in step. A change of the stream or parameter count resizes the group's own array
 * first and then tells the listed shaders. Programs are set on the passes before buildDefinitions,
 * which derives the streams and parameters from them and binds shared objects or custom sources by
 * name. Shared parameters sit on one static list guarded by sharedParameterLock, and the default
 * groups in a static table that initialiseDefaults fills.
 */
#include "engine/render/shading/PShaderGroup.h"

#include <cstring>
#include <new>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/types/PHashName.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/shading/PShader.h"
#include "engine/render/shading/PShaderParameterCustomSource.h"
#include "engine/render/shading/PShaderParameterObject.h"
#include "engine/render/shading/PShaderProgram.h"

namespace VRDX {

// Entries are null until initialiseDefaults has run, and stay null for a group that could not be
// made.
PShaderGroup* PShaderGroup::defaultGroups[DEFAULT_GROUP_COUNT] = {};
// The list is threaded through the records themselves, so registering allocates nothing and a
// record has to stay in memory while it is listed.
PShaderSharedParameter* PShaderGroup::firstSharedParameter = nullptr;
// Guards firstSharedParameter and the next links of the listed records.
PSpinLock PShaderGroup::sharedParameterLock;

PShaderGroup::PShaderGroup(PDatabase* database, const char* id)
    : PObject(database, id), PShaderParameterGroup(true) {
}

PShaderGroup::~PShaderGroup() {
    // Has to run while the passes array still exists, because it releases the passes' links; the
    // array is later freed with nothing more done to its entries.
    removeAllUserData();
    while (shaders != nullptr) {
        // The owner destroys the shader at the end of the turn, so the list head moves on to the
        // next shader before that.
        POwner<PShader> shader(shaders);
        shaders = shader->nextShader;
        shader->nextShader = nullptr;
        shader->setParentLink(nullptr); // so that it does not look for this group's list
    }
    // The arrays are raw memory that is freed without running destructors, so what the entries
    // hold, such as the pooled names, is given back by hand first.
    for (uint32_t i = 0; i < definitionCount; i++) {
        definitions[i].clear();
    }
    PMemory::free(definitions);
    for (uint32_t i = 0; i < streamCount; i++) {
        PStringPool::get().free((void*)streams[i].name);
    }
    PMemory::free(streams);
    PMemory::free(passes);
}

void PShaderGroup::removeAllUserData() {
    PObject::removeAllUserData();
    // Drops the links of the group's own parameter values, then those of its passes. The arrays
    // and counts stay as they are.
    releaseLinks(this);
    for (uint32_t i = 0; i < passCount; i++) {
        passes[i].releaseLinks(this);
    }
}

// Definitions.

PResult PShaderGroup::setParameterCount(uint32_t count) {
    if (count != definitionCount) {
        // The new array is obtained before the old one is touched, so running out of memory leaves
        // the definitions and their count unchanged. For a count of 0 it stays null.
        PShaderParameterDefinition* resized = nullptr;
        if (count != 0) {
            resized = (PShaderParameterDefinition*)PMemory::allocate((size_t)count *
                                                                     sizeof(PShaderParameterDefinition));
            if (resized == nullptr) {
                return PE_OUT_OF_MEMORY;
            }
        }
        for (uint32_t i = 0; i < count; i++) {
            // The allocation is raw memory, so an entry has to be constructed before it can be
            // assigned to.
            new (&resized[i]) PShaderParameterDefinition();
            if (i < definitionCount) {
                resized[i] = definitions[i];
            }
        }
        // Going from 5 to 3, entries 0 to 2 are carried over and entries 3 and 4 are cleared. The
        // kept ones are not cleared, since the new array goes on using what they hold.
        for (uint32_t i = count; i < definitionCount; i++) {
            definitions[i].clear();
        }
        PMemory::free(definitions);
        definitions = resized;
        definitionCount = count;
    }
    // Also runs when the count has not changed, so a repeated call passes it on again. The
    // remaining shaders are told even after one fails, and the first error is the answer.
    PResult result = PShaderParameterGroup::setParameterCount(count, this);
    for (PShader* shader = shaders; shader != nullptr; shader = shader->nextShader) {
        const PResult told = shader->setParameterCount(count);
        result = result != PE_NO_ERROR ? result : told;
    }
    return result;
}

const PShaderParameterDefinition* PShaderGroup::getParameterDefinition(uint32_t index) const {
    // Checked against both counts because the values are resized after the definitions and can
    // fail on their own, which leaves fewer values than definitions.
    return index < definitionCount && index < getParameterCount() ? &definitions[index] : nullptr;
}

PResult PShaderGroup::setParameterDefinition(uint32_t index, const char* name, uint32_t type,
                                             uint32_t format) {
    if (index >= definitionCount) {
        return PE_OUT_OF_RANGE;
    }
    if (name == nullptr) {
        return PE_NULL_POINTER;
    }
    PShaderParameterDefinition& definition = definitions[index];
    // An equal name keeps its present copy. Otherwise the name is set before the type and format,
    // so a failure there leaves those two unchanged.
    if (definition.name == nullptr || std::strcmp(definition.name, name) != 0) {
        const PResult result = definition.setName(name);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    definition.type = type;
    definition.format = format;
    return PE_NO_ERROR;
}

// Streams.

PResult PShaderGroup::setStreamCount(uint32_t count) {
    if (count != streamCount) {
        PShaderStreamDefinition* resized = nullptr;
        if (count != 0) {
            resized =
                (PShaderStreamDefinition*)PMemory::allocate((size_t)count * sizeof(PShaderStreamDefinition));
            if (resized == nullptr) {
                return PE_OUT_OF_MEMORY;
            }
        }
        for (uint32_t i = 0; i < count; i++) {
            new (&resized[i]) PShaderStreamDefinition();
            if (i < streamCount) {
                resized[i] = streams[i];
            }
        }
        // Dropped names go back to the string pool; a kept name moves to the new array with its
        // entry and must not be freed here.
        for (uint32_t i = count; i < streamCount; i++) {
            PStringPool::get().free((void*)streams[i].name);
        }
        PMemory::free(streams);
        streams = resized;
        streamCount = count;
    }
    PResult result = PE_NO_ERROR;
    // Shaders hear of the count after the group's own array has its new size, so one that looks
    // back at the group sees matching definitions.
    for (PShader* shader = shaders; shader != nullptr; shader = shader->nextShader) {
        const PResult told = shader->setStreamCount(count);
        result = result != PE_NO_ERROR ? result : told;
    }
    return result;
}

PResult PShaderGroup::setStreamDefinition(uint32_t index, const char* name,
                                          const PRenderDataType* renderType) {
    if (index >= streamCount) {
        return PE_OUT_OF_RANGE;
    }
    if (name == nullptr) {
        return PE_NULL_POINTER;
    }
    PShaderStreamDefinition& stream = streams[index];
    if (stream.name == nullptr || std::strcmp(stream.name, name) != 0) {
        // The copy is made before the old name is freed, so a failure leaves the stream as it was,
        // and a name that points into the old text can still be read.
        char* copy = PStringPool::get().copyText(name);
        if (copy == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        PStringPool::get().free((void*)stream.name);
        stream.name = copy;
    }
    stream.format = DATA_TYPE_NONE;
    stream.renderType = renderType;
    return PE_NO_ERROR;
}

const PShaderStreamDefinition* PShaderGroup::getStreamDefinition(uint32_t index) const {
    return index < streamCount ? &streams[index] : nullptr;
}

// Passes.

PResult PShaderGroup::setPassCount(uint32_t count) {
    // Unlike the stream and parameter counts, the pass count is not passed on to the shaders, so
    // an unchanged one has nothing to do.
    if (count == passCount) {
        return PE_NO_ERROR;
    }
    PShaderGroupPass* resized = nullptr;
    if (count != 0) {
        resized = (PShaderGroupPass*)PMemory::allocate((size_t)count * sizeof(PShaderGroupPass));
        if (resized == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
    }
    // Kept passes move with their links (pending requests included): the old array is freed below.
    for (uint32_t i = 0; i < count; i++) {
        new (&resized[i]) PShaderGroupPass(this);
        if (i < passCount) {
            resized[i].moveFrom(passes[i]);
        }
    }
    // Freeing the array does not release links, so passes beyond the new count have to give theirs
    // up first.
    for (uint32_t i = count; i < passCount; i++) {
        passes[i].releaseLinks(this);
    }
    PMemory::free(passes);
    passes = resized;
    passCount = count;
    return PE_NO_ERROR;
}

PResult PShaderGroup::copyPass(uint32_t from, uint32_t to, PLinkHandler* handler) {
    if (from >= passCount || to >= passCount) {
        return PE_OUT_OF_RANGE;
    }
    return from == to ? PE_NO_ERROR : passes[from].copyInto(&passes[to], this, handler);
}

void PShaderGroup::updatePassConfigMask() {
    // Gathered afresh, so a bit that no pass has any more drops out: masks 1 and 4 give 5, and 1
    // alone gives 1.
    passConfigUnion = 0;
    for (uint32_t i = 0; i < passCount; i++) {
        passConfigUnion |= passes[i].getPassConfigMask();
    }
}

// Parameters with the group as owner.

PResult PShaderGroup::setParameterTextureAt(uint32_t index, PTexture* texture) {
    // The group passes itself as the owner of the link, which is what the shared parameter group
    // needs to be told by each holder.
    return PShaderParameterGroup::setParameterTextureAt(index, this, texture, PLinkHandler::getDefault());
}

PResult PShaderGroup::setParameterObjectAt(uint32_t index, PShaderParameterObject* object) {
    return PShaderParameterGroup::setParameterObjectAt(index, this, object, PLinkHandler::getDefault());
}

PResult PShaderGroup::copyParametersFrom(const PShaderGroup& source) {
    return copyFrom(source, this, PLinkHandler::getDefault());
}

// Shaders.

PResult PShaderGroup::attachShader(PShader* shader) {
    if (shader == nullptr) {
        return PE_NULL_POINTER;
    }
    const PResult result = shader->setShaderGroup(this);
    // The owner decides, not the result: a shader refused by setShaderGroup is not listed, while
    // one that took the link but failed on a count is listed all the same. It then hears later
    // counts and is destroyed with the group.
    if (shader->getShaderGroup() != this) {
        return result;
    }
    // Listed once: a second push would close the list into a ring.
    for (const PShader* listed = shaders; listed != nullptr; listed = listed->nextShader) {
        if (listed == shader) {
            return result;
        }
    }
    shader->nextShader = shaders;
    shaders = shader;
    return result;
}

void PShaderGroup::unlinkShader(PShader* shader) {
    // Walks the links and not the shaders, so removing the first one needs no separate case. A
    // shader that is not on the list changes nothing.
    for (PShader** link = &shaders; *link != nullptr; link = &(*link)->nextShader) {
        if (*link == shader) {
            *link = shader->nextShader;
            shader->nextShader = nullptr;
            return;
        }
    }
}

void PShaderGroup::bringShaderToFront(const PElementType* type) {
    for (PShader** link = &shaders; *link != nullptr; link = &(*link)->nextShader) {
        PShader* shader = *link;
        // Moves just the first shader of the type and keeps the order of the rest: with A, B, C
        // and C the match, the list becomes C, A, B. A match already in front is taken out and put
        // back in the same place.
        if (shader->isA(type)) {
            *link = shader->nextShader;
            shader->nextShader = shaders;
            shaders = shader;
            return;
        }
    }
}

// Shared parameters.

// The first record of the name on the list from first; the caller holds the list's lock.
static PShaderSharedParameter* findSharedParameterIn(PShaderSharedParameter* first, const char* name) {
    for (PShaderSharedParameter* record = first; record != nullptr; record = record->next) {
        // Listed records have a name, because registerSharedParameter refuses a null one, so
        // strcmp gets text on both sides.
        if (std::strcmp(record->name, name) == 0) {
            return record;
        }
    }
    return nullptr;
}

PResult PShaderGroup::registerSharedParameter(PShaderSharedParameter* record, const char* name,
                                              PShaderParameterObject* object) {
    if (name == nullptr) {
        return PE_NULL_POINTER;
    }
    // A name marks a record as in use. Pushing a listed record again would overwrite its next link
    // and corrupt the list.
    if (record->name != nullptr) {
        return PE_ALREADY_SET;
    }
    PSpinLockScope scope(sharedParameterLock);
    // Uses the helper that takes no lock, since this method already holds it; search and insertion
    // under one lock keep two callers from both adding the same name.
    const PShaderSharedParameter* other = findSharedParameterIn(firstSharedParameter, name);
    // A record without an object does not reserve its name. The new record goes to the front of
    // the list and is therefore the one found from then on.
    if (other != nullptr && other->object != nullptr) {
        return PE_DUPLICATE_NAME;
    }
    // The pointer is stored, not the text, so the caller's name must stay valid as long as the
    // record is listed.
    record->name = name;
    record->object = object;
    record->next = firstSharedParameter;
    firstSharedParameter = record;
    return PE_NO_ERROR;
}

void PShaderGroup::unregisterSharedParameter(PShaderSharedParameter* record) {
    PSpinLockScope scope(sharedParameterLock);
    for (PShaderSharedParameter** link = &firstSharedParameter; *link != nullptr; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            record->next = nullptr;
            return;
        }
    }
}

// A record left on the list after its object has gone would bind every group loaded later to freed memory.
void PShaderGroup::releaseSharedParametersOf(const PShaderParameterObject* object) {
    PSpinLockScope scope(sharedParameterLock);
    for (PShaderSharedParameter** link = &firstSharedParameter; *link != nullptr;) {
        PShaderSharedParameter* record = *link;
        // Several records may name the same object, so the walk goes on after a match. The link is
        // not advanced then, because it already leads to the following record. Resetting the
        // record clears its name, which lets it be registered again.
        if (record->object == object) {
            *link = record->next;
            *record = PShaderSharedParameter();
        } else {
            link = &record->next;
        }
    }
}

void PShaderGroup::clearSharedParameters() {
    PSpinLockScope scope(sharedParameterLock);
    while (PShaderSharedParameter* record = firstSharedParameter) {
        // The head moves on first, since resetting the record wipes its next link.
        firstSharedParameter = record->next;
        *record = PShaderSharedParameter();
    }
}

PShaderSharedParameter* PShaderGroup::findSharedParameter(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    PSpinLockScope scope(sharedParameterLock);
    return findSharedParameterIn(firstSharedParameter, name);
}

// Links the parameter to the shared object of its name; the definition takes the object's type and format.
void PShaderGroup::bindSharedParameter(uint32_t index) {
    PShaderParameterDefinition& definition = definitions[index];
    // A parameter without a name or without a registered object is left as it is, which is not an
    // error.
    const PShaderSharedParameter* shared = findSharedParameter(definition.name);
    if (shared == nullptr || shared->object == nullptr) {
        return;
    }
    // The type and format change only once the link has been accepted, so a refused object does
    // not leave a definition describing a value it does not have.
    if (setParameterObjectAt(index, shared->object) == PE_NO_ERROR) {
        definition.type = shared->object->type;
        definition.format = shared->object->format;
    }
}

PResult PShaderGroup::fixup() {
    for (uint32_t i = 0; i < definitionCount && i < getParameterCount(); i++) {
        // Custom parameters are fed by a custom source and not by a shared object, so they are
        // passed over even if their name is registered.
        if (definitions[i].type != SHADER_PARAMETER_CUSTOM) {
            bindSharedParameter(i);
        }
    }
    return PE_NO_ERROR;
}

// Definitions from the programs.

namespace {

// The text after the last '.' of a stream name ("IN.position" -> "position").
const char* shortStreamName(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr ? dot + 1 : name;
}

bool sameParameter(const PShaderParameterDefinition& a, const PShaderParameterDefinition& b) {
    // If either has a name, the names alone decide: two parameters called "diffuse" are the same
    // even when their types differ, and a named one never equals a nameless one. Type and format
    // count only between two nameless ones.
    if (a.name != nullptr || b.name != nullptr) {
        return a.name != nullptr && b.name != nullptr && std::strcmp(a.name, b.name) == 0;
    }
    return a.type == b.type && a.format == b.format;
}

} // namespace

// Each pass's vertex program, or its fragment program when it has none.
PResult PShaderGroup::addStreamDefinitions() {
    for (uint32_t p = 0; p < passCount; p++) {
        const PShaderProgram* program = passes[p].getVertexProgram() != nullptr
                                            ? passes[p].getVertexProgram()
                                            : passes[p].getFragmentProgram();
        // A pass without a program, or with one that an earlier pass already used, has nothing to
        // add. Starting as seen also keeps the loop below from following a null program.
        bool seen = program == nullptr;
        for (uint32_t q = 0; q < p && !seen; q++) {
            const PShaderProgram* earlier = passes[q].getVertexProgram() != nullptr
                                                ? passes[q].getVertexProgram()
                                                : passes[q].getFragmentProgram();
            seen = earlier == program;
        }
        for (uint32_t b = 0; !seen && b < program->getCodeCount(); b++) {
            const PShaderProgramCode* code = program->getCode(b);
            for (uint32_t s = 0; s < code->getStreamCount(); s++) {
                const char* name = code->getStreamName(s);
                const PRenderDataType* renderType = code->getStreamRenderType(s);
                // Name and render type together identify a stream, so one that lacks either cannot
                // be matched and is skipped.
                if (name == nullptr || renderType == nullptr) {
                    continue;
                }
                const char* shortName = shortStreamName(name);
                bool present = false;
                for (uint32_t d = 0; d < streamCount && !present; d++) {
                    // "IN.position" and "position" are one stream if the render type is the same;
                    // with another render type the second is added as a stream of its own.
                    present = streams[d].renderType == renderType && streams[d].name != nullptr &&
                              std::strcmp(shortStreamName(streams[d].name), shortName) == 0;
                }
                if (present) {
                    continue;
                }
                // Growing by one keeps the existing streams and their indices, and leaves the new
                // entry at streamCount - 1. An error ends the search but keeps the streams added
                // so far.
                PResult result = setStreamCount(streamCount + 1);
                if (result == PE_NO_ERROR) {
                    result = setStreamDefinition(streamCount - 1, shortName, renderType);
                }
                if (result != PE_NO_ERROR) {
                    return result;
                }
            }
        }
    }
    return PE_NO_ERROR;
}

// Both programs of each pass, the vertex program first.
PResult PShaderGroup::addParameterDefinitions() {
    // One index runs over both programs: n / 2 is the pass and an even n means its vertex program,
    // so with two passes n = 3 is the fragment program of pass 1.
    for (uint32_t n = 0; n < 2 * passCount; n++) {
        const PShaderGroupPass& pass = passes[n / 2];
        const PShaderProgram* program = n % 2 == 0 ? pass.getVertexProgram() : pass.getFragmentProgram();
        bool seen = program == nullptr;
        // Looks through the programs already visited, whichever kind they were, so a program used
        // by several passes is read once.
        for (uint32_t m = 0; m < n && !seen; m++) {
            const PShaderGroupPass& earlier = passes[m / 2];
            seen = (m % 2 == 0 ? earlier.getVertexProgram() : earlier.getFragmentProgram()) == program;
        }
        for (uint32_t b = 0; !seen && b < program->getCodeCount(); b++) {
            const PShaderProgramCode* code = program->getCode(b);
            for (uint32_t i = 0; i < code->getParameterCount(); i++) {
                const PShaderParameterDefinition* wanted = code->getParameterDefinition(i);
                bool present = false;
                for (uint32_t d = 0; d < definitionCount && !present; d++) {
                    present = sameParameter(definitions[d], *wanted);
                }
                if (present) {
                    continue;
                }
                // The growth goes through the group's own method, so the parameter values and the
                // listed shaders follow with each added definition. It replaces the definitions
                // array, so references taken before it no longer hold.
                PResult result = setParameterCount(definitionCount + 1);
                PShaderParameterDefinition& added = definitions[definitionCount - 1];
                if (result == PE_NO_ERROR) {
                    result = added.setName(wanted->name);
                }
                if (result != PE_NO_ERROR) {
                    return result;
                }
                added.type = wanted->type;
                added.format = wanted->format;
            }
        }
    }
    return PE_NO_ERROR;
}

PResult PShaderGroup::mergeProgramDefinitions() {
    // The parameters are added even if the streams failed; the stream error is then the one
    // reported. Unlike buildDefinitions, this binds nothing and leaves the sort priority alone.
    const PResult result = addStreamDefinitions();
    const PResult parameters = addParameterDefinitions();
    return result != PE_NO_ERROR ? result : parameters;
}

PResult PShaderGroup::buildDefinitions() {
    const PResult result = addStreamDefinitions();
    if (addParameterDefinitions() == PE_NO_ERROR) {
        // Binding waits until the definitions are complete, because adding one replaces the array.
        // A custom source is looked up only for a parameter that has no value yet, so one set
        // earlier is kept.
        for (uint32_t i = 0; i < definitionCount && i < getParameterCount(); i++) {
            if (definitions[i].type != SHADER_PARAMETER_CUSTOM) {
                bindSharedParameter(i);
            } else if (findParameterValue(i) == nullptr) {
                PShaderParameterCustomSource* source =
                    PShaderParameterCustomSource::find(definitions[i].name);
                if (source != nullptr) {
                    // Bound where it can be, as the shared parameters are: without a value to hold the
                    // source, the parameter stays one that nothing feeds.
                    (void)setParameterCustom(i, source);
                }
            }
        }
    }
    // The fragment program's id moves the whole priority, its top four bits included.
    for (uint32_t p = 0; p < passCount; p++) {
        const PShaderProgram* fragment = passes[p].getFragmentProgram();
        if (fragment != nullptr) {
            // The hashes are combined by exclusive or, so the order of the passes does not matter
            // and the same id met twice cancels out, whether through two passes or a second call.
            defaultRenderSortPriority ^= hashName(fragment->getID(), NAME_HASH_SEED, 0);
        }
    }
    return result;
}

// Creation.

PShaderGroup* PShaderGroup::create(PDatabase* database, const char* id, PResult* result) {
    return database->createObject<PShaderGroup>(id, result);
}

PShaderGroup* Extra::createShaderGroup(PShaderProgram* vertexProgram, PShaderProgram* fragmentProgram,
                                       PDatabase* database, const char* id, PResult* result) {
    // Held by an owner until the end, so a failure in a later step destroys the half-made group;
    // release hands it to the caller on success.
    POwner<PShaderGroup> group(PShaderGroup::create(database, id, result));
    if (group == nullptr) {
        return nullptr;
    }
    PLinkHandler* handler = PLinkHandler::getDefault();
    PResult made = group->setPassCount(1);
    PShaderGroupPass* pass = group->getPass(0);
    if (made == PE_NO_ERROR && pass == nullptr) {
        made = PE_OUT_OF_RANGE;
    }
    if (made == PE_NO_ERROR) {
        // Both programs have to be in place before buildDefinitions, which reads the streams and
        // parameters from them.
        made = pass->setVertexProgram(group.get(), vertexProgram, handler);
    }
    if (made == PE_NO_ERROR) {
        made = pass->setFragmentProgram(group.get(), fragmentProgram, handler);
    }
    if (made == PE_NO_ERROR) {
        made = group->buildDefinitions();
    }
    setResult(result, made);
    return made == PE_NO_ERROR ? group.release() : nullptr;
}

// The default groups.

namespace {

struct DefaultStream {
    const char* name;
    const PRenderDataType* renderType;
};

// One row of the table below. The two flags decide which streams and which parameter
// fillDefaultGroup sets up.
struct DefaultGroupRecipe {
    const char* id;
    uint32_t streamCount;
    bool prelit;   // a "Color" stream
    bool textured; // a "TexCoord" stream and the "texture" parameter
    uint8_t instancesRequireSorting;
    uint32_t priority;
};

// The position of a row is the index that getDefault takes, so reordering rows changes which group
// a caller receives.
const DefaultGroupRecipe DEFAULT_GROUPS[PShaderGroup::DEFAULT_GROUP_COUNT] = {
    {"DefaultUntexturedShader", 1, false, false, 0, 0x20000000u},
    {"DefaultPrelitUntexturedShader", 2, true, false, 0, 0x40000000u},
    {"DefaultTexturedShader", 2, false, true, 0, 0x60000000u},
    {"DefaultPrelitTexturedShader", 3, true, true, 0, 0xA0000000u},
    {"DefaultTexturedWithTransparencyShader", 2, false, true, 1, 0x80000000u},
    {"DefaultPrelitTexturedWithTransparencyShader", 3, true, true, 1, 0xC0000000u},
};

PResult fillDefaultGroup(PShaderGroup* group, const DefaultGroupRecipe& recipe) {
    // "ScreenVertex" is stream 0 in each default group, and the optional streams follow in a fixed
    // order. "Color" is therefore stream 1 in a prelit group without texture and stream 2 in one
    // with it.
    DefaultStream streams[3] = {{"ScreenVertex", &PRenderDataType::screenVertex}};
    uint32_t count = 1;
    if (recipe.textured) {
        streams[count++] = {"TexCoord", &PRenderDataType::st};
    }
    if (recipe.prelit) {
        streams[count++] = {"Color", &PRenderDataType::color};
    }
    PResult result = group->setPassCount(1);
    if (result == PE_NO_ERROR) {
        result = group->setStreamCount(count);
    }
    for (uint32_t i = 0; i < count && result == PE_NO_ERROR; i++) {
        result = group->setStreamDefinition(i, streams[i].name, streams[i].renderType);
    }
    // A textured group gets the "texture" parameter and a plain one a "diffuse" constant of 0.5 in
    // its four components. A prelit group without texture takes its colour from the "Color" stream
    // and has no parameter.
    if (result == PE_NO_ERROR && recipe.textured) {
        result = group->setParameterCount(1);
        if (result == PE_NO_ERROR) {
            result = group->setParameterDefinition(0, "texture", SHADER_PARAMETER_TEXTURE, DATA_TYPE_NONE);
        }
    } else if (result == PE_NO_ERROR && !recipe.prelit) {
        static const float grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        result = group->setParameterCount(1);
        if (result == PE_NO_ERROR) {
            result = group->setParameterDefinition(0, "diffuse", SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT4);
        }
        if (result == PE_NO_ERROR) {
            result = group->setParameterVectorAt(0, grey);
        }
    }
    group->setInstancesRequireSorting(recipe.instancesRequireSorting != 0);
    group->setDefaultRenderSortPriority(recipe.priority);
    return result;
}

} // namespace

PResult PShaderGroup::initialiseDefaults() {
    // The database stays locked while the groups are made, including the destruction of one that
    // failed, and is unlocked after the loop. If the lock is not obtained, the table is left as it
    // was.
    PDatabase* database = PLinkResolver::lockDatabase(PDatabase::getInternalDatabase(), false);
    if (database == nullptr) {
        return PE_RESOURCE_UNAVAILABLE;
    }
    for (uint32_t i = 0; i < DEFAULT_GROUP_COUNT; i++) {
        POwner<PShaderGroup> group(create(database, DEFAULT_GROUPS[i].id, nullptr));
        if (group != nullptr && fillDefaultGroup(group.get(), DEFAULT_GROUPS[i]) != PE_NO_ERROR) {
            group.reset(); // a group that cannot be made stays out of the table
        }
        // A group that failed stores null here while the loop goes on and the method still answers
        // PE_NO_ERROR, so callers of getDefault have to expect null.
        defaultGroups[i] = group.release();
    }
    database->unlock();
    return PE_NO_ERROR;
}

PShaderGroup* PShaderGroup::getDefault(uint32_t index) {
    // Null for an index past the table as well as for an empty entry.
    return index < DEFAULT_GROUP_COUNT ? defaultGroups[index] : nullptr;
}

void PShaderGroup::clearDefaults() {
    // Forgets the pointers without destroying the groups, which were created in the internal
    // database. Afterwards getDefault answers null until initialiseDefaults runs again.
    for (PShaderGroup*& group : defaultGroups) {
        group = nullptr;
    }
}

} // namespace VRDX
