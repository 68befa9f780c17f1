# What this source tree releases: the version's entry in the release notes (the metainfo's
# <releases>), the update feed Vesk reads and the public key that feed must be signed with.
# Read at configure time, before src/, whose targets compile the last two in.

set(VESK_METAINFO ${PROJECT_SOURCE_DIR}/share/metainfo/org.vesk.Vesk.metainfo.xml)
set(VESK_RELEASE_KEY_FILE ${PROJECT_SOURCE_DIR}/packaging/release-key.pub)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VESK_METAINFO}
    ${VESK_RELEASE_KEY_FILE})

# Every version has its release notes before it is built: the package's changelog, the man page's
# date and the feed's notes come from that entry.
file(READ ${VESK_METAINFO} vesk_metainfo)
string(REPLACE "." "\\." vesk_version_pattern "${PROJECT_VERSION}")
string(REGEX MATCH "<release [^>]*version=\"${vesk_version_pattern}\"[^>]*>" vesk_release_tag
    "${vesk_metainfo}")
string(REGEX MATCH "date=\"([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\"" vesk_release_date
    "${vesk_release_tag}")
if(NOT vesk_release_date)
    message(FATAL_ERROR "Version ${PROJECT_VERSION} (project() in CMakeLists.txt) has no release "
        "notes: add <release version=\"${PROJECT_VERSION}\" date=\"YYYY-MM-DD\"> with its "
        "<description> to the <releases> of ${VESK_METAINFO}.")
endif()
set(VESK_RELEASE_DATE ${CMAKE_MATCH_1})

set(VESK_UPDATE_FEED_URL "https://vesk.org/releases/feed.json" CACHE STRING
    "The address of the release feed Vesk checks for updates (https)")

# A minisign public key file: a comment line, then the key in base64 (algorithm, key id, key).
file(STRINGS ${VESK_RELEASE_KEY_FILE} vesk_release_key_lines)
list(LENGTH vesk_release_key_lines vesk_release_key_line_count)
if(vesk_release_key_line_count GREATER_EQUAL 2)
    list(GET vesk_release_key_lines 1 VESK_RELEASE_PUBLIC_KEY)
endif()
if(NOT VESK_RELEASE_PUBLIC_KEY MATCHES "^[A-Za-z0-9+/]+=*$")
    message(FATAL_ERROR "${VESK_RELEASE_KEY_FILE} is not a minisign public key: its second line "
        "must be the key in base64.")
endif()
