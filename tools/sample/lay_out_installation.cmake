# Lays out the sample installation (cmake -P, run by the target sample_installation):
#
#   DESTINATION/trovaxen, libkorvane.so       the test driver and the front it links
#   DESTINATION/recordtool, libvelmora.so     the record tool and the engine it links
#   DESTINATION/KORVANE/CHANNEL.DAT           from CHANNEL_SOURCE, with NTDSDATA
#   DESTINATION/KORVANE/velmora/              channel 1: libvelmora.so and the sample data
#   DESTINATION/KORVANE/tinsark/              channel 2: libtinsark.so and the sample data
#
# Files are copied only when they differ, so a run after a build without changes touches nothing.
foreach(variable DESTINATION CHANNEL_SOURCE NTDSDATA DATA_DIRECTORY TROVAXEN KORVANE RECORDTOOL
                 VELMORA TINSARK)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "lay_out_installation.cmake needs -D${variable}=...")
  endif()
endforeach()

set(installation ${DESTINATION}/KORVANE)
file(MAKE_DIRECTORY ${installation}/velmora ${installation}/tinsark)

function(copy_if_different destination)
  foreach(file IN LISTS ARGN)
    execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${destination}
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "cannot copy ${file} to ${destination}")
    endif()
  endforeach()
endfunction()

copy_if_different(${DESTINATION} ${TROVAXEN} ${KORVANE} ${RECORDTOOL} ${VELMORA})

file(GLOB data_files LIST_DIRECTORIES false ${DATA_DIRECTORY}/*)
copy_if_different(${installation}/velmora ${VELMORA} ${data_files})
copy_if_different(${installation}/tinsark ${TINSARK} ${data_files})

set(channel_file ${installation}/CHANNEL.DAT)
if(NOT EXISTS ${channel_file} OR ${CHANNEL_SOURCE} IS_NEWER_THAN ${channel_file})
  # The store is built afresh, never added to.
  file(REMOVE ${channel_file})
  execute_process(COMMAND ${NTDSDATA} store build ${channel_file} ${CHANNEL_SOURCE}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "ntdsdata could not build ${channel_file}")
  endif()
endif()
