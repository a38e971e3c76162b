# Fails when an include points up the layers. The layers are the libraries of src/ in the order
# src/CMakeLists.txt adds them, bottom first; a file in src/<layer>/ may include headers of its
# own layer and of the layers before it, never of a later one. Beside that order, the headers of
# the window system and the operating system stay in the folders that stand in for them: GLUT in
# the shell, which alone owns the window; X11, SDL and dlfcn in platform; FLTK in platform and in
# the launcher, a dialog by nature.
# Run with -DSOURCE=<source tree>.
cmake_minimum_required(VERSION 3.25)

file(READ ${SOURCE}/src/CMakeLists.txt top)
if(NOT top MATCHES "glzeph_add_subfolders\\(ORDER ([^)]*)\\)")
  message(FATAL_ERROR "${SOURCE}/src/CMakeLists.txt gives no ORDER of the layers")
endif()
separate_arguments(layers UNIX_COMMAND "${CMAKE_MATCH_1}")

# Header (as written inside <>) ~ the folders that may include it.
set(foreign_headers
  "GL/freeglut~shell" "GL/glut~shell"
  "X11/~platform" "SDL~platform" "dlfcn~platform"
  "FL/~platform launcher")

set(faults "")
file(GLOB_RECURSE files RELATIVE ${SOURCE}/src ${SOURCE}/src/*.h ${SOURCE}/src/*.cpp)
list(SORT files)
foreach(file ${files})
  string(REGEX MATCH "^[^/]+" folder "${file}")
  list(FIND layers ${folder} own)
  if(own LESS 0)
    list(APPEND faults "src/${file}: its folder ${folder} is not in the layer order of src/CMakeLists.txt")
    continue()
  endif()
  file(STRINGS ${SOURCE}/src/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${includes})
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"/]+)/")
      set(target ${CMAKE_MATCH_1})
      list(FIND layers ${target} other)
      if(other GREATER own)
        list(APPEND faults "src/${file}: includes ${target}/, a layer above ${folder}")
      elseif(other LESS 0 AND IS_DIRECTORY ${SOURCE}/src/${target})
        list(APPEND faults "src/${file}: includes ${target}/, which is not in the layer order")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(header ${CMAKE_MATCH_1})
      foreach(rule ${foreign_headers})
        string(REPLACE "~" ";" rule "${rule}")
        list(GET rule 0 prefix)
        list(GET rule 1 owners)
        separate_arguments(owners)
        string(FIND "${header}" "${prefix}" at)
        if(at EQUAL 0 AND NOT folder IN_LIST owners)
          list(APPEND faults "src/${file}: includes <${header}>, which only ${owners} may use")
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()

list(LENGTH files checked)
if(checked EQUAL 0)
  message(FATAL_ERROR "no source files under ${SOURCE}/src")
endif()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes against the layer order (${layers}):\n  ${text}")
endif()
message(STATUS "${checked} files, every include points down the layers: ${layers}")
