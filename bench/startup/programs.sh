# Sourced by measure.sh and instructions.sh with $build set: finds the probe and the
# three programs they compare, lorvanta last, or stops; and names them for the tables.
find_program() { find "$build" -name "$1" -type f -perm -u+x | head -n1; }
probe=$(find_program startup_probe)
programs=("$(find_program bare_window)" "$(find_program text_window)" "$build/src/app/lorvanta")
for p in "$probe" "${programs[@]}"; do
  [ -x "$p" ] || { echo "missing in $build: startup_probe, bare_window, text_window or lorvanta" >&2; exit 1; }
done
# A program's name as the README's tables give it.
table_name() {
  case $1 in
    bare_window) echo "empty window" ;;
    text_window) echo "window with one Japanese line" ;;
    *) echo "$1" ;;
  esac
}
