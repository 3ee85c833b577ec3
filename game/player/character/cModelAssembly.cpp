// The assembly of a character model: variant parts, clone, named nodes, textures, clips and networks.

#include <cstdio>

#include "engine/core/base/PError.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PUniqueName.h"
#include "engine/core/platform/POwner.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/nodes/PSkinNode.h"
#include "engine/scene/nodes/PCompileNode.h"
#include "engine/scene/nodes/PNode.h"
#include "game/core/assets/cAssetEntry.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/engine/cDatabaseCloner.h"
#include "game/player/character/cCharacterBuilds.h"
#include "game/player/character/cModelInstance.h"

using namespace VRDX;

namespace {

// The position in this table is the index into mpNamedNodes, which other code reads by NODE_
// constants, so entries must not be reordered. "B_GatG_MussleFlash" stands at 9 and at 30, and
// both entries lead to the same node.
const char* const NAMED_NODES[cModelInstance::NAMED_NODE_COUNT] = {
    "Z_Head",          "MP_Wrist_R",          "MP_Waist",           "MP_Spine01",          "MP_Waist_Spine",
    "Z_Waist",         "Z_Spine01",           "B_Pis_MussFlash",    "B_ShoG_Barells05",    "B_GatG_MussleFlash",
    "FlameSpawner",    "B_DanceGun_Phono_02", "Z_Chest",            "Z_Neck",              "Z_Knee_R",
    "Z_Knee_L",        "Z_Elbow_R",           "Z_Elbow_L",          "B_LawM_Blood",        "B_LawM_Rotor",
    "B_ChaS_Teeth02",  "B_BasB_Plnk_Shaft01", "B_BasB_Plnk_Shaft02", "B_BasB_Plnk_Shaft03", "B_ShoG_Smoke",
    "B_GatG_Smoke",    "B_Pis_Barrell08",     "B_Uzi_MuzzleFlash",  "B_ChaS_Engine",       "B_LawM_Engine",
    "B_GatG_MussleFlash", "B_BrainGun_Sucker_03", "MP_Hair01",      "Z_Wrist_R",           "Z_Wrist_L",
    "MP_Toe_L",        "MP_Toe_R",            "MP_Wrist_L",         "MP_LowArm_Roll01_L",  "MP_LowArm_Roll01_R",
    "MP_Shoulder_L",   "MP_Shoulder_R",       "MP_Hip_L",           "MP_Hip_R",            "MP_Knee_L",
    "MP_Knee_R",       "BD_Knee_R",           "BD_Elbow_R",         "BD_Wrist_R",          "BD_Head",
    "BD_Waist",        "BD_Chest",            "BD_Elbow_L",         "BD_Wrist_L",          "BD_Knee_L",
};

// At most this many variants of each part are looked at; an asset row counting more is cut.
constexpr int32_t VARIANT_LIMIT = 32;

// An object of the database by a formatted id, when it is of the type.
template <typename T> T* FindFormatted(PDatabase* database, const char* format, int32_t n) {
    char id[64];
    std::snprintf(id, sizeof(id), format, (int)n);
    // Format "Body%d" with 2 looks up "Body2". A missing object or one of another type gives null.
    return castTo<T>(database->findObject(id));
}

// The variant parts not chosen, taken from their parents while the clone is made.
struct cDetachedParts {
    // Pick is called for three kinds (heads, bodies, legs) and detaches at most VARIANT_LIMIT
    // parts in each, so 96 entries are enough. A fourth kind needs a larger array.
    PNode* nodes[3 * VARIANT_LIMIT];
    PNode* parents[3 * VARIANT_LIMIT];
    int32_t count = 0;

    // The chosen part of the kind, the others detached.
    PSkinNode* Pick(PDatabase* asset, const char* format, int32_t variants, int32_t chosen) {
        PSkinNode* picked = nullptr;
        // With 3 variants and 1 chosen, parts 0 and 2 are detached and part 1 is returned. A
        // choice outside the range detaches them all and returns null.
        for (int32_t i = 0; i < variants && i < VARIANT_LIMIT; ++i) {
            PSkinNode* part = FindFormatted<PSkinNode>(asset, format, i);
            if (part == nullptr) {
                continue;
            }
            if (i == chosen) {
                picked = part;
                continue;
            }
            PNode* parent = part->getParent();
            // Only a part that was really removed is recorded, so Restore does not add a part that
            // never left its parent.
            if (parent != nullptr && parent->removeChild(part)) {
                nodes[count] = part;
                parents[count] = parent;
                ++count;
            }
        }
        return picked;
    }

    // Every part back under its parent (at the head of its children).
    void Restore() {
        for (int32_t i = 0; i < count; ++i) {
            if (parents[i]->addChild(nodes[i]) != PE_NO_ERROR) {
                VRDX::printf("Character part \"%s\" was not put back\n", nodes[i]->getID());
            }
        }
        // Emptied so that a second Restore does nothing.
        count = 0;
    }
};

PNode* CloneOf(const cDatabaseCloner& cloner, const PObject* object) {
    return object != nullptr ? castTo<PNode>(cloner.findClone(object)) : nullptr;
}

} // namespace

const char* cModelInstance::NamedNodeName(int32_t index) {
    return index >= 0 && index < NAMED_NODE_COUNT ? NAMED_NODES[index] : nullptr;
}

bool cModelInstance::Assemble(cRenderList& renderList, const char* clipList, size_t size, int32_t headVariant,
                              int32_t bodyVariant, cCharacterBuilds* builds) {
    const cAssetEntry* row = GetAsset();
    bool cut = false;
    // The records go into the shared builds object, and the next assembly overwrites them.
    // ResetAnimChannels copies what the model needs into its own tables before this call ends.
    const int32_t clipCount = cClipList::Parse(clipList, size, builds->clips, &cut);
    if (cut) {
        VRDX::printf("Clip list of \"%s\" cut: more than %d lines, or a name over %d bytes\n",
                     row != nullptr ? row->path : "", (int)cClipList::CAPACITY, (int)cClipRecord::NAME_SIZE - 1);
    }
    if (row == nullptr || row->node == nullptr || row->database == 0) {
        return false;
    }
    // Both locks are held until AssembleLocked returns, because it takes parts out of the asset's
    // own tree for a while and others must not see the tree in that state.
    PDatabaseWriteLock sceneLock(renderList.GetDatabase(), false);
    PDatabaseWriteLock assetLock(row->database, false);
    if (sceneLock.get() == nullptr || assetLock.get() == nullptr) {
        VRDX::printf("Character \"%s\" not assembled: its %s database could not be locked\n", row->path,
                     sceneLock.get() == nullptr ? "scene" : "asset");
        return false;
    }
    return AssembleLocked(sceneLock.get(), assetLock.get(), builds->clips, clipCount, headVariant, bodyVariant,
                          builds);
}

bool cModelInstance::AssembleLocked(PDatabase* scene, PDatabase* asset, const cClipRecord* clips, int32_t clipCount,
                                    int32_t headVariant, int32_t bodyVariant, cCharacterBuilds* builds) {
    const cAssetEntry* row = GetAsset();
    // From the first Pick on, each way out of this method has to pass a Restore, or the asset
    // would lose its other variants for later characters.
    cDetachedParts detached;
    PSkinNode* head = detached.Pick(asset, "Head%d", row->headCount, headVariant);
    PSkinNode* body = detached.Pick(asset, "Body%d", row->bodyCount, bodyVariant);
    // Legs have no count or choice of their own; they follow the body variant.
    PSkinNode* legs = detached.Pick(asset, "Legs%d", row->bodyCount, bodyVariant);
    PSkinNode* belt = nullptr;
    PSkinNode* vest = nullptr;
    // The belt and vest are looked up only for characters with body variants. They are disabled in
    // the asset before the clone is made, so the copies are taken from disabled nodes.
    if (row->bodyCount >= 1) {
        belt = castTo<PSkinNode>(asset->findObject("ExplosiveBelt"));
        vest = castTo<PSkinNode>(asset->findObject("ToughVest"));
        for (PSkinNode* attachment : {belt, vest}) {
            if (attachment != nullptr) {
                (void)attachment->setEnabled(false);
            }
        }
    }

    cDatabaseCloner cloner(asset, scene);
    PResult result = PE_NO_ERROR;
    // The owner holds the copy until its release further down, so the failing exit below does not
    // leave it in the scene.
    POwner<PObject> copy(PDatabase::cloneObject(row->node, scene, &cloner, &result));
    PNode* root = castTo<PNode>(copy.get());
    if (root == nullptr) {
        detached.Restore();
        // When a copy was made but is no node, result still reads PE_NO_ERROR, so the wrong type
        // error is printed in its place.
        VRDX::printf("Character \"%s\" not assembled: %s\n", row->path,
                     PError::getErrorString(result != PE_NO_ERROR ? result : PE_WRONG_TYPE));
        return false;
    }
    PUniqueName compileName(scene, "CompileNode");
    PCompileNode* compile =
        compileName.getName() != nullptr ? scene->createObject<PCompileNode>(compileName.getName(), &result) : nullptr;
    if (compile != nullptr && compile->addChild(root) != PE_NO_ERROR) {
        VRDX::printf("Character \"%s\": its clone is not under its compile node\n", row->path);
    }
    result = cloner.run();
    // An incomplete clone is reported and the assembly goes on with what there is.
    if (result != PE_NO_ERROR) {
        VRDX::printf("Character \"%s\": its clone was not completed: %s\n", row->path, PError::getErrorString(result));
    }
    (void)copy.release();
    // The parts go back once the cloner has run, so that they stay out of the tree for all of the
    // cloning.
    detached.Restore();

    PMatrix4 local = root->getLocalMatrix();
    // Column 3 is the translation: a root standing at (5, 0, 2) in the asset starts at its
    // parent's origin, with rotation and scale kept.
    local.setCol(3, PVector4(0.0f, 0.0f, 0.0f, 1.0f));
    root->setLocalMatrix(local);
    SetNode(root);
    // The compile node becomes the holder only if the root really hangs below it, as addChild may
    // have failed.
    if (compile != nullptr && root->getParent() == compile) {
        SetHolder(compile);
    }
    mpCompileNode = compile;

    // head, body and the others are nodes of the asset; the model must keep their copies in the
    // scene. A part that was not found stays null.
    mpHead = CloneOf(cloner, head);
    mpBody = CloneOf(cloner, body);
    mpLegs = CloneOf(cloner, legs);
    mpBelt = CloneOf(cloner, belt);
    mpVest = CloneOf(cloner, vest);
    mHeadVariant = headVariant;
    mBodyVariant = bodyVariant;

    // The textures are taken from the asset itself and are not cloned, so they are shared by the
    // characters made from it.
    mpHeadColour = mpHead != nullptr ? FindFormatted<PTexture>(asset, "TEX_Head%d_diffuse", headVariant) : nullptr;
    mpBodyColour = nullptr;
    mpBodyDisintegration = nullptr;
    if (mpBody != nullptr) {
        mpBodyColour = FindFormatted<PTexture>(asset, "TEX_Body%d_diffuse", bodyVariant);
        // Body 0's texture serves all body variants here, and further down the head as well.
        mpBodyDisintegration = castTo<PTexture>(asset->findObject("TEX_Body0_disintegration"));
    }
    // The fallback for assets whose body texture is not numbered, or that have no body part.
    if (mpBodyColour == nullptr) {
        mpBodyColour = castTo<PTexture>(asset->findObject("Player_Diffuse"));
    }
    mpHeadDisintegration = mpBodyDisintegration;
    mLooks.skinA = FindFormatted<PTexture>(asset, "TEX_Body%d_skinA", bodyVariant);
    mLooks.skinB = FindFormatted<PTexture>(asset, "TEX_Body%d_skinB", bodyVariant);
    mLooks.burntHead = FindFormatted<PTexture>(asset, "TEX_Head%d_burnt", headVariant);
    mLooks.burntBody = FindFormatted<PTexture>(asset, "TEX_Body%d_burnt", bodyVariant);
    mLooks.diseasedHead = FindFormatted<PTexture>(asset, "TEX_Head%d_diseased", headVariant);
    mLooks.diseasedBody = FindFormatted<PTexture>(asset, "TEX_Body%d_diseased", bodyVariant);

    for (int32_t i = 0; i < NAMED_NODE_COUNT; ++i) {
        // The names are looked up in the asset and then mapped to this model's copy. A search in
        // the scene could meet the nodes of another character.
        mpNamedNodes[i] = CloneOf(cloner, asset->findObject(NAMED_NODES[i]));
    }

    // Has to come before the network build, which reads the clip tables and databases set here and
    // fills the materials cleared here.
    ResetAnimChannels(asset, scene, clips, clipCount);
    return BuildAnimationNetwork(builds);
}

void cModelInstance::ResetAnimChannels(PDatabase* animationDatabase, PDatabase* sceneDatabase,
                                       const cClipRecord* clips, int32_t clipCount) {
    for (cNetwork& network : mNetworks) {
        network = cNetwork{};
        for (cAnimChannel& channel : network.channels) {
            channel.Reset();
            channel.mCurrentWeight = 0.0f;
            channel.mSpare = 0.0f;
        }
    }
    mNetworkCount = 0;
    mpAnimationDatabase = animationDatabase;
    mpSceneDatabase = sceneDatabase;
    if (clips == nullptr || clipCount < 0) {
        clipCount = 0;
    }
    mClipCount = clipCount < CLIP_CAPACITY ? clipCount : CLIP_CAPACITY;
    for (int32_t i = 0; i < CLIP_CAPACITY; ++i) {
        // Entries past the count are zeroed, so a reused model keeps no clips of its former
        // character.
        if (i >= mClipCount) {
            mClipStart[i] = mClipLength[i] = mNaturalSpeed[i] = 0.0f;
            continue;
        }
        // Frames 30 to 75 give a start of 1.0 and a length of 1.5 seconds; a value of 3.0 then
        // gives a natural speed of 2.0.
        const double start = clips[i].startFrame / 30.0;
        const float length = (float)(clips[i].endFrame / 30.0 - start);
        mClipStart[i] = (float)start;
        // A clip that ends before it starts gets length 0, and the test on the next line keeps the
        // division from a zero length.
        mClipLength[i] = length > 0.0f ? length : 0.0f;
        mNaturalSpeed[i] = mClipLength[i] > 0.0f ? clips[i].value / mClipLength[i] : 0.0f;
    }
    mOneShotDominant = false;
    mOneShotWeight[0] = mOneShotWeight[1] = 0.0f;
    ClearMaterials();
}
