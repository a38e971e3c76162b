# Scenes: the 3DS meshes of meshes/scenes.txt, written by max3ds into the stage folder under the
# names the scene sections of the definition file use.
set(scene_description ${CMAKE_CURRENT_SOURCE_DIR}/meshes/scenes.txt)
set(scene_outputs
  ${GLZEPH_STAGE_DIR}/obj/planet.3ds
  ${GLZEPH_STAGE_DIR}/obj/temple.3ds
  ${GLZEPH_STAGE_DIR}/obj/blob.3ds
  ${GLZEPH_STAGE_DIR}/obj/stones.3ds
  ${GLZEPH_STAGE_DIR}/obj/flyover.3ds
  ${GLZEPH_STAGE_DIR}/obj/jelly.3ds)
add_custom_command(OUTPUT ${scene_outputs}
  COMMAND max3ds ${scene_description} ${GLZEPH_STAGE_DIR}
  DEPENDS max3ds ${scene_description}
  COMMENT "Writing the production's 3DS scenes"
  VERBATIM)
add_custom_target(production_scenes DEPENDS ${scene_outputs})
add_dependencies(production_stage production_scenes)
