/*
 * Keeps a camera's projection, view and combined matrices and moves its parameters to and from
 * scene files and clones. Setters and a successful load lead to updateProjection, which rebuilds
 * projection alone; viewProjection takes in the new matrix only at the next updateViewMatrices.
 * getProjectedDepth reads viewProjection and so depends on that call. getSubRectProjection works
 * from the parameters, or copies projection for an empty rectangle.
 */
#include "engine/scene/nodes/PCameraNode.h"

#include <cmath>

#include "engine/core/database/PParser.h"
#include "engine/scene/math/PProjection.h"
#include "engine/scene/math/PTransform3.h"

namespace VRDX {

int32_t PCameraNode::attributeIsPerspective = 0;
int32_t PCameraNode::attributeNearPlane = 0;
int32_t PCameraNode::attributeFarPlane = 0;
int32_t PCameraNode::attributeTop = 0;
int32_t PCameraNode::attributeBottom = 0;
int32_t PCameraNode::attributeLeft = 0;
int32_t PCameraNode::attributeRight = 0;
int32_t PCameraNode::attributeAspect = 0;
int32_t PCameraNode::attributeFOV = 0;

// Ties each file name to the static index that loading and saving hand to the parser. It stands
// above staticType because objects in one file are initialised in order, and staticType's
// constructor is given this table.
static const PAttributeDescriptor cameraAttributes[] = {
    {"isPerspective", &PCameraNode::attributeIsPerspective, ATTRIBUTE_INT},
    {"nearPlane", &PCameraNode::attributeNearPlane, ATTRIBUTE_FLOAT},
    {"farPlane", &PCameraNode::attributeFarPlane, ATTRIBUTE_FLOAT},
    {"top", &PCameraNode::attributeTop, ATTRIBUTE_FLOAT},
    {"bottom", &PCameraNode::attributeBottom, ATTRIBUTE_FLOAT},
    {"left", &PCameraNode::attributeLeft, ATTRIBUTE_FLOAT},
    {"right", &PCameraNode::attributeRight, ATTRIBUTE_FLOAT},
    {"aspect", &PCameraNode::attributeAspect, ATTRIBUTE_FLOAT},
    {"FOV", &PCameraNode::attributeFOV, ATTRIBUTE_FLOAT},
};

PElementType PCameraNode::staticType("CAMERANODE", &PObject::createFunction<PCameraNode>, &PNode::staticType,
                                     cameraAttributes);

PCameraNode::PCameraNode(PDatabase* database, const char* id) : PNode(database, id) {
    // The member initialisers have already run, so the defaults are in place. During construction
    // the virtual call reaches this class's version, not an override in a derived class.
    updateProjection();
}

// A stored value is replaced by any other, and by a NaN always.
static bool changes(float stored, float value) {
    return !(stored == value);
}

void PCameraNode::updateProjection() {
    if (perspective != 0) {
        // The factor turns degrees into radians: 45 becomes about 0.785.
        projection = perspectiveMatrix(fov * 0.017453292f, aspect, nearPlane, farPlane);
        return;
    }
    // The aspect shrinks or stretches the height about its middle, so an off-centre view stays
    // where it is. With top 3, bottom -1 and aspect 2, the centre is 1 and the scaled extents are
    // 2 and 0.
    const float centre = (bottom + top) * 0.5f;
    const float scaledTop = (top - centre) / aspect + centre;
    const float scaledBottom = centre + (bottom - centre) / aspect;
    projection = orthographicMatrix(left, right, scaledBottom, scaledTop, nearPlane, farPlane);
}

void PCameraNode::getSubRectProjection(PMatrix4* out, float x0, float y0, float x1, float y1) const {
    // Width and height are divisors below, so a rectangle without area has to be answered first.
    const float w = x1 - x0;
    const float h = y1 - y0;
    if (w == 0.0f || h == 0.0f) {
        *out = projection;
        return;
    }
    if (perspective == 0) {
        *out = orthographicMatrix(left, right, bottom, top, nearPlane, farPlane);
        out->col[0].x *= 2.0f / w;
        out->col[1].y *= 2.0f / h;
        out->col[3].x += (x0 + x1) / (x0 - x1);
        out->col[3].y += (y0 + y1) / (y0 - y1);
        return;
    }
    // f is the cotangent of half the field of view. The rectangle's offsets sit in the third
    // column because clip w is -z: the divide by w turns them into a subtraction. For x0 = 0 and
    // x1 = 1, a device x of 0.5 becomes 2 * 0.5 - 1 = 0, the middle of the new range.
    const float f = 1.0f / std::tan(fov * 3.1415927f * 0.5f / 180.0f);
    // Negative when the far plane lies beyond the near one. With near 1 and far 3 it is -2, which
    // gives z terms -2 and -3: a point at z = -1 gets depth -1, one at z = -3 gets 3 / 3 = 1.
    const float depth = nearPlane - farPlane;
    *out = PMatrix4::fromColumns(
        PVector4(2.0f * f / (aspect * w), 0.0f, 0.0f, 0.0f), PVector4(0.0f, 2.0f * f / h, 0.0f, 0.0f),
        PVector4((x0 + x1) / w, (y0 + y1) / h, (farPlane + nearPlane) / depth, -1.0f),
        PVector4(0.0f, 0.0f, 2.0f * farPlane * nearPlane / depth, 0.0f));
}

void PCameraNode::setPerspective(bool flag) {
    // Reduced to 0 or 1 so that the comparison is exact. The other kind's parameters stay stored
    // and apply again when the camera is switched back.
    const uint8_t value = flag ? 1 : 0;
    if (value != perspective) {
        perspective = value;
        updateProjection();
    }
}

void PCameraNode::setFOV(float degrees) {
    // The comparison must come before the store, which overwrites the old value. The store itself
    // is unconditional, so -0 can replace 0 without a rebuild.
    const bool changed = changes(fov, degrees);
    fov = degrees;
    if (changed) {
        updateProjection();
    }
}

void PCameraNode::setNearPlane(float distance) {
    const bool changed = changes(nearPlane, distance);
    nearPlane = distance;
    if (changed) {
        updateProjection();
    }
}

void PCameraNode::setFarPlane(float distance) {
    const bool changed = changes(farPlane, distance);
    farPlane = distance;
    if (changed) {
        updateProjection();
    }
}

void PCameraNode::setAspect(float widthOverHeight) {
    // The aspect matters to both kinds: it widens a perspective view and divides an orthographic
    // one's height.
    const bool changed = changes(aspect, widthOverHeight);
    aspect = widthOverHeight;
    if (changed) {
        updateProjection();
    }
}

void PCameraNode::setExtents(float newTop, float newBottom, float newLeft, float newRight) {
    top = newTop;
    bottom = newBottom;
    left = newLeft;
    right = newRight;
    // Runs without comparing old and new values. On a perspective camera the extents are only
    // kept, and the rebuild gives the same matrix.
    updateProjection();
}

void PCameraNode::updateViewMatrices() {
    // Overwrites any view given through setViewMatrix.
    const PTransform3 inverse = PTransform3::fromMatrix4(getWorldMatrix()).inverse();
    view = PMatrix4::fromTransform3(inverse);
    viewProjection = PMatrix4::multiplyTransform(projection, inverse);
}

float PCameraNode::getProjectedDepth(const PVector3& point) const {
    // Uses the matrices as of the last updateViewMatrices; later changes to the parameters or the
    // world matrix do not show here.
    const PVector4 p = viewProjection.transformPoint(point);
    return perspective != 0 ? p.z / p.w : p.z;
}

PResult PCameraNode::loadNodeStart(PParser* parser) {
    int32_t flag = 1;
    // Any nonzero number is stored as 1, the form that setPerspective compares against. The flag
    // is read first because it decides which attributes are asked for below.
    perspective = parser->getAttribute(attributeIsPerspective, &flag) ? (flag != 0 ? 1 : 0) : 1;
    parser->getAttribute(attributeNearPlane, &nearPlane);
    parser->getAttribute(attributeFarPlane, &farPlane);
    if (perspective == 0) {
        parser->getAttribute(attributeTop, &top);
        parser->getAttribute(attributeBottom, &bottom);
        parser->getAttribute(attributeLeft, &left);
        parser->getAttribute(attributeRight, &right);
    } else {
        parser->getAttribute(attributeFOV, &fov);
        parser->getAttribute(attributeAspect, &aspect);
    }
    const PResult result = PNode::loadNodeStart(parser);
    // If the base class fails, the parameters read above stay while projection keeps its earlier
    // value.
    if (result == PE_NO_ERROR) {
        updateProjection();
    }
    return result;
}

PResult PCameraNode::saveNodeStart(PParser* writer) const {
    // The field is one byte wide, but an integer attribute is written through a pointer to 32
    // bits, hence the wider copy.
    const int32_t flag = perspective;
    PResult result = writer->writeAttribute(attributeIsPerspective, ATTRIBUTE_INT, &flag);
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(attributeNearPlane, ATTRIBUTE_FLOAT, &nearPlane);
    }
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(attributeFarPlane, ATTRIBUTE_FLOAT, &farPlane);
    }
    if (perspective != 0) {
        if (result == PE_NO_ERROR) {
            result = writer->writeAttribute(attributeFOV, ATTRIBUTE_FLOAT, &fov);
        }
        if (result == PE_NO_ERROR) {
            result = writer->writeAttribute(attributeAspect, ATTRIBUTE_FLOAT, &aspect);
        }
    } else {
        const float* extents[] = {&top, &bottom, &left, &right};
        // Must stay in the same order as extents, since the loop pairs the two by position.
        const int32_t indices[] = {attributeTop, attributeBottom, attributeLeft, attributeRight};
        for (int i = 0; i < 4 && result == PE_NO_ERROR; i++) {
            result = writer->writeAttribute(indices[i], ATTRIBUTE_FLOAT, extents[i]);
        }
    }
    // The first failure skips the remaining writes and the base class, and is the result returned.
    return result == PE_NO_ERROR ? PNode::saveNodeStart(writer) : result;
}

PResult PCameraNode::copyNodeStart(PNode* target, PLinkHandler* handler) const {
    const PResult result = PNode::copyNodeStart(target, handler);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // The cast is unchecked: target must be a PCameraNode.
    PCameraNode* clone = static_cast<PCameraNode*>(target);
    // Going through the setters keeps the clone's projection in step without a separate rebuild at
    // the end.
    clone->setPerspective(perspective != 0);
    clone->setNearPlane(nearPlane);
    clone->setFarPlane(farPlane);
    if (perspective == 0) {
        clone->setExtents(top, bottom, left, right);
    } else {
        clone->setAspect(aspect);
        clone->setFOV(fov);
    }
    return PE_NO_ERROR;
}

} // namespace VRDX
