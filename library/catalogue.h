// The catalogue every program hands to its interpreter: all built-in functions of this build.
#pragma once
#include "script/catalogue.h"

namespace library {

const script::Catalogue& catalogue();

} // namespace library
