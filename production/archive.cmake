# The definition file, the timeline and the archive that packs every staged file.
file(GLOB ini_fragments CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ini/*.ini)
set(staged_ini ${GLZEPH_STAGE_DIR}/scr/script_pelkin.ini)
add_custom_command(OUTPUT ${staged_ini}
  COMMAND ${CMAKE_COMMAND} -DINI_DIR=${CMAKE_CURRENT_SOURCE_DIR}/ini -DOUT=${staged_ini}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/concat_ini.cmake
  DEPENDS ${ini_fragments} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/concat_ini.cmake
  COMMENT "Joining the definition file")

# The timeline is the text files of timeline/ read in name order: the first holds the header.
file(GLOB timeline_parts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/timeline/*.txt)
list(SORT timeline_parts)
set(staged_timeline ${GLZEPH_STAGE_DIR}/scr/script.sqp)
# The compile checks the timeline's names against the definition fragments, and the fragments too.
set(ini_options "")
foreach(fragment ${ini_fragments})
  list(APPEND ini_options --ini ${fragment})
endforeach()
add_custom_command(OUTPUT ${staged_timeline}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GLZEPH_STAGE_DIR}/scr
  COMMAND sqpc compile ${ini_options} ${timeline_parts} ${staged_timeline}
  DEPENDS sqpc ${timeline_parts} ${ini_fragments}
  COMMENT "Compiling the timeline")
add_custom_target(production_definitions DEPENDS ${staged_ini} ${staged_timeline})
add_dependencies(production_stage production_definitions)

# Packing is quick and the packer is deterministic, so the archive is simply made anew each build
# from whatever the stage folder holds.
add_custom_target(production_archive ALL
  COMMAND zippack create ${GLZEPH_RUN_DIR}/tessaven.dat --root ${GLZEPH_STAGE_DIR} --restart-kib 64
  DEPENDS zippack
  COMMENT "Packing tessaven.dat"
  VERBATIM)
add_dependencies(production_archive production_stage)
add_dependencies(production production_archive)
