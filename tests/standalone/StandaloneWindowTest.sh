#!/usr/bin/env bash
# Starts the standalone program on a display of its own, with no sound card and a
# temporary HOME, takes a screenshot once its window has been up for a few seconds, and
# checks that the editor shows its background picture and the view draws.
#
# Usage: StandaloneWindowTest.sh <standalone program> <screenshot file to keep>
set -euo pipefail
[ -n "${TRACE:-}" ] && set -x

program=$1
screenshot=$2

if [ "${3:-}" != "--on-display" ]; then
    home=$(mktemp -d /tmp/brightvane-standalone-XXXXXX)
    trap 'rm -rf "$home"' EXIT
    # A display of its own: other tests open windows on the shared one at the same time.
    HOME=$home XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_DOCUMENTS_DIR= \
        xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$program" "$screenshot" --on-display
    exit $?
fi

# An empty ALSA configuration: the program finds no sound card at all.
export ALSA_CONFIG_PATH=/dev/null

"$program" >"$HOME/standalone.log" 2>&1 &
pid=$!

cleanup()
{
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        wait "$pid" || true
    fi
}
trap cleanup EXIT

editorWidth=849
editorHeight=542

# The area of the screen that is not black: the program's window.
windowGeometry()
{
    import -window root "$1"
    convert "$1" -bordercolor black -border 1 -trim -format '%w %h %X %Y\n' info: 2>/dev/null
}

found=0
for _ in $(seq 1 60); do
    sleep 0.5
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "The program ended before its window appeared:"
        cat "$HOME/standalone.log"
        exit 1
    fi
    read -r w h _ _ < <(windowGeometry "$screenshot") || continue
    if [ "$w" -ge "$editorWidth" ] && [ "$h" -ge "$editorHeight" ]; then
        found=1
        break
    fi
done

if [ "$found" -ne 1 ]; then
    echo "No window of at least ${editorWidth} x ${editorHeight} appeared."
    exit 1
fi

# Time for the editor to build its content and for the view to draw.
sleep 4

if ! kill -0 "$pid" 2>/dev/null; then
    echo "The program ended after its window appeared:"
    cat "$HOME/standalone.log"
    exit 1
fi

read -r w h x y < <(windowGeometry "$screenshot")
# The border added for trimming shifts the offsets by one.
x=$((x - 1))
y=$((y - 1))
echo "window: ${w} x ${h} at ${x}, ${y}"

# The editor fills the bottom of the window, inside a one-pixel frame.
editorX=$((x + (w - editorWidth) / 2))
editorY=$((y + h - 1 - editorHeight))

region()
{
    # region <x> <y> <width> <height> in editor coordinates
    echo "${3}x${4}+$((editorX + $1))+$((editorY + $2))"
}

measure()
{
    # measure <region> <fx expression>
    convert "$screenshot" -crop "$1" +repage -format "%[fx:$2]" info:
}

fails=0
check()
{
    # check <description> <value> <awk condition on v>
    if awk -v v="$2" "BEGIN { exit !($3) }"; then
        echo "ok:   $1 ($2)"
    else
        echo "FAIL: $1 ($2)"
        fails=$((fails + 1))
    fi
}

editor=$(region 0 0 $editorWidth $editorHeight)
column=$(region 700 0 149 $editorHeight)
view=$(region 49 41 608 462)

check "the editor is not one flat colour" "$(measure "$editor" 'standard_deviation')" "v > 0.05"
check "the column of controls shows the background picture" "$(measure "$column" 'standard_deviation')" "v > 0.05"
check "the view area is drawn" "$(measure "$view" 'standard_deviation')" "v > 0.01"

exit $fails
