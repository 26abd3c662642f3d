# Sourced by the tests that need a display: start_xvfb FOLDER starts a virtual X server, waits until
# it answers a client, and exports DISPLAY; its pid is in $xvfb (kill it when done). A server that
# dies or never answers (under load, another server may take the display number first) is ended and
# started again, up to three times. Returns 1, with the server's log on standard error, when none
# answers.
start_xvfb() {
    _folder=$1
    xvfb=""
    _round=1
    while [ $_round -le 3 ]; do
        rm -f "$_folder/display"
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$_folder/display" 2>"$_folder/xvfb.log" &
        xvfb=$!
        # the server writes its display number once it listens; then a client must get an answer
        _waited=0
        while [ $_waited -lt 300 ] && kill -0 "$xvfb" 2>/dev/null; do
            if [ -s "$_folder/display" ] && DISPLAY=":$(cat "$_folder/display")" xdotool getdisplaygeometry \
                >/dev/null 2>&1; then
                DISPLAY=":$(cat "$_folder/display")"
                export DISPLAY
                return 0
            fi
            sleep 0.1
            _waited=$((_waited + 1))
        done
        kill "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
        xvfb=""
        echo "Xvfb round $_round did not answer: $(cat "$_folder/xvfb.log")" >&2
        _round=$((_round + 1))
    done
    return 1
}
