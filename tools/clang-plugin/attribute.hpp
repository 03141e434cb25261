// The attribute vel_format(N): registered with clang's attribute registry,
// kept as an annotation of the function's N-th parameter (which clang
// carries over to later declarations and into precompiled headers), and
// read back at each call.
#pragma once

#include "clang/AST/Decl.h"

namespace vel_clang {

// The N of vel_format(N) on `function` or an earlier declaration of it (its
// N-th parameter, counted from 1 without `this`, is a format string), or 0
// when it has none.
unsigned format_parameter(const clang::FunctionDecl *function);

} // namespace vel_clang
