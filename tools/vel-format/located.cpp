#include "located.hpp"

namespace vel_tool {

LocatedDiagnostic place(const Input &input, const FoundString &found, const Diagnostic &d) {
    LocatedDiagnostic l;
    l.severity = d.severity;
    l.message = d.message;
    l.rule = &rule_for_message(d.message);
    l.input = &input;
    l.string = &found;
    l.string_offset = d.offset;
    const bool known = d.offset >= 0 && static_cast<size_t>(d.offset) < found.origin.size();
    l.input_offset = known ? found.origin[static_cast<size_t>(d.offset)] : found.start;
    l.position = input.position(l.input_offset);
    return l;
}

LocatedDiagnostic place(const Input &input, const InputProblem &problem) {
    LocatedDiagnostic l;
    l.severity = problem.severity;
    l.message = problem.message;
    l.rule = &source_rule();
    l.input = &input;
    l.input_offset = problem.offset;
    l.position = input.position(problem.offset);
    return l;
}

} // namespace vel_tool
