/*
 * Keeps two separate intrusive lists, one of particle modifiers and one of sort modifiers, and
 * answers lookups by record address or by name. The lists link the mixins through their own next
 * fields, so adding stores no copy and a mixin must outlive its listing; its destructor unlinks
 * it. Both lists share the two search templates, and the last function chains the name lookups
 * with the global modifier list.
 */
#include "engine/modifiers/particles/PParticleModifier.h"

#include <cstring>

namespace VRDX {

namespace {

// A template because the two mixin types share no base class. Listed entries without a record or a
// name are passed over, since strcmp needs two real strings.
template <typename Registry> const PModifier* findName(const Registry& registry, const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    const auto* mixin = registry.findIf([name](const auto* listed) {
        const PModifier* modifier = listed->getModifier();
        return modifier != nullptr && modifier->getName() != nullptr &&
               std::strcmp(modifier->getName(), name) == 0;
    });
    return mixin != nullptr ? mixin->getModifier() : nullptr;
}

template <typename Registry> auto* findRecord(const Registry& registry, const PModifier* modifier) {
    return registry.findIf([modifier](const auto* listed) { return listed->getModifier() == modifier; });
}

} // namespace

// The two lists, newest first; changed on the main thread at start-up and shut-down only.
constinit PRegistry<PParticleModifierMixin, &PParticleModifierMixin::next> PParticleModifierMixin::registry;
constinit PRegistry<PParticleSortModifierMixin, &PParticleSortModifierMixin::next>
    PParticleSortModifierMixin::registry;

// Particle modifiers.

void PParticleModifierMixin::add(PParticleModifierMixin* mixin) {
    // Pushing a listed mixin again would overwrite its next link: with A -> B, a second push of B
    // would give B -> A -> B, an endless loop.
    if (mixin == nullptr || mixin->isListed()) {
        return;
    }
    registry.pushFront(mixin);
}

void PParticleModifierMixin::remove(PParticleModifierMixin* mixin) {
    (void)registry.remove(mixin);
}

PParticleModifierMixin* PParticleModifierMixin::getFirst() {
    return registry.getFirst();
}

bool PParticleModifierMixin::isListed() const {
    return registry.contains(this);
}

PParticleModifierMixin* PParticleModifierMixin::find(const PModifier* modifier) {
    // Without the null test, a mixin whose getModifier returns null would match a null argument.
    return modifier != nullptr ? findRecord(registry, modifier) : nullptr;
}

const PModifier* PParticleModifierMixin::findByName(const char* name) {
    return findName(registry, name);
}

// Sort modifiers.

void PParticleSortModifierMixin::add(PParticleSortModifierMixin* mixin) {
    if (mixin == nullptr || mixin->isListed()) {
        return;
    }
    registry.pushFront(mixin);
}

void PParticleSortModifierMixin::remove(PParticleSortModifierMixin* mixin) {
    (void)registry.remove(mixin);
}

PParticleSortModifierMixin* PParticleSortModifierMixin::getFirst() {
    return registry.getFirst();
}

bool PParticleSortModifierMixin::isListed() const {
    return registry.contains(this);
}

PParticleSortModifierMixin* PParticleSortModifierMixin::find(const PModifier* modifier) {
    return modifier != nullptr ? findRecord(registry, modifier) : nullptr;
}

const PModifier* PParticleSortModifierMixin::findByName(const char* name) {
    return findName(registry, name);
}

const PModifier* findAnyParticleModifier(const char* name) {
    // The order decides clashes: a name both global and in a particle list yields the global
    // record.
    if (const PModifier* modifier = PModifier::findModifier(name)) {
        return modifier;
    }
    if (const PModifier* modifier = PParticleModifierMixin::findByName(name)) {
        return modifier;
    }
    return PParticleSortModifierMixin::findByName(name);
}

} // namespace VRDX
