#pragma once

#include <cstdint>

#include "engine/core/database/PDatabase.h"
#include "engine/core/platform/PArray.h"
#include "engine/scene/math/PTransform3.h"

namespace VRDX {
class PAnimationController;
class PAnimationNetworkInstanceSimpleHierarchy;
class PAnimationOrvTargetBlenderController;
class PAnimationTargetBlenderController;
class PNode;
class PShaderInstance;
class PTexture;
class PTimeController;
class PTimeScaleOffsetController;
} // namespace VRDX

struct cAssetEntry;
class cRenderList;

/*
===============================================================================

    cModelItem

    What every ready-made copy of a model has: the root node of its copy
    in the game's scene database (null when the asset gave nothing to
    copy), the asset row it was made from, and its materials: the shader
    instances whose parameters the game writes per model, in a list of
    fixed capacity (6 for a pooled model, 16 for the other two kinds).

    Three kinds, each a separate class (no run-time type information; a
    pool knows the kind of its items):

        cPooledModel    a plain clone of an asset's node (cloned with
                        cDatabaseCloner: own nodes and shader instances)
        cStreamedModel  an instance of the asset's scene with its
                        animation network
        cModelInstance  a character assembled from head and body
                        variants: a class of the player subsystem, which
                        makes the pools' character items
                        (cCharacterModelsRole::MakeCharacter)

    Setters write a named parameter into every material, from the first
    to the last; the engine's refusal (a material without that parameter,
    or of another type) is ignored. A model without materials is left
    alone.

        SetFireAmount (amount)             "fireAmount"
        SetAmbientColour (r, g, b)         "AmbiColor" = (r, g, b, 1.0)
        SetFadeOutAmount (amount)          "fadeOutAmount"
        SetDisintegrateAmount (amount)     "fDisintegrateAmt"
        SetFadeOutTimes (start, end)       "fadeOutStartTime", then
                                           "fadeOutEndTime"

    SetSamplerTexture (sampler, node, texture) sets a texture parameter
    ("ColorSampler", "DisintegrationLookupSampler") on every material, or,
    when a node is given, on the shader instance of every render instance
    of the drawing nodes below it (SetNodeSamplerTexture: that walk only);
    each changed material's sort key is refreshed.

    GetTransform answers the node's local matrix as a 3 x 4 transform and
    SetTransform stores one there (nothing without a node).

    An item's node may hang under a holder made for it (a character's
    compile node, which hands the posing of its subtree to the workers).
    The holder is what joins and leaves the scene: GetSceneNode answers
    it, or the node when there is none, and Detach, the render list
    entries of a model placed on its own and ReleaseClone take that node,
    so that the node stays below its holder. A model hung below another
    model's node is placed by its own node. SetNode forgets the holder.

    BuildMaterialList fills an empty list: the shader instance of every
    render instance of every drawing node (VISIBLERENDERNODE and the kinds
    under it) below the node, each once, in walk order, until the list is
    full; a list that holds anything already is kept.

    ReleaseClone takes the scene node out of the render list and out of
    the scene and deletes it with its subtree; each material of the clone in
    the scene database that nothing links to any more (the clone's own
    shader instances) goes with it: counted through the link records when
    the engine's link tracking is on and complete, otherwise by the render
    instances left in the scene (the only links to a shader instance).
    Its links held the asset's database, which can be unloaded only
    once they are gone. The item is then empty. Its two halves release
    many clones at once (a level's cells): TakeOutClone for each item
    (the node deleted, its materials added to the list), then one
    DeleteUnusedMaterials over the list, which walks each database's
    render instances once for all of them.

        cPooledModel* model = (cPooledModel*)pool.Pop();
        model->SetAmbientColour(0.2f, 0.2f, 0.3f);

===============================================================================
*/
class cModelItem {
public:
    VRDX::PNode* GetNode() const { return mpNode; }
    VRDX::PNode* GetSceneNode() const { return mpHolder != nullptr ? mpHolder : mpNode; }
    const cAssetEntry* GetAsset() const { return mpAsset; }
    int32_t GetMaterialCount() const { return mMaterialCount; }
    int32_t GetMaterialCapacity() const { return mMaterialCapacity; }
    VRDX::PShaderInstance* GetMaterial(int32_t i) const;

    void SetFireAmount(float amount);
    void SetAmbientColour(float r, float g, float b);
    void SetFadeOutAmount(float amount);
    void SetDisintegrateAmount(float amount);
    void SetFadeOutTimes(float start, float end);

    void SetSamplerTexture(const char* sampler, VRDX::PNode* node, VRDX::PTexture* texture);
    static void SetNodeSamplerTexture(const char* sampler, VRDX::PNode* node, VRDX::PTexture* texture);

    VRDX::PTransform3 GetTransform() const;
    void SetTransform(const VRDX::PTransform3& transform);

    // Takes the scene node from its parent (the item is parked, not drawn).
    void Detach();
    void BuildMaterialList();
    // False (nothing added) when the list is full or holds the material already.
    bool AddMaterial(VRDX::PShaderInstance* material);
    void ReleaseClone(cRenderList* renderList);
    void TakeOutClone(cRenderList* renderList, VRDX::PArray<VRDX::PShaderInstance*>* materials);
    static void DeleteUnusedMaterials(VRDX::PArray<VRDX::PShaderInstance*>* materials);

    // For the code that fills the item: its node and asset.
    void SetNode(VRDX::PNode* node) {
        mpNode = node;
        mpHolder = nullptr;
    }
    // The node made to hold the item's node as its child (null: none).
    void SetHolder(VRDX::PNode* holder) { mpHolder = holder; }
    void SetAsset(const cAssetEntry* asset) { mpAsset = asset; }
    void ClearMaterials() { mMaterialCount = 0; }

    // Clones the row's node into the render list's scene database (cDatabaseCloner) as this item's node,
    // under parent (null: the scene's first root node), at local translation (0, 0, 0); then
    // BuildMaterialList. Takes the writer locks of both databases. False, and no node, when the row has
    // none or the clone fails.
    static bool CloneFromEntry(cRenderList& renderList, const cAssetEntry* row, cModelItem* item,
                               VRDX::PNode* parent);

protected:
    cModelItem(VRDX::PShaderInstance** materials, int32_t capacity)
        : mpMaterials(materials), mMaterialCapacity(capacity < MAX_MATERIALS ? capacity : MAX_MATERIALS) {}
    ~cModelItem() = default;
    cModelItem(const cModelItem&) = delete;
    cModelItem& operator=(const cModelItem&) = delete;

private:
    // The parameters the setters write, by name.
    enum eParameter : int32_t {
        PARAMETER_FIRE,
        PARAMETER_AMBIENT,
        PARAMETER_FADE_OUT,
        PARAMETER_DISINTEGRATE,
        PARAMETER_FADE_START,
        PARAMETER_FADE_END,
        PARAMETER_COUNT,
    };
    static constexpr int32_t MAX_MATERIALS = 16;    // the largest list of the three kinds
    static const char* const PARAMETER_NAMES[PARAMETER_COUNT];
    static constexpr int16_t UNKNOWN_INDEX = INT16_MIN;

    int32_t ParameterIndex(int32_t parameter, int32_t material);
    void SetFloat(int32_t parameter, float value);

    VRDX::PNode* mpNode = nullptr;
    VRDX::PNode* mpHolder = nullptr;
    const cAssetEntry* mpAsset = nullptr;
    VRDX::PShaderInstance** mpMaterials;
    int32_t mMaterialCapacity;
    int32_t mMaterialCount = 0;
    // By parameter and material: the index found, or -1 - the material's parameter count when it had none of
    // that name, or UNKNOWN_INDEX.
    int16_t mParameterIndices[PARAMETER_COUNT][MAX_MATERIALS] = {};
};

class cPooledModel final : public cModelItem {
public:
    static constexpr int32_t MATERIAL_CAPACITY = 6;

    cPooledModel() : cModelItem(mMaterials, MATERIAL_CAPACITY) {}

    // The optional animation instance "Anim" the player subsystem makes for some pooled models.
    VRDX::PObject* GetAnimInstance() const { return mpAnimInstance; }
    void SetAnimInstance(VRDX::PObject* instance) { mpAnimInstance = instance; }

private:
    VRDX::PShaderInstance* mMaterials[MATERIAL_CAPACITY] = {};
    VRDX::PObject* mpAnimInstance = nullptr;
};

/*
===============================================================================

    cStreamedModel

    An instance of an asset's scene (its node cloned with the node's own
    cloner: own nodes, shared materials) with the animation network the
    player subsystem builds for it (cCharacterModelsRole::
    BuildAnimationNetworkB): the asset's whole animation played once
    from the moment of the build, holding its last frame. The item keeps
    the network's objects (all owned by the scene database), the clip
    length and the time of its parent clock at which the clip starts.

    The network's clock is time controller -> scale/offset controller
    (S = T x scale + offset) -> one-shot controller, whose clip time is
    S - start. StartAnimTime plays the clip again from its first frame at
    rate 1 (scale 1, offset = start - T); SyncAnimTime (t) puts the clip
    at time t, keeping the scale (offset = start + t - T x scale). T is
    the time controller's time. A model without a network (no time
    controller or no scale/offset controller) is left unchanged.

    ReleaseAnimation deletes the network's objects from the scene
    database, the instance first (it holds the model's nodes, and the
    engine's animation update would reach them through it), and clears
    the animation; a model whose node goes away before the scene does
    (ReleaseClone) calls it first.

===============================================================================
*/
class cStreamedModel final : public cModelItem {
public:
    static constexpr int32_t MATERIAL_CAPACITY = 16;

    // The objects of the network, null where the build made none.
    struct cNetwork {
        float clipLength = 0.0f;
        float start = 0.0f;                      // the scale/offset controller's time at the clip's start
        VRDX::PTimeController* timeController = nullptr;
        VRDX::PTimeScaleOffsetController* scaleOffset = nullptr;
        VRDX::PTimeController* oneShot = nullptr;                 // the player subsystem's one-shot clock
        VRDX::PAnimationController* animation = nullptr;
        VRDX::PAnimationTargetBlenderController* targetBlender = nullptr;
        VRDX::PAnimationOrvTargetBlenderController* passThrough = nullptr;
        VRDX::PAnimationNetworkInstanceSimpleHierarchy* instance = nullptr;
    };

    cStreamedModel() : cModelItem(mMaterials, MATERIAL_CAPACITY) {}

    void SyncAnimTime(float time);
    void StartAnimTime();
    void ReleaseAnimation();
    // The instance the model made on use (the character models' CreateAnimInstance) deleted; the rest of the
    // network stays for the next use.
    void ReleaseAnimInstance();

    cNetwork& GetNetwork() { return mNetwork; }
    const cNetwork& GetNetwork() const { return mNetwork; }
    // The animation state the player subsystem keeps; cleared when the model is (re)instantiated.
    uint32_t GetAnimState() const { return mAnimState; }
    void SetAnimState(uint32_t state) { mAnimState = state; }
    void ClearAnimation() {
        mNetwork = cNetwork();
        mAnimState = 0;
    }

    VRDX::PDatabaseKey GetAssetDatabase() const { return mAssetDatabase; }
    VRDX::PDatabaseKey GetSceneDatabase() const { return mSceneDatabase; }
    void SetDatabases(VRDX::PDatabaseKey asset, VRDX::PDatabaseKey scene) {
        mAssetDatabase = asset;
        mSceneDatabase = scene;
    }

private:
    VRDX::PShaderInstance* mMaterials[MATERIAL_CAPACITY] = {};
    cNetwork mNetwork;
    uint32_t mAnimState = 0;
    VRDX::PDatabaseKey mAssetDatabase = 0;
    VRDX::PDatabaseKey mSceneDatabase = 0;
};
