# cmake -DINPUT=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE=name -DMAINTAINER="Name <mail>"
#       -P debian_changelog.cmake
# Writes the released versions of CHANGELOG.md as a Debian change log: a section
# "## VERSION (YYYY-MM-DD)" becomes the entry of VERSION, its "- " items the entry's "* " items.
# The "Unreleased" section is in no package yet and is left out.

file(STRINGS ${INPUT} lines)

# "Thu, 24 Dec 2026 00:00:00 +0000" for 2026-12-24.
function(debian_date iso result)
  string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" ignored "${iso}")
  math(EXPR year "${CMAKE_MATCH_1}")
  math(EXPR month "${CMAKE_MATCH_2}")
  math(EXPR day "${CMAKE_MATCH_3}")
  # Zeller's congruence, with January and February counted as months 13 and 14 of the year
  # before: 0 is Saturday.
  set(y ${year})
  set(m ${month})
  if(m LESS 3)
    math(EXPR m "${m} + 12")
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${day} + (13 * (${m} + 1)) / 5 + ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400) % 7")
  set(weekdays Sat Sun Mon Tue Wed Thu Fri)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday_name)
  math(EXPR month_index "${month} - 1")
  list(GET months ${month_index} month_name)
  if(day LESS 10)
    set(day "0${day}")
  endif()
  set(${result} "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

set(output "")
set(in_release FALSE)
set(trailer "")
foreach(line IN LISTS lines)
  if(line MATCHES "^## ")
    string(APPEND output "${trailer}")
    set(trailer "")
    set(in_release FALSE)
    if(line MATCHES "^## ([0-9][^ ]*) \\(([0-9-]+)\\)$")
      set(in_release TRUE)
      debian_date(${CMAKE_MATCH_2} date)
      string(APPEND output "${PACKAGE} (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
      set(trailer "\n -- ${MAINTAINER}  ${date}\n\n")
    endif()
  elseif(in_release AND line MATCHES "^- (.*)$")
    string(APPEND output "  * ${CMAKE_MATCH_1}\n")
  elseif(in_release AND line MATCHES "^  +(.*)$")
    string(APPEND output "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
string(APPEND output "${trailer}")
string(REGEX REPLACE "\n\n$" "\n" output "${output}")
file(WRITE ${OUTPUT} "${output}")
