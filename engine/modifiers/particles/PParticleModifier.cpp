#include "engine/modifiers/particles/PParticleModifier.h"

#include <cstring>

namespace VRDX {

namespace {

// The two lists, newest first; changed on the main thread at start-up and shut-down only.
PParticleModifierMixin* particleModifiers = nullptr;  // registration
PParticleSortModifierMixin* sortModifiers = nullptr;  // registration

template <typename T> const PModifier* findName(T* head, const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    for (T* mixin = head; mixin != nullptr; mixin = mixin->getNext()) {
        const PModifier* modifier = mixin->getModifier();
        if (modifier != nullptr && modifier->getName() != nullptr && std::strcmp(modifier->getName(), name) == 0) {
            return modifier;
        }
    }
    return nullptr;
}

template <typename T> T* findRecord(T* head, const PModifier* modifier) {
    for (T* mixin = head; mixin != nullptr; mixin = mixin->getNext()) {
        if (mixin->getModifier() == modifier) {
            return mixin;
        }
    }
    return nullptr;
}

} // namespace

// Particle modifiers.

void PParticleModifierMixin::add(PParticleModifierMixin* mixin) {
    if (mixin == nullptr || mixin->isListed()) {
        return;
    }
    mixin->next = particleModifiers;
    particleModifiers = mixin;
}

void PParticleModifierMixin::remove(PParticleModifierMixin* mixin) {
    for (PParticleModifierMixin** link = &particleModifiers; *link != nullptr; link = &(*link)->next) {
        if (*link == mixin) {
            *link = mixin->next;
            mixin->next = nullptr;
            return;
        }
    }
}

PParticleModifierMixin* PParticleModifierMixin::getFirst() {
    return particleModifiers;
}

bool PParticleModifierMixin::isListed() const {
    for (const PParticleModifierMixin* mixin = particleModifiers; mixin != nullptr; mixin = mixin->next) {
        if (mixin == this) {
            return true;
        }
    }
    return false;
}

PParticleModifierMixin* PParticleModifierMixin::find(const PModifier* modifier) {
    return modifier != nullptr ? findRecord(particleModifiers, modifier) : nullptr;
}

const PModifier* PParticleModifierMixin::findByName(const char* name) {
    return findName(particleModifiers, name);
}

// Sort modifiers.

void PParticleSortModifierMixin::add(PParticleSortModifierMixin* mixin) {
    if (mixin == nullptr || mixin->isListed()) {
        return;
    }
    mixin->next = sortModifiers;
    sortModifiers = mixin;
}

void PParticleSortModifierMixin::remove(PParticleSortModifierMixin* mixin) {
    for (PParticleSortModifierMixin** link = &sortModifiers; *link != nullptr; link = &(*link)->next) {
        if (*link == mixin) {
            *link = mixin->next;
            mixin->next = nullptr;
            return;
        }
    }
}

PParticleSortModifierMixin* PParticleSortModifierMixin::getFirst() {
    return sortModifiers;
}

bool PParticleSortModifierMixin::isListed() const {
    for (const PParticleSortModifierMixin* mixin = sortModifiers; mixin != nullptr; mixin = mixin->next) {
        if (mixin == this) {
            return true;
        }
    }
    return false;
}

PParticleSortModifierMixin* PParticleSortModifierMixin::find(const PModifier* modifier) {
    return modifier != nullptr ? findRecord(sortModifiers, modifier) : nullptr;
}

const PModifier* PParticleSortModifierMixin::findByName(const char* name) {
    return findName(sortModifiers, name);
}

const PModifier* findAnyParticleModifier(const char* name) {
    if (const PModifier* modifier = PModifier::findModifier(name)) {
        return modifier;
    }
    if (const PModifier* modifier = PParticleModifierMixin::findByName(name)) {
        return modifier;
    }
    return PParticleSortModifierMixin::findByName(name);
}

} // namespace VRDX
