#pragma once

#include <cstdint>

namespace VRDX {
class PAnimationSet;
class PDatabase;
} // namespace VRDX

class cModelItem;
class cStreamedModel;

/*
===============================================================================

    cCharacterNetworks

    What the animation networks of characters (cModelInstance::
    BuildAnimationNetwork, in cCharacterNetworks.cpp) and of streamed
    models share, and the streamed models' own network.

        FindMainSet (database)      the database's first ANIMATIONSET:
                                    the file's, whatever sets were made
                                    in it since (the type list holds the
                                    newest first)
        CollectMaterials (item)     the shader instances of every skin
                                    node below the item's node, then of
                                    every render node, each once, while
                                    the item has room
        BuildStreamed (item, counter)
                                    the item's network, numbered by the
                                    streamed models' counter: time
                                    controller -> scale/offset controller
                                    -> one one-shot clock over the main
                                    animation's whole time range, primed
                                    now -> animation controller ->
                                    pass-through blender -> target
                                    blender; the item plays its animation
                                    once from the build and holds the
                                    last frame. Takes the writer locks of
                                    the item's scene and asset databases.
                                    An asset without animation set gets no
                                    network (and the materials only).
        CreateStreamedInstance (item)
                                    the item's network instance "Anim",
                                    bound to its target blender and its
                                    node; made once, kept while the item
                                    is reused; none without a network

    Objects are made under names unique in their database; one that
    cannot be made stays null, and the steps that would use it are
    skipped.

===============================================================================
*/
class cCharacterNetworks {
public:
    static VRDX::PAnimationSet* FindMainSet(VRDX::PDatabase* database);
    static void CollectMaterials(cModelItem* item);
    static bool BuildStreamed(cStreamedModel* item, int32_t* buildCounter);
    static void CreateStreamedInstance(cStreamedModel* item);
};
