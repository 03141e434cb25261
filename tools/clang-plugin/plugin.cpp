// The clang plugin: -fplugin=.../vel_format.so checks, as clang 14 compiles
// a unit, the format strings of the calls of functions declared with
// vel_format(N) or named with -fplugin-arg-vel_format-function=NAME:N.
#include "calls.hpp"
#include "options.hpp"
#include "plugin_messages.hpp"
#include "pragma.hpp"

#include "clang/AST/ASTConsumer.h"
#include "clang/Basic/Version.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/FrontendPluginRegistry.h"
#include "clang/Lex/Preprocessor.h"

#include <memory>
#include <string>
#include <utility>

namespace vel_clang {

namespace {

using namespace clang;

// The compiler this plugin was built for.  It is read at run time, byte by
// byte, so that the check compares what the plugin's file holds (the test
// of the refusal edits this text in a copy of the plugin).
volatile const char built_for_text[] = "clang " CLANG_VERSION_STRING;

std::string built_for() {
    std::string text;
    for (size_t k = 0; built_for_text[k] != '\0'; k++)
        text += built_for_text[k];
    return text;
}

// The major version in "clang 14.0.6" or "Debian clang version 14.0.6".
std::string major_of(const std::string &version) {
    const size_t digit = version.find_first_of("0123456789");
    if (digit == std::string::npos)
        return {};
    return version.substr(digit, version.find('.', digit) - digit);
}

// Outlives the action, which clang drops once it has the consumer.
class Consumer : public ASTConsumer {
  public:
    explicit Consumer(vel_plugin::Options options) : options_(std::move(options)) {}

    PragmaLevels &pragmas() {
        return pragmas_;
    }

    void HandleTranslationUnit(ASTContext &context) override {
        CallChecker(context, options_, pragmas_).TraverseDecl(context.getTranslationUnitDecl());
    }

  private:
    const vel_plugin::Options options_;
    PragmaLevels pragmas_;
};

class Action : public PluginASTAction {
  protected:
    std::unique_ptr<ASTConsumer> CreateASTConsumer(CompilerInstance &ci, StringRef) override {
        Preprocessor &pp = ci.getPreprocessor();
        // The headers' VEL_FORMAT_CHECKED(N) turns into the attribute when
        // this is defined; the preprocessor has not read the unit yet.
        pp.setPredefines(pp.getPredefines() + "#define __VEL_FORMAT_PLUGIN__ 1\n");
        auto consumer = std::make_unique<Consumer>(options_);
        pp.AddPragmaHandler(consumer->pragmas().handler());
        return consumer;
    }

    bool ParseArgs(const CompilerInstance &ci, const std::vector<std::string> &args) override {
        DiagnosticsEngine &d = ci.getDiagnostics();
        const unsigned error = d.getCustomDiagID(DiagnosticsEngine::Error, "%0");
        const std::string running = getClangFullVersion();
        if (major_of(running) != major_of(built_for())) {
            d.Report(error) << vel_plugin::version_refusal(built_for(), running);
            return false;
        }
        for (const std::string &arg : args) {
            const size_t equals = arg.find('=');
            const std::string key = arg.substr(0, equals);
            const std::string value =
                equals != std::string::npos ? arg.substr(equals + 1) : std::string();
            const std::string problem =
                options_.take(key, equals != std::string::npos ? value.c_str() : nullptr);
            if (!problem.empty()) {
                d.Report(error) << "vel_format: " + problem;
                return false;
            }
        }
        return true;
    }

    // Runs after the compilation's own action, without -add-plugin.
    ActionType getActionType() override {
        return AddAfterMainAction;
    }

  private:
    vel_plugin::Options options_;
};

FrontendPluginRegistry::Add<Action> registered("vel_format",
                                               "checks the vel format strings of calls");

} // namespace

} // namespace vel_clang
