#include "game/core/assets/cModelItem.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/animation/PAnimationController.h"
#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/animation/PAnimationTargetBlenderController.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/base/PError.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/platform/PArray.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/platform/POwner.h"
#include "engine/render/instances/PRenderInstance.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/scene/tools/PSceneTools.h"
#include "game/core/assets/cAssetEntry.h"
#include "game/core/engine/cDatabaseCloner.h"
#include "game/core/engine/cGameTraversals.h"
#include "game/core/assets/cRenderList.h"

using namespace VRDX;

const char* const cModelItem::PARAMETER_NAMES[PARAMETER_COUNT] = {
    "fireAmount", "AmbiColor", "fadeOutAmount", "fDisintegrateAmt", "fadeOutStartTime", "fadeOutEndTime",
};

PShaderInstance* cModelItem::GetMaterial(int32_t i) const {
    return i >= 0 && i < mMaterialCount ? mpMaterials[i] : nullptr;
}

// The parameter's index in the material, -1 when it has none of that name. The setters by name would scan the
// material's definitions on every call, and the world sets these on every model every frame, mostly on
// materials without them; the answer is remembered by material instead: an index while the material still
// names the parameter there, an absence while its count of parameters stays the same (a material's shader
// group is set once, and its definitions are only ever added to, at the end).
int32_t cModelItem::ParameterIndex(int32_t parameter, int32_t material) {
    const char* const name = PARAMETER_NAMES[parameter];
    const PShaderInstance* shader = mpMaterials[material];
    int16_t& remembered = mParameterIndices[parameter][material];
    if (remembered >= 0) {
        const PShaderParameterDefinition* definition = shader->getParameterDefinition((uint32_t)remembered);
        if (definition != nullptr && definition->name != nullptr && std::strcmp(definition->name, name) == 0) {
            return remembered;
        }
    } else if (remembered != UNKNOWN_INDEX && (uint32_t)(-1 - remembered) == shader->getParameterCount()) {
        return -1;
    }
    const int32_t index = shader->getParameterIndex(name);
    const uint32_t count = shader->getParameterCount();
    remembered = index >= 0 ? (index <= INT16_MAX ? (int16_t)index : UNKNOWN_INDEX)
                            : (count <= INT16_MAX ? (int16_t)(-1 - (int32_t)count) : UNKNOWN_INDEX);
    return index;
}

void cModelItem::SetFloat(int32_t parameter, float value) {
    for (int32_t i = 0; i < mMaterialCount; ++i) {
        const int32_t index = ParameterIndex(parameter, i);
        if (index >= 0) {
            (void)mpMaterials[i]->setParameterFloatAt((uint32_t)index, value); // another type: refused
        }
    }
}

void cModelItem::SetFireAmount(float amount) {
    SetFloat(PARAMETER_FIRE, amount);
}

void cModelItem::SetAmbientColour(float r, float g, float b) {
    const float colour[4] = {r, g, b, 1.0f};
    for (int32_t i = 0; i < mMaterialCount; ++i) {
        const int32_t index = ParameterIndex(PARAMETER_AMBIENT, i);
        if (index >= 0) {
            (void)mpMaterials[i]->setParameterVectorAt((uint32_t)index, colour);
        }
    }
}

void cModelItem::SetFadeOutAmount(float amount) {
    SetFloat(PARAMETER_FADE_OUT, amount);
}

void cModelItem::SetDisintegrateAmount(float amount) {
    SetFloat(PARAMETER_DISINTEGRATE, amount);
}

void cModelItem::SetFadeOutTimes(float start, float end) {
    for (int32_t i = 0; i < mMaterialCount; ++i) {
        const int32_t first = ParameterIndex(PARAMETER_FADE_START, i);
        if (first >= 0) {
            (void)mpMaterials[i]->setParameterFloatAt((uint32_t)first, start);
        }
        const int32_t second = ParameterIndex(PARAMETER_FADE_END, i);
        if (second >= 0) {
            (void)mpMaterials[i]->setParameterFloatAt((uint32_t)second, end);
        }
    }
}

namespace {

void SetTexture(PShaderInstance* material, const char* sampler, PTexture* texture) {
    if (material != nullptr && material->setParameterTexture(sampler, texture) == PE_NO_ERROR) {
        (void)material->updateSortKey();
    }
}

// A network object of a streamed model deleted (from its database) and its pointer cleared.
template <typename T> void DeleteStreamedNetworkObject(T*& object) {
    POwner<T> owned(object);
    object = nullptr;
}

} // namespace

void cModelItem::SetSamplerTexture(const char* sampler, PNode* node, PTexture* texture) {
    if (node != nullptr) {
        SetNodeSamplerTexture(sampler, node, texture);
        return;
    }
    for (int32_t i = 0; i < mMaterialCount; ++i) {
        SetTexture(mpMaterials[i], sampler, texture);
    }
}

void cModelItem::SetNodeSamplerTexture(const char* sampler, PNode* node, PTexture* texture) {
    if (node == nullptr) {
        return;
    }
    cSceneTraversal drawing(&PVisibleRenderNode::staticType);
    (void)drawing.traverse(node);
    for (int32_t n = 0; n < drawing.count; ++n) {
        const PVisibleRenderNode* at = static_cast<PVisibleRenderNode*>(drawing.nodes[n]);
        for (PRenderInstance* instance = at->getRenderInstanceList(); instance != nullptr; instance = instance->next) {
            SetTexture(instance->getShaderInstance(), sampler, texture);
        }
    }
}

PTransform3 cModelItem::GetTransform() const {
    return mpNode != nullptr ? PTransform3::fromMatrix4(mpNode->getLocalMatrix()) : PTransform3::identity();
}

void cModelItem::SetTransform(const PTransform3& transform) {
    if (mpNode != nullptr) {
        mpNode->setLocalMatrix(PMatrix4::fromTransform3(transform));
    }
}

// Jobs detach their clones on the input/output thread while the main thread may walk the scene: the
// unlinking happens under the scene's write lock.
void cModelItem::Detach() {
    if (PNode* node = GetSceneNode()) {
        PDatabaseWriteLock lock(node->getDatabase()->getId(), false);
        (void)node->removeFromParent();
    }
}

bool cModelItem::AddMaterial(PShaderInstance* material) {
    if (material == nullptr || mMaterialCount >= mMaterialCapacity) {
        return false;
    }
    for (int32_t i = 0; i < mMaterialCount; ++i) {
        if (mpMaterials[i] == material) {
            return false;
        }
    }
    for (auto& indices : mParameterIndices) {
        indices[mMaterialCount] = UNKNOWN_INDEX;
    }
    mpMaterials[mMaterialCount++] = material;
    return true;
}

void cModelItem::BuildMaterialList() {
    if (mMaterialCount != 0 || mpNode == nullptr) {
        return;
    }
    cSceneTraversal drawing(&PVisibleRenderNode::staticType);
    (void)drawing.traverse(mpNode);
    for (int32_t n = 0; n < drawing.count && mMaterialCount < mMaterialCapacity; ++n) {
        const PVisibleRenderNode* node = static_cast<PVisibleRenderNode*>(drawing.nodes[n]);
        for (PRenderInstance* instance = node->getRenderInstanceList();
             instance != nullptr && mMaterialCount < mMaterialCapacity; instance = instance->next) {
            (void)AddMaterial(instance->getShaderInstance());
        }
    }
}

void cModelItem::ReleaseClone(cRenderList* renderList) {
    PArray<PShaderInstance*> materials;
    TakeOutClone(renderList, &materials);
    DeleteUnusedMaterials(&materials);
}

void cModelItem::TakeOutClone(cRenderList* renderList, PArray<PShaderInstance*>* materials) {
    PNode* node = GetSceneNode();
    mpNode = nullptr;
    mpHolder = nullptr;
    mpAsset = nullptr;
    mMaterialCount = 0;
    if (node == nullptr) {
        return;
    }
    PDatabase* scene = node->getDatabase();
    PDatabaseWriteLock lock(scene->getId(), false);
    // The clone's own materials: the shader instances of its render instances that live in its database.
    for (PNode* at = node; at != nullptr; at = at->getNextInPreOrder(node)) {
        const PVisibleRenderNode* drawing = castTo<PVisibleRenderNode>(at);
        for (PRenderInstance* instance = drawing != nullptr ? drawing->getRenderInstanceList() : nullptr;
             instance != nullptr; instance = instance->next) {
            PShaderInstance* material = instance->getShaderInstance();
            bool listed = material == nullptr || material->getDatabase() != scene;
            for (size_t i = 0; i < materials->size() && !listed; ++i) {
                listed = (*materials)[i] == material;
            }
            if (!listed && !materials->push(material)) {
                break;                          // without memory the rest stay with the database
            }
        }
    }
    if (renderList != nullptr) {
        renderList->Remove(node);               // also takes it from its parent in the scene
    }
    POwner<PNode> deleted(node);
}

void cModelItem::DeleteUnusedMaterials(PArray<PShaderInstance*>* materials) {
    if (materials->isEmpty()) {
        return;
    }
    if (PLinkResolver::isLinkTracking() && PLinkResolver::isTrackingComplete()) {
        for (PShaderInstance* material : *materials) {
            PDatabaseWriteLock lock(material->getDatabase()->getId(), false);
            uint32_t links = 0;
            if (PLinkResolver::countLinksToObject(&links, material) == PE_NO_ERROR && links == 0) {
                POwner<PShaderInstance> unused(material);
            }
        }
        materials->truncate(0);
        return;
    }
    // Without the link records: only render instances link to a shader instance, so one that no render
    // instance left in its database uses belonged to the released clones alone. Kept, its links (shader
    // group, textures) would leave the asset's database referenced, and the asset could never be unloaded.
    // One walk of a database's render instances serves every clone released into the list: a material found
    // in use is struck from the list (kept), those left are deleted. The walk looks each render instance's
    // material up among the list's by address (the list's entries of the database, sorted), striking the
    // first entry of it still in the list, as a scan of the list in its order would.
    PArray<PShaderInstance*>& list = *materials;
    std::vector<std::pair<const PShaderInstance*, size_t>> sorted;
    for (size_t first = 0; first < list.size(); ++first) {
        if (list[first] == nullptr) {
            continue;                           // kept, or its database walked already
        }
        PDatabase* scene = list[first]->getDatabase();
        PDatabaseWriteLock lock(scene->getId(), false);
        sorted.clear();
        for (size_t i = first; i < list.size(); ++i) {
            if (list[i] != nullptr && list[i]->getDatabase() == scene) {
                sorted.emplace_back(list[i], i);
            }
        }
        std::sort(sorted.begin(), sorted.end());
        size_t left = sorted.size();
        for (PDatabase::TypeIterator it(scene, &PRenderInstance::staticType); it.get() != nullptr && left > 0;
             it.next()) {
            const PShaderInstance* used = static_cast<PRenderInstance*>(it.get())->getShaderInstance();
            for (auto entry = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(used, (size_t)0));
                 entry != sorted.end() && entry->first == used; ++entry) {
                if (list[entry->second] != nullptr) {
                    list[entry->second] = nullptr;
                    --left;
                    break;
                }
            }
        }
        for (size_t i = first; i < list.size(); ++i) {
            if (list[i] != nullptr && list[i]->getDatabase() == scene) {
                POwner<PShaderInstance> unused(list[i]);
                list[i] = nullptr;
            }
        }
    }
    list.truncate(0);
}

bool cModelItem::CloneFromEntry(cRenderList& renderList, const cAssetEntry* row, cModelItem* item, PNode* parent) {
    item->SetNode(nullptr);
    item->SetAsset(row);
    item->ClearMaterials();
    if (row == nullptr || row->node == nullptr || row->database == 0) {
        return false;
    }
    PDatabaseWriteLock sceneLock(renderList.GetDatabase(), false);
    PDatabaseWriteLock assetLock(row->database, false);
    PDatabase* scene = sceneLock.get();
    PDatabase* asset = assetLock.get();
    if (scene == nullptr || asset == nullptr) {
        return false;
    }
    PResult result = PE_NO_ERROR;
    PNode* clone = cDatabaseCloner::CloneNode(row->node, asset, scene, &result);
    if (clone == nullptr) {
        VRDX::printf("Model \"%s\" was not cloned: %s\n", row->path, PError::getErrorString(result));
        return false;
    }
    if (result != PE_NO_ERROR) {
        VRDX::printf("Model \"%s\": its clone was not completed: %s\n", row->path, PError::getErrorString(result));
    }
    PNode* under = parent != nullptr ? parent : Extra::getFirstRootNode(scene);
    if (under != nullptr && under->addChild(clone) != PE_NO_ERROR) {
        VRDX::printf("Model \"%s\": its clone was not added to the scene\n", row->path);
    }
    PMatrix4 local = clone->getLocalMatrix();
    local.setCol(3, PVector4(0.0f, 0.0f, 0.0f, 1.0f));
    clone->setLocalMatrix(local);
    item->SetNode(clone);
    item->BuildMaterialList();
    return true;
}

void cStreamedModel::SyncAnimTime(float time) {
    if (mNetwork.timeController == nullptr || mNetwork.scaleOffset == nullptr) {
        return;
    }
    const float now = mNetwork.timeController->getTime();
    mNetwork.scaleOffset->setOffset(mNetwork.start + time - now * mNetwork.scaleOffset->getScale());
}

void cStreamedModel::ReleaseAnimation() {
    {
        PDatabaseWriteLock lock(mSceneDatabase, false);
        // Each before what it links to: the instance, the blenders, the controller, then the clocks.
        DeleteStreamedNetworkObject(mNetwork.instance);
        DeleteStreamedNetworkObject(mNetwork.targetBlender);
        DeleteStreamedNetworkObject(mNetwork.passThrough);
        DeleteStreamedNetworkObject(mNetwork.animation);
        DeleteStreamedNetworkObject(mNetwork.oneShot);
        DeleteStreamedNetworkObject(mNetwork.scaleOffset);
        DeleteStreamedNetworkObject(mNetwork.timeController);
    }
    ClearAnimation();
}

void cStreamedModel::ReleaseAnimInstance() {
    if (mNetwork.instance == nullptr) {
        return;
    }
    PDatabaseWriteLock lock(mSceneDatabase, false);
    if (lock.get() != nullptr) {
        DeleteStreamedNetworkObject(mNetwork.instance);
    }
    mNetwork.instance = nullptr;                // a database that is gone took it along
}

void cStreamedModel::StartAnimTime() {
    if (mNetwork.timeController == nullptr || mNetwork.scaleOffset == nullptr) {
        return;
    }
    const float now = mNetwork.timeController->getTime();
    mNetwork.scaleOffset->setScale(1.0f);
    mNetwork.scaleOffset->setOffset(mNetwork.start - now);
}
