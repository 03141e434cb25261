/* directives.c includes "local.h" and <a.h> to show that a call after an
 * #include is still read; it takes nothing from them. */
