# Writes FILE.sha256 beside FILE, as sha256sum writes it ("HASH  NAME"), for
# certutil -hashfile FILE SHA256, Get-FileHash or sha256sum -c to compare.
#   cmake -DFILE=varo.zip -P sha256.cmake
file(SHA256 ${FILE} hash)
get_filename_component(name ${FILE} NAME)
file(WRITE ${FILE}.sha256 "${hash}  ${name}\n")
