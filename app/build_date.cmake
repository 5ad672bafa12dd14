# Writes OUT with the date of this build as the version page shows it:
# "Mmm dd yyyy", the day padded with a space. The file changes only when the
# date does, so a build on a later day recompiles the one file that shows it.
string(TIMESTAMP month "%b")
string(TIMESTAMP day "%d")
string(TIMESTAMP year "%Y")
string(REGEX REPLACE "^0" " " day "${day}")
file(WRITE "${OUT}.new" "#define KORVU_BUILD_DATE \"${month} ${day} ${year}\"\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
