#include "byte_places.hpp"

#include "clang/Lex/Lexer.h"

#include <cstring>

namespace vel_clang {

using namespace clang;

StringPlaces::StringPlaces(const StringLiteral *literal, ASTContext &context)
    : literal_(literal), context_(context), sources_(context.getSourceManager()) {}

// Clang 14 counts the carriage return of a CRLF line end in a raw string
// as a byte, but the string has none there: the place of the byte at
// `offset` of the raw string token at `token` (its text as written, line
// ends counted once), or an invalid one for a token that is no raw string.
SourceLocation raw_string_place(SourceLocation token, unsigned offset,
                                const SourceManager &sources) {
    const SourceLocation spelled = sources.getSpellingLoc(token);
    const char *text = sources.getCharacterData(spelled);
    const char *quote = std::strchr(text, '"');
    if (quote == nullptr || quote == text || quote[-1] != 'R')
        return {};
    const char *open = std::strchr(quote, '(');
    if (open == nullptr)
        return {};
    const char *at = open + 1;
    for (unsigned k = 0; k < offset && *at != '\0'; k++)
        at += at[0] == '\r' && at[1] == '\n' ? 2 : 1;
    if (at[0] == '\r' && at[1] == '\n')
        at++; // a line end stands at its newline
    return spelled.getLocWithOffset(static_cast<int>(at - text));
}

// The written place of byte k: getFileLoc takes a macro's argument to where
// it is spelled and a token of a macro's definition to the macro's name.
StringPlaces::Byte StringPlaces::byte(long k) const {
    const auto index = static_cast<unsigned>(k);
    if (k < 0 || index >= literal_->getByteLength())
        return {};
    unsigned token = 0;
    unsigned offset = 0;
    SourceLocation loc = literal_->getLocationOfByte(index, sources_, context_.getLangOpts(),
                                                     context_.getTargetInfo(), &token, &offset);
    if (loc.isInvalid())
        return {};
    const SourceLocation spelled = literal_->getStrTokenLoc(token);
    const bool macro_name = spelled.isMacroID() && !sources_.isMacroArgExpansion(spelled);
    if (!macro_name) {
        const SourceLocation raw = raw_string_place(spelled, index - offset, sources_);
        if (raw.isValid())
            loc = raw;
    }
    return Byte{sources_.getFileLoc(loc), macro_name};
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
