// The headers of GCC's plugin interface that the plugin uses, in the order
// they need: c-family/c-common.h before diagnostic.h, or the latter stops
// the build.  They are third-party code: the build includes them as system
// headers, so that the project's warnings stay on the plugin's own code.
#pragma once

// clang-format off
#include "gcc-plugin.h"
#include "c-family/c-common.h"
#include "c-family/c-pragma.h"
#include "tree.h"
#include "stringpool.h"
#include "attribs.h"
#include "diagnostic.h"
#include "input.h"
#include "substring-locations.h"
// clang-format on
