# Sourced by the desktop benchmarks: starts a private Xvfb server for the folder $work and
# exports its DISPLAY; the server is stopped and $work removed when the script ends.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
read -r -t 10 number <"$work/display"
export DISPLAY=":$number"
