# tovrin_add_subfolders(): adds every folder below the current one that has a
# CMakeLists.txt, so a new tool, test area or benchmark joins the build by
# itself. Folders named in EXCEPT are left to the caller.
function(tovrin_add_subfolders)
  cmake_parse_arguments(S "" "" "EXCEPT" ${ARGN})
  file(GLOB folders LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(folder ${folders})
    get_filename_component(name ${folder} NAME)
    if(IS_DIRECTORY ${folder} AND EXISTS ${folder}/CMakeLists.txt AND NOT name IN_LIST S_EXCEPT)
      add_subdirectory(${folder})
    endif()
  endforeach()
endfunction()

# tovrin_all_targets(out): every target of the build, folder by folder, the
# top folder first.
function(tovrin_all_targets out)
  set(folders ${CMAKE_SOURCE_DIR})
  set(targets)
  while(folders)
    list(POP_FRONT folders folder)
    get_property(here DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND targets ${here})
    list(APPEND folders ${subfolders})
  endwhile()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()
