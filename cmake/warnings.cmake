# One INTERFACE target carries the project's warning flags; every library links it.
# CME_WERROR makes every warning an error: the test command and CI turn it on, so a warning
# never lands; a developer trying something out may leave it off.
option(CME_WERROR "Treat warnings as errors" OFF)
add_library(cme_warnings INTERFACE)
# -Wconversion as GCC means it for C++: clang's also warns on every signed/unsigned mix.
target_compile_options(cme_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                              -Wno-sign-conversion $<$<BOOL:${CME_WERROR}>:-Werror>)
