#pragma once

// The packed-float conversions (half floats, 11:11:10 normals, normalised integers) are data-type helpers
// and live beside the data-type table in the engine foundation, whose scene-file codecs use them; the scene
// maths reaches them through this header.
#include "engine/core/types/PPackedFloat.h"
