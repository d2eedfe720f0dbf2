# Run by the build (cmake -P): makes DEST a folder holding a link to every entry of SRC, the data
# files of the source tree, and a link to each file of EXTRA (files the build makes, such as the
# user manual), so that the program in the build tree finds all of them in its data folder.
#   cmake -DSRC=<source resources> -DDEST=<build resources> -DEXTRA=<file;file> -P LinkResources.cmake
if(IS_SYMLINK "${DEST}")
  file(REMOVE "${DEST}")  # an older build tree linked the whole folder
endif()
file(MAKE_DIRECTORY "${DEST}")
file(GLOB entries RELATIVE "${SRC}" "${SRC}/*")
foreach(entry IN LISTS entries)
  if(NOT EXISTS "${DEST}/${entry}" AND NOT IS_SYMLINK "${DEST}/${entry}")
    file(CREATE_LINK "${SRC}/${entry}" "${DEST}/${entry}" SYMBOLIC)
  endif()
endforeach()
foreach(file IN LISTS EXTRA)
  get_filename_component(name "${file}" NAME)
  if(NOT IS_SYMLINK "${DEST}/${name}")
    file(CREATE_LINK "${file}" "${DEST}/${name}" SYMBOLIC)
  endif()
endforeach()
