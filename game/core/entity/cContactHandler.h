#pragma once

#include "heaps/cPoolHandle.h"

class cEntity;

/*
===============================================================================

    cContactHandler

    How a collision reaches an entity: a projectile that touches something
    calls the handler it carries with its own handle and the handle of
    what it touched. Every entity is one (cEntity derives from it); each
    kind of entity answers in its own way, the base uses nothing up.

        if (handler->OnContact(self, touched)) { ...the projectile is spent... }

===============================================================================
*/
class cContactHandler {
public:
    // True when the contact is used up.
    virtual bool OnContact(const cPoolHandle<cEntity>& projectile, const cPoolHandle<cEntity>& entity) {
        (void)projectile;
        (void)entity;
        return false;
    }

protected:
    ~cContactHandler() = default;
};
