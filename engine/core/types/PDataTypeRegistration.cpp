#include "engine/core/types/PDataTypeRegistration.h"

#include <cstring>

namespace VRDX {

namespace {

PDataTypeRegistration* registeredTypes = nullptr;
uint32_t nextRegisteredId = DATA_TYPE_FIRST_REGISTERED;

} // namespace

PDataTypeRegistration::PDataTypeRegistration(PDataTypeInfo& typeEntry)
    : next(registeredTypes), id(nextRegisteredId++), entry(&typeEntry) {
    typeEntry.id = id;
    registeredTypes = this;
}

PDataTypeRegistration::~PDataTypeRegistration() {
    for (PDataTypeRegistration** link = &registeredTypes; *link != nullptr; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            return;
        }
    }
}

const PDataTypeRegistration* PDataTypeRegistration::findById(uint32_t wanted) {
    for (const PDataTypeRegistration* r = registeredTypes; r != nullptr; r = r->next) {
        if (r->id == wanted) {
            return r;
        }
    }
    return nullptr;
}

const PDataTypeRegistration* PDataTypeRegistration::findByName(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    for (const PDataTypeRegistration* r = registeredTypes; r != nullptr; r = r->next) {
        if (r->entry->name != nullptr && std::strcmp(r->entry->name, name) == 0) {
            return r;
        }
    }
    return nullptr;
}

} // namespace VRDX
