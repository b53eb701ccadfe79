# Unity builds: every target compiles its sources in batches, one compiler run
# for several .cpp files, so the Qt, GoogleTest and standard headers they
# share are parsed once per batch instead of once per file (most of the time a
# source that includes Qt takes to compile). Every target batches its
# sources once all folders have declared theirs and the sanitized twins are
# made (cmake/Sanitize.cmake, included first, so its deferred call runs first).
#
# Sources in one batch share one translation unit: the file-local helpers of
# a folder's sources (anonymous namespaces, statics) need names of their own.
# A source with compile definitions or options of its own is compiled alone.
#
# A batch names its sources from the source folder, found through it on the
# include path, never by the clone's absolute path: the compiler cache finds
# a batch by its text, so a batch written in one clone serves every other
# without running the preprocessor (CMake's own batches, before 3.32, name
# the absolute path: in another clone each of their hits ran the
# preprocessor, 0.6-1 s for a batch that includes Qt).
#
#   tovrin_compile_separately(target ...): those targets compile each source
#     on its own.
set(TOVRIN_BATCH_SIZE 16)

function(tovrin_compile_separately)
  set_target_properties(${ARGN} PROPERTIES TOVRIN_COMPILE_SEPARATELY ON)
endfunction()

# A batch finds its sources through the source folder, which would put the
# clone's folder into every __FILE__ (GoogleTest's assertions) and so into
# what the compiler cache hashes.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

# Whether the source of target can share a batch: C++ from the source folder,
# with no compile settings of its own, and compiled by no target of its
# folder that compiles apart. (Source properties belong to a folder, not to a
# target: a source batched for one target is a header to all of its folder.)
function(tovrin_batchable target source out)
  set(${out} FALSE PARENT_SCOPE)
  if(NOT source MATCHES "\\.(cpp|cc|cxx)$" OR source MATCHES "\\$<")
    return()
  endif()
  cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${source}" generated)
  cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${source}" ours)
  if(generated OR NOT ours)
    return()
  endif()
  get_target_property(folder ${target} SOURCE_DIR)
  get_property(apart DIRECTORY ${folder} PROPERTY TOVRIN_COMPILED_APART)
  get_property(batched DIRECTORY ${folder} PROPERTY TOVRIN_BATCHED)
  if("${source}" IN_LIST apart)
    return()
  endif()
  set(properties COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
  if(NOT "${source}" IN_LIST batched)
    list(APPEND properties HEADER_FILE_ONLY)
  endif()
  foreach(property ${properties})
    get_source_file_property(value "${source}" TARGET_DIRECTORY ${target} ${property})
    if(value)
      return()
    endif()
  endforeach()
  set(${out} TRUE PARENT_SCOPE)
endfunction()

# The target's sources, as absolute paths.
function(tovrin_target_sources target out)
  get_target_property(folder ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(paths)
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE OUTPUT_VARIABLE path)
    list(APPEND paths ${path})
  endforeach()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()

# Whether target batches its sources.
function(tovrin_batches target out)
  get_target_property(separately ${target} TOVRIN_COMPILE_SEPARATELY)
  get_target_property(type ${target} TYPE)
  get_target_property(imported ${target} IMPORTED)
  if(separately OR imported OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
    set(${out} FALSE PARENT_SCOPE)
  else()
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# Compiles target's batchable sources in batches, in their order.
# The sources stay the target's (AUTOMOC reads them) as headers of it.
function(tovrin_batch target)
  get_target_property(folder ${target} SOURCE_DIR)
  tovrin_target_sources(${target} sources)
  set(batched)
  foreach(path ${sources})
    tovrin_batchable(${target} "${path}" batchable)
    if(batchable)
      list(APPEND batched ${path})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  get_target_property(binary ${target} BINARY_DIR)
  set(batches)
  set(text "")
  set(inBatch 0)
  foreach(path ${batched})
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE name)
    string(APPEND text "#include \"${name}\"\n")
    math(EXPR inBatch "${inBatch} + 1")
    math(EXPR count "${count} - 1")
    if(inBatch EQUAL TOVRIN_BATCH_SIZE OR count EQUAL 0)
      list(LENGTH batches number)
      set(batch ${binary}/${target}_batches/batch_${number}.cpp)
      file(GENERATE OUTPUT ${batch} CONTENT "${text}")
      list(APPEND batches ${batch})
      set(text "")
      set(inBatch 0)
    endif()
  endforeach()
  set_source_files_properties(${batched} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  set_property(DIRECTORY ${folder} APPEND PROPERTY TOVRIN_BATCHED ${batched})
  target_sources(${target} PRIVATE ${batches})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

# Every target, once the sources that some target compiles apart are known
# in their folder.
function(tovrin_batch_all)
  tovrin_all_targets(targets)
  foreach(target ${targets})
    tovrin_batches(${target} batches)
    if(NOT batches)
      get_target_property(folder ${target} SOURCE_DIR)
      tovrin_target_sources(${target} sources)
      set_property(DIRECTORY ${folder} APPEND PROPERTY TOVRIN_COMPILED_APART ${sources})
    endif()
  endforeach()
  foreach(target ${targets})
    tovrin_batches(${target} batches)
    if(batches)
      tovrin_batch(${target})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tovrin_batch_all)
