// The checks of one unit: each call of a function that has vel_format(N) or
// is named by function=NAME[:N], and a diagnostic, through clang's own
// engine, for each report of the library on its format strings.
#pragma once

#include "format_strings.hpp"
#include "options.hpp"
#include "pragma.hpp"
#include "string_checks.hpp"

#include "clang/AST/RecursiveASTVisitor.h"

#include <set>
#include <utility>

namespace vel_clang {

class CallChecker : public clang::RecursiveASTVisitor<CallChecker> {
  public:
    CallChecker(clang::ASTContext &context, const vel_plugin::Options &options,
                const PragmaLevels &pragmas);

    // A template's calls are checked where it is instantiated, once.
    bool shouldVisitTemplateInstantiations() const {
        return true;
    }
    bool VisitCallExpr(clang::CallExpr *call);

  private:
    void check_string(const FormatString &s);
    bool first_time(const FormatString &s);
    void emit(vel_plugin::Level level, clang::SourceLocation loc, clang::CharSourceRange range,
              const std::string &text);

    clang::ASTContext &context_;
    clang::DiagnosticsEngine &diagnostics_;
    const vel_plugin::Options &options_;
    const PragmaLevels &pragmas_;
    vel_plugin::StringChecker strings_;
    unsigned warning_id_;
    unsigned error_id_;
    // What was checked: a literal once however often it is instantiated, an
    // object's initializer once however many calls name it.
    std::set<unsigned> literals_;
    std::set<std::pair<const clang::VarDecl *, long>> objects_;
};

} // namespace vel_clang
