#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/database/PDatabase.h"

namespace VRDX {

class PAnimation;
class PAnimationSet;
class PCameraNode;
class PLightNode;
class PModifier;
class PModifierNetwork;
class PNode;
class PRenderDataSource;
class PSegmentSet;

namespace Extra {

/*
===============================================================================

    Scene builders

    Small scene parts made in code. The node-relative builders put the
    new object into the node's database and below the node (addChild: at
    the head of its children); "simpleCamera" and "simpleLight" are made
    unique in that database, and the offset moves the new node's local
    translation. A builder that fails deletes what it made and answers
    null (or the code).

        PCameraNode* camera = Extra::createSimpleCamera(player, 0.0f, 12.0f, 8.0f);
        Extra::instanceDatabaseRoots(levelRoot, propsDatabaseId);   // a copy of every scene root of props

    createSimpleAnimationChain and createSimpleAnimationNetworks make a
    time controller, an interval, an animation controller, a target
    blender and a simple-hierarchy network instance for an animation; the
    last of these is not in the engine yet, so the chain answers
    PE_UNSUPPORTED and makes nothing (null target: PE_NULL_POINTER).

===============================================================================
*/

// A camera under the name, below the node; null with the failure.
PCameraNode* createCameraChild(PNode* node, const char* name, PResult* result);
PCameraNode* createSimpleCamera(PNode* node, float dx, float dy, float dz, PResult* result = nullptr);
// A light of that colour (alpha as a new light has it).
PLightNode* createSimpleLight(PNode* node, float dx, float dy, float dz, float red, float green, float blue,
                              PResult* result = nullptr);

// A clone of every scene root of the other database, in scene order, each below the node, while that
// database is read-locked. PE_INVALID_VALUE for the node's own database, PE_RESOURCE_UNAVAILABLE when there
// is no such database (or no reader bit is free); the first failing clone's code (PE_NULL_POINTER for no
// node). Roots cloned before a failure stay.
PResult instanceDatabaseRoots(PNode* node, PDatabaseKey databaseId);

// The index of the source among the set's segments; the segment count when it is not there.
uint32_t indexOfSegment(const PSegmentSet* segmentSet, const PRenderDataSource* source);

PResult createSimpleAnimationChain(PDatabase* database, PAnimationSet* animationSet, PAnimation* animation,
                                   PNode* targetRoot);
// A chain for every animation set of the database (in its type order), every non-null animation of the set
// and every scene root; the first failure.
PResult createSimpleAnimationNetworks(PDatabase* database);

// A network "<modifier name>_Network" (made unique) of one entry holding the modifier, built; null with the
// failure (PE_NULL_POINTER for no database or modifier, then those of making, editing and building the
// network, which is deleted again).
PModifierNetwork* createSingleModifierNetwork(PDatabase* database, const PModifier* modifier,
                                              PResult* result = nullptr);

} // namespace Extra

} // namespace VRDX
