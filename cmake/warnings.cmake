# One INTERFACE target carries the project's warning flags; every library links it.
add_library(cme_warnings INTERFACE)
target_compile_options(cme_warnings INTERFACE -Wall -Wextra -Wpedantic -Werror)
