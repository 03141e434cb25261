/*
 * Narrows calls down in stages: a substring search over the whole text, a first-character table
 * filled by the constructor, then a scan of the specs. The spec vector is held by reference, so it
 * must outlive the object and keep its names.
 */
#include "watched_functions.hpp"

#include <cstring>
#include <string>

namespace vel_tool {

namespace {

// "emit" of "ns::emit".
std::string_view last_part(std::string_view name) {
    const size_t sep = name.rfind("::");
    return sep == std::string_view::npos ? name : name.substr(sep + 2);
}

} // namespace

WatchedFunctions::WatchedFunctions(const std::vector<FunctionSpec> &functions)
    : functions_(functions) {
    for (const FunctionSpec &f : functions_) {
        const std::string_view last = last_part(f.name);
        if (last.empty())
            continue;
        first_[static_cast<unsigned char>(last[0])] = true;
        qualified_ = qualified_ || f.name.find("::") != std::string::npos;
    }
}

bool WatchedFunctions::absent_from(std::string_view text) const {
    for (const FunctionSpec &f : functions_) {
        const std::string_view last = last_part(f.name);
        // A bare substring hit counts, so "emitter" keeps a text in play for "emit".
        if (!last.empty() && memmem(text.data(), text.size(), last.data(), last.size()))
            return false;
    }
    return true;
}

const FunctionSpec *WatchedFunctions::find_spec(std::string_view name,
                                                std::string_view chain) const {
    const FunctionSpec *plain = nullptr;
    for (const FunctionSpec &f : functions_) {
        const std::string_view spec = f.name;
        if (spec.find("::") == std::string_view::npos) {
            // The first plain match is only remembered, since a later qualified spec may still
            // win.
            if (spec == name && plain == nullptr)
                plain = &f;
            continue;
        }
        // Spec "ns::emit" matches chain "a::ns::emit" but not "ans::emit"; the size test keeps the
        // subtraction from wrapping.
        if (chain == spec || (chain.size() >= spec.size() + 2 && chain.ends_with(spec) &&
                              chain.substr(chain.size() - spec.size() - 2, 2) == "::"))
            return &f;
    }
    return plain;
}

} // namespace vel_tool
