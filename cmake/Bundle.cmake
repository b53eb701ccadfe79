# The application bundle tree that the build writes (see README "Layout").
set(TOVRIN_BUNDLE_DIR ${CMAKE_BINARY_DIR}/Tovrin.app/Contents)
set(TOVRIN_MACOS_DIR ${TOVRIN_BUNDLE_DIR}/MacOS)
set(TOVRIN_RESOURCES_DIR ${TOVRIN_BUNDLE_DIR}/Resources)
set(TOVRIN_PLATFORM_BIN_DIR ${TOVRIN_BUNDLE_DIR}/Platform/bin)
file(MAKE_DIRECTORY ${TOVRIN_MACOS_DIR} ${TOVRIN_RESOURCES_DIR} ${TOVRIN_PLATFORM_BIN_DIR})

# tovrin_place(target DESTINATION): writes an executable target into one of the
# bundle's folders (MACOS, RESOURCES or PLATFORM_BIN).
function(tovrin_place target where)
  set(dir ${TOVRIN_${where}_DIR})
  if(NOT dir)
    message(FATAL_ERROR "tovrin_place: unknown bundle folder ${where}")
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
endfunction()

# tovrin_place_app(target): a companion application as its own bundle in
# Resources, Resources/<target>.app/Contents/MacOS/<target>, where the
# program's launcher looks for it.
function(tovrin_place_app target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${TOVRIN_RESOURCES_DIR}/${target}.app/Contents/MacOS)
endfunction()
