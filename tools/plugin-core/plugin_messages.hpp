// The plugins' own messages, besides the library's on format strings: on the
// vel_format(N) attribute and on a compiler the plugin was not built for.
#pragma once

#include <string>
#include <string_view>

namespace vel_plugin {

// What is wrong with vel_format(N) on a function of `parameters` parameters
// (an object's `this` not counted), whose N-th one, when there is one, is a
// pointer to char or not; an empty string when nothing is.
std::string attribute_problem(long long n, unsigned parameters, bool char_pointer);

// The attribute's argument is not an integer constant.
std::string attribute_not_constant();

// Why a plugin built for `built_for` refuses to run in `running` (both as
// "gcc 12.2.0 (20220819)", say).
std::string version_refusal(std::string_view built_for, std::string_view running);

} // namespace vel_plugin
