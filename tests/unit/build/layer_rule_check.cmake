# The layer check itself finds what it is for: it runs on a small tree written here, in which some
# files break the rule and others keep it, and must name exactly the ones that break it.
# Run with -DRULE=<layer_rule.cmake> -DSCRATCH=<an empty folder to write the tree in>.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${SCRATCH})
file(WRITE ${SCRATCH}/src/CMakeLists.txt "glzeph_add_subfolders(ORDER base gl data render shell)\n")
# file ~ its include line ~ the fault the check must report, or "-" when it must say nothing.
set(cases
  "base/vec.h~#include <cmath>~-"
  "gl/save.h~#include \"base/vec.h\"~-"
  "data/reader.cpp~#include \"data/reader.h\"~-"
  "render/draw.cpp~  #  include \"gl/save.h\"~-"
  "shell/main.cpp~#include <GL/freeglut.h>~-"
  "base/up.h~#include \"data/reader.h\"~src/base/up.h: includes data/, a layer above base"
  "gl/up.cpp~#include \"render/draw.h\"~src/gl/up.cpp: includes render/, a layer above gl"
  "data/spaced.cpp~ # include \"shell/main.h\"~src/data/spaced.cpp: includes shell/, a layer above data"
  "render/window.cpp~#include <GL/freeglut.h>~src/render/window.cpp: includes <GL/freeglut.h>"
  "data/x.cpp~#include <X11/Xlib.h>~src/data/x.cpp: includes <X11/Xlib.h>"
  "loose/thing.cpp~#include \"base/vec.h\"~src/loose/thing.cpp: its folder loose is not in the layer order")
foreach(case ${cases})
  string(REPLACE "~" ";" case "${case}")
  list(GET case 0 file)
  list(GET case 1 include)
  file(WRITE ${SCRATCH}/src/${file} "${include}\n")
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${SCRATCH} -P ${RULE}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
set(said "${out}${err}")
if(status EQUAL 0)
  message(FATAL_ERROR "the layer check passed a tree that breaks the rule:\n${said}")
endif()
set(wrong "")
foreach(case ${cases})
  string(REPLACE "~" ";" case "${case}")
  list(GET case 0 file)
  list(GET case 2 fault)
  string(FIND "${said}" "src/${file}:" named)
  if(fault STREQUAL "-")
    if(NOT named EQUAL -1)
      list(APPEND wrong "src/${file} keeps the rule but was named")
    endif()
  else()
    string(FIND "${said}" "${fault}" found)
    if(found EQUAL -1)
      list(APPEND wrong "not reported: ${fault}")
    endif()
  endif()
endforeach()
if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "the layer check is wrong about the test tree:\n  ${text}\nIt said:\n${said}")
endif()
