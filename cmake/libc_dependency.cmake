# The Debian dependency on the C library that an ELF binary needs, read from the binary itself:
# its highest GLIBC_x.y symbol version gives "libc6 (>= x.y)". readelf reads an ELF file of any
# architecture, so the same reading serves the native and every cross build.
#   morvane_libc_dependency(READELF BINARY RESULT)
# Included by the package configuration at package time (CPACK_PROJECT_CONFIG_FILE).

function(morvane_libc_dependency readelf binary result)
  if(NOT readelf)
    message(FATAL_ERROR "readelf (binutils) is needed to read the C library dependency of ${binary}")
  endif()
  execute_process(COMMAND ${readelf} --dynamic --version-info --wide ${binary}
                  OUTPUT_VARIABLE info RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${readelf} cannot read ${binary}: ${errors}")
  endif()
  # Every library the tool loads must come from the C library's package, or the dependency
  # would be incomplete.
  string(REGEX MATCHALL "\\(NEEDED\\)[^[]*\\[[^]]*\\]" needed "${info}")
  foreach(entry IN LISTS needed)
    string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" library "${entry}")
    if(NOT library MATCHES "^(libc|libm|libdl|libpthread|librt|ld-linux[-a-z0-9_]*)\\.so\\.[0-9]+$")
      message(FATAL_ERROR "${binary} needs ${library}, which is not the C library's")
    endif()
  endforeach()
  string(REGEX MATCHALL "Name: GLIBC_[0-9]+(\\.[0-9]+)+" names "${info}")
  set(highest "")
  foreach(name IN LISTS names)
    string(REPLACE "Name: GLIBC_" "" version "${name}")
    if(highest STREQUAL "" OR version VERSION_GREATER highest)
      set(highest ${version})
    endif()
  endforeach()
  if(highest STREQUAL "")
    message(FATAL_ERROR "${binary} names no GLIBC symbol version")
  endif()
  set(${result} "libc6 (>= ${highest})" PARENT_SCOPE)
endfunction()
