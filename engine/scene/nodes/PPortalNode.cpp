/*
 * Walks the scene behind a portal: a direct traversal goes through visitVisible, while below a
 * compile node visitDeferred stores a rectangle first and renderVisible later walks the target
 * through it. Both walking paths compare lastHandledStamp with the frame stamp, so that a target
 * is not walked twice, and both end with the other side. PPortalNode puts a view test in front of
 * visitVisible and visitDeferred. The remaining methods load, save, copy and release the two
 * links, which the resolver and the handler reach through the addresses of the members.
 */
#include "engine/scene/nodes/PPortalNode.h"

#include "engine/core/containers/PString.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PParser.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PVisibleTraversal.h"

namespace VRDX {

int32_t PVisiblePortalNode::attributeTarget = 0;
int32_t PVisiblePortalNode::attributeOther = 0;

static const PAttributeDescriptor portalAttributes[] = {
    {"target", &PVisiblePortalNode::attributeTarget, ATTRIBUTE_TEXT},
    {"other", &PVisiblePortalNode::attributeOther, ATTRIBUTE_TEXT},
};

PElementType PVisiblePortalNode::staticType("VISIBLEPORTALNODE", &PObject::createFunction<PVisiblePortalNode>,
                                            &PNode::staticType, portalAttributes);
PElementType PPortalNode::staticType("PORTALNODE", &PObject::createFunction<PPortalNode>,
                                     &PVisiblePortalNode::staticType, nullptr, 0);

// Seeds the minimum, and negated the maximum, in projectBounds, so that the first corner's finite
// coordinates replace both.
static constexpr float LARGEST_FLOAT = 3.4028235e38f;

PVisiblePortalNode::~PVisiblePortalNode() {
    // The links must go while target and other still exist, since the release works on the
    // addresses of these members.
    PVisiblePortalNode::removeAllUserData();
}

void PVisiblePortalNode::releaseLinks() {
    (void)PLinkResolver::releaseLink<PNode>(this, &target);
    (void)PLinkResolver::releaseLink<PVisiblePortalNode>(this, &other);
}

void PVisiblePortalNode::removeAllUserData() {
    PNode::removeAllUserData();
    releaseLinks();
}

PResult PVisiblePortalNode::setTarget(PNode* node, PLinkHandler* handler) {
    return PLinkHandler::setLink<PNode>(handler != nullptr ? handler : PLinkHandler::getDefault(), this, node,
                                        &target);
}

PResult PVisiblePortalNode::setOther(PVisiblePortalNode* portal, PLinkHandler* handler) {
    return PLinkHandler::setLink<PVisiblePortalNode>(handler != nullptr ? handler : PLinkHandler::getDefault(),
                                                     this, portal, &other);
}

bool PVisiblePortalNode::isRenderable() const {
    return true;
}

// Screen extent.

float PVisiblePortalNode::projectBounds(const PMatrix4& projection, const PMatrix4& viewWorld, float minimum[4],
                                        float maximum[4]) const {
    const PMatrix4 matrix = PMatrix4::multiplyTransform(projection, PTransform3::fromMatrix4(viewWorld));
    for (int i = 0; i < 4; i++) {
        minimum[i] = LARGEST_FLOAT;
        maximum[i] = -LARGEST_FLOAT;
    }
    // Starts at 0 so that a corner behind the eye, whose 1 / w is negative, cannot raise it.
    // Corners with w of 2 and 4 give 0.5 and 0.25, and 0.5 is returned.
    float largestInverseW = 0.0f;
    PVector3 corners[8];
    getBoundsCorners(corners);
    for (const PVector3& corner : corners) {
        const PVector4 clip = matrix.transformPoint(corner);
        const float inverse = 1.0f / clip.w;
        if (inverse >= largestInverseW) {
            largestInverseW = inverse;
        }
        const float projected[4] = {clip.x * inverse, clip.y * inverse, clip.z * inverse, clip.w * inverse};
        for (int i = 0; i < 4; i++) {
            if (projected[i] < minimum[i]) {
                minimum[i] = projected[i];
            }
            if (projected[i] > maximum[i]) {
                maximum[i] = projected[i];
            }
        }
    }
    // An extent beside the screen collapses onto its edge: x from 1.5 to 2 becomes 1 to 1, without
    // width. The clamp also turns a depth past the far plane into exactly 1, which
    // narrowedRectangle tests for.
    for (int i = 0; i < 4; i++) {
        minimum[i] = minimum[i] > 1.0f ? 1.0f : minimum[i];
        minimum[i] = minimum[i] < -1.0f ? -1.0f : minimum[i];
        maximum[i] = maximum[i] > 1.0f ? 1.0f : maximum[i];
        maximum[i] = maximum[i] < -1.0f ? -1.0f : maximum[i];
    }
    return largestInverseW;
}

// The rectangle holds minimum x, minimum y, maximum x, maximum y. The current one is copied in
// first, so the result can be used even when the answer is false; visitDeferred relies on that.
bool PVisiblePortalNode::narrowedRectangle(PVisibleTraversal* traversal, float rectangle[4]) const {
    const float* current = traversal->getClipRectangle();
    for (int i = 0; i < 4; i++) {
        rectangle[i] = current[i];
    }
    const PCameraNode* camera = traversal->getCamera();
    if (!traversal->honoursStopTraversal() || camera == nullptr) {
        return false;
    }
    float minimum[4];
    float maximum[4];
    (void)projectBounds(camera->getProjectionMatrix(),
                        PTransform3::multiplyToMatrix4(camera->getViewMatrix(), getWorldMatrix()), minimum,
                        maximum);
    // Comparing exactly works because the clamp writes 1.0f itself. With a usual perspective
    // projection a corner behind the eye ends here too: its negative w gives a depth above 1 and
    // mirrors x and y, so the extent would not describe what is seen.
    if (maximum[2] == 1.0f) {
        return false;
    }
    // The larger minimum and the smaller maximum win: a current x range of -0.5 to 1 and a box
    // from -0.8 to 0.25 give -0.5 to 0.25.
    rectangle[0] = minimum[0] > rectangle[0] ? minimum[0] : rectangle[0];
    rectangle[1] = minimum[1] > rectangle[1] ? minimum[1] : rectangle[1];
    rectangle[2] = maximum[0] < rectangle[2] ? maximum[0] : rectangle[2];
    rectangle[3] = maximum[1] < rectangle[3] ? maximum[1] : rectangle[3];
    return true;
}

// Traversal hooks.

bool PVisiblePortalNode::otherHandled() const {
    // Compared with this node's frame stamp, not the other's, because the other portal may not
    // have been reached in this traversal.
    return other != nullptr && other->lastHandledStamp == getFrameStamp();
}

void PVisiblePortalNode::walkOtherSide(PVisibleTraversal* traversal, uintptr_t argument) {
    // The walk is given the other portal's first child and not the portal itself, so its visit
    // hook is not what runs first.
    if (other != nullptr && other->getFirstChild() != nullptr) {
        traversal->traverseFrom(other->getFirstChild(), argument);
    }
}

void PVisiblePortalNode::visitTarget(PVisibleTraversal* traversal, uintptr_t argument) {
    if (target == nullptr) {
        return;
    }
    float rectangle[4];
    if (narrowedRectangle(traversal, rectangle)) {
        traversal->traverseThroughRectangle(target, argument, rectangle);
    } else {
        traversal->traverseFrom(target, argument);
    }
}

uintptr_t PVisiblePortalNode::visitVisible(uintptr_t argument, PVisibleTraversal* traversal) {
    // A disabled portal is not stamped, so it does not keep its partner from walking a target.
    if (isEnabled() && lastHandledStamp != getFrameStamp()) {
        // Stamped before the walk, because the target's subtree may lead back to this portal. With
        // A and B naming each other and a frame stamp of 7, A stores 7 and walks its target; B
        // then stores 7, finds A's 7 and walks no target.
        lastHandledStamp = getFrameStamp();
        if (!otherHandled()) {
            visitTarget(traversal, argument);
        }
    }
    walkOtherSide(traversal, argument);
    return argument;
}

// On a compile node's worker: only the rectangle is written; the target is walked by the replay.
bool PVisiblePortalNode::visitDeferred(PVisibleTraversal* traversal) {
    // The stamp is left alone here: which portal of a pair comes first is settled by
    // renderVisible, in replay order.
    float rectangle[4];
    (void)narrowedRectangle(traversal, rectangle);
    for (int i = 0; i < 4; i++) {
        screenRectangle[i] = rectangle[i];
    }
    return true;
}

uintptr_t PVisiblePortalNode::renderVisible(uintptr_t argument, PVisibleTraversal* traversal) {
    // Without a target the portal stays unstamped, so its partner can still walk its own.
    if (isEnabled() && target != nullptr && lastHandledStamp != getFrameStamp()) {
        lastHandledStamp = getFrameStamp();
        if (!otherHandled()) {
            const float* current = traversal->getClipRectangle();
            // A rectangle that nothing narrowed is a plain copy of the traversal's, so exact float
            // comparison recognises it.
            if (screenRectangle[0] == current[0] && screenRectangle[1] == current[1] &&
                screenRectangle[2] == current[2] && screenRectangle[3] == current[3]) {
                traversal->traverseFrom(target, argument);
            } else {
                traversal->traverseThroughRectangle(target, argument, screenRectangle);
            }
        }
    }
    walkOtherSide(traversal, argument);
    return argument;
}

bool PPortalNode::testInView(PVisibleTraversal* traversal) {
    // Only a positive answer is kept: a clear flag means untested or outside, so a portal outside
    // the view is tested again on its next visit.
    if (!isInView()) {
        setInView(!isBoundsOutsideTransformed(traversal->getViewProjectionMatrix(), getWorldMatrix()));
    }
    return isInView();
}

uintptr_t PPortalNode::visitVisible(uintptr_t argument, PVisibleTraversal* traversal) {
    if (!testInView(traversal)) {
        return argument;
    }
    return PVisiblePortalNode::visitVisible(argument, traversal);
}

bool PPortalNode::visitDeferred(PVisibleTraversal* traversal) {
    // For a portal outside the view the second call is skipped and screenRectangle keeps its old
    // values.
    return testInView(traversal) && PVisiblePortalNode::visitDeferred(traversal);
}

uintptr_t PPortalNode::renderVisible(uintptr_t argument, PVisibleTraversal* traversal) {
    // A replayed portal has passed the test in visitDeferred, so the flag is set without
    // projecting the box again.
    setInView(true);
    return PVisiblePortalNode::renderVisible(argument, traversal);
}

// Scene files.

PResult PVisiblePortalNode::loadNodeStart(PParser* parser) {
    const char* text = nullptr;
    // This only places a request: target can stay null until the named node is known, which is why
    // the traversal hooks accept null links.
    if (parser->readStringAttribute(attributeTarget, &text)) {
        const PResult result = PLinkResolver::requestLink<PNode>(this, text, &target);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    if (parser->readStringAttribute(attributeOther, &text)) {
        const PResult result = PLinkResolver::requestLink<PVisiblePortalNode>(this, text, &other);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    return PNode::loadNodeStart(parser);
}

// A link is written while it has a target or a request that waits for one.
template <typename T> static bool isLinkSet(T* const* member) {
    if (*member != nullptr) {
        return true;
    }
    PString text;
    return PLinkResolver::getLinkString(&text, PConstLinkProxy<T>(member)) == PE_NO_ERROR;
}

PResult PVisiblePortalNode::saveNodeStart(PParser* writer) const {
    PResult result = PE_NO_ERROR;
    if (isLinkSet(&target)) {
        // Takes the member's address, not the node, so that a link still waiting for its target
        // can be written as well.
        result = writer->writeLink<PNode>(attributeTarget, ATTRIBUTE_LINK, &target);
    }
    if (result == PE_NO_ERROR && isLinkSet(&other)) {
        result = writer->writeLink<PVisiblePortalNode>(attributeOther, ATTRIBUTE_LINK, &other);
    }
    return result == PE_NO_ERROR ? PNode::saveNodeStart(writer) : result;
}

PResult PVisiblePortalNode::copyNodeStart(PNode* cloneNode, PLinkHandler* handler) const {
    const PResult result = PNode::copyNodeStart(cloneNode, handler);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // The cast needs a clone of this class, as the caller must ensure. A link that cannot be set
    // on the clone does not fail the copy.
    PVisiblePortalNode* clone = static_cast<PVisiblePortalNode*>(cloneNode);
    if (other != nullptr) {
        (void)clone->setOther(other, handler);
    }
    if (target != nullptr) {
        (void)clone->setTarget(target, handler);
    }
    return PE_NO_ERROR;
}

} // namespace VRDX
