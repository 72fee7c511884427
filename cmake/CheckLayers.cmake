# Fails when a source includes a header of a layer above its own, or when a business
# library includes another business library:
#   platform <- components <- core <- documents <- {admin, sales, stock, purchasing} <- app
# Inside a library, any feature folder may include any other of the same library (sales/till
# may use sales/documents); across libraries only downwards. A business library reaches
# another only through a service of core/services or the documents level.
# Every include names its library from the source root ("core/mainwindow/TMF.h"): a relative path
# ("../x/y.h") or an angle-bracket form (<core/mainwindow/TMF.h>) would slip past the check and is
# refused itself.
# Inside core, the folders stand in floors, each including only its own floor or those below:
#   services <- contracts <- session <- datamodule <- dialogs <- reports <- mainwindow
# (the session's options and rights under the data module; windows and dialogs over it).
# Run: cmake -DSOURCE_DIR=<root> -P cmake/CheckLayers.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

set(rank_platform 0)
set(rank_components 1)
set(rank_core 2)
set(rank_documents 3)
set(rank_admin 4)
set(rank_sales 4)
set(rank_stock 4)
set(rank_purchasing 4)
set(rank_app 5)
set(rank_tests 6)
set(rank_bench 6)
set(business_rank 4)
# The floors of core, lowest first.
set(core_floors services contracts session datamodule dialogs reports mainwindow)
set(floor 0)
foreach(f ${core_floors})
  set(core_floor_${f} ${floor})
  math(EXPR floor "${floor} + 1")
endforeach()
set(libraries platform components core documents admin sales stock purchasing app)
string(JOIN "|" library_alternatives ${libraries})

set(faults "")
set(count 0)
foreach(lib ${libraries})
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${lib}/*.h ${SOURCE_DIR}/${lib}/*.cpp)
  foreach(src ${sources})
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${src})
    file(STRINGS ${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${lines})
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<((${library_alternatives})/[^>]*)>")
        string(APPEND faults "  ${rel}: #include <${CMAKE_MATCH_1}> must be written \"${CMAKE_MATCH_1}\"\n")
        math(EXPR count "${count} + 1")
        continue()
      endif()
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
        continue()
      endif()
      set(header "${CMAKE_MATCH_1}")
      if(header MATCHES "(^|/)\\.\\./")
        string(APPEND faults "  ${rel}: #include \"${header}\" is relative: name the library from the source root\n")
        math(EXPR count "${count} + 1")
        continue()
      endif()
      string(REGEX MATCH "^[^/]+/" top "${header}")
      if(NOT top)
        continue() # a header beside the source (moc output, local helpers)
      endif()
      string(REGEX REPLACE "/$" "" top "${top}")
      if(NOT DEFINED rank_${top})
        continue()
      endif()
      set(bad FALSE)
      if(${rank_${top}} GREATER ${rank_${lib}})
        set(why "a layer above ${lib}")
        set(bad TRUE)
      elseif(${rank_${top}} EQUAL ${business_rank} AND ${rank_${lib}} EQUAL ${business_rank}
             AND NOT top STREQUAL lib)
        set(why "another business library (they meet only through core or the documents level)")
        set(bad TRUE)
      endif()
      # Inside core, the data module and what sits beside it only announce (signals of
      # core/datamodule/SessionStatus.h): the main window listens, never the reverse. Every
      # other floor likewise reaches only down.
      if(NOT bad AND lib STREQUAL "core" AND rel MATCHES "^core/([^/]+)/" )
        set(from "${CMAKE_MATCH_1}")
        if(DEFINED core_floor_${from} AND header MATCHES "^core/([^/]+)/")
          set(to "${CMAKE_MATCH_1}")
          if(DEFINED core_floor_${to} AND ${core_floor_${to}} GREATER ${core_floor_${from}})
            if(to STREQUAL "mainwindow")
              set(why "the main window from below it (announce through TSessionStatus instead)")
            else()
              set(why "core/${to}, a floor above core/${from}")
            endif()
            set(bad TRUE)
          endif()
        endif()
      endif()
      if(bad)
        string(APPEND faults "  ${rel}: #include \"${header}\" reaches ${why}\n")
        math(EXPR count "${count} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(count GREATER 0)
  message(FATAL_ERROR "${count} include(s) break the layers:\n${faults}")
endif()
message(STATUS "Layers respected: every include points down a layer or inside its own library.")
