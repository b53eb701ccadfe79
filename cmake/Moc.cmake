# Qt's meta-object compiler runs only for the targets that need it. AUTOMOC
# is on for every target (the top CMakeLists.txt), and a target with nothing
# to compile through moc still paid for it at each build, fresh or not: its
# scan of the sources at build time and a translation unit of its own. Once
# every folder has declared its targets (and before the sanitized twins
# copy the setting), a target keeps AUTOMOC only where one of its sources,
# or a header beside one of them as moc looks for it (same name, a header's
# extension, or with "_p"), names one of its AUTOMOC_MACRO_NAMES (Q_OBJECT,
# Q_GADGET, ...) or includes a file that moc writes ("moc_*.cpp", "*.moc").
#
# The test is made when the build is configured: a header that declares the
# first meta-object of its target links only after cmake has run again
# (scripts/build.sh runs it when the set of such files changes).

set(TOVRIN_HEADER_EXTENSIONS "h|hh|h\\+\\+|hm|hpp|hxx|in|txx")

# Whether the file names one of the macros or a file that moc writes (a
# loose test: a name inside a longer one, or in a comment, keeps AUTOMOC on,
# which costs a step and breaks nothing). The answer is kept for the targets
# (and twins) that share the file.
function(tovrin_file_needs_moc path macros out)
  set(key "TOVRIN_MOC_NEEDED:${path}:${macros}")
  get_property(known GLOBAL PROPERTY "${key}" SET)
  if(NOT known)
    set(needed FALSE)
    if(EXISTS "${path}")
      file(READ "${path}" text)
      foreach(name ${macros} "moc_" ".moc")
        string(FIND "${text}" "${name}" at)
        if(at GREATER -1)
          set(needed TRUE)
          break()
        endif()
      endforeach()
    endif()
    set_property(GLOBAL PROPERTY "${key}" ${needed})
  endif()
  get_property(needed GLOBAL PROPERTY "${key}")
  set(${out} ${needed} PARENT_SCOPE)
endfunction()

# The target's sources (tovrin_target_sources, Unity.cmake) and the headers
# beside its C++ sources that moc reads.
function(tovrin_moc_inputs target out)
  tovrin_target_sources(${target} sources)
  set(inputs)
  foreach(path ${sources})
    list(APPEND inputs ${path})
    if(path MATCHES "\\.(cpp|cc|cxx|c\\+\\+|C|mm)$")
      cmake_path(REMOVE_EXTENSION path LAST_ONLY OUTPUT_VARIABLE stem)
      file(GLOB beside LIST_DIRECTORIES false "${stem}.*" "${stem}_p.*")
      list(FILTER beside INCLUDE REGEX "\\.(${TOVRIN_HEADER_EXTENSIONS})$")
      list(APPEND inputs ${beside})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES inputs)
  set(${out} ${inputs} PARENT_SCOPE)
endfunction()

function(tovrin_moc_where_needed)
  tovrin_all_targets(targets)
  foreach(target ${targets})
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT automoc)
      continue()
    endif()
    get_target_property(macros ${target} AUTOMOC_MACRO_NAMES)
    tovrin_moc_inputs(${target} inputs)
    set(needed FALSE)
    foreach(input ${inputs})
      tovrin_file_needs_moc("${input}" "${macros}" needed)
      if(needed)
        break()
      endif()
    endforeach()
    if(NOT needed)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tovrin_moc_where_needed)
