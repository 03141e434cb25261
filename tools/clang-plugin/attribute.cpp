#include "attribute.hpp"

#include "plugin_messages.hpp"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Attr.h"
#include "clang/Basic/DiagnosticSema.h"
#include "clang/Sema/ParsedAttr.h"
#include "clang/Sema/Sema.h"

namespace vel_clang {

namespace {

using namespace clang;

constexpr const char *annotation = "vel_format";

void refuse(Sema &sema, const ParsedAttr &attr, const std::string &problem) {
    DiagnosticsEngine &d = sema.getDiagnostics();
    d.Report(attr.getLoc(), d.getCustomDiagID(DiagnosticsEngine::Error, "%0")) << problem;
}

// __attribute__((vel_format(N))) on a function declaration, which becomes
// an annotation of its N-th parameter.  (Clang 14 parses no arguments of a plugin's
// attribute in the [[...]] syntax, so that spelling is not offered.)
struct VelFormatAttribute : ParsedAttrInfo {
    VelFormatAttribute() {
        NumArgs = 1;
        static constexpr Spelling spellings[] = {{ParsedAttr::AS_GNU, "vel_format"}};
        Spellings = spellings;
    }

    bool diagAppertainsToDecl(Sema &sema, const ParsedAttr &attr, const Decl *decl) const override {
        if (isa<FunctionDecl>(decl))
            return true;
        sema.Diag(attr.getLoc(), diag::warn_attribute_wrong_decl_type_str) << attr << "functions";
        return false;
    }

    AttrHandling handleDeclAttribute(Sema &sema, Decl *decl,
                                     const ParsedAttr &attr) const override {
        auto *function = cast<FunctionDecl>(decl);
        Expr *position = attr.getArgAsExpr(0);
        const Optional<llvm::APSInt> n =
            position != nullptr ? position->getIntegerConstantExpr(sema.Context) : None;
        if (!n) {
            refuse(sema, attr, vel_plugin::attribute_not_constant());
            return AttributeNotApplied;
        }
        const long long value = n->getExtValue();
        const unsigned parameters = function->getNumParams();
        bool char_pointer = false;
        if (value >= 1 && value <= static_cast<long long>(parameters)) {
            const QualType type =
                function->getParamDecl(static_cast<unsigned>(value - 1))->getType();
            char_pointer = type->isPointerType() && type->getPointeeType()->isCharType();
        }
        const std::string problem = vel_plugin::attribute_problem(value, parameters, char_pointer);
        if (!problem.empty()) {
            refuse(sema, attr, problem);
            return AttributeNotApplied;
        }
        // The mark goes on the parameter, not on the function: clang asks a
        // called function's attributes many times at every call, at a cost
        // that attributes on parameters it asks far less.
        function->getParamDecl(static_cast<unsigned>(value - 1))
            ->addAttr(AnnotateAttr::Create(sema.Context, annotation, nullptr, 0, attr.getRange()));
        return AttributeApplied;
    }
};

ParsedAttrInfoRegistry::Add<VelFormatAttribute> registered("vel_format",
                                                           "a format string of vel_format");

} // namespace

unsigned format_parameter(const FunctionDecl *function) {
    for (unsigned k = 0; k < function->getNumParams(); k++) {
        const ParmVarDecl *parameter = function->getParamDecl(k);
        if (!parameter->hasAttrs())
            continue;
        for (const auto *a : parameter->specific_attrs<AnnotateAttr>()) {
            if (a->getAnnotation() == annotation)
                return k + 1;
        }
    }
    return 0;
}

} // namespace vel_clang
