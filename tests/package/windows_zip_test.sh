#!/bin/sh
# The Windows release files as a user gets them: cpack makes the ZIP from this build; it holds
# the two programs and the how-to in one folder, the programs are stripped and carry their
# version and manifest. Prints the sizes.
# Usage: windows_zip_test.sh BUILD_FOLDER MINGW_NM MINGW_WINDRES
set -u
build=$1 nm=$2 windres=$3
fail() { echo "FAILED: $*" >&2; exit 1; }
command -v unzip >/dev/null 2>&1 || fail "unzip is missing (scripts/deps.sh lists its package)"

rm -rf "$build/package"
(cd "$build" && cpack --config CPackConfig.cmake -G ZIP) >"$build/cpack-zip.log" 2>&1 ||
  fail "cpack: $(tail -20 "$build/cpack-zip.log")"
zip=$(ls "$build"/package/drivewarden-*-win64.zip 2>/dev/null | head -n 1)
[ -n "$zip" ] || fail "no ZIP in $build/package"
folder=$(basename "$zip" .zip)

listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
expected=$(printf '%s\n' "$folder/README.txt" "$folder/drivewarden-scan.exe" "$folder/drivewarden.exe" | sort)
[ "$listed" = "$expected" ] || fail "the ZIP holds [$listed], expected [$expected]"

out="$build/package/unpacked"
rm -rf "$out" && mkdir -p "$out" && unzip -q "$zip" -d "$out" || fail "cannot unpack $zip"
for exe in drivewarden drivewarden-scan; do
  file="$out/$folder/$exe.exe"
  # A stripped program keeps no symbol table.
  symbols=$("$nm" "$file" 2>&1)
  printf '%s\n' "$symbols" | grep -q "no symbols" || fail "$exe.exe is not stripped"
  # The version resource names the program.
  "$windres" -i "$file" -O rc 2>/dev/null | grep -q "VALUE \"OriginalFilename\", \"$exe.exe\"" ||
    fail "$exe.exe has no version resource naming it"
  # The manifest asks for no elevation and for UTF-8 as the ANSI code page.
  grep -q 'level="asInvoker"' "$file" || fail "$exe.exe has no manifest asking asInvoker"
  grep -q '<activeCodePage[^>]*>UTF-8<' "$file" || fail "$exe.exe does not ask for the UTF-8 code page"
done
grep -q '<longPathAware[^>]*>true<' "$out/$folder/drivewarden-scan.exe" ||
  fail "drivewarden-scan.exe is not long-path aware"
grep -q 'drivewarden-scan' "$out/$folder/README.txt" || fail "README.txt does not explain the scanner"

echo "$(basename "$zip"): $(stat -c %s "$zip") bytes"
for exe in drivewarden drivewarden-scan; do
  echo "$exe.exe: $(stat -c %s "$out/$folder/$exe.exe") bytes"
done
echo "Windows ZIP test passed"
