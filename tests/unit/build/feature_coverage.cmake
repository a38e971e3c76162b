# Fails when a timeline command and sub-command, a parameter of a command, a definition-file
# section key, a word a definition value accepts or one of the value forms below is accepted by the engine but used by neither the
# production nor any example: a feature no production shows is one an author cannot learn and a
# fault nobody sees.
# Run with -DSOURCE=<source tree> -DSCHEMADOC=<the schemadoc tool>.
cmake_minimum_required(VERSION 3.25)
#
# What the engine accepts is read from the authoring schema (`schemadoc list`), which tests hold
# equal to the command table, the parameters the handlers read and the keys the section readers
# compare, so a new command, parameter or key is checked without editing this file.
execute_process(COMMAND ${SCHEMADOC} list OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "schemadoc list failed (${status})")
endif()
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
foreach(kind command param word key choice)
  set(schema_${kind}s ${listing})
  list(FILTER schema_${kind}s INCLUDE REGEX "^${kind} ")
  if(NOT schema_${kind}s)
    message(FATAL_ERROR "schemadoc list gave no ${kind} lines: has its form changed?")
  endif()
endforeach()

# Every word a definition value accepts ("choice SECTION KEY N WORD": the N-th value) is checked
# where it stands, so a word used at another place (RGB as a format is not RGB8) does not count.
# Below, value forms that a key's mere presence does not show: SECTION~KEY~regular expression over the
# values (upper case, as written after "=")~what it shows. skipN: the first N values, any.
set(skip3 "[^,]*,[^,]*,[^,]*,")
set(skip9 "${skip3}${skip3}${skip3}")
set(skip13 "${skip9}${skip3}[^,]*,")
set(value_forms
  "LODTERRAIN~PARAM~^${skip3}[^,]*\\.TEX~landscape heights from a texture program"
  "LODTERRAIN~PARAM~^${skip3}[0-9.]+,~landscape heights generated from a roughness"
  "LODTERRAIN~PARAM~^${skip9}[A-Z]~landscape in a named material"
  "LODTERRAIN~PARAM~^${skip9}0*\\.[0-9]*[1-9]~landscape in a translucent generated material"
  "LODTERRAIN~PARAM~^${skip13}[^,]*,REPLACE~landscape in REPLACE mode"
  "LODTERRAIN~PARAM~^${skip13}[^,]*,MODULATE~landscape in MODULATE mode named"
  "LODTERRAIN~PARAM~^${skip13}[^,]*(,(MODULATE|REPLACE))?$~landscape without objects"
  "LODTERRAIN~PARAM~\\.3DS~landscape with objects scattered over it"
  "3DS~ADDSHADOW~^1~shadows added rather than darkening"
  "3DS~AMBIENT~^$~scene lighting switched off"
  "OBJS~TEXTUREMAP~^$~texture map switched off"
  "OBJS~TEXTUREMAP~^[^,]+,REPLACE~texture map in REPLACE mode"
  "OBJS~TEXTUREMAP~^[^,]+,[^,]+,[^,]+,[^,]+~texture map scaled for a screen-sized texture"
  "OBJS~ENVMAP~^[^,]+,LINEAR,~environment map from planes"
  "OBJS~BLENDFUNC~^DSTC,SRCC~multiplying blend"
  "OBJS~TOON~^[^,]+,[^,]+,[^,]+,[^,]+,[^,]+~toon shading with blend factors"
  "OBJS~SILHOUETTE~^[^,]+$~silhouette without its flag"
  "OBJS~SILHOUETTE~^[^,]+,[^,]+~silhouette with its flag"
  "OBJS~FLEX~^(BBOX|VERTEX|NONE)~the short form of FLEX"
  "OBJS~FURMAP~^[^,]*,[^,]*,[^,]*,[^,]*,[^,]*,([^,]*,)?([^,]*,)?[^,1-9]*[1-9]~fur with an offset")

# Timeline parameters whose values choose a style: COMMAND|SUB|PARAM~regular expression over the
# value as written~what it shows. Each style is drawn by its own code.
set(timeline_forms
  "SCENE3D|OBJDISTORT|STYLE~^-1$~objects restored to their rest shape"
  "SCENE3D|OBJDISTORT|STYLE~^0$~objects waved"
  "SCENE3D|OBJDISTORT|STYLE~^1$~objects tapered and twisted"
  "SCENE3D|OBJDISTORT|STYLE~^2$~objects bent"
  "SPRITE|RENDER|STYLE~^0$~sprite as a quad"
  "SPRITE|RENDER|STYLE~^1$~sprite as a grid"
  "SPRITE|RENDER|STYLE~^2$~sprite as mirrored tiles of quads"
  "SPRITE|RENDER|STYLE~^3$~sprite as mirrored tiles of grids"
  "SPRITE|RENDER|STYLE~^4$~sprite as a fan"
  "SPRITE|EXTENDED|STYLE~^0$~grid sprite shaped as plasma"
  "SPRITE|EXTENDED|STYLE~^1$~grid sprite mapped to a grabbed screen"
  "SPRITE|EXTENDED|STYLE~^2$~grid sprite rescaling the screen"
  "SPRITE|EXTENDED|STYLE~^3$~grid sprite swirled"
  "SPRITE|EXTENDED|STYLE~^4$~grid sprite as a tunnel"
  "SPRITE|EXTENDED|STYLE~^5$~grid sprite in a radial wave"
  "MOVELIST|RENDER2PIC|STYLE~^0$~picture drawn with sprayed lines"
  "MOVELIST|RENDER2PIC|STYLE~^1$~picture drawn with strokes"
  "MOVELIST|RENDER2PIC|STYLE~^10$~picture drawn with spectrum dots"
  "MOVELIST|RENDER2PIC|STYLE~^11$~picture drawn with spectrum circles")

file(GLOB ini_files ${SOURCE}/production/ini/*.ini ${SOURCE}/examples/*/ini/*.ini)
file(GLOB timeline_files ${SOURCE}/production/timeline/*.txt ${SOURCE}/examples/*/timeline/*.txt)

# What the productions use: "SECTION|KEY" and "SECTION|KEY|VALUES" entries, "COMMAND|SUB" pairs.
set(used_keys "")
set(used_values "")
foreach(file ${ini_files})
  file(STRINGS ${file} lines)
  set(section "")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    string(TOUPPER "${line}" line)
    if(line MATCHES "^\\[([^]]*)\\]")
      set(section "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^([A-Z0-9_]+)=(.*)$")
      set(key "${CMAKE_MATCH_1}")
      string(REPLACE ";" "," values "${CMAKE_MATCH_2}")
      string(REGEX REPLACE "[ \t]*,[ \t]*" "," values "${values}")
      list(APPEND used_keys "${section}|${key}")
      list(APPEND used_values "${section}|${key}|${values}")
    endif()
  endforeach()
endforeach()
# "COMMAND|SUB" pairs and "COMMAND|SUB|PARAM" triples: a parameter is a "NAME =" line below an
# effect line, up to the next effect or layer.
set(used_commands "")
set(used_params "")
set(used_param_values "")
foreach(file ${timeline_files})
  file(STRINGS ${file} lines)
  set(pair "")
  foreach(line ${lines})
    if(line MATCHES "^[ \t]*effect[ \t]+([A-Za-z0-9_]+)[ \t]+([A-Za-z0-9_]+)")
      string(TOUPPER "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}" pair)
      list(APPEND used_commands "${pair}")
    elseif(line MATCHES "^[ \t]*layer[ \t]")
      set(pair "")
    elseif(pair AND line MATCHES "^[ \t]*([A-Za-z0-9_]+)[ \t]*=[ \t]*(\"([^\"]*)\"|[^ \t#]*)")
      string(TOUPPER "${pair}|${CMAKE_MATCH_1}" param)
      list(APPEND used_params "${param}")
      set(value "${CMAKE_MATCH_2}")
      if(CMAKE_MATCH_3 OR value STREQUAL "\"\"")
        set(value "${CMAKE_MATCH_3}")
      endif()
      string(TOUPPER "${value}" value)
      list(APPEND used_param_values "${param}|${value}")
    endif()
  endforeach()
endforeach()

set(missing "")
foreach(entry ${schema_commands})
  string(REGEX REPLACE "^command ([^ ]+) ([^ ]+)$" "\\1|\\2" pair "${entry}")
  if(NOT pair IN_LIST used_commands)
    list(APPEND missing "timeline command ${pair}")
  endif()
endforeach()
foreach(entry ${schema_params})
  string(REGEX REPLACE "^param ([^ ]+) ([^ ]+) ([^ ]+)$" "\\1|\\2|\\3" triple "${entry}")
  if(NOT triple IN_LIST used_params)
    list(APPEND missing "timeline parameter ${triple}")
  endif()
endforeach()
foreach(entry ${schema_words})
  string(REGEX REPLACE "^word ([^ ]+) ([^ ]+) ([^ ]+) ([^ ]+)$" "\\1|\\2|\\3|\\4" word "${entry}")
  if(NOT word IN_LIST used_param_values)
    list(APPEND missing "timeline parameter value ${word}")
  endif()
endforeach()
# found is TRUE when an entry of used starts with prefix and the rest of it matches pattern.
function(any_value_matches used prefix pattern found)
  string(LENGTH "${prefix}" skip)
  foreach(entry ${used})
    string(FIND "${entry}" "${prefix}" at)
    if(at EQUAL 0)
      string(SUBSTRING "${entry}" ${skip} -1 value)
      if(value MATCHES "${pattern}")
        set(${found} TRUE PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  set(${found} FALSE PARENT_SCOPE)
endfunction()

foreach(form ${timeline_forms})
  string(REPLACE "~" ";" parts "${form}")
  list(GET parts 0 param)
  list(GET parts 1 pattern)
  list(GET parts 2 meaning)
  any_value_matches("${used_param_values}" "${param}|" "${pattern}" found)
  if(NOT found)
    list(APPEND missing "${param} form: ${meaning}")
  endif()
endforeach()
foreach(entry ${schema_keys})
  string(REGEX REPLACE "^key ([^ ]+) ([^ ]+)$" "\\1|\\2" pair "${entry}")
  if(NOT pair IN_LIST used_keys)
    string(REGEX REPLACE "^key ([^ ]+) ([^ ]+)$" "\\2 of [\\1]" described "${entry}")
    list(APPEND missing "definition key ${described}")
  endif()
endforeach()

foreach(entry ${schema_choices})
  string(REGEX REPLACE "^choice ([^ ]+) ([^ ]+) ([0-9]+) ([^ ]+)$" "\\1;\\2;\\3;\\4" parts "${entry}")
  list(GET parts 0 section)
  list(GET parts 1 key)
  list(GET parts 2 position)
  list(GET parts 3 word)
  math(EXPR before "${position} - 1")
  string(REPEAT "[^,]*," ${before} skip)
  any_value_matches("${used_values}" "${section}|${key}|" "^${skip}${word}(,|$)" found)
  if(NOT found)
    list(APPEND missing "definition value ${word} of [${section}] ${key} (value ${position})")
  endif()
endforeach()

foreach(form ${value_forms})
  string(REPLACE "~" ";" parts "${form}")
  list(GET parts 0 section)
  list(GET parts 1 key)
  list(GET parts 2 pattern)
  list(GET parts 3 meaning)
  any_value_matches("${used_values}" "${section}|${key}|" "${pattern}" found)
  if(NOT found)
    list(APPEND missing "${section} ${key} form: ${meaning}")
  endif()
endforeach()

if(missing)
  list(LENGTH missing count)
  string(REPLACE ";" "\n  " listing "${missing}")
  message(FATAL_ERROR "${count} features are used by neither the production nor an example:\n  ${listing}")
endif()
message(STATUS "every command, parameter, section key, definition word and value form checked is used")
