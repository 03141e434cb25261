/*
 * Hands each report to the sink at once, and marks problems, limits and comments as unsettled so
 * that the lexer settles after the token.
 */
#include "scan_reports.hpp"

#include "rules.hpp"

#include <utility>

namespace vel_tool {

void ScanReports::problem(size_t at, std::string message) {
    sink_.problem(Diagnostic::of_input(vel::severity::error, at, std::move(message)));
    // Stays set while a call is open, so unsettled() turns true once hold(false) comes.
    unsettled_ = true;
}

void ScanReports::limit(size_t at, std::string message) {
    Diagnostic d = Diagnostic::of_input(vel::severity::error, at, std::move(message));
    d.rule = &limit_rule();
    sink_.problem(std::move(d));
    unsettled_ = true;
}

void ScanReports::note(size_t at, std::string message) {
    // Leaves unsettled_ alone: a note by itself prompts no settle().
    sink_.note(Diagnostic::of_input(vel::severity::warning, at, std::move(message)));
}

void ScanReports::comment(size_t begin, size_t end) {
    sink_.comment(begin, end);
    unsettled_ = true;
}

void ScanReports::string(FoundString found, size_t order) {
    sink_.string(std::move(found), order);
}

} // namespace vel_tool
