# Unity builds: every target compiles its sources in batches, one compiler run
# for several .cpp files, so the Qt, GoogleTest and standard headers they
# share are parsed once per batch instead of once per file (most of the time a
# source that includes Qt takes to compile). Every target made after this
# file is included batches its sources; the sanitized twins take their
# library's setting (cmake/Sanitize.cmake).
#
# Sources in one batch share one translation unit: the file-local helpers of
# a folder's sources (anonymous namespaces, statics) need names of their own.
# A source with compile definitions or options of its own is compiled alone.
#
#   tovrin_compile_separately(target ...): those targets compile each source
#     on its own.
set(CMAKE_UNITY_BUILD ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)

function(tovrin_compile_separately)
  set_target_properties(${ARGN} PROPERTIES UNITY_BUILD OFF)
endfunction()

# A batch includes its sources by absolute path, which would put the clone's
# folder into every __FILE__ (GoogleTest's assertions) and so into what the
# compiler cache hashes; named from the source folder, a batch compiled in one
# clone serves every other.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
