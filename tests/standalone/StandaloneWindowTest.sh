#!/usr/bin/env bash
# Starts the standalone program on a display of its own under a temporary HOME, twice:
#   1. with no sound card at all: the window opens, the editor shows its background
#      picture and the view paints its area in the start-up preset's background colour;
#   2. with a virtual ALSA input fed by a test signal: the view draws the signal.
# A screenshot of each run is kept for a look by eye.
#
# Usage: StandaloneWindowTest.sh <standalone program> <signal writer> <screenshot folder>
set -euo pipefail
[ -n "${TRACE:-}" ] && set -x

program=$1
signalWriter=$2
screenshots=$3

if [ "${4:-}" != "--on-display" ]; then
    mkdir -p "$screenshots"
    # A display of its own: other tests open windows on the shared one at the same time.
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$program" "$signalWriter" "$screenshots" --on-display
fi

editorWidth=849
editorHeight=542
# The start-up preset's background colour, which the view clears its area to; the picture
# under the view is darker.
viewBackground="#171515"

fails=0
pids=()
homes=()

cleanup()
{
    for pid in "${pids[@]}"; do
        if kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done

    for home in "${homes[@]}"; do
        rm -rf "$home"
    done
}
trap cleanup EXIT

# newHome: a fresh temporary HOME in $home, which the cleanup removes. It runs in this
# shell, not in a subshell, so that the cleanup's list sees it.
newHome()
{
    home=$(mktemp -d "${TMPDIR:-/tmp}/brightvane-standalone-XXXXXX")
    homes+=("$home")
}

# Every wait below is for something the program does (a window, a drawn view); on a busy
# machine that takes longer, so only a hang reaches this.
hangDeadlineSeconds=300

# The area of the screen that is not black, the program's window: "width height x y".
windowGeometry()
{
    import -window root "$1"
    convert "$1" -bordercolor black -border 1 -trim -format '%w %h %X %Y\n' info: 2>/dev/null |
        awk '{ sub(/^\+/, "", $3); sub(/^\+/, "", $4); print $1, $2, $3 - 1, $4 - 1 }'
}

# startProgram <home> <screenshot> <ready>: starts the program, waits until its window
# shows, then until the command <ready> says the window shows what the checks need (it reads
# the screenshot; the checks then run on the same one), and stops the program. Leaves the
# window's geometry in windowX, windowY, windowW, windowH.
startProgram()
{
    local home=$1 screenshot=$2 ready=$3
    HOME=$home XDG_CONFIG_HOME='' XDG_DATA_HOME='' XDG_DOCUMENTS_DIR='' "$program" >"$home/program.log" 2>&1 &
    local pid=$!
    pids+=("$pid")

    local deadline=$((SECONDS + hangDeadlineSeconds))
    windowW=0 windowH=0 windowX=0 windowY=0
    while :; do
        sleep 0.5
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "The program ended before its window was ready:"
            cat "$home/program.log"
            return 1
        fi
        if read -r windowW windowH windowX windowY < <(windowGeometry "$screenshot") &&
            [ "$windowW" -ge "$editorWidth" ] && [ "$windowH" -ge "$editorHeight" ] && "$ready" "$screenshot"; then
            break
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "The window was not ready within ${hangDeadlineSeconds} s (${windowW} x ${windowH})."
            break
        fi
    done

    if ! kill -0 "$pid" 2>/dev/null; then
        echo "The program ended after its window appeared:"
        cat "$home/program.log"
        return 1
    fi

    echo "window: ${windowW} x ${windowH} at ${windowX}, ${windowY}"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

# region <x> <y> <width> <height>: a crop geometry in editor coordinates. The editor fills
# the bottom of the window, inside a one-pixel frame.
region()
{
    local editorX=$((windowX + (windowW - editorWidth) / 2))
    local editorY=$((windowY + windowH - 1 - editorHeight))
    echo "${3}x${4}+$((editorX + $1))+$((editorY + $2))"
}

# measure <screenshot> <region> <fx expression>
measure()
{
    convert "$1" -crop "$2" +repage -format "%[fx:$3]\n" info:
}

# litPixels <screenshot> <region>: how many pixels differ from the view's background. Black
# and near-black pixels count too: they are what the view's area shows before it draws.
litPixels()
{
    convert "$1" -crop "$2" +repage -fuzz 4% -fill white +opaque "$viewBackground" \
        -fill black -opaque "$viewBackground" -format '%[fx:round(mean * w * h)]\n' info:
}

viewArea()
{
    region 49 41 608 462
}

# The view's surface shows black, or the dark picture under it, until the view draws; neither
# is within reach of the background colour. A drawn frame clears the whole area to that colour
# and draws at most the signal's lines over part of it, so the checks of a run hold only for a
# screenshot in which most of the area has the background colour.
drawnFrameCheck()
{
    check "the view has drawn a frame: most of its area has the background colour" \
        "$(litPixels "$1" "$(viewArea)")" "v < 608 * 462 / 2"
}

# check <description> <value> <awk condition on v>
check()
{
    if awk -v v="$2" "BEGIN { exit !($3) }"; then
        echo "ok:   $1 ($2)"
    else
        echo "FAIL: $1 ($2)"
        fails=$((fails + 1))
    fi
}

# The conditions of each run, as checks and as the readiness test that startProgram waits for.
quietChecks()
{
    check "the editor is not one flat colour" "$(measure "$1" "$(region 0 0 $editorWidth $editorHeight)" \
        standard_deviation)" "v > 0.05"
    check "the column of controls shows the background picture" \
        "$(measure "$1" "$(region 700 0 149 $editorHeight)" standard_deviation)" "v > 0.05"
    drawnFrameCheck "$1"
    check "the view paints its area in the preset's background colour" "$(litPixels "$1" "$(viewArea)")" "v == 0"
}

signalChecks()
{
    drawnFrameCheck "$1"
    check "the view draws the signal" "$(litPixels "$1" "$(viewArea)")" "v > 300"
}

# ready <checks> <screenshot>: whether every check of the run passes on the screenshot.
ready()
{
    local before=$fails
    "$1" "$2" >/dev/null
    local failed=$((fails - before))
    fails=$before
    [ "$failed" -eq 0 ]
}

quietReady()
{
    ready quietChecks "$1"
}

signalReady()
{
    ready signalChecks "$1"
}

echo "== No sound card"
newHome
shot=$screenshots/standalone-window.png
# An empty ALSA configuration: no device at all, whatever the machine has.
ALSA_CONFIG_PATH=/dev/null startProgram "$home" "$shot" quietReady
quietChecks "$shot"

echo "== A test signal at the input"
newHome
shot=$screenshots/standalone-signal.png
mkfifo "$home/signal.raw"
cat >"$home/.asoundrc" <<ALSA
pcm.brightvane_signal {
    type asym
    playback.pcm "null"
    capture.pcm {
        type file
        slave.pcm "null"
        file "/dev/null"
        infile "$home/signal.raw"
        format "raw"
    }
    hint {
        show on
        description "Brightvane test signal"
    }
}
ALSA
# Input muting would hand the plug-in silence.
mkdir -p "$home/.config"
cat >"$home/.config/Brightvane.settings" <<'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
SETTINGS

"$signalWriter" "$home/signal.raw" &
pids+=("$!")
startProgram "$home" "$shot" signalReady
signalChecks "$shot"

exit $fails
