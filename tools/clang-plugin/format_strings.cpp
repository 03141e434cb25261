/*
 * Follows a call argument down to the one-byte string literals it can stand for. The search starts
 * with no object; find looks through parentheses, casts, conditionals, names and subscripts, and
 * from_object steps from a variable to its initializer and back into find. Both share one depth
 * count and append to the caller's vector, noting the variable and element a literal came from.
 * Other kinds of expression add nothing.
 */
#include "format_strings.hpp"

namespace vel_clang {

namespace {

using namespace clang;

// The limit also ends the recursion when an initializer names its own variable, directly or in a
// circle.
constexpr int max_depth = 8; // objects initialised from objects, conditionals in conditionals

struct Finder {
    ASTContext &context;
    std::vector<FormatString> &found;

    void find(const Expr *e, const VarDecl *object, long element, int depth) {
        if (e == nullptr || depth > max_depth)
            return;
        e = e->IgnoreParenCasts();
        if (const auto *literal = dyn_cast<StringLiteral>(e)) {
            // Wide, UTF-16 and UTF-32 literals are left out, since their bytes are not the
            // characters of a format string.
            if (literal->getCharByteWidth() == 1)
                found.push_back(FormatString{literal, object, element});
        } else if (const auto *c = dyn_cast<ConditionalOperator>(e)) {
            find(c->getTrueExpr(), object, element, depth + 1);
            find(c->getFalseExpr(), object, element, depth + 1);
        } else if (const auto *ref = dyn_cast<DeclRefExpr>(e)) {
            from_object(ref->getDecl(), -1, depth + 1);
        } else if (const auto *subscript = dyn_cast<ArraySubscriptExpr>(e)) {
            const auto *base = dyn_cast<DeclRefExpr>(subscript->getBase()->IgnoreParenImpCasts());
            if (base == nullptr)
                return;
            // A constant subscript such as table[2] selects element 2; one known only at run time
            // gives -1, which stands for all elements.
            const Optional<llvm::APSInt> index =
                subscript->getIdx()->getIntegerConstantExpr(context);
            from_object(base->getDecl(), index ? static_cast<long>(index->getExtValue()) : -1,
                        depth + 1);
        }
    }

    // An object whose initializer is what calls that name it pass, as
    // vel-format takes it: a const object, or an array of pointers to const
    // char (the table of formats that code keeps, whose elements it does
    // not change).
    bool readable(const VarDecl *var) const {
        // A const char *p fails here because p can be pointed elsewhere, while const char *const p
        // passes.
        const QualType type = var->getType();
        if (type.isVolatileQualified())
            return false;
        if (type.isConstant(context))
            return true;
        const ArrayType *array = context.getAsArrayType(type);
        return array != nullptr && array->getElementType()->isPointerType() &&
               array->getElementType()->getPointeeType().isConstQualified();
    }

    void from_object(const ValueDecl *decl, long index, int depth) {
        const auto *var = dyn_cast<VarDecl>(decl);
        if (var == nullptr || !readable(var))
            return;
        // with_init receives the declaration that carries the initializer, so an extern
        // redeclaration and the definition lead to the same object.
        const VarDecl *with_init = nullptr;
        const Expr *init = var->getAnyInitializer(with_init);
        if (init == nullptr)
            return;
        init = init->IgnoreParenImpCasts();
        const auto *list = dyn_cast<InitListExpr>(init);
        if (list == nullptr) {
            // An initializer without braces is a single value, so only the whole object (-1) or
            // index 0 can mean it.
            if (index <= 0)
                find(init, with_init, -1, depth);
            return;
        }
        // A char array in braces holds one literal.
        if (list->getNumInits() == 1 && var->getType()->isArrayType() &&
            context.getAsArrayType(var->getType())->getElementType()->isCharType()) {
            if (index <= 0)
                find(list->getInit(0), with_init, -1, depth);
            return;
        }
        // In a list of three, index 2 visits only k = 2 and -1 visits all three. An index past the
        // list matches nothing.
        for (unsigned k = 0; k < list->getNumInits(); k++) {
            if (index < 0 || static_cast<unsigned long>(index) == k)
                find(list->getInit(k), with_init, static_cast<long>(k), depth);
        }
    }
};

} // namespace

void find_format_strings(const Expr *argument, ASTContext &context,
                         std::vector<FormatString> &found) {
    Finder{context, found}.find(argument, nullptr, -1, 0);
}

} // namespace vel_clang
