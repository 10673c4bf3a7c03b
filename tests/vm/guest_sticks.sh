# Guest side of the stick tests; layout_* come from the host.

# The flags busybox's fatattr takes for an attribute value.
fatattr_flags() {
  set="" clear=""
  for bit in 1:r 2:h 4:s 32:a; do
    if [ $(($1 & ${bit%:*})) -ne 0 ]; then set="$set${bit#*:}"; else clear="$clear${bit#*:}"; fi
  done
  [ -n "$set" ] && printf '+%s ' "$set"
  [ -n "$clear" ] && printf -- '-%s' "$clear"
  echo
}

# An entry's attribute value as fatattr reads it, without the folder bit.
attribute_value() {
  flags=$(fatattr "$1" 2>/dev/null) || { echo '?'; return; }
  flags=${flags%%/*}
  value=0
  case $flags in *r*) value=$((value + 1)) ;; esac
  case $flags in *h*) value=$((value + 2)) ;; esac
  case $flags in *s*) value=$((value + 4)) ;; esac
  case $flags in *a*) value=$((value + 32)) ;; esac
  echo $value
}

# Written by root before the user's scan, as a worm on another machine would have left it. Where
# the driver keeps no attributes, read-only is all a file can carry (as its write bits).
fill_stick() {
  layout_$2 | while read -r kind path value; do
    if [ "$kind" = d ]; then mkdir "$1/$path"; else printf '%s\r\n' "$path" >"$1/$path"; fi
  done
  layout_$2 | while read -r kind path value; do
    if [ "$3" = served ]; then
      fatattr $(fatattr_flags "$value") "$1/$path" || echo "@@ fatattr $path failed"
    elif [ $((value & 1)) -ne 0 ] && [ "$kind" = f ]; then
      chmod a-w "$1/$path"
    fi
  done
}

# scan_stick NAME FS LAYOUT OPTIONS ANSWER: the user's scan keeps what it removes in a store of
# the stick's own, /tmp/kept-NAME. Every entry is asked about on its own (--each), so that the
# host reads each question from the output.
scan_stick() {
  dev=$(disk "$1") || return 0
  dir=/media/user/$1
  mkdir -p "$dir"
  type=vfat
  [ "$2" = exfat ] && type=exfat
  if ! mount -t $type -o "$4" "$dev" "$dir"; then
    echo "@@ $1 mount failed"
    return 0
  fi
  served=served
  if [ "$2" = exfat ]; then
    fatattr "$dir" >/dev/null 2>&1 || served=unserved
    echo "@@ exfat-attributes $served"
    fill_stick "$dir" "$3" "$served"
  fi
  mkdir -p "/tmp/kept-$1" && chown 1000:1000 "/tmp/kept-$1"
  su user -c "XDG_DATA_HOME=/tmp/kept-$1 /bin/drivewarden-scan --assume-$5 --details --each $dir" \
    </dev/null >/tmp/$1.out 2>&1
  echo "@@ $1 rc=$?"
  sed "s/^/@@ $1| /" /tmp/$1.out
  if [ "$2" = exfat ]; then
    ls -A "$dir" | while read -r entry; do
      if [ $served = served ]; then value=$(attribute_value "$dir/$entry"); else value='?'; fi
      echo "@@ $1 left $entry $value"
    done
  fi
  umount "$dir" || echo "@@ $1 umount failed"
}

# Restores every item the scan of stick NAME kept into /tmp/restored-NAME, as the user would with
# --restore ID --to FOLDER, and prints what came back: "d PATH" or "f MD5 PATH".
restore_kept() {
  to=/tmp/restored-$1
  mkdir -p "$to" && chown 1000:1000 "$to"
  su user -c "XDG_DATA_HOME=/tmp/kept-$1 /bin/drivewarden-scan --kept" </dev/null | sed 1d |
    cut -f1 | while read -r id; do
      su user -c "XDG_DATA_HOME=/tmp/kept-$1 /bin/drivewarden-scan --restore $id --to $to --assume-yes" \
        </dev/null >/dev/null 2>&1 || echo "@@ $1 restore $id failed"
    done
  (cd "$to" && find . -mindepth 1 | sort | while IFS= read -r entry; do
    if [ -d "$entry" ]; then
      echo "@@ $1 restored d ${entry#./}"
    else
      echo "@@ $1 restored f $(md5sum <"$entry" | cut -d' ' -f1) ${entry#./}"
    fi
  done)
}
