// The functions whose calls the scanner checks, and which of them a call
// written with a given name calls.
#pragma once

#include "source_scanner.hpp"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace vel_tool {

class WatchedFunctions {
  public:
    explicit WatchedFunctions(const std::vector<FunctionSpec> &functions);

    const std::vector<FunctionSpec> &specs() const {
        return functions_;
    }

    // True when a name is watched with its qualification ("ns::emit"), so
    // that the qualification of calls matters.
    bool any_qualified() const {
        return qualified_;
    }

    // True when no call can be in `text`: the last part of no watched name
    // occurs in it.
    bool absent_from(std::string_view text) const;

    // The function a call of `name`, written with the qualification `chain`
    // ("ns::emit", or `name` alone), calls, or null.  A qualified spec that
    // matches comes before a plain one.
    const FunctionSpec *find(std::string_view name, std::string_view chain) const {
        if (name.empty() || !first_[static_cast<unsigned char>(name[0])])
            return nullptr;
        return find_spec(name, chain);
    }

  private:
    const FunctionSpec *find_spec(std::string_view name, std::string_view chain) const;

    const std::vector<FunctionSpec> &functions_;
    std::array<bool, 256> first_{}; // the first characters of the last parts of the names
    bool qualified_ = false;
};

} // namespace vel_tool
