#include "levels.hpp"

#include "rules.hpp"

namespace vel_plugin {

namespace {

bool is_rule(std::string_view id) {
    size_t count = 0;
    const vel_tool::Rule *rules = vel_tool::all_rules(count);
    for (size_t k = 0; k < count; k++) {
        if (id == rules[k].id)
            return true;
    }
    return false;
}

} // namespace

Level Scope::of(std::string_view rule) const {
    // Searched from the back because read() appends without removing older entries: after ignored
    // "anchor" and then error "anchor", the error is met first.
    for (auto k = rules.rbegin(); k != rules.rend(); ++k) {
        if (k->first == rule)
            return k->second;
    }
    return all;
}

std::string Pragmas::read(const std::vector<std::string> &words) {
    const char *usage = "'#pragma vel_format' takes push, pop, or ignored, warning or error and "
                        "the ids of the rules it applies to (none: every rule)";
    if (words.empty())
        return usage;
    const std::string &verb = words[0];
    if (verb == "push" || verb == "pop") {
        if (words.size() > 1)
            return "'#pragma vel_format " + verb + "' takes nothing after it";
        if (verb == "push") {
            kept_.push_back(current_);
        } else {
            if (kept_.empty())
                return "'#pragma vel_format pop' without a push before it";
            current_ = std::move(kept_.back());
            kept_.pop_back();
        }
        after_.push_back(current_);
        return {};
    }
    Level level;
    if (verb == "ignored")
        level = Level::ignored;
    else if (verb == "warning")
        level = Level::warning;
    else if (verb == "error")
        level = Level::error;
    else
        return usage;
    // All ids are checked before any is applied, so a bad second id does not leave the first in
    // force.
    for (size_t k = 1; k < words.size(); k++) {
        if (!is_rule(words[k]))
            return "'#pragma vel_format " + verb + "': no rule is named '" + words[k] + "'";
    }
    if (words.size() == 1) {
        current_.all = level;
        current_.rules.clear();
    } else {
        for (size_t k = 1; k < words.size(); k++)
            current_.rules.emplace_back(words[k], level);
    }
    after_.push_back(current_);
    return {};
}

Level level_of(vel::severity severity, std::string_view rule, const Scope &scope, bool errors) {
    const Level set = scope.of(rule);
    if (set != Level::unset)
        return set;
    return errors && severity == vel::severity::error ? Level::error : Level::warning;
}

} // namespace vel_plugin
