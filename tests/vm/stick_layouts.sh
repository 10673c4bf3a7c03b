# The sticks of the VM tests and what a scan answering Yes to everything must leave on them.
# A layout line is: d|f PATH ATTRIBUTE-VALUE (d a folder, f a file; the value without the folder
# bit). Expectations take KNOWN (yes when the drive's attributes can be read) and the file system.
# The sticks of today's shortcut worms are written by write_worm_stick with their own lists of
# what is left; only their questions are here.

# Everything a worm leaves, every suspicious value and the near misses beside them.
layout_worm() {
  cat <<'LAYOUT'
d Recycler 7
f Recycler/x.exe 1
f Recycler/desktop.ini 6
d Recycler/S-1-5-21 1
f Recycler/S-1-5-21/y.exe 7
d System 6
f System/a.dll 1
d Docs 6
f Docs/notes.txt 1
f Recycler.exe 39
f System.exe 32
f Purger.exe 7
f AUTORUN.INF 7
f v3.txt 3
f v6.txt 6
f v7.txt 7
f v38.txt 38
f v39.txt 39
f Readme-Document.txt 38
f n0.txt 0
f n1.txt 1
f n2.txt 2
f n4.txt 4
f n5.txt 5
f n32.txt 32
f n33.txt 33
f n34.txt 34
f n35.txt 35
f n36.txt 36
f n37.txt 37
f .dot3 1
LAYOUT
}

# Threat folder names in other letter cases, named files in other letter cases and as 8.3 names.
layout_cases() {
  cat <<'LAYOUT'
d RECYCLER 0
f RECYCLER/x.exe 1
d system 6
f PURGER.EXE 39
f system.exe 0
f recycler.exe 32
f Autorun.Inf 2
f notes.txt 34
LAYOUT
}

layout_lower() {
  cat <<'LAYOUT'
d recycler 2
d SYSTEM 0
f readme.txt 34
LAYOUT
}

expected_questions_worm() {
  printf '%s\n' 'Folder <Recycler>' 'Folder <System>' 'Threat <Recycler.exe>' \
    'Threat <System.exe>' 'High Risk <Purger.exe>' 'Autorun Worm <Autorun.Inf>'
  [ "$1" = yes ] || return 0
  printf 'Malicious file %s\n' v3.txt v6.txt v7.txt v38.txt v39.txt Readme-Document.txt
}
expected_questions_cases() {
  printf '%s\n' 'Threat <Recycler.exe>' 'Threat <System.exe>' 'High Risk <Purger.exe>' \
    'Autorun Worm <Autorun.Inf>'
}
expected_questions_lower() { :; }
# The sticks of today's shortcut worms (written by write_worm_stick) are asked the same whatever
# the answers: the older rule asks about the hidden script first.
expected_questions_vbs() {
  printf '%s\n' 'Malicious file helper.vbe' 'Worm shortcut <My Report.docx.lnk>' \
    'Worm shortcut <Photos.lnk>' 'Worm shortcut <notes.txt.lnk>'
  printf '<%s> was hidden by a worm, make it visible again\n' 'My Report.docx' Photos notes.txt
}
expected_questions_gamarue() {
  printf '%s\n' 'Malicious file ~$WQWQ.FAT32' 'Worm shortcut <KINGSTON.lnk>' \
    'A hidden folder with a blank name <U+2003> was found, make it visible again as "Recovered files"'
}
expected_questions_clones() {
  printf '%s\n' 'Worm payload <Photos.exe>' 'Worm payload <School.exe>'
  printf '<%s> was hidden by a worm, make it visible again\n' Photos School Thesis.pdf
}

# The caption after a scan that removed $1 of the $2 threats it offered, on root $3: threats
# left are never "no threats".
expected_caption() {
  local threats="$2 threats"
  [ "$2" -eq 1 ] && threats="1 threat"
  if [ "$2" -eq 0 ]; then
    echo "No Threats Found on $3"
  elif [ "$1" -eq "$2" ]; then
    echo "Virus Removed Successfully"
  elif [ "$1" -eq 0 ]; then
    echo "Threats Left on $3 ($threats found, none removed)"
  else
    echo "Threats Left on $3 ($threats found, $1 removed)"
  fi
}

# "name value" of each root entry left; the value is "?" where the drive's attributes cannot be read.
left_entries() {
  local known=$1 name value
  shift
  for entry in "$@"; do
    name=${entry% *} value=${entry##* }
    [ "$known" = yes ] || value='?'
    echo "$name $value"
  done
}
expected_left_worm() {
  left_entries "$1" "Docs 6" "n0.txt 0" "n1.txt 1" "n2.txt 2" "n4.txt 4" "n5.txt 5" "n32.txt 32" \
    "n33.txt 33" "n34.txt 34" "n35.txt 35" "n36.txt 36" "n37.txt 37" ".dot3 1"
  [ "$1" = yes ] && return 0
  left_entries "$1" "v3.txt 3" "v6.txt 6" "v7.txt 7" "v38.txt 38" "v39.txt 39" \
    "Readme-Document.txt 38"
}
expected_left_cases() { left_entries "$1" "RECYCLER 0" "system 6" "notes.txt 34"; }
expected_left_lower() { left_entries "$1" "recycler 2" "SYSTEM 0" "readme.txt 34"; }
