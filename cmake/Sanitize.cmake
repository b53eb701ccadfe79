# Sanitizer builds. TOVRIN_SANITIZE=ON builds everything with AddressSanitizer
# and UndefinedBehaviorSanitizer; tovrin_sanitize(target) does it for one
# target's own sources (test programs that compile the code they check).
option(TOVRIN_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

set(TOVRIN_SANITIZE_COMPILE_OPTIONS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
set(TOVRIN_SANITIZE_LINK_OPTIONS -fsanitize=address,undefined)
# The cooperative threads switch stacks; Boost.Context's ucontext flavour
# tells AddressSanitizer about every switch.
set(TOVRIN_SANITIZE_DEFINITIONS)

function(tovrin_sanitize target)
  target_compile_options(${target} PRIVATE ${TOVRIN_SANITIZE_COMPILE_OPTIONS})
  target_compile_definitions(${target} PRIVATE ${TOVRIN_SANITIZE_DEFINITIONS})
  target_link_options(${target} PRIVATE ${TOVRIN_SANITIZE_LINK_OPTIONS})
endfunction()

if(TOVRIN_SANITIZE)
  add_compile_options(${TOVRIN_SANITIZE_COMPILE_OPTIONS})
  add_compile_definitions(${TOVRIN_SANITIZE_DEFINITIONS})
  add_link_options(${TOVRIN_SANITIZE_LINK_OPTIONS})
endif()
