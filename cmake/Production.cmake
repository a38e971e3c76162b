# glzeph_production(NAME SOURCE_DIR dir RUN_DIR dir STAGE_DIR dir [MUSIC_BARS n])
#
# Turns the sources of one production folder into the archive tessaven.dat and the two music files
# in RUN_DIR, the folder the engine is started from (or given with --data). The folder holds:
#   ini/*.ini        definition-file fragments, joined in name order into scr/script_pelkin.ini
#   timeline/*.txt   the timeline in the text form of sqpc, read in name order into scr/script.sqp
#   textures/*.txt   texture programs, assembled into tex/NAME.tex
#   images/*.txt     pictures drawn by the generator and encoded into pic/NAME; a comment line
#                    "# encode: STAGED [imgenc options]" chooses another staged name or options
#   meshes/scenes.txt   the max3ds description; every "scene FILE" of it is staged under FILE
# Any of these may be missing. MUSIC_BARS asks musicgen for a short tune of that many bars.
#
# Every output is first written to STAGE_DIR under the path the engine asks for (lower case, "/"
# between folders). The list of what the sources make is worked out whenever CMake runs (which it
# does again when a file is added to or removed from a source folder, or the scene description
# changes) and written as a manifest; the archive step removes from the stage folder anything the
# manifest does not name and packs exactly the manifest. So a deleted or renamed source leaves the
# archive on the next build, without a clean build and without a list kept by hand.
#
# Targets: NAME (built by default), NAME_stage, NAME_archive, NAME_music. The source folder, the
# archive target and RUN_DIR are recorded in productions/NAME.txt of the build, for glzeph-live run.
set(GLZEPH_PRODUCTION_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/production)

# Writes text to file only when it differs, so that commands depending on the file rerun only when
# what it lists has changed.
function(glzeph_write_if_changed file text)
  file(WRITE ${file}.tmp "${text}")
  file(COPY_FILE ${file}.tmp ${file} ONLY_IF_DIFFERENT)
  file(REMOVE ${file}.tmp)
endfunction()

# The files a max3ds description writes, as staged paths (max3ds lower-cases them).
function(glzeph_scene_files description out_var)
  file(STRINGS ${description} lines REGEX "^[ \t]*scene[ \t]")
  set(files "")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*scene[ \t]+([^ \t#]+).*$" "\\1" path "${line}")
    string(REPLACE "\\" "/" path "${path}")
    string(TOLOWER "${path}" path)
    list(APPEND files ${path})
  endforeach()
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()

# The staged name and encoder options of a picture source: its "# encode:" line, else its own name
# at quality 70.
function(glzeph_picture_encoding source name_var options_var)
  get_filename_component(name ${source} NAME_WE)
  string(TOLOWER "${name}" name)
  set(options --quality 70)
  file(STRINGS ${source} directive REGEX "^#[ \t]*encode:" LIMIT_COUNT 1)
  if(directive)
    string(REGEX REPLACE "^#[ \t]*encode:[ \t]*" "" directive "${directive}")
    separate_arguments(words UNIX_COMMAND "${directive}")
    list(POP_FRONT words name)
    set(options ${words})
  endif()
  set(${name_var} ${name} PARENT_SCOPE)
  set(${options_var} ${options} PARENT_SCOPE)
endfunction()

function(glzeph_production name)
  cmake_parse_arguments(ARG "" "SOURCE_DIR;RUN_DIR;STAGE_DIR;MUSIC_BARS" "" ${ARGN})
  set(src ${ARG_SOURCE_DIR})
  set(stage ${ARG_STAGE_DIR})
  set(run ${ARG_RUN_DIR})
  # Work files (manifest, fragment list, picture previews) sit beside the stage folder, never in it.
  set(work ${stage}-work)
  file(MAKE_DIRECTORY ${run} ${stage} ${work})
  set(staged "")      # paths relative to the stage folder
  set(outputs "")     # the same as absolute paths

  # The definition file. The fragment list is a file whose contents change when a fragment is
  # added or removed, so the join reruns then, not only when a fragment is edited.
  file(GLOB fragments CONFIGURE_DEPENDS ${src}/ini/*.ini)
  list(SORT fragments)
  set(fragment_list ${work}/ini_fragments.txt)
  string(REPLACE ";" "\n" fragment_text "${fragments}")
  glzeph_write_if_changed(${fragment_list} "${fragment_text}\n")
  set(out ${stage}/scr/script_pelkin.ini)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DLIST=${fragment_list} -DOUT=${out} -P ${GLZEPH_PRODUCTION_SCRIPTS}/concat_ini.cmake
    DEPENDS ${fragments} ${fragment_list} ${GLZEPH_PRODUCTION_SCRIPTS}/concat_ini.cmake
    COMMENT "Joining the definition file of ${name}"
    VERBATIM)
  list(APPEND staged scr/script_pelkin.ini)
  list(APPEND outputs ${out})

  # The timeline; its parts are named on the command line, so removing one reruns the compiler.
  file(GLOB timeline_parts CONFIGURE_DEPENDS ${src}/timeline/*.txt)
  list(SORT timeline_parts)
  if(timeline_parts)
    # The compile checks the timeline's names against the definition fragments, and the fragments
    # too; an error stops the build.
    set(ini_options "")
    foreach(fragment ${fragments})
      list(APPEND ini_options --ini ${fragment})
    endforeach()
    set(out ${stage}/scr/script.sqp)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/scr
      COMMAND sqpc compile ${ini_options} ${timeline_parts} ${out}
      DEPENDS sqpc ${timeline_parts} ${fragments} ${fragment_list}
      COMMENT "Compiling the timeline of ${name}"
      VERBATIM)
    list(APPEND staged scr/script.sqp)
    list(APPEND outputs ${out})
  endif()

  file(GLOB texture_sources CONFIGURE_DEPENDS ${src}/textures/*.txt)
  foreach(source ${texture_sources})
    get_filename_component(texture ${source} NAME_WE)
    string(TOLOWER "${texture}" texture)
    set(out ${stage}/tex/${texture}.tex)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/tex
      COMMAND texasm asm ${source} ${out}
      DEPENDS texasm ${source}
      COMMENT "Assembling texture program ${texture} of ${name}"
      VERBATIM)
    list(APPEND staged tex/${texture}.tex)
    list(APPEND outputs ${out})
  endforeach()

  # Pictures are drawn at 256 x 256 and encoded; the encoding line is read when CMake runs, so
  # CMake runs again when a picture source changes.
  file(GLOB picture_sources CONFIGURE_DEPENDS ${src}/images/*.txt)
  foreach(source ${picture_sources})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    glzeph_picture_encoding(${source} picture options)
    get_filename_component(source_name ${source} NAME_WE)
    set(png ${work}/pictures/${source_name}.png)
    set(out ${stage}/pic/${picture})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${work}/pictures ${stage}/pic
      COMMAND texasm preview ${source} ${png} --size 256
      COMMAND imgenc encode ${png} ${out} ${options}
      DEPENDS texasm imgenc ${source}
      COMMENT "Encoding picture ${picture} of ${name}"
      VERBATIM)
    list(APPEND staged pic/${picture})
    list(APPEND outputs ${out})
  endforeach()

  set(description ${src}/meshes/scenes.txt)
  if(EXISTS ${description})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${description})
    glzeph_scene_files(${description} scene_files)
    set(scene_outputs "")
    foreach(file ${scene_files})
      list(APPEND scene_outputs ${stage}/${file})
    endforeach()
    if(scene_outputs)
      add_custom_command(OUTPUT ${scene_outputs}
        COMMAND max3ds ${description} ${stage}
        DEPENDS max3ds ${description}
        COMMENT "Writing the 3DS scenes of ${name}"
        VERBATIM)
      list(APPEND staged ${scene_files})
      list(APPEND outputs ${scene_outputs})
    endif()
  endif()

  list(SORT staged)
  list(REMOVE_DUPLICATES staged)
  set(manifest ${work}/manifest.txt)
  string(REPLACE ";" "\n" manifest_text "${staged}")
  glzeph_write_if_changed(${manifest} "${manifest_text}\n")

  add_custom_target(${name}_stage DEPENDS ${outputs})
  add_custom_target(${name}_archive
    COMMAND ${CMAKE_COMMAND} -DSTAGE=${stage} -DMANIFEST=${manifest} -P ${GLZEPH_PRODUCTION_SCRIPTS}/prune_stage.cmake
    COMMAND zippack create ${run}/tessaven.dat --root ${stage} --list ${manifest} --restart-kib 64
    DEPENDS zippack ${GLZEPH_PRODUCTION_SCRIPTS}/prune_stage.cmake
    COMMENT "Packing tessaven.dat of ${name}"
    VERBATIM)
  add_dependencies(${name}_archive ${name}_stage)

  set(music ${run}/sunhalver.mp3 ${run}/marlutine.mod)
  set(music_options "")
  if(ARG_MUSIC_BARS)
    set(music_options --bars ${ARG_MUSIC_BARS})
  endif()
  add_custom_command(OUTPUT ${music}
    COMMAND musicgen ${music_options} ${run}
    DEPENDS musicgen
    COMMENT "Generating the music of ${name}"
    VERBATIM)
  add_custom_target(${name}_music DEPENDS ${music})

  # What `glzeph-live run` reads to rebuild this production when one of its sources changes and
  # to start the engine on it.
  glzeph_write_if_changed(${PROJECT_BINARY_DIR}/productions/${name}.txt
    "source ${src}\narchive ${name}_archive\ndata ${run}\n")

  add_custom_target(${name} ALL)
  add_dependencies(${name} ${name}_archive ${name}_music)
endfunction()
