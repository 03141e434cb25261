#include "pragma.hpp"

#include "clang/Basic/Diagnostic.h"
#include "clang/Lex/Preprocessor.h"

#include <algorithm>
#include <string>

namespace vel_clang {

using namespace clang;

class VelFormatPragma : public PragmaHandler {
  public:
    explicit VelFormatPragma(PragmaLevels &levels) : PragmaHandler("vel_format"), levels_(levels) {}

    void HandlePragma(Preprocessor &pp, PragmaIntroducer introducer, Token &) override {
        std::vector<std::string> words;
        bool readable = true;
        // Where the pragma's words begin, as gcc places its warnings.
        SourceLocation where = introducer.Loc;
        bool first = true;
        Token token;
        for (pp.Lex(token); token.isNot(tok::eod); pp.Lex(token)) {
            if (first)
                where = token.getLocation();
            first = false;
            if (token.getIdentifierInfo() != nullptr) {
                words.push_back(token.getIdentifierInfo()->getName().str());
            } else if (token.is(tok::string_literal)) {
                // A plain literal: its spelling within the quotes.
                const std::string spelled = pp.getSpelling(token);
                words.push_back(spelled.substr(1, spelled.size() - 2));
            } else {
                readable = false;
            }
        }
        const std::string problem =
            levels_.pragmas_.read(readable ? words : std::vector<std::string>{});
        DiagnosticsEngine &d = pp.getDiagnostics();
        if (!problem.empty()) {
            d.Report(where, d.getCustomDiagID(DiagnosticsEngine::Warning, "%0")) << problem;
            return;
        }
        levels_.places_.push_back(pp.getSourceManager().getExpansionLoc(introducer.Loc));
    }

  private:
    PragmaLevels &levels_;
};

PragmaHandler *PragmaLevels::handler() {
    return new VelFormatPragma(*this);
}

const vel_plugin::Scope &PragmaLevels::scope_at(SourceLocation loc,
                                                const SourceManager &sources) const {
    static const vel_plugin::Scope none;
    const SourceLocation at = sources.getExpansionLoc(loc);
    // The preprocessor runs the pragmas in the order of the code.
    const auto after = std::partition_point(places_.begin(), places_.end(), [&](SourceLocation p) {
        // Locations within one macro expansion share an expansion place, so equality counts as
        // already in force.
        return p == at || sources.isBeforeInTranslationUnit(p, at);
    });
    // Without this test the index below would wrap around. With two places at or before the
    // location, the index is 1.
    if (after == places_.begin())
        return none;
    return pragmas_.after(static_cast<size_t>(after - places_.begin() - 1));
}

} // namespace vel_clang
