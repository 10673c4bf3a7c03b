# Sourced first by the tests that run the whole program: re-runs the calling script in a mount
# namespace of its own, so sticks that tests running beside it mount stay out of the program's
# sight (it would scan them and ask about them), and the script's own sticks stay out of theirs.
# Where no namespace can be had (not root, no unshare), the script runs as it is.
if [ -z "${DW_PRIVATE_MOUNTS:-}" ] && [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null &&
  unshare --mount --propagation private true 2>/dev/null; then
  export DW_PRIVATE_MOUNTS=1
  exec unshare --mount --propagation private bash "$0" "$@"
fi
