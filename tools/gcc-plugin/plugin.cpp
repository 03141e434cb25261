// The GCC plugin: -fplugin=.../vel_format.so checks, as gcc 12 or g++ 12
// compiles a unit, the format strings of the calls of functions declared
// with vel_format(N) or named with -fplugin-arg-vel_format-function=NAME:N.
#include "gcc_headers.hpp"

#include "plugin-version.h"

#include "attribute.hpp"
#include "calls.hpp"
#include "options.hpp"
#include "plugin_messages.hpp"
#include "pragma.hpp"

#include "vel_format.h"

#include <memory>
#include <string>

// What gcc looks up by name: the plugin is built with hidden symbols.
#define VEL_PLUGIN_EXPORT __attribute__((visibility("default")))

VEL_PLUGIN_EXPORT int plugin_is_GPL_compatible;

namespace {

vel_plugin::Options options;
std::unique_ptr<vel_gcc::CallChecker> checker;

std::string compiler_of(const plugin_gcc_version *v) {
    return std::string("gcc ") + v->basever + " (" + v->datestamp +
           (v->devphase[0] != '\0' ? std::string(" ") + v->devphase : std::string()) + ")";
}

void on_attributes(void *, void *) {
    vel_gcc::register_attribute();
}

void on_pragmas(void *, void *) {
    // Under -E the pragma stays in the output for the compilation that
    // reads it.
    if (!flag_preprocess_only)
        vel_gcc::register_pragma();
    // The headers' VEL_FORMAT_CHECKED(N) turns into the attribute when this
    // is defined.  The preprocessor is ready and has not read the unit yet;
    // a unit preprocessed already (-fpreprocessed) has its macros expanded.
    if (!cpp_get_options(parse_in)->preprocessed)
        cpp_define(parse_in, "__VEL_FORMAT_PLUGIN__=1");
}

void on_function(void *gcc_data, void *) {
    checker->check_function(static_cast<tree>(gcc_data));
}

#define VEL_STRINGIFY_(x) #x
#define VEL_STRINGIFY(x) VEL_STRINGIFY_(x)

plugin_info about = {
    VEL_STRINGIFY(VEL_FORMAT_VERSION_MAJOR) "." VEL_STRINGIFY(
        VEL_FORMAT_VERSION_MINOR) "." VEL_STRINGIFY(VEL_FORMAT_VERSION_PATCH),
    "checks the vel format strings of calls of functions with vel_format(N); arguments: "
    "function=NAME[:N] (repeatable), style, errors"};

} // namespace

VEL_PLUGIN_EXPORT int plugin_init(plugin_name_args *info, plugin_gcc_version *version) {
    if (!plugin_default_version_check(version, &gcc_version)) {
        error("%s",
              vel_plugin::version_refusal(compiler_of(&gcc_version), compiler_of(version)).c_str());
        return 1;
    }
    for (int k = 0; k < info->argc; k++) {
        const std::string problem = options.take(info->argv[k].key, info->argv[k].value);
        if (!problem.empty()) {
            error("%s: %s", info->base_name, problem.c_str());
            return 1;
        }
    }
    checker = std::make_unique<vel_gcc::CallChecker>(options);
    register_callback(info->base_name, PLUGIN_INFO, nullptr, &about);
    register_callback(info->base_name, PLUGIN_ATTRIBUTES, on_attributes, nullptr);
    register_callback(info->base_name, PLUGIN_PRAGMAS, on_pragmas, nullptr);
    register_callback(info->base_name, PLUGIN_PRE_GENERICIZE, on_function, nullptr);
    return 0;
}
