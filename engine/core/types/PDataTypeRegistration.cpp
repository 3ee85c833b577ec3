/*
 * Keeps the list of data types registered at run time: construction numbers and links an object,
 * destruction unlinks it, and searches walk the list.
 */
#include "engine/core/types/PDataTypeRegistration.h"

#include <cstring>

namespace VRDX {

namespace {

uint32_t nextRegisteredId = DATA_TYPE_FIRST_REGISTERED;

} // namespace

// constinit has the list ready before dynamic initializers run, so registrations can themselves be
// static objects.
constinit PRegistry<PDataTypeRegistration, &PDataTypeRegistration::next> PDataTypeRegistration::registry;

PDataTypeRegistration::PDataTypeRegistration(PDataTypeInfo& typeEntry)
    : id(nextRegisteredId++), entry(&typeEntry) {
    typeEntry.id = id;
    registry.pushFront(this);
}

PDataTypeRegistration::~PDataTypeRegistration() {
    (void)registry.remove(this);
}

const PDataTypeRegistration* PDataTypeRegistration::findById(uint32_t wanted) {
    return registry.findIf([wanted](const PDataTypeRegistration* r) { return r->id == wanted; });
}

const PDataTypeRegistration* PDataTypeRegistration::findByName(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    return registry.findIf([name](const PDataTypeRegistration* r) {
        // Entries without a name are passed over, as strcmp needs two strings.
        return r->entry->name != nullptr && std::strcmp(r->entry->name, name) == 0;
    });
}

} // namespace VRDX
