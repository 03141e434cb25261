// Where the bytes of a format string are written: clang keeps the place of
// each literal joined into a string, and decodes their escape sequences
// (StringLiteral::getLocationOfByte).  A byte that a macro's definition
// holds stands at the macro's name where it was expanded, as vel-format
// places it; a literal given to a macro as an argument stands where it is.
#pragma once

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"

namespace vel_clang {

class StringPlaces {
  public:
    StringPlaces(const clang::StringLiteral *literal, clang::ASTContext &context);

    // Bytes [begin, end) of the string (begin -1: the whole string), the
    // first one where the caret goes.
    clang::SourceLocation caret(long begin) const;
    clang::CharSourceRange range(long begin, long end) const;

  private:
    struct Byte {
        clang::SourceLocation loc; // invalid for no byte of the string
        bool macro_name = false;   // loc is a macro's name
    };
    Byte byte(long k) const;

    const clang::StringLiteral *literal_;
    clang::ASTContext &context_;
    const clang::SourceManager &sources_;
};

} // namespace vel_clang
