#include "byte_places.hpp"

#include "clang/Lex/Lexer.h"

namespace vel_clang {

using namespace clang;

StringPlaces::StringPlaces(const StringLiteral *literal, ASTContext &context)
    : literal_(literal), context_(context), sources_(context.getSourceManager()) {}

// The written place of byte k: getFileLoc takes a macro's argument to where
// it is spelled and a token of a macro's definition to the macro's name.
StringPlaces::Byte StringPlaces::byte(long k) const {
    const auto index = static_cast<unsigned>(k);
    if (k < 0 || index >= literal_->getByteLength())
        return {};
    unsigned token = 0;
    const SourceLocation loc = literal_->getLocationOfByte(index, sources_, context_.getLangOpts(),
                                                           context_.getTargetInfo(), &token);
    if (loc.isInvalid())
        return {};
    const SourceLocation spelled = literal_->getStrTokenLoc(token);
    return Byte{sources_.getFileLoc(loc),
                spelled.isMacroID() && !sources_.isMacroArgExpansion(spelled)};
}

SourceLocation StringPlaces::caret(long begin) const {
    const Byte at = byte(begin);
    return at.loc.isValid() ? at.loc : sources_.getFileLoc(literal_->getBeginLoc());
}

CharSourceRange StringPlaces::range(long begin, long end) const {
    const Byte first = byte(begin);
    if (first.loc.isInvalid())
        return CharSourceRange::getTokenRange(sources_.getFileLoc(literal_->getBeginLoc()),
                                              sources_.getFileLoc(literal_->getEndLoc()));
    const Byte last = end - 1 > begin ? byte(end - 1) : first;
    const Byte &to = last.loc.isValid() ? last : first;
    // A byte ends after its character, or, standing for a macro, after the
    // macro's name.
    if (to.macro_name)
        return CharSourceRange::getCharRange(
            first.loc, Lexer::getLocForEndOfToken(to.loc, 0, sources_, context_.getLangOpts()));
    return CharSourceRange::getCharRange(first.loc, to.loc.getLocWithOffset(1));
}

} // namespace vel_clang
