# Materials: texture programs assembled from their text form, and pictures drawn by the generator,
# encoded into the engine's image format. Everything lands in the stage folder under the path the
# MATERIALS section names.
set(material_outputs "")

file(GLOB texture_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/textures/*.txt)
foreach(source ${texture_sources})
  get_filename_component(name ${source} NAME_WE)
  set(out ${GLZEPH_STAGE_DIR}/tex/${name}.tex)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GLZEPH_STAGE_DIR}/tex
    COMMAND texasm asm ${source} ${out}
    DEPENDS texasm ${source}
    COMMENT "Assembling texture program ${name}"
    VERBATIM)
  list(APPEND material_outputs ${out})
endforeach()

# glzeph_encoded_picture(source staged-name [imgenc options]): draws the picture at 256 x 256 and
# encodes it.
function(glzeph_encoded_picture source staged)
  get_filename_component(name ${source} NAME_WE)
  set(png ${CMAKE_CURRENT_BINARY_DIR}/pictures/${name}.png)
  set(out ${GLZEPH_STAGE_DIR}/pic/${staged})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/pictures ${GLZEPH_STAGE_DIR}/pic
    COMMAND texasm preview ${CMAKE_CURRENT_SOURCE_DIR}/images/${source} ${png} --size 256
    COMMAND imgenc encode ${png} ${out} ${ARGN}
    DEPENDS texasm imgenc ${CMAKE_CURRENT_SOURCE_DIR}/images/${source}
    COMMENT "Encoding picture ${staged}"
    VERBATIM)
  set(material_outputs ${material_outputs} ${out} PARENT_SCOPE)
endfunction()

glzeph_encoded_picture(sunset.txt sunset --quality 70)
glzeph_encoded_picture(glow.txt glow --quality 70)
glzeph_encoded_picture(glow_alpha.txt glowa --quality 70 --grey)
# The fur speckles are single texels: they need a high quality to survive the encoding.
glzeph_encoded_picture(fur.txt fur --quality 70)
glzeph_encoded_picture(fur_alpha.txt fura --quality 95 --grey)

add_custom_target(production_materials DEPENDS ${material_outputs})
add_dependencies(production_stage production_materials)
