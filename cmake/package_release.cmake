# Packages the release into OUT, the same bytes from every clone of a commit:
# handover-VERSION-win32.zip (the stripped handover.exe, README.txt and
# LICENSE.txt, both with CR LF line ends, the NSIS include handover.nsh and
# its example installer example.nsi, the WiX source handover.wxs and its build
# script build-msi), handover.exe.debug (handover.exe's debug information, which
# the stripped program names in its .gnu_debuglink) and SHA256SUMS for both.
#   cmake -DEXE=... -DOBJCOPY=... -DGIT=... -DVERSION=... -DSOURCE_DIR=... -DOUT=... -P package_release.cmake
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "release: failed (${result}): ${ARGN}")
  endif()
endfunction()

if(NOT GIT)
  message(FATAL_ERROR "release: git not found; the archive is made by git archive")
endif()
# The archive names HEAD's commit: packing tracked files that differ from it
# would give a release that does not match the commit it names.
execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
  OUTPUT_VARIABLE changed RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "release: git status failed in ${SOURCE_DIR}")
endif()
if(NOT changed STREQUAL "")
  message(FATAL_ERROR "release: refused, because tracked files have uncommitted changes and the "
    "archive would name a commit that it does not match; commit or stash them first:\n${changed}")
endif()
set(stage ${OUT}/release-stage)
set(archive handover-${VERSION}-win32.zip)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage})

# objcopy stamps a PE file with SOURCE_DATE_EPOCH, else the time: 0 keeps
# both files without a time stamp, as the linker made handover.exe.
set(ENV{SOURCE_DATE_EPOCH} 0)
run(${OBJCOPY} --only-keep-debug ${EXE} ${OUT}/handover.exe.debug)
run(${OBJCOPY} --strip-all --add-gnu-debuglink=${OUT}/handover.exe.debug ${EXE} ${stage}/handover.exe)

# README.txt is the sections for users of README.md and then of
# docs/exit-codes-and-lines.md (the full tables of exit codes and lines),
# those between the lines "<!-- README.txt: from here -->" and
# "<!-- README.txt: to here -->", under a title carrying the version and above
# a line naming the licence, as Windows text. The licence goes along as
# LICENSE.txt.
set(from "<!-- README.txt: from here -->\n")
set(to "<!-- README.txt: to here -->\n")
# Appends the sections for users of SOURCE_DIR's file NAME to `user`.
function(append_user_sections name)
  file(READ ${SOURCE_DIR}/${name} text)
  string(FIND "${text}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "release: ${name} has no '${from}' line")
  endif()
  while(at GREATER -1)
    string(LENGTH "${from}" skip)
    math(EXPR at "${at} + ${skip}")
    string(SUBSTRING "${text}" ${at} -1 text)
    string(FIND "${text}" "${to}" end)
    if(end EQUAL -1)
      message(FATAL_ERROR "release: ${name} has a '${from}' line without its '${to}' line")
    endif()
    string(SUBSTRING "${text}" 0 ${end} section)
    string(APPEND user "\n${section}")
    string(FIND "${text}" "${from}" at)
  endwhile()
  set(user "${user}" PARENT_SCOPE)
endfunction()
file(READ ${SOURCE_DIR}/README.md readme)
if(NOT readme MATCHES "^# handover\n")
  message(FATAL_ERROR "release: README.md does not start with the line '# handover'")
endif()
set(user "# handover ${VERSION}\n")
append_user_sections(README.md)
append_user_sections(docs/exit-codes-and-lines.md)
string(APPEND user "\nhandover is under the MIT licence, in LICENSE.txt beside this file.\n")
if(user MATCHES "\\]\\(")
  message(FATAL_ERROR "release: the sections for users hold a link, which README.txt can't resolve")
endif()
string(REPLACE "\n" "\r\n" user "${user}")
file(WRITE ${stage}/README.txt "${user}")
file(READ ${SOURCE_DIR}/LICENSE licence)
string(REPLACE "\n" "\r\n" licence "${licence}")
file(WRITE ${stage}/LICENSE.txt "${licence}")

# git archive writes no owner and no file-system times: every member gets the
# last commit's time and the archive comment its id; TZ=UTC, as the members'
# DOS times are local times. The attributes leave out every tracked file, so
# the archive holds the added files, in this order, compressed at a
# level given here rather than left to a default.
file(WRITE ${stage}/attributes "* export-ignore\n")
run(${CMAKE_COMMAND} -E env TZ=UTC
  ${GIT} -C ${SOURCE_DIR} -c core.attributesFile=${stage}/attributes archive --format=zip -9
  --add-file=${stage}/handover.exe --add-file=${stage}/README.txt
  --add-file=${stage}/LICENSE.txt --add-file=${SOURCE_DIR}/installers/nsis/handover.nsh
  --add-file=${SOURCE_DIR}/installers/nsis/example.nsi --add-file=${SOURCE_DIR}/installers/msi/handover.wxs
  --add-file=${SOURCE_DIR}/installers/msi/build-msi -o ${OUT}/${archive} HEAD)

set(sums "")
foreach(file ${archive} handover.exe.debug)
  file(SHA256 ${OUT}/${file} hash)
  string(APPEND sums "${hash}  ${file}\n")
endforeach()
file(WRITE ${OUT}/SHA256SUMS "${sums}")
file(REMOVE_RECURSE ${stage})
