# Fails when a file of pages/ or metrics/ reaches the database itself: an include of the database or mapper
# layer, an object manager, criteria, a connection or SQL text. Those belong to the services in core/.
# Run: cmake -DROOT=<checkout> -P PagesReachDatabaseThroughCore.cmake
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()
file(GLOB_RECURSE sources ${ROOT}/pages/*.cpp ${ROOT}/pages/*.h ${ROOT}/metrics/*.cpp ${ROOT}/metrics/*.h)
if(NOT sources)
  message(FATAL_ERROR "no sources under ${ROOT}/pages and ${ROOT}/metrics")
endif()
set(forbidden
  "#include[ \t]*[\"<]platform/(db|orm)/"
  "TObjectManager"
  "\\.Manager\\(\\)"
  "(^|[^A-Za-z0-9_])(orm|db)::"
  "Find<"
  "\"[^\"]*(SELECT|INSERT|UPDATE|DELETE)[ \t]")
set(found "")
foreach(file ${sources})
  file(STRINGS ${file} lines)
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    foreach(pattern ${forbidden})
      if(line MATCHES "${pattern}")
        file(RELATIVE_PATH rel ${ROOT} ${file})
        string(APPEND found "\n  ${rel}:${n}: ${line}")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "pages/ and metrics/ reach the database only through core/:${found}")
endif()
