# Writes the SHA-256 of the built batch launcher (KLASSE) as a build value
# into the header ZIEL.
file(SHA256 ${KLASSE} wert)
set(text "#pragma once\n// Written by the build: the SHA-256 of the batch launcher it built.\nnamespace zelto::lokalpruefer::erzeugt { inline constexpr const char* StapelSHA256 = \"${wert}\"; }\n")
file(WRITE ${ZIEL} "${text}")
