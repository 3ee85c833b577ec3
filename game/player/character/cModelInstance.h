#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/scene/math/PTransform3.h"
#include "game/core/assets/cModelItem.h"
#include "game/player/animation/cAnimChannel.h"
#include "game/player/character/cClipList.h"

namespace VRDX {
class PAnimation;
class PAnimationController;
class PAnimationNetworkInstanceSimpleHierarchy;
class PAnimationSet;
class PAnimationTargetBlenderController;
class PAnimationWeightedBlenderController;
class PCompileNode;
class PDatabase;
class PNode;
class PTexture;
class PTimeController;
class PTimeScaleOffsetController;
} // namespace VRDX

class cRenderList;
class cTimeIntervalControllerOneShot;
struct cCharacterBuilds;

/*
===============================================================================

    cModelInstance

    One animated character body: a clone of the character's scene in the
    game's scene database with its chosen head, body and legs parts, the
    character's clip list (up to 160 time ranges of one long animation),
    one or two animation networks of four channels each (network 0 the
    lower body or the whole body, network 1 the torso), and handles to the
    named joints, weapon bones and attachments. Gameplay code plays clips
    by id (the clip's line in the clip list), once or looping, stops them
    and asks how far they are; UpdateAnimation, once a frame, evaluates the
    channels and hands the blend weights and loop speeds to the engine,
    which poses the body at the start of the next frame.

    The character pools make the instances (cCharacterModels::
    MakeCharacter) and the pool's job assembles each once (Assemble, on
    the input/output thread): variant parts, clone, named nodes, textures,
    clip tables (ResetAnimChannels) and networks (BuildAnimationNetwork,
    cCharacterNetworks.cpp). The owner makes the network instances when it
    takes the model into play (CreateAnimInstances) and releases them when
    it gives the model back (ReleaseAnimInstances).

    Arguments of the animation calls come in the order network, id,
    weight, blend-in, blend-out, hold. Blending per network (UpdateAnimation):
    with A the sum of the one-shot weights, B of the loop weights and C of
    loop weight x clip length, a one-shot input keeps its weight (divided
    by A when A >= 1 or no loop plays), a loop input gets w / B x (1 - A),
    and every loop runs at speed L x B / C (1 when |C| <= 2^-16), so that
    blended loops go through their cycles in the same time.

    Refusals (false, nothing touched): an id outside the clip list, a
    network without its four channel controllers, four busy channels
    none of which is fading out, a looping start while network 0 has no
    network instance (answers true, as the start is only postponed).

        cModelInstance* body = (cModelInstance*)pool.Pop();
        body->CreateAnimInstances();
        body->PlayAnimLoop(WALK, 1.0f, 0.2f, 0.2f);
        body->PlayAnimOnce(KICK, 1.0f, 0.1f, 0.1f, 0.0f);
        ...each frame: body->UpdateAnimation();
        body->ReleaseAnimInstances();
        pool.Push(body);

    Game thread, but for the assembly.

===============================================================================
*/
class cModelInstance final : public cModelItem {
public:
    static constexpr int32_t MATERIAL_CAPACITY = 16;
    static constexpr int32_t CLIP_CAPACITY = cClipList::CAPACITY;
    static constexpr int32_t CHANNEL_COUNT = 4;
    static constexpr int32_t NETWORK_CAPACITY = 2;
    static constexpr int32_t NAMED_NODE_COUNT = 55;
    static constexpr int32_t NO_CHANNEL = CHANNEL_COUNT;
    static constexpr float FRAMES_PER_SECOND = 30.0f;
    static constexpr float TINY_LENGTH = 1.52587890625e-5f;    // 2^-16

    // The named nodes, in the order of their names (NamedNodeName).
    enum eNamedNode {
        NODE_HEAD = 0,
        NODE_WEAPON = 1,            // "MP_Wrist_R", a character's weapon bone
        NODE_LOWER_BODY = 2,        // "MP_Waist"
        NODE_TORSO = 4,             // "MP_Waist_Spine"
    };

    // One engine network: time controller -> scale/offset controller -> four one-shot controllers -> four
    // animation controllers -> weighted blender -> pass-through blender -> target blender. All owned by the
    // scene database.
    struct cNetwork {
        VRDX::PTimeController* timeController;
        VRDX::PTimeScaleOffsetController* scaleOffset;
        cTimeIntervalControllerOneShot* channelControllers[CHANNEL_COUNT];
        VRDX::PAnimationController* animationControllers[CHANNEL_COUNT];
        VRDX::PAnimationTargetBlenderController* targetBlender;
        VRDX::PAnimationWeightedBlenderController* weightedBlender;
        VRDX::PAnimationNetworkInstanceSimpleHierarchy* instance;
        cAnimChannel channels[CHANNEL_COUNT];
    };

    cModelInstance() : cModelItem(mMaterials, MATERIAL_CAPACITY) {}

    static const char* NamedNodeName(int32_t index);

    // Model item interface: GetTransform and SetTransform (the root's local matrix, as every model item's:
    // the players read back what they set within the frame, before world matrices are brought up to date)
    // and the root.
    VRDX::PNode* GetRootNode() const { return GetNode(); }

    // Assembly (input/output thread), from the item's asset row (set by the pool): false, and no node,
    // when the row has nothing to clone, a database cannot be locked or the clone fails. builds: the
    // shared build counters and clip records (cCharacterModels keeps them).
    bool Assemble(cRenderList& renderList, const char* clipList, size_t size, int32_t headVariant,
                  int32_t bodyVariant, cCharacterBuilds* builds);
    void ResetAnimChannels(VRDX::PDatabase* animationDatabase, VRDX::PDatabase* sceneDatabase,
                           const cClipRecord* clips, int32_t clipCount);
    bool BuildAnimationNetwork(cCharacterBuilds* builds);
    static bool BuildAnimationChannelNodes(cNetwork* network, VRDX::PDatabase* sceneDatabase, const float* clipStart,
                                           const float* clipLength, VRDX::PAnimationSet* set,
                                           VRDX::PAnimation* animation, int32_t* buildCounter);

    // Network instances.
    void CreateAnimInstances();
    void ReleaseAnimInstances();

    // Playing, stopping, asking.
    bool PlayAnimOnce(int32_t id, float weight, float blendIn, float blendOut, float hold);
    bool PlayAnimOnNetwork(int32_t network, int32_t id, float weight, float blendIn, float blendOut, float hold);
    bool PlayAnimLoop(int32_t id, float weight, float blendIn, float blendOut);
    bool PlayAnimLoopOnNetwork(int32_t network, int32_t id, float weight, float blendIn, float blendOut);
    int32_t FindFreeChannel(int32_t network);
    void StopAnim(int32_t id, float blend) { FadeOutAnim(id, blend); }
    void FadeOutAnim(int32_t id, float blend);
    void StopAnimOnNetwork(int32_t network, int32_t id, float blend) { FadeOutAnimOnNetwork(network, id, blend); }
    void FadeOutAnimOnNetwork(int32_t network, int32_t id, float blend);
    void FadeOutOneShots(float blend);
    void FadeOutAll(float blend);
    bool IsAnimPlaying(int32_t id) const;
    bool HasAnimReached(int32_t network, int32_t id, float t) const;
    float GetAnimTime(int32_t id, int32_t network) const;
    float GetAnimTimeB(int32_t id, int32_t network) const;
    void ReleaseFinishedAnim(int32_t id);
    void ReleaseFinishedOnNetwork(int32_t network, int32_t id);
    void UpdateAnimation();
    // The network's playback rate, its time kept continuous: offset += (scale - rate) x T, scale = rate.
    void SyncAnimTime(float rate, int32_t network);

    // Parts and materials.
    void SetAttachmentsVisible(bool head, bool body, bool legs, bool belt, bool vest);
    void ApplyColourSamplers();
    void SetDisintegrationSampler();

    // Reading.
    int32_t GetClipCount() const { return mClipCount; }
    float GetClipStart(int32_t id) const { return IsClip(id) ? mClipStart[id] : 0.0f; }
    float GetClipLength(int32_t id) const { return IsClip(id) ? mClipLength[id] : 0.0f; }
    float GetNaturalSpeed(int32_t id) const { return IsClip(id) ? mNaturalSpeed[id] : 0.0f; }
    VRDX::PNode* GetNamedNode(int32_t index) const {
        return index >= 0 && index < NAMED_NODE_COUNT ? mpNamedNodes[index] : nullptr;
    }
    VRDX::PCompileNode* GetCompileNode() const { return mpCompileNode; }
    int32_t GetNetworkCount() const { return mNetworkCount; }
    const cNetwork* GetNetwork(int32_t n) const { return IsNetwork(n) ? &mNetworks[n] : nullptr; }
    cNetwork* GetNetwork(int32_t n) { return IsNetwork(n) ? &mNetworks[n] : nullptr; }
    bool IsOneShotDominant() const { return mOneShotDominant; }
    float GetOneShotWeight(int32_t n) const { return n >= 0 && n < NETWORK_CAPACITY ? mOneShotWeight[n] : 0.0f; }
    VRDX::PDatabase* GetAnimationDatabase() const { return mpAnimationDatabase; }
    VRDX::PDatabase* GetSceneDatabase() const { return mpSceneDatabase; }
    VRDX::PNode* GetHead() const { return mpHead; }
    VRDX::PNode* GetBody() const { return mpBody; }
    VRDX::PNode* GetLegs() const { return mpLegs; }
    VRDX::PNode* GetExplosiveBelt() const { return mpBelt; }
    VRDX::PNode* GetToughVest() const { return mpVest; }
    int32_t GetHeadVariant() const { return mHeadVariant; }
    int32_t GetBodyVariant() const { return mBodyVariant; }
    VRDX::PTexture* GetHeadColourTexture() const { return mpHeadColour; }
    VRDX::PTexture* GetBodyColourTexture() const { return mpBodyColour; }
    VRDX::PTexture* GetDisintegrationTexture() const { return mpBodyDisintegration; }

    // The alternative looks of a character whose asset has them, found by name at assembly for the chosen
    // variants ("TEX_Body%d_skinA", "TEX_Body%d_skinB", "TEX_Head%d_burnt", "TEX_Body%d_burnt",
    // "TEX_Head%d_diseased", "TEX_Body%d_diseased"); null where the asset has none.
    struct cLooks {
        VRDX::PTexture* skinA = nullptr;
        VRDX::PTexture* skinB = nullptr;
        VRDX::PTexture* burntHead = nullptr;
        VRDX::PTexture* burntBody = nullptr;
        VRDX::PTexture* diseasedHead = nullptr;
        VRDX::PTexture* diseasedBody = nullptr;
    };
    const cLooks& GetLooks() const { return mLooks; }

private:
    bool IsClip(int32_t id) const { return id >= 0 && id < mClipCount; }
    bool IsNetwork(int32_t n) const { return n >= 0 && n < mNetworkCount; }
    bool CanStart(int32_t network, int32_t id) const;
    void BuildMaterials();
    void UpdateNetwork(int32_t n);
    bool AssembleLocked(VRDX::PDatabase* scene, VRDX::PDatabase* asset, const cClipRecord* clips, int32_t clipCount,
                        int32_t headVariant, int32_t bodyVariant, cCharacterBuilds* builds);

    VRDX::PCompileNode* mpCompileNode = nullptr;
    int32_t mClipCount = 0;
    float mClipStart[CLIP_CAPACITY] = {};
    float mClipLength[CLIP_CAPACITY] = {};
    float mNaturalSpeed[CLIP_CAPACITY] = {};
    VRDX::PNode* mpNamedNodes[NAMED_NODE_COUNT] = {};
    int32_t mNetworkCount = 0;
    cNetwork mNetworks[NETWORK_CAPACITY] = {};
    bool mOneShotDominant = false;
    float mOneShotWeight[NETWORK_CAPACITY] = {};
    VRDX::PDatabase* mpAnimationDatabase = nullptr;
    VRDX::PDatabase* mpSceneDatabase = nullptr;
    VRDX::PNode* mpHead = nullptr;
    VRDX::PNode* mpBody = nullptr;
    VRDX::PNode* mpLegs = nullptr;
    VRDX::PNode* mpBelt = nullptr;
    VRDX::PNode* mpVest = nullptr;
    int32_t mHeadVariant = 0;
    int32_t mBodyVariant = 0;
    VRDX::PTexture* mpHeadColour = nullptr;
    VRDX::PTexture* mpBodyColour = nullptr;
    VRDX::PTexture* mpBodyDisintegration = nullptr;
    VRDX::PTexture* mpHeadDisintegration = nullptr;
    cLooks mLooks;
    VRDX::PShaderInstance* mMaterials[MATERIAL_CAPACITY] = {};
};
