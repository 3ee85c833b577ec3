#include "game/world/props/cPropManager.h"

// The models and effects a prop takes, places and gives back; none yet.

void cProp::SetupModel() {}

void cProp::SetupModelByType() {}

void cProp::ReturnModels() {}

void cProp::SetupVisuals(const cPoolHandle<cProp>& self) {
    if (mType == PROP_RENEWABLE_EXPLOSIVE && mpManager != nullptr) {
        mpManager->SetRenewable(self);
    }
}

void cProp::ReleaseVisuals() {}

void cProp::PlaceModels(float) {}
