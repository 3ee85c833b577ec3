/*
 * Picks channels for clips, fades them out, answers questions about their progress and, once per
 * UpdateAnimation, turns their states into blender inputs and loop speeds. A start passes through
 * CanStart, then FindFreeChannel, then the channel's own Start, and only the next UpdateAnimation
 * gives it a weight in the blend. That update stores each evaluated weight in the channel, and a
 * later looping start reads those weights to choose its phase. The calls without a network
 * argument repeat the per-network ones over the networks in use. The last methods switch
 * attachments on or off and bind textures to the parts.
 */
#include "game/player/character/cModelInstance.h"

#include <cmath>

#include "engine/animation/PAnimationBlenderController.h"
#include "engine/animation/PTimeController.h"
#include "engine/scene/nodes/PNode.h"
#include "game/player/animation/cTimeIntervalControllerOneShot.h"

using namespace VRDX;

// ---------------------------------------------------------------------------------------------------------
// Starting

int32_t cModelInstance::FindFreeChannel(int32_t network) {
    // NO_CHANNEL equals CHANNEL_COUNT, one past the last index, so callers must compare the result
    // with it before indexing.
    if (!IsNetwork(network)) {
        return NO_CHANNEL;
    }
    cAnimChannel* channels = mNetworks[network].channels;
    for (int32_t k = 0; k < CHANNEL_COUNT; ++k) {
        if (channels[k].mMode == cAnimChannel::MODE_NONE) {
            return k;
        }
    }
    // A second pass runs only when no channel is empty. It takes the first channel fading out and
    // resets it at once, which cuts the rest of that fade short. Channels that are still playing
    // are not taken over.
    for (int32_t k = 0; k < CHANNEL_COUNT; ++k) {
        if (channels[k].mState == cAnimChannel::STATE_FADE_OUT) {
            channels[k].Reset();
            return k;
        }
    }
    return NO_CHANNEL;
}

// Has to pass before FindFreeChannel is called, because that call can reset a fading channel. In
// this order a bad id or an unbuilt network is refused without losing a fade. It also guards the
// reads of mClipStart and mClipLength, which are indexed by id.
bool cModelInstance::CanStart(int32_t network, int32_t id) const {
    if (!IsNetwork(network) || !IsClip(id)) {
        return false;
    }
    for (const cTimeIntervalControllerOneShot* controller : mNetworks[network].channelControllers) {
        if (controller == nullptr) {
            return false;                       // a network whose build failed plays nothing
        }
    }
    return true;
}

// Nothing here looks for a channel already playing the same id, so starting a clip twice can put
// it on two channels. The stopping methods therefore visit every matching channel rather than the
// first.
bool cModelInstance::PlayAnimOnNetwork(int32_t network, int32_t id, float weight, float blendIn, float blendOut,
                                       float hold) {
    if (!CanStart(network, id)) {
        return false;
    }
    const int32_t k = FindFreeChannel(network);
    if (k == NO_CHANNEL) {
        return false;
    }
    cNetwork& at = mNetworks[network];
    return at.channels[k].Start((uint32_t)id, mClipStart[id], mClipLength[id], at.channelControllers[k],
                                cAnimChannel::MODE_ONCE, weight, blendIn, blendOut, hold);
}

bool cModelInstance::PlayAnimOnce(int32_t id, float weight, float blendIn, float blendOut, float hold) {
    bool started = false;
    for (int32_t n = 0; n < mNetworkCount; ++n) {
        // The call stands to the left of the or, so it runs on each network even after an earlier
        // one has started. With the operands swapped, a start on network 0 would keep the clip off
        // the torso.
        started = PlayAnimOnNetwork(n, id, weight, blendIn, blendOut, hold) || started;
    }
    return started;
}

// Starts the clip in step with the loops already running, so that a walk blended into a run does
// not begin mid-stride against it. The channel is started first, then its start mark is moved back
// by the wanted phase.
bool cModelInstance::PlayAnimLoopOnNetwork(int32_t network, int32_t id, float weight, float blendIn,
                                           float blendOut) {
    // Looks at network 0 whichever network was asked for, and comes before CanStart, so at this
    // point an unknown id is answered with true as well. A true result therefore does not prove
    // that a channel was taken.
    if (mNetworkCount == 0 || mNetworks[0].instance == nullptr) {
        return true;                            // not in play yet: nothing starts
    }
    if (!CanStart(network, id)) {
        return false;
    }
    const int32_t k = FindFreeChannel(network);
    if (k == NO_CHANNEL) {
        return false;
    }
    cNetwork& at = mNetworks[network];
    cTimeIntervalControllerOneShot* controller = at.channelControllers[k];
    (void)at.channels[k].Start((uint32_t)id, mClipStart[id], mClipLength[id], controller, cAnimChannel::MODE_LOOP,
                               weight, blendIn, blendOut, 0.0f);
    // The new loop enters at the weighted mean phase of the loops playing (by their last current weights).
    float phases = 0.0f;
    // Each loop counts by the fraction of its cycle done. With one loop of length 2.0 at 0.5 (a
    // quarter) and weight 0.75, and another of length 1.0 at 0.5 (a half) and weight 0.25, the
    // mean is 0.3125. A new clip of length 1.6 then enters at 0.5.
    float weights = 0.0f;
    for (const cAnimChannel& channel : at.channels) {
        // The length test keeps the division below away from zero. The channel just started is
        // part of this scan too.
        if (channel.mMode != cAnimChannel::MODE_LOOP || channel.mpController == nullptr ||
            std::fabs(channel.mLength) <= TINY_LENGTH) {
            continue;
        }
        float elapsed = channel.mpController->GetClampedTime() - channel.mClipStart;
        // A controller time before the clip's start counts as phase zero and does not pull the
        // mean below it.
        elapsed = elapsed > 0.0f ? elapsed : 0.0f;
        phases += elapsed / channel.mLength * channel.mCurrentWeight;
        weights += channel.mCurrentWeight;
    }
    // With no weight to average, the clip enters at its beginning.
    const float phase = weights != 0.0f ? phases / weights * mClipLength[id] : 0.0f;
    const float now = controller->GetParentTime();
    controller->SetReferenceTime(now);
    // Setting the mark phase before now makes the clip look as if it had begun that long ago. Both
    // calls use the same reading of the parent time, so the difference is exactly the phase.
    controller->SetStartMark(now - phase);
    return true;
}

bool cModelInstance::PlayAnimLoop(int32_t id, float weight, float blendIn, float blendOut) {
    bool started = false;
    for (int32_t n = 0; n < mNetworkCount; ++n) {
        started = PlayAnimLoopOnNetwork(n, id, weight, blendIn, blendOut) || started;
    }
    return started;
}

// ---------------------------------------------------------------------------------------------------------
// Stopping

void cModelInstance::FadeOutAnimOnNetwork(int32_t network, int32_t id, float blend) {
    if (!IsNetwork(network)) {
        return;
    }
    for (cAnimChannel& channel : mNetworks[network].channels) {
        // Only the id is compared, so one-shots and loops of the same clip fade together.
        if (channel.mAnimationId == (uint32_t)id) {
            channel.FadeOut(blend);
        }
    }
}

void cModelInstance::FadeOutAnim(int32_t id, float blend) {
    for (int32_t n = 0; n < mNetworkCount; ++n) {
        FadeOutAnimOnNetwork(n, id, blend);
    }
}

// Leaves the loops alone, so they take over the blend as the one-shots lose weight.
void cModelInstance::FadeOutOneShots(float blend) {
    for (int32_t n = 0; n < mNetworkCount; ++n) {
        for (cAnimChannel& channel : mNetworks[n].channels) {
            if (channel.mMode == cAnimChannel::MODE_ONCE) {
                channel.FadeOut(blend);
            }
        }
    }
}

void cModelInstance::FadeOutAll(float blend) {
    for (int32_t n = 0; n < mNetworkCount; ++n) {
        for (cAnimChannel& channel : mNetworks[n].channels) {
            channel.FadeOut(blend);
        }
    }
}

void cModelInstance::ReleaseFinishedOnNetwork(int32_t network, int32_t id) {
    if (!IsNetwork(network)) {
        return;
    }
    for (cAnimChannel& channel : mNetworks[network].channels) {
        if (channel.mAnimationId == (uint32_t)id) {
            channel.ReleaseIfFinished();
        }
    }
}

void cModelInstance::ReleaseFinishedAnim(int32_t id) {
    for (int32_t n = 0; n < mNetworkCount; ++n) {
        ReleaseFinishedOnNetwork(n, id);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Asking

bool cModelInstance::IsAnimPlaying(int32_t id) const {
    for (int32_t n = 0; n < mNetworkCount; ++n) {
        for (const cAnimChannel& channel : mNetworks[n].channels) {
            if (channel.mAnimationId == (uint32_t)id && channel.IsPlaying()) {
                return true;
            }
        }
    }
    return false;
}

// Looks only at one-shots and is true while more than t of the clip is left. For a clip of length
// 2.0 and t of 0.5 it holds at an elapsed time of 1.0 and no longer at 1.6.
bool cModelInstance::HasAnimReached(int32_t network, int32_t id, float t) const {
    if (!IsNetwork(network)) {
        return false;
    }
    for (const cAnimChannel& channel : mNetworks[network].channels) {
        if (channel.mMode == cAnimChannel::MODE_ONCE && channel.mAnimationId == (uint32_t)id &&
            channel.mpController != nullptr && channel.GetElapsed() + t < channel.mLength) {
            return true;
        }
    }
    return false;
}

// Returns -1 when no channel qualifies, so callers must test for a negative value before using it
// as a time. If several channels hold the clip, the last one in channel order gives the answer.
float cModelInstance::GetAnimTime(int32_t id, int32_t network) const {
    if (!IsNetwork(network)) {
        return -1.0f;
    }
    float time = -1.0f;
    for (const cAnimChannel& channel : mNetworks[network].channels) {
        const bool counted = channel.mState == cAnimChannel::STATE_PLAYING ||
                             channel.mState == cAnimChannel::STATE_ENDED || channel.mState == cAnimChannel::STATE_IDLE;
        if (channel.mAnimationId == (uint32_t)id && channel.mMode != cAnimChannel::MODE_NONE && counted &&
            channel.mpController != nullptr) {
            time = channel.GetElapsed();
        }
    }
    return time;
}

// Differs from GetAnimTime in taking the first matching channel, asking IsPlaying instead of
// listing states, and returning the unclamped time.
float cModelInstance::GetAnimTimeB(int32_t id, int32_t network) const {
    if (!IsNetwork(network)) {
        return -1.0f;
    }
    for (const cAnimChannel& channel : mNetworks[network].channels) {
        if (channel.mAnimationId == (uint32_t)id && channel.IsPlaying() && channel.mpController != nullptr) {
            return channel.GetUnclampedElapsed();
        }
    }
    return -1.0f;
}

// ---------------------------------------------------------------------------------------------------------
// Per frame

void cModelInstance::UpdateNetwork(int32_t n) {
    // Works in three passes, since an input or a speed depends on sums over all channels: evaluate
    // and add up, then write the blender inputs, then set the loop speeds.
    cNetwork& network = mNetworks[n];
    float weights[CHANNEL_COUNT] = {};
    uint32_t modes[CHANNEL_COUNT] = {};
    float oneShots = 0.0f;                      // A
    float loops = 0.0f;                         // B
    float cycles = 0.0f;                        // C: loop weight x clip length
    for (int32_t k = 0; k < CHANNEL_COUNT; ++k) {
        cAnimChannel& channel = network.channels[k];
        modes[k] = channel.mMode;               // a weight counts under the mode held before the evaluation
        if (channel.mpController == nullptr ||
            (modes[k] != cAnimChannel::MODE_LOOP && modes[k] != cAnimChannel::MODE_ONCE)) {
            continue;
        }
        weights[k] = modes[k] == cAnimChannel::MODE_LOOP ? channel.EvaluateLoop() : channel.EvaluateOnce();
        // Kept for PlayAnimLoopOnNetwork, which averages phases by it between updates.
        channel.mCurrentWeight = weights[k];
        if (modes[k] == cAnimChannel::MODE_ONCE) {
            oneShots += weights[k];
        } else {
            loops += weights[k];
            cycles += weights[k] * channel.mLength;
        }
    }
    // Only network 0 decides the dominant flag, while the one-shot weight is kept for each
    // network.
    if (n == 0) {
        mOneShotDominant = oneShots >= 1.0f;
    }
    mOneShotWeight[n] = oneShots;
    // Writes all four inputs, zeros included, so that a channel that has gone idle does not leave
    // its last weight in the blender.
    for (int32_t k = 0; k < CHANNEL_COUNT; ++k) {
        const bool once = modes[k] == cAnimChannel::MODE_ONCE;
        float input = 0.0f;
        // Handled first because both divisions below would otherwise be by zero.
        if (oneShots == 0.0f && loops == 0.0f) {
            input = 0.0f;
        } else if (oneShots >= 1.0f || loops == 0.0f) {
            // One-shots of 0.9 and 0.6 become 0.6 and 0.4, and the loops get nothing. A lone
            // one-shot at 0.2 with no loop beneath it gets the full 1.0.
            input = once ? weights[k] / oneShots : 0.0f;
        } else {
            // With a one-shot at 0.25 and loops at 0.5 and 1.0, the loops get 0.25 and 0.5, and
            // the three inputs add up to 1.
            input = once ? weights[k] : weights[k] / loops * (1.0f - oneShots);
        }
        if (network.weightedBlender != nullptr) {
            (void)network.weightedBlender->setWeight((uint32_t)k, input);
        }
    }
    for (int32_t k = 0; k < CHANNEL_COUNT; ++k) {
        cAnimChannel& channel = network.channels[k];
        // The controller is tested again because the channel has been evaluated since the first
        // test.
        if (modes[k] != cAnimChannel::MODE_LOOP || channel.mpController == nullptr) {
            continue;
        }
        // Loops of length 1.0 and 2.0 at weight 0.5 each give speeds of 2/3 and 4/3, so both
        // finish a cycle in 1.5. A loop on its own runs at 1.
        const float speed = std::fabs(cycles) <= TINY_LENGTH ? 1.0f : channel.mLength * loops / cycles;
        channel.mpController->SetSpeed(speed);
    }
}

void cModelInstance::UpdateAnimation() {
    for (int32_t n = 0; n < mNetworkCount; ++n) {
        UpdateNetwork(n);
    }
}

void cModelInstance::SyncAnimTime(float rate, int32_t network) {
    if (!IsNetwork(network) || mNetworks[network].scaleOffset == nullptr) {
        return;
    }
    PTimeScaleOffsetController* scaled = mNetworks[network].scaleOffset;
    PTimeController* parent = scaled->getParentController();
    const float now = parent != nullptr ? parent->getTime() : PTimeController::getGlobalTime();
    // The offset must be set first, since it is computed from the old scale. At time 10 with scale
    // 1 and offset 0, a rate of 2 gives offset -10, and 2 x 10 - 10 is still 10, so the clips do
    // not jump.
    scaled->setOffset((scaled->getScale() - rate) * now + scaled->getOffset());
    scaled->setScale(rate);
}

// ---------------------------------------------------------------------------------------------------------
// Parts and materials

void cModelInstance::SetAttachmentsVisible(bool head, bool body, bool legs, bool belt, bool vest) {
    const struct {
        PNode* node;
        bool visible;
    } parts[] = {{mpHead, head}, {mpBody, body}, {mpLegs, legs}, {mpBelt, belt}, {mpVest, vest}};
    for (const auto& part : parts) {
        if (part.node != nullptr) {
            (void)part.node->setEnabled(part.visible);
        }
    }
}

void cModelInstance::ApplyColourSamplers() {
    static const char* const SAMPLER = "ColorSampler";
    // A model without a separate head gets the body texture through the call that takes no part
    // node. Otherwise head and body are bound part by part, and the legs share the body's texture.
    if (mpHead == nullptr) {
        if (mpBodyColour != nullptr) {
            SetSamplerTexture(SAMPLER, nullptr, mpBodyColour);
        }
        return;
    }
    if (mpHeadColour != nullptr) {
        SetNodeSamplerTexture(SAMPLER, mpHead, mpHeadColour);
    }
    if (mpBodyColour != nullptr && mpBody != nullptr) {
        SetNodeSamplerTexture(SAMPLER, mpBody, mpBodyColour);
        SetNodeSamplerTexture(SAMPLER, mpLegs, mpBodyColour);
    }
}

// Unlike the colour textures, these have no fallback for a model without a head or body node: that
// part is simply skipped.
void cModelInstance::SetDisintegrationSampler() {
    static const char* const SAMPLER = "DisintegrationLookupSampler";
    if (mpHeadDisintegration != nullptr && mpHead != nullptr) {
        SetNodeSamplerTexture(SAMPLER, mpHead, mpHeadDisintegration);
    }
    if (mpBodyDisintegration != nullptr && mpBody != nullptr) {
        SetNodeSamplerTexture(SAMPLER, mpBody, mpBodyDisintegration);
        SetNodeSamplerTexture(SAMPLER, mpLegs, mpBodyDisintegration);
    }
}
