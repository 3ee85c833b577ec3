/*
 * Loads a scene file into an asset entry and readies it for use. The path is checked first, then
 * the database is loaded and, under its write lock, its textures and shader groups are prepared
 * before the scene graph is searched. The entry ends up pointing at a bundle node, which marks it
 * as a character with counted head and body variants, or else at the scene's root. The node
 * pointer is taken from the database, so the two are reset together.
 */
#include "game/core/assets/cAssetEntry.h"

#include <cstdio>
#include <cstring>

#include "engine/core/base/PError.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/scene/nodes/PJointNode.h"
#include "engine/scene/tools/PSceneTools.h"
#include "game/core/engine/cGameTraversals.h"

using namespace VRDX;

namespace {

// The shader parameters every group gives up to the shared ones of the game.
const char* const SHARED_PARAMETERS[] = {"t", "time", "falloffAmount"};

// Automatic binding is switched on only for a texture with at least one image block that holds
// data; one with none keeps its setting.
void PrepareTextures(PDatabase* database) {
    for (PDatabase::TypeIterator it(database, &PTexture::staticType); it.get() != nullptr; it.next()) {
        PTexture* texture = static_cast<PTexture*>(it.get());
        texture->setAutomipmap(false);
        texture->updateMipmapLevelCount();
        for (uint32_t i = 0; i < texture->getImageBlockCount(); ++i) {
            const PTextureImageBlock* block = texture->getImageBlock(i);
            if (block->data != nullptr && block->size != 0) {
                texture->setAutomaticBind(true);
                break;
            }
        }
    }
}

void PrepareShaderGroups(PDatabase* database) {
    for (PDatabase::TypeIterator it(database, &PShaderGroup::staticType); it.get() != nullptr; it.next()) {
        PShaderGroup* group = static_cast<PShaderGroup*>(it.get());
        for (const char* name : SHARED_PARAMETERS) {
            (void)group->clearParameter(name, group);      // a group without the parameter has nothing to clear
        }
        // The rebuild comes after the clearing so that the definitions reflect the reduced
        // parameters. A failure is printed and the remaining groups are still handled.
        const PResult built = group->buildDefinitions();
        if (built != PE_NO_ERROR) {
            VRDX::printf("Shader group \"%s\" was not rebuilt: %s\n", group->getID() != nullptr ? group->getID() : "",
                         PError::getErrorString(built));
        }
    }
}

// How many of "<prefix>0", "<prefix>1", ... are nodes of the database, up to the first that is not.
int32_t CountVariants(PDatabase* database, const char* prefix) {
    // With Head0, Head1 and Head3 present the answer is 2, since the gap at Head2 ends the count;
    // without Head0 it is 0.
    int32_t count = 0;
    for (;;) {
        char name[32];
        std::snprintf(name, sizeof(name), "%s%d", prefix, (int)count);
        if (castTo<PNode>(database->findObject(name)) == nullptr) {
            return count;
        }
        ++count;
    }
}

} // namespace

// Unlike a failed Load, this also resets loadClass, which Load never touches.
void cAssetEntry::Clear() {
    path[0] = 0;
    loadClass = 0;
    database = 0;
    node = nullptr;
    character = 0;
    headCount = 0;
    bodyCount = 0;
}

bool cAssetEntry::Load(const char* name, bool quiet) {
    database = 0;
    node = nullptr;
    character = 0;
    headCount = 0;
    bodyCount = 0;
    // The limit leaves room for the terminating zero: a name of PATH_SIZE - 1 characters fits, one
    // of PATH_SIZE is refused and leaves the path empty.
    if (name == nullptr || std::strlen(name) >= (size_t)PATH_SIZE) {
        path[0] = 0;
        if (!quiet) {
            VRDX::printf("Scene \"%.64s...\" not loaded: the name is longer than %d characters\n",
                         name != nullptr ? name : "", PATH_SIZE - 1);
        }
        return false;
    }
    // The caller may pass the entry's own path to load it again, and memmove also copes with a
    // name that points inside it.
    if (name != path) {
        std::memmove(path, name, std::strlen(name) + 1);
    }
    if (!cAssetPath::IsOpenable(path)) {
        if (!quiet) {
            VRDX::printf("Scene \"%s\" not loaded: the name leaves the game's folder\n", path);
        }
        return false;
    }
    PDatabaseKey id = 0;
    const PResult loaded = loadDatabase(path, &id, false, true);
    // The id decides, not the result code, because a load can report an error and still yield a
    // usable database.
    if (id == 0) {
        if (!quiet) {
            VRDX::printf("Scene \"%s\" not loaded: %s\n", path, PError::getErrorString(loaded));
        }
        return false;
    }
    // PE_DUPLICATE_NAME: a file of that name is loaded already and its database answers. A link that
    // failed keeps the database, without the fix-ups of what links to it.
    database = id;
    PDatabaseWriteLock lock(id, false);
    PDatabase* scene = lock.get();
    if (scene == nullptr) {
        database = 0;
        return false;
    }
    PrepareTextures(scene);
    PrepareShaderGroups(scene);
    PNode* root = Extra::getFirstRootNode(scene);
    // A database without a root node still counts as loaded, so callers can get true with a null
    // node.
    if (root == nullptr) {
        return true;
    }
    root->updateWorldMatrix();
    cFindNodeOfTypeTraversal findBundle(&PBundleNode::staticType);
    (void)findBundle.traverse(root);
    if (findBundle.result != nullptr) {
        node = findBundle.result;
        character = 1;
        headCount = CountVariants(scene, "Head");
        bodyCount = CountVariants(scene, "Body");
    } else {
        node = root;
    }
    return true;
}
