# CME_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer.
option(CME_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(CME_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzz builds instrument every library for coverage and memory errors; every report is fatal,
# so that the fuzzer stops and keeps the input that caused it.
if(CME_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
