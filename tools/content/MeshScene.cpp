/*
 * Builds an indexed cube whose two segments share one vertex block, adds two textures, and passes
 * the builder to SceneFile for writing. Constant tables drive it: addBlock turns face axes and
 * corner coordinates into vertices, and addSource turns a segment's run of faces into indices. The
 * two agree through one numbering rule, that corner c of face f is vertex 4f + c, so the tables
 * must keep the same face order.
 */
#include "tools/content/MeshScene.h"

#include <cstring>
#include <string>

#include "engine/core/database/PLinkHandler.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PSegmentSet.h"
#include "engine/render/interface/PPrimitive.h"
#include "tools/content/DemoTextures.h"
#include "tools/content/SceneFile.h"

namespace VRDX::Tools {

namespace {

// A face: its outward axis and the two axes over it, u x v = normal, so that the corners (0, 0), (1, 0),
// (1, 1), (0, 1) of (s, t) run counter-clockwise seen from outside.
struct Face {
    float normal[3];
    float u[3];
    float v[3];
};

// Row order fixes the vertex numbers, the colours and the segments: sides first, caps last, so
// that each segment is an unbroken run. A row can be checked by its cross product; for +X, (0, 0,
// -1) x (0, 1, 0) = (1, 0, 0).
const Face FACE_AXES[MeshScene::FACES] = {
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
const float CORNER_ST[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const uint16_t FACE_TRIANGLES[6] = {0, 1, 2, 0, 2, 3}; // corners of the face's two triangles

// A run of faces drawn as one data source. The id also starts the ids of the segment's streams and
// index source, which keeps them distinct between segments.
struct Segment {
    const char* id;
    unsigned firstFace;
    unsigned faceCount;
};

const Segment SEGMENTS[] = {{"cubeSides", 0, 4}, {"cubeCaps", 4, 2}};
const char* const STREAM_SUFFIXES[] = {"_position", "_st", "_colour"};

PDataBlock* addBlock(PDatabase* database) {
    PDataBlock* block = database->createObject<PDataBlock>("cubeBlock", nullptr);
    // The position in this list is the stream's number: the writes below, the suffix table and
    // addSource all count on 0 for positions, 1 for texture coordinates and 2 for colours.
    const PStreamTypeId streams[] = {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex},
                                     {DATA_TYPE_FLOAT2, &PRenderDataType::st},
                                     {DATA_TYPE_UCHAR4, &PRenderDataType::color}};
    if (block == nullptr || block->initialiseFromTypeIds(MeshScene::CORNERS, 3, streams) != PE_NO_ERROR) {
        return nullptr;
    }
    for (unsigned face = 0; face < MeshScene::FACES; face++) {
        const Face& axes = FACE_AXES[face];
        for (unsigned corner = 0; corner < 4; corner++) {
            const unsigned element = face * 4 + corner;
            const float s = CORNER_ST[corner][0];
            const float t = CORNER_ST[corner][1];
            float position[3];
            for (unsigned i = 0; i < 3; i++) {
                // Maps s and t from 0..1 to -1..1 along the face's axes, then moves out along the
                // normal. Face 0, corner 1 has s = 1 and t = 0: (1, 0, 0) + (0, 0, -1) - (0, 1, 0)
                // = (1, -1, -1).
                position[i] = axes.normal[i] + (2 * s - 1) * axes.u[i] + (2 * t - 1) * axes.v[i];
            }
            // The three streams are interleaved in one block, so the stride of stream 0 finds the
            // element for all of them and each adds its own offset.
            uint8_t* data = block->getData() + element * block->getStream(0)->stride;
            std::memcpy(data + block->getStream(0)->offset, position, sizeof(position));
            std::memcpy(data + block->getStream(1)->offset, CORNER_ST[corner], sizeof(CORNER_ST[corner]));
            std::memcpy(data + block->getStream(2)->offset, MeshScene::FACE_COLOURS[face], 4);
        }
    }
    return block;
}

// The segment's data source with its streams on the block and its triangles.
PRenderDataSource* addSource(PDatabase* database, PDataBlock* block, const Segment& segment) {
    PRenderDataSource* source = database->createObject<PRenderDataSource>(segment.id, nullptr);
    if (source == nullptr || source->setStreamCount(3, false) != PE_NO_ERROR) {
        return nullptr;
    }
    for (uint32_t i = 0; i < 3; i++) {
        const std::string id = std::string(segment.id) + STREAM_SUFFIXES[i];
        PRenderStream* stream = database->createObject<PRenderStream>(id.c_str(), nullptr);
        if (stream == nullptr ||
            stream->setDataBlock(block, (int32_t)i, PLinkHandler::getDefault()) != PE_NO_ERROR ||
            source->setStream(i, stream) != PE_NO_ERROR) {
            return nullptr;
        }
    }
    const std::string indexId = std::string(segment.id) + "_indices";
    PRenderIndexSource* indices = database->createObject<PRenderIndexSource>(indexId.c_str(), nullptr);
    // Two triangles a face: 24 indices for the sides and 12 for the caps.
    const uint32_t count = segment.faceCount * 6;
    if (indices == nullptr ||
        indices->initialise(getDataTypeInfo(DATA_TYPE_USHORT), count, PRIMITIVE_TRIANGLES) != PE_NO_ERROR) {
        return nullptr;
    }
    uint16_t* out = (uint16_t*)indices->getIndices();
    for (unsigned face = segment.firstFace; face < segment.firstFace + segment.faceCount; face++) {
        // Indices count from the start of the shared block, not of the segment. Face 4, the first
        // cap, starts at vertex 16, so its triangles are 16, 17, 18 and 16, 18, 19.
        const uint16_t first = (uint16_t)(face * 4);
        for (const uint16_t corner : FACE_TRIANGLES) {
            *out++ = (uint16_t)(first + corner);
        }
    }
    // Must follow the loop, as the range comes from the values written: 0 to 15 for the sides, 16
    // to 23 for the caps.
    if (indices->updateIndexRange() != PE_NO_ERROR) {
        return nullptr;
    }
    source->setIndexSource(indices);
    source->setPrimitive(PRIMITIVE_TRIANGLES);
    return source;
}

bool addObjects(PDatabase* database) {
    PDataBlock* block = addBlock(database);
    PSegmentSet* cube = database->createObject<PSegmentSet>("cube", nullptr);
    if (block == nullptr || cube == nullptr || cube->setSegmentCount(2) != PE_NO_ERROR) {
        return false;
    }
    for (uint32_t i = 0; i < 2; i++) {
        PRenderDataSource* source = addSource(database, block, SEGMENTS[i]);
        if (source == nullptr || cube->setSegment(i, source) != PE_NO_ERROR) {
            return false;
        }
    }
    // The textures stand by themselves in the database; nothing in the cube refers to them, so it
    // is enough that they were made.
    return DemoTextures::makeChecker(database, "checker") != nullptr &&
           DemoTextures::makeSky(database, "sky") != nullptr;
}

} // namespace

bool MeshScene::write(const std::string& root, bool storeNames, int* fileCount) {
    return SceneFile::writeBinaryAndXml(root, "mesh.vrdx", SceneFile::BINARY_GZIP, storeNames, addObjects,
                                        fileCount);
}

} // namespace VRDX::Tools
