/* Calls on the line after each kind of directive, in #define bodies, and
   with directives among their arguments. */
#include <stdio.h>
#include "local.h"

/* The digraphs <: and :> are brackets, <% and %> braces, so this is an ordinary one-element array. */
static const char *const table<::> = <% "{:digraph-table" %>;

void f(struct out *h, int n)
{
#if defined(A) && B > 1
    vel_emit(h, "{:after-if");
#ifdef A
    vel_emit(h, "{:after-ifdef");
#elif B
    vel_emit(h, "{:after-elif");
#else
    vel_emit(h, "{:after-else");
#endif
    vel_emit(h, "{:after-endif");
#endif /* A */
    vel_emit(h, "{:after-endif-comment");
#pragma once
    vel_emit(h, "{:after-pragma");
#define X Y
    vel_emit(h, "{:after-define");
#define MULTI(a) \
    do {         \
        g(a);    \
    } while (0)
    vel_emit(h, "{:after-multiline-define");
  %:endif
    vel_emit(h, "{:after-digraph");
#include <a.h>
    vel_emit(h, table<:n:>);
#endif /* two
          lines */ vel_emit(h, "{:swallowed-by-endif}");
#error vel_emit(h, "{:in-error}")
    /* The format literal is complete before the directives, so either branch supplies only the
       value after it. */
    vel_emit(h, "{:before-directive",
#ifdef A
             1
#else
             2
#endif
    );
    /* With A defined the two adjacent literals join into one string; otherwise the first stands
       alone. */
    vel_emit(h, "{:joined-across"
#ifdef A
                "{:a}"
#endif
    );
}

#define WARN() vel_emit(h, "{:in-define")
#define BEGIN vel_emit(h, n,
/* Defined after f, so calls there stay as written, while a later use of WARN() is rescanned and
   becomes real_emit. */
#define vel_emit(...) real_emit(__VA_ARGS__)
