# The toolkit's layers, lowest first: image, bmp, ops. Each compiles as an object library that
# sees only its own headers and those of the layers below it, public (korvel/<layer>/...) and
# internal (<layer>/...), so that an include against that direction fails to build. The toolkit
# (KorvelPallisk::toolkit) is made of the layers' objects and stays the one target consumers link.
#
# A layer sees headers through a view: a folder under the build tree holding symbolic links to
# its own folders and nothing else.
set(KORVEL_LAYER_VIEWS ${PROJECT_BINARY_DIR}/layer_views)

# korvel_add_layer(<layer> [<layer below> ...]): the target korvel_<layer>, whose sources the
# layer's CMakeLists.txt adds.
function(korvel_add_layer layer)
  set(view ${KORVEL_LAYER_VIEWS}/${layer})
  file(MAKE_DIRECTORY ${view}/korvel)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${layer} ${view}/${layer} SYMBOLIC)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/include/korvel/${layer} ${view}/korvel/${layer} SYMBOLIC)
  add_library(korvel_${layer} OBJECT)
  # The generated korvel/config.hpp is the only other header every layer sees.
  target_include_directories(korvel_${layer} PUBLIC ${view} ${PROJECT_BINARY_DIR}/include)
  foreach(below IN LISTS ARGN)
    target_link_libraries(korvel_${layer} PUBLIC korvel_${below})
  endforeach()
  korvel_set_warnings(korvel_${layer})
  # Results must be bit-exact on every CPU: no fused multiply-add in resolutions, sizes and
  # rescaling weights (aarch64 compilers fuse a*b + c by default, even in ISO mode).
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(korvel_${layer} PRIVATE -ffp-contract=off)
  endif()
  target_sources(korvel_toolkit PRIVATE $<TARGET_OBJECTS:korvel_${layer}>)
endfunction()

# The toolkit's one piece of platform/: file identity, with which the whitening job tells a
# target that is its own source. Its view holds that header alone.
set(KORVEL_FILE_IDENTITY_VIEW ${KORVEL_LAYER_VIEWS}/file_identity)
file(MAKE_DIRECTORY ${KORVEL_FILE_IDENTITY_VIEW}/platform)
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/platform/file_identity.hpp
     ${KORVEL_FILE_IDENTITY_VIEW}/platform/file_identity.hpp SYMBOLIC)
add_library(korvel_file_identity OBJECT ${PROJECT_SOURCE_DIR}/platform/file_identity.cpp)
target_include_directories(korvel_file_identity PUBLIC ${KORVEL_FILE_IDENTITY_VIEW})
korvel_set_warnings(korvel_file_identity)
target_sources(korvel_toolkit PRIVATE $<TARGET_OBJECTS:korvel_file_identity>)

# The shells above the toolkit (platform/, module/, cli/) see the public headers, platform/ and
# their own folder, nothing internal of the toolkit: korvel_shell_view(<folder>) makes the
# interface target korvel_<folder>_view that carries that include path.
function(korvel_shell_view folder)
  set(view ${KORVEL_LAYER_VIEWS}/${folder})
  file(MAKE_DIRECTORY ${view})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/include/korvel ${view}/korvel SYMBOLIC)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/platform ${view}/platform SYMBOLIC)
  if(NOT folder STREQUAL "platform")
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
  endif()
  add_library(korvel_${folder}_view INTERFACE)
  # The generated korvel/config.hpp is the only other header a shell sees.
  target_include_directories(korvel_${folder}_view INTERFACE
    $<BUILD_INTERFACE:${view}> $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>)
endfunction()
