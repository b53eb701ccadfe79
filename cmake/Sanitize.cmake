# The sanitizer builds. The tests that run code under a sanitizer link (or
# start) a sanitized twin of the product's own library or program: the same
# sources, include folders, definitions and options, built again with the
# sanitizer, and linking the twins of the project's libraries it links, so a
# test program holds one copy of each library, all of it instrumented.
#
#   tovrin_sanitized_twin(target [THREAD]): asks for target's twin,
#     <target>_asan (AddressSanitizer and UBSan) or, with THREAD,
#     <target>_tsan (ThreadSanitizer). A program's twin is written into
#     build/sanitized/, never into the bundle.
#   tovrin_link_sanitized(target [THREAD] LIBS lib ...): links target with the
#     twins of those libraries (other libraries, such as Qt's, as they are).
#   tovrin_sanitize(target ... [THREAD]): instruments these targets' own code.
#
# A twin compiles its sources in batches even where its library compiles them
# apart (so that a small program links only what it calls): tests link a
# twin whole.
#
# The twins are made once every folder has declared its targets, so a twin
# follows whatever its library became. They build only when something needs
# them, at -O1 (the sanitizers' usual level), but for test code, which keeps
# its own level. TOVRIN_SANITIZE=OFF builds them plain, for a compiler or
# machine without the sanitizer runtimes.
#
# Where the programs' twins are written (the tests find them there).
set(TOVRIN_SANITIZED_DIR ${CMAKE_BINARY_DIR}/sanitized)
option(TOVRIN_SANITIZE "Build the sanitizer variants with AddressSanitizer, UBSan and ThreadSanitizer" ON)

function(tovrin_sanitizer_flags kind out_compile out_link)
  if(NOT TOVRIN_SANITIZE)
    set(compile "")
    set(link "")
  elseif(kind STREQUAL "tsan")
    set(compile -fsanitize=thread)
    set(link -fsanitize=thread)
  else()
    set(compile -fsanitize=address,undefined -fno-sanitize-recover=all)
    set(link -fsanitize=address,undefined)
  endif()
  if(compile)
    list(APPEND compile -fno-omit-frame-pointer)
  endif()
  set(${out_compile} ${compile} PARENT_SCOPE)
  set(${out_link} ${link} PARENT_SCOPE)
endfunction()

# The arguments' kind of sanitizer (tsan with THREAD, else asan) in kind,
# and the rest of them in rest.
macro(tovrin_sanitizer_kind)
  cmake_parse_arguments(S "THREAD" "" "LIBS" ${ARGN})
  set(kind asan)
  if(S_THREAD)
    set(kind tsan)
  endif()
  set(rest ${S_UNPARSED_ARGUMENTS})
endmacro()

function(tovrin_sanitize)
  tovrin_sanitizer_kind(${ARGN})
  tovrin_sanitizer_flags(${kind} compile link)
  foreach(target ${rest})
    target_compile_options(${target} PRIVATE ${compile})
    target_link_options(${target} PRIVATE ${link})
  endforeach()
endfunction()

function(tovrin_sanitized_twin target)
  tovrin_sanitizer_kind(${ARGN})
  set_property(GLOBAL APPEND PROPERTY TOVRIN_TWINS_WANTED "${target}:${kind}")
endfunction()

function(tovrin_link_sanitized target)
  tovrin_sanitizer_kind(${ARGN})
  set_property(GLOBAL APPEND PROPERTY TOVRIN_SANITIZED_LINKS "${target}:${kind}")
  set_property(TARGET ${target} APPEND PROPERTY TOVRIN_SANITIZED_LIBS_${kind} ${S_LIBS})
endfunction()

# Whether lib is one of the project's own static libraries (which have twins).
function(tovrin_has_twin lib out)
  set(result FALSE)
  if(TARGET ${lib})
    get_target_property(imported ${lib} IMPORTED)
    get_target_property(type ${lib} TYPE)
    if(NOT imported AND type STREQUAL "STATIC_LIBRARY")
      set(result TRUE)
    endif()
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The link items with each of the project's libraries replaced by its twin
# (made as needed), also inside $<LINK_ONLY:...>.
function(tovrin_twin_link_items kind out)
  set(mapped)
  foreach(item ${ARGN})
    set(inner ${item})
    set(wrapped FALSE)
    if(item MATCHES "^\\$<LINK_ONLY:(.+)>$")
      set(inner ${CMAKE_MATCH_1})
      set(wrapped TRUE)
    endif()
    if(inner MATCHES "::" AND NOT TARGET ${inner})
      message(FATAL_ERROR "${inner} is not seen where the sanitized twins are made: find it as "
                          "GLOBAL (pkg_check_modules(... IMPORTED_TARGET GLOBAL ...))")
    endif()
    tovrin_has_twin("${inner}" twin)
    if(twin)
      tovrin_make_twin(${inner} ${kind})
      set(inner ${inner}_${kind})
    endif()
    if(wrapped)
      list(APPEND mapped "$<LINK_ONLY:${inner}>")
    else()
      list(APPEND mapped ${inner})
    endif()
  endforeach()
  set(${out} ${mapped} PARENT_SCOPE)
endfunction()

function(tovrin_make_twin target kind)
  set(twin ${target}_${kind})
  if(TARGET ${twin})
    return()
  endif()
  get_target_property(type ${target} TYPE)
  get_target_property(folder ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(absolute)
  foreach(source ${sources})
    if(IS_ABSOLUTE ${source})
      list(APPEND absolute ${source})
    else()
      list(APPEND absolute ${folder}/${source})
    endif()
  endforeach()
  if(type STREQUAL "EXECUTABLE")
    add_executable(${twin} EXCLUDE_FROM_ALL ${absolute})
    set_target_properties(${twin} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TOVRIN_SANITIZED_DIR})
  elseif(type STREQUAL "STATIC_LIBRARY")
    add_library(${twin} STATIC EXCLUDE_FROM_ALL ${absolute})
  else()
    message(FATAL_ERROR "tovrin_sanitized_twin: ${target} is a ${type}")
  endif()
  foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES COMPILE_DEFINITIONS
                   INTERFACE_COMPILE_DEFINITIONS COMPILE_OPTIONS INTERFACE_COMPILE_OPTIONS
                   LINK_OPTIONS INTERFACE_LINK_OPTIONS AUTOMOC AUTOMOC_MOC_OPTIONS)
    get_target_property(value ${target} ${property})
    if(NOT value STREQUAL "value-NOTFOUND")
      set_property(TARGET ${twin} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(value ${target} ${property})
    if(NOT value STREQUAL "value-NOTFOUND")
      tovrin_twin_link_items(${kind} mapped ${value})
      set_property(TARGET ${twin} PROPERTY ${property} "${mapped}")
    endif()
  endforeach()
  get_target_property(dependencies ${target} MANUALLY_ADDED_DEPENDENCIES)
  if(dependencies)
    add_dependencies(${twin} ${dependencies})
  endif()
  tovrin_sanitizer_flags(${kind} compile link)
  # Test code keeps the level it sets itself (-O0: it runs briefly, and a
  # sanitized compile at -O1 takes half as long again).
  get_target_property(options ${target} COMPILE_OPTIONS)
  if(NOT "${options}" MATCHES "(^|;)-O")
    list(APPEND compile -O1)
  endif()
  target_compile_options(${twin} PRIVATE ${compile})
  # Whatever links a sanitized library needs the sanitizer's runtime.
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${twin} PRIVATE ${link})
  else()
    target_link_options(${twin} INTERFACE ${link})
  endif()
endfunction()

function(tovrin_make_wanted_twins)
  get_property(wanted GLOBAL PROPERTY TOVRIN_TWINS_WANTED)
  foreach(entry ${wanted})
    string(REPLACE ":" ";" entry ${entry})
    tovrin_make_twin(${entry})
  endforeach()
  get_property(links GLOBAL PROPERTY TOVRIN_SANITIZED_LINKS)
  list(REMOVE_DUPLICATES links)
  foreach(entry ${links})
    string(REPLACE ":" ";" entry ${entry})
    list(GET entry 0 target)
    list(GET entry 1 kind)
    get_target_property(libs ${target} TOVRIN_SANITIZED_LIBS_${kind})
    tovrin_twin_link_items(${kind} mapped ${libs})
    target_link_libraries(${target} PRIVATE ${mapped})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tovrin_make_wanted_twins)
