#pragma once

// What the fuzz targets over the engine runtime share: the runtime comes up once per process with the
// records a target reads, and the engine's expected reports (pending links to files never loaded, flip
// warnings) are silenced.
//
//     Fuzz::startRuntime([] { registerSceneNodeTypes(); ... });   // before the first input

#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/render/gl/PCoreGLShader.h"
#include "engine/render/nodes/PRenderNodeModule.h"
#include "engine/render/nodes/PSkinNode.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/scene/nodes/PSceneNodeTypes.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "game/player/animation/cTimeIntervalControllerOneShot.h"
#include "testing/animation/AnimationRecords.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/modifiers/ModifierRecords.h"
#include "testing/modifiers/ParticleRecords.h"
#include "testing/render/RenderRecords.h"

namespace VRDX::Fuzz {

// Once per process: registers the target's records with registerRecords, then brings the runtime up.
inline void startRuntime(void (*registerRecords)()) {
    silenceReports();
    registerRecords();
    static Testing::DatabaseRuntime runtime;
    check(runtime.result == PE_NO_ERROR);
}

// The scene-file targets: the test scene classes (objects with links and user data, data blocks, binary
// objects, user attribute lists), the render data records, the animation records, the scene nodes with
// their kinds and the render nodes, the modifier records (networks and the built-in modifiers they name), the
// particle records (instances, behaviours, stream types and kernels), the GL back end's shader elements and the
// game's own elements (the characters' one-shot clock).
inline void startSceneRuntime() {
    startRuntime([] {
        Testing::registerSceneFileTypes();
        Testing::registerRenderRecords();
        Testing::registerAnimationRecords();
        registerSceneNodeTypes();
        (void)setNodeInstanceSizes();
        registerRenderNodeTypes();
        PVisibleRenderNode::staticType.setInstanceSize(sizeof(PVisibleRenderNode));
        PRenderNode::staticType.setInstanceSize(sizeof(PRenderNode));
        Testing::registerModifierRecords();
        Testing::registerParticleRecords();
        PSkinNode::staticType.setInstanceSize(sizeof(PSkinNode));
        PCoreGLShader::registerTypes();
        check(cTimeIntervalControllerOneShot::RegisterType() == PE_NO_ERROR);
    });
}

} // namespace VRDX::Fuzz
