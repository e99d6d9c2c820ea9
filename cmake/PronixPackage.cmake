# The Debian package, made by `cpack -G DEB` in a build tree: everything
# that `cmake --install` delivers, under /usr.
set(PRONIX_MAINTAINER "The pronix authors <pronix@example.org>" CACHE STRING
  "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pronix)
# Not the project version: the changelog's own text, which -v prints too.
set(CPACK_PACKAGE_VERSION "${PRONIX_VERSION}")
set(CPACK_PACKAGE_VENDOR "The pronix authors")
set(CPACK_PACKAGE_CONTACT "${PRONIX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "random pronounceable words such as kaz42")
set(CPACK_PACKAGE_DESCRIPTION
  "pronix writes a short random word that is easy to say and to remember: a few letters in which consonants and vowels alternate, then a few digits. It also ships the word generator as a static C++ library with a CMake package.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PRONIX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Only the library part needs these, to build against the static libraries.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libutf8proc-dev, libre2-dev, pkg-config")

include(CPack)
