/*
 * Checks the format strings of watched calls in the AST and reports their problems through clang.
 * VisitCallExpr decides whether the callee is watched and collects literals from the right
 * argument with find_format_strings. Those that first_time lets through go to check_string, which
 * runs the library's checks and turns byte ranges into source ranges, and emit applies the warning
 * switches. The sets behind first_time live as long as the checker, so repeats are dropped across
 * calls, not just within one.
 */
#include "calls.hpp"

#include "attribute.hpp"
#include "byte_places.hpp"
#include "levels.hpp"

#include "clang/AST/ExprCXX.h"

#include <string>
#include <vector>

namespace vel_clang {

using namespace clang;

// Both ids use "%0" as their whole format, so a '%' inside a message arrives as argument text and
// is not read as a placeholder.
CallChecker::CallChecker(ASTContext &context, const vel_plugin::Options &options,
                         const PragmaLevels &pragmas)
    : context_(context), diagnostics_(context.getDiagnostics()), options_(options),
      pragmas_(pragmas), strings_(options.style),
      warning_id_(diagnostics_.getCustomDiagID(DiagnosticsEngine::Warning, "%0")),
      error_id_(diagnostics_.getCustomDiagID(DiagnosticsEngine::Error, "%0")) {}

bool CallChecker::VisitCallExpr(CallExpr *call) {
    const FunctionDecl *function = call->getDirectCallee();
    // Returning true only moves on to the next node; false would stop the whole traversal.
    // Dependent calls can wait because template instantiations are visited too.
    if (function == nullptr || call->isValueDependent() || call->isTypeDependent())
        return true;
    unsigned n = format_parameter(function);
    bool watched = n > 0;
    // The attribute wins over the options. A function named there without a number leaves n at 0
    // but is still watched.
    if (!watched && !options_.functions.empty()) {
        if (const vel_plugin::WatchedFunction *f =
                options_.watched(function->getQualifiedNameAsString())) {
            n = f->argument;
            watched = true;
        }
    }
    if (!watched)
        return true;
    // The arguments as written: an operator call on an object has the
    // object first.
    const unsigned first = isa<CXXOperatorCallExpr>(call) && isa<CXXMethodDecl>(function) ? 1 : 0;
    std::vector<FormatString> found;
    if (n > 0) {
        // n counts from 1: with n = 2 a plain call reads argument 1, a member operator call
        // argument 2. A call with too few arguments is passed over.
        if (first + n - 1 < call->getNumArgs())
            find_format_strings(call->getArg(first + n - 1), context_, found);
    } else {
        // The first argument that can be a format string.
        for (unsigned k = first; k < call->getNumArgs() && found.empty(); k++)
            find_format_strings(call->getArg(k), context_, found);
    }
    for (const FormatString &s : found) {
        if (first_time(s))
            check_string(s);
    }
    return true;
}

// Asking also records the key, so a second query for the same string gives false. Instantiations
// of a template share the literal's location and hence its key.
bool CallChecker::first_time(const FormatString &s) {
    if (s.object != nullptr)
        return objects_.emplace(s.object, s.element).second;
    return literals_.insert(s.literal->getBeginLoc().getRawEncoding()).second;
}

void CallChecker::check_string(const FormatString &s) {
    const StringRef bytes = s.literal->getBytes();
    const std::vector<vel_plugin::StringReport> reports = strings_.check(bytes.str());
    if (reports.empty())
        return;
    const StringPlaces places(s.literal, context_);
    for (const vel_plugin::StringReport &r : reports) {
        const SourceLocation loc = places.caret(r.piece.begin);
        const vel_plugin::Level level = vel_plugin::level_of(
            r.severity, r.rule->id, pragmas_.scope_at(loc, context_.getSourceManager()),
            options_.errors);
        emit(level, loc, places.range(r.piece.begin, r.piece.end), r.text());
    }
}

// Custom diagnostics do not follow -w, -Werror or the system-header rule on
// their own (clang maps only its built-in ones), so they are applied here.
void CallChecker::emit(vel_plugin::Level level, SourceLocation loc, CharSourceRange range,
                       const std::string &text) {
    if (level == vel_plugin::Level::ignored)
        return;
    if (level == vel_plugin::Level::warning) {
        const SourceManager &sources = context_.getSourceManager();
        // The expansion location decides, so a system header's macro used in user code still
        // warns. This test comes before the -Werror one, so -w wins over -Werror.
        if (diagnostics_.getIgnoreAllWarnings() ||
            (diagnostics_.getSuppressSystemWarnings() &&
             sources.isInSystemHeader(sources.getExpansionLoc(loc))))
            return;
        if (diagnostics_.getWarningsAsErrors())
            level = vel_plugin::Level::error;
    }
    diagnostics_.Report(loc, level == vel_plugin::Level::error ? error_id_ : warning_id_)
        << text << range;
}

} // namespace vel_clang
