/*
 * Builds one animation set and two hundred figures that play it, then steps them together through
 * six times on a pool of four and compares each hip with the value expected from the keys. The set
 * and its single animation are shared, while the nodes, controller, root and instance are made
 * anew for each figure.
 */
#include <cstring>
#include <string>
#include <vector>

#include "engine/animation/tests/NetworkTest.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

// Two hundred characters in one batch, one job each on four workers, every frame: each job writes only its
// own joints, and the updating thread reads them only after the batch has ended.
TEST_F(NetworkTest, TwoHundredInstancesRunInBatchesOnWorkers) {
    const std::vector<float> times = {0, 0.5f, 1.0f, 1.5f};
    std::vector<Track> tracks;
    const std::vector<std::string> joints = {"hip", "spine", "head"};
    for (size_t j = 0; j < joints.size(); j++) {
        std::vector<float> rotations, moves;
        for (size_t k = 0; k < times.size(); k++) {
            rotations.insert(rotations.end(), {0, (float)k * 0.1f, 0, 1});
            moves.insert(moves.end(), {(float)k, (float)j, 0});
        }
        tracks.push_back({joints[j], KEY_TYPE_ROTATION, times, rotations});
        tracks.push_back({joints[j], KEY_TYPE_TRANSLATION, times, moves});
    }
    PAnimationSet* set = makeSet("set", {makeAnimation("walk", tracks)});
    std::vector<PNode*> hips;
    for (int i = 0; i < 200; i++) {
        const std::string prefix = join("f", i);
        PNode* figure = make<PNode>(prefix);
        PNode* parent = figure;
        for (const std::string& joint : joints) {
            // IDs carry the figure's prefix to stay distinct, as in f7hip, while the nickname is
            // the plain joint name that the tracks use.
            PNode* node = make<PNode>(prefix + joint);
            ASSERT_EQ(node->setNickname(joint.c_str()), PE_NO_ERROR);
            ASSERT_EQ(parent->appendChild(node), PE_NO_ERROR);
            parent = node;
            if (joint == "hip") {
                hips.push_back(node);
            }
        }
        makeInstance(
            prefix + "instance",
            makeRoot(prefix + "root", set, makeController(prefix + "walk", set, set->getAnimation(0))),
            figure);
    }
    usePool(4);
    for (const float t : {0.0f, 0.25f, 0.5f, 1.25f, 2.0f, 0.75f}) {
        frame(t);
        // The hip moves one unit per half second, so x is 2t: at 1.25 it is 2.5. From the last key
        // at 1.5 on it holds 3, and the step from 2.0 back to 0.75 must give 1.5.
        const float expected = t >= 1.5f ? 3.0f : t * 2.0f;
        for (PNode* hip : hips) {
            ASSERT_FLOAT_EQ(hip->getLocalMatrix().getData()[12], expected) << "t = " << t;
        }
    }
}

} // namespace VRDX::Testing
