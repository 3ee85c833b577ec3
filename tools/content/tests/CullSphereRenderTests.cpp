// The culled sphere scene drawn for real on a hidden window (Mesa llvmpipe): the triangle culling network
// leaves out the back of its spheres (no red where the plain sphere beside them shows its back) and the
// triangles wholly outside the view, inline and on worker threads alike.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "tools/content/CullSphereScene.h"
#include "tools/content/tests/SceneFileFrame.h"

namespace VRDX::Testing {

namespace {

constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;
constexpr uint32_t SPHERE_INDICES =
    Tools::CullSphereScene::STACKS * Tools::CullSphereScene::SLICES * 6;

using Pixel = std::array<uint8_t, 3>;

struct Frame {
    std::vector<uint8_t> rgb;
    PMatrix4 viewProjection;
    uint32_t culledIndices = 0;
    uint32_t edgeIndices = 0;

    Pixel at(int x, int y) const {
        const size_t i = ((size_t)y * WIDTH + (size_t)x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // Where the camera saw a world point.
    std::array<int, 2> project(const PVector3& point) const {
        return windowPlace(viewProjection, point, WIDTH, HEIGHT);
    }
    Pixel seen(const PVector3& point) const {
        const std::array<int, 2> place = project(point);
        return at(place[0], place[1]);
    }
    // The pixels inside the sphere's outline seen from the camera, shrunk to a fraction of its radius (its
    // rim, where a front triangle may have a vertex turned away, is left out); those on the window only.
    std::vector<Pixel> inside(float centreX, float fraction) const {
        const std::array<int, 2> centre = project(PVector3(centreX, 0.0f, 0.0f));
        const std::array<int, 2> rim = project(PVector3(centreX, fraction, 0.0f));
        const int radius = std::abs(rim[1] - centre[1]);
        std::vector<Pixel> pixels;
        for (int y = centre[1] - radius; y <= centre[1] + radius; y++) {
            for (int x = centre[0] - radius; x <= centre[0] + radius; x++) {
                const int dx = x - centre[0];
                const int dy = y - centre[1];
                if (dx * dx + dy * dy <= radius * radius && x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT) {
                    pixels.push_back(at(x, y));
                }
            }
        }
        return pixels;
    }
};

uint32_t indicesOf(PDatabase* database, const char* id) {
    const PModifierNetworkInstance* instance = castTo<PModifierNetworkInstance>(database->findObject(id));
    EXPECT_NE(instance, nullptr) << id;
    return instance != nullptr ? instance->getLastIndexCount() : 0;
}

// The engine with that many workers, a window, the scene loaded, bound and drawn once.
Frame render(const std::string& file, int32_t workers) {
    Frame frame;
    frame.rgb = renderSceneFile(file, workers, WIDTH, HEIGHT, [&](PDatabase* database) {
        const PCameraNode* camera =
            database != nullptr ? castTo<PCameraNode>(database->findObject("camera")) : nullptr;
        EXPECT_NE(camera, nullptr);
        if (camera != nullptr) {
            frame.viewProjection = camera->getViewProjectionMatrix();
            frame.culledIndices = indicesOf(database, "culledSphereInstance");
            frame.edgeIndices = indicesOf(database, "edgeSphereInstance");
        }
    });
    return frame;
}

bool isRed(const Pixel& p) {
    return p[0] > 128 && p[1] < 128;
}
bool isGreen(const Pixel& p) {
    return p[1] > 128 && p[0] < 128;
}

} // namespace

TEST(CullSphereRender, OnlyFrontTrianglesInViewAreDrawn) {
    const std::string folder = VRDX_CONTENT_DIR;
    const Frame frame = render(folder + "/scenes/cullsphere.vrdx", 0);
    ASSERT_EQ(frame.rgb.size(), (size_t)WIDTH * HEIGHT * 3);
    using Tools::CullSphereScene;

    // The probe sees a drawn back: the plain sphere, drawn whole without depth test, shows the far side of
    // its centre (drawn last) in red.
    EXPECT_TRUE(isRed(frame.seen(PVector3(CullSphereScene::PLAIN_X, 0.0f, 1.0f))));
    // The culled spheres show their front only: green at the centre, no red anywhere inside.
    EXPECT_TRUE(isGreen(frame.seen(PVector3(0.0f, 0.0f, 1.0f))));
    for (const float x : {0.0f, CullSphereScene::EDGE_X}) {
        SCOPED_TRACE(x);
        const std::vector<Pixel> pixels = frame.inside(x, 0.8f);
        ASSERT_GT(pixels.size(), 100u);
        uint32_t red = 0;
        uint32_t green = 0;
        for (const Pixel& p : pixels) {
            red += p[0] != 0 ? 1 : 0;
            green += isGreen(p) ? 1 : 0;
        }
        EXPECT_EQ(red, 0u) << "a back triangle was drawn";
        EXPECT_EQ(green, pixels.size()) << "the front is drawn whole";
    }
    // The edge sphere's visible half is drawn, its left side green.
    EXPECT_TRUE(isGreen(frame.seen(PVector3(CullSphereScene::EDGE_X - 0.6f, 0.0f, 0.7f))));

    // About half the sphere faces the camera; of the edge sphere, beyond the right frustum plane, less is
    // kept again.
    EXPECT_GT(frame.culledIndices, SPHERE_INDICES / 3);
    EXPECT_LT(frame.culledIndices, SPHERE_INDICES / 2);
    EXPECT_GT(frame.edgeIndices, 0u);
    EXPECT_LT(frame.edgeIndices, frame.culledIndices * 3 / 4) << "triangles outside the view were kept";

    // The same frame from the XML file, and with the networks processed on worker threads.
    for (const auto& [file, workers] : {std::pair<std::string, int32_t>{"/scenes/cullsphere.vrdx", 4},
                                        std::pair<std::string, int32_t>{"/scenes/xml/cullsphere.vrdx", 0}}) {
        SCOPED_TRACE(file + " with " + std::to_string(workers) + " workers");
        const Frame other = render(folder + file, workers);
        EXPECT_TRUE(other.rgb == frame.rgb) << "the same frame";
        EXPECT_EQ(other.culledIndices, frame.culledIndices);
        EXPECT_EQ(other.edgeIndices, frame.edgeIndices);
    }
}

} // namespace VRDX::Testing
