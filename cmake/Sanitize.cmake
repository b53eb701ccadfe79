# TOVRIN_SANITIZE: every sanitizer build (the tools' *_asan programs that the
# tests drive, and the test programs marked ASAN) gets AddressSanitizer and
# UndefinedBehaviorSanitizer through tovrin_sanitize(); OFF builds them plain,
# for a compiler or machine without the sanitizer runtimes.
option(TOVRIN_SANITIZE "Build the sanitizer variants with AddressSanitizer and UBSan" ON)

# tovrin_sanitize(target ...): instruments these targets (not the libraries they link).
function(tovrin_sanitize)
  if(NOT TOVRIN_SANITIZE)
    return()
  endif()
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endforeach()
endfunction()
