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
