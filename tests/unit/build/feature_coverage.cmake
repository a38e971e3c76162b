# Fails when a timeline command and sub-command, a definition-file section key or one of the value
# forms below is accepted by the engine but used by neither the production nor any example: a
# feature no production shows is one an author cannot learn and a fault nobody sees.
# Run with -DSOURCE=<source tree>.
cmake_minimum_required(VERSION 3.25)
#
# What the engine accepts is read from its own dispatch code, so a new command or key is checked
# without editing this file: the command table, and the key tests of each section's reader.
set(section_readers
  "3DS|src/scene/scene_keys.cpp"
  "OBJS|src/scene/object_keys.cpp"
  "LIGHTS|src/scene/light_keys.cpp"
  "LODTERRAIN|src/scene/terrain_keys.cpp"
  "MATERIALS|src/textures/material_loader.cpp"
  "SPRITES|src/sprites/sprite_definitions.cpp"
  "MOVELISTS|src/sprites/sprite_definitions.cpp")

# Value forms that a key's mere presence does not show: SECTION~KEY~regular expression over the
# values (upper case, as written after "=")~what it shows.
set(value_forms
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
      list(APPEND used_keys "${section}|${CMAKE_MATCH_1}")
      string(REPLACE ";" "," values "${CMAKE_MATCH_2}")
      list(APPEND used_values "${section}|${CMAKE_MATCH_1}|${values}")
    endif()
  endforeach()
endforeach()
set(used_commands "")
foreach(file ${timeline_files})
  file(STRINGS ${file} lines REGEX "^[ \t]*effect[ \t]")
  foreach(line ${lines})
    if(line MATCHES "^[ \t]*effect[ \t]+([A-Za-z0-9_]+)[ \t]+([A-Za-z0-9_]+)")
      string(TOUPPER "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}" pair)
      list(APPEND used_commands "${pair}")
    endif()
  endforeach()
endforeach()

set(missing "")
file(STRINGS ${SOURCE}/src/sequence/command_table.cpp table REGEX "^ *\\{\"[A-Z0-9]+\", \"[A-Z0-9]+\",")
if(NOT table)
  message(FATAL_ERROR "found no commands in src/sequence/command_table.cpp: has its form changed?")
endif()
foreach(line ${table})
  string(REGEX REPLACE "^ *\\{\"([A-Z0-9]+)\", \"([A-Z0-9]+)\",.*$" "\\1|\\2" pair "${line}")
  if(NOT pair IN_LIST used_commands)
    list(APPEND missing "timeline command ${pair}")
  endif()
endforeach()

foreach(reader ${section_readers})
  string(REPLACE "|" ";" parts "${reader}")
  list(GET parts 0 section)
  list(GET parts 1 path)
  file(READ ${SOURCE}/${path} code)
  string(REGEX MATCHALL "key [!=]= \"[A-Z0-9]+\"" keys "${code}")
  if(NOT keys)
    message(FATAL_ERROR "found no keys in ${path}: has its form changed?")
  endif()
  list(REMOVE_DUPLICATES keys)
  foreach(key ${keys})
    string(REGEX REPLACE "^key [!=]= \"([A-Z0-9]+)\"$" "\\1" key "${key}")
    if(NOT "${section}|${key}" IN_LIST used_keys)
      list(APPEND missing "definition key ${key} of [${section}]")
    endif()
  endforeach()
endforeach()

foreach(form ${value_forms})
  string(REPLACE "~" ";" parts "${form}")
  list(GET parts 0 section)
  list(GET parts 1 key)
  list(GET parts 2 pattern)
  list(GET parts 3 meaning)
  set(found FALSE)
  foreach(entry ${used_values})
    string(FIND "${entry}" "${section}|${key}|" at)
    if(at EQUAL 0)
      string(LENGTH "${section}|${key}|" skip)
      string(SUBSTRING "${entry}" ${skip} -1 values)
      if(values MATCHES "${pattern}")
        set(found TRUE)
        break()
      endif()
    endif()
  endforeach()
  if(NOT found)
    list(APPEND missing "${section} ${key} form: ${meaning}")
  endif()
endforeach()

if(missing)
  list(LENGTH missing count)
  string(REPLACE ";" "\n  " listing "${missing}")
  message(FATAL_ERROR "${count} features are used by neither the production nor an example:\n  ${listing}")
endif()
message(STATUS "every command, section key and value form checked is used")
