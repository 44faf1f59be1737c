# SPDX-License-Identifier: GPL-3.0-or-later
# The sources of the typedstream container, for a target that lists its sources one by one:
# include(formats/typedstream/sources.cmake), then add ${TYPEDSTREAM_SOURCES}.
set(TYPEDSTREAM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Archive.h
  ${CMAKE_CURRENT_LIST_DIR}/Format.h
  ${CMAKE_CURRENT_LIST_DIR}/Reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Writer.h
  ${CMAKE_CURRENT_LIST_DIR}/Writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Coder.h
  ${CMAKE_CURRENT_LIST_DIR}/Coder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Foundation.h
  ${CMAKE_CURRENT_LIST_DIR}/Foundation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TypedStream.h)
