# Removes from the stage folder every file the manifest does not name, so that what a deleted or
# renamed source once made does not linger there. Run with -DSTAGE=... -DMANIFEST=... (one path a
# line, relative to STAGE, "/" between folders). A named file that is missing is an error: the
# packer would otherwise fail later with a less helpful message.
file(STRINGS ${MANIFEST} expected)
foreach(path ${expected})
  if(NOT EXISTS ${STAGE}/${path})
    message(FATAL_ERROR "the stage folder ${STAGE} lacks ${path}, which its sources should make")
  endif()
endforeach()
file(GLOB_RECURSE present RELATIVE ${STAGE} ${STAGE}/*)
foreach(path ${present})
  list(FIND expected ${path} index)
  if(index EQUAL -1)
    message(STATUS "Removing ${path} from the stage folder: no source makes it any more")
    file(REMOVE ${STAGE}/${path})
  endif()
endforeach()
