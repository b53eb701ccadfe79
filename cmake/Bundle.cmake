# The application bundle tree that the build writes (see README "Layout").
set(TOVRIN_BUNDLE_DIR ${CMAKE_BINARY_DIR}/Tovrin.app/Contents)
set(TOVRIN_MACOS_DIR ${TOVRIN_BUNDLE_DIR}/MacOS)
set(TOVRIN_RESOURCES_DIR ${TOVRIN_BUNDLE_DIR}/Resources)
set(TOVRIN_PLATFORM_BIN_DIR ${TOVRIN_BUNDLE_DIR}/Platform/bin)
file(MAKE_DIRECTORY ${TOVRIN_MACOS_DIR} ${TOVRIN_RESOURCES_DIR} ${TOVRIN_PLATFORM_BIN_DIR})

# tovrin_bundle_part(target ...): a target that writes part of the bundle.
# tovrin_program (made at the end of the top CMakeLists.txt) builds them all:
# the program, its tools and what they read, without any test or benchmark.
function(tovrin_bundle_part)
  set_property(GLOBAL APPEND PROPERTY TOVRIN_BUNDLE_PARTS ${ARGN})
endfunction()

# tovrin_place(target DESTINATION): writes an executable target into one of the
# bundle's folders (MACOS, RESOURCES or PLATFORM_BIN).
function(tovrin_place target where)
  set(dir ${TOVRIN_${where}_DIR})
  if(NOT dir)
    message(FATAL_ERROR "tovrin_place: unknown bundle folder ${where}")
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
  tovrin_bundle_part(${target})
endfunction()

# tovrin_place_companion(target): writes a companion application into a
# bundle of its own, Resources/<target>.app/Contents/MacOS/<target>, where
# FS_LaunchVarnApp finds it.
function(tovrin_place_companion target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${TOVRIN_RESOURCES_DIR}/${target}.app/Contents/MacOS)
  tovrin_bundle_part(${target})
endfunction()
