// The format strings that an argument of a call can pass: string literals
// (clang keeps a joined literal as one, with the place of each piece), both
// branches of a conditional, and the literals that initialise a const
// object or the elements of a const array of pointers.
#pragma once

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"

#include <vector>

namespace vel_clang {

struct FormatString {
    const clang::StringLiteral *literal = nullptr;
    const clang::VarDecl *object = nullptr; // the const object it initialises, if any
    long element = -1;                      // of that object (-1: all of it)
};

// Appends the strings `argument` can pass.
void find_format_strings(const clang::Expr *argument, clang::ASTContext &context,
                         std::vector<FormatString> &found);

} // namespace vel_clang
