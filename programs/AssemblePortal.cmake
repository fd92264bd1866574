# Lays out the portal folder: the programs, Languages/ and the shipped files. Run by the `portal` target.
#   -DPORTAL=<folder> -DRESOURCES=<resources folder> -DPROGRAMS=<program files, ;-separated>
file(MAKE_DIRECTORY ${PORTAL} ${PORTAL}/Languages ${PORTAL}/Icons/Photos)
foreach(program ${PROGRAMS})
  file(COPY ${program} DESTINATION ${PORTAL})
endforeach()
# A language file in the portal is the server's to complete and the administrator's to edit: it is replaced only
# by a newer shipped one.
file(GLOB languages ${RESOURCES}/Languages/*.ini)
foreach(src ${languages})
  get_filename_component(name ${src} NAME)
  if(NOT EXISTS ${PORTAL}/Languages/${name} OR ${src} IS_NEWER_THAN ${PORTAL}/Languages/${name})
    file(COPY ${src} DESTINATION ${PORTAL}/Languages)
  endif()
endforeach()
