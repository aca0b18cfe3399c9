#!/bin/sh
# Runs scripts/run in a copy of its tree with stand-ins for the build and
# Wine (sox and oggenc are real: the demo tune is checked with mutagen):
# - the install brings the programs and the shipped data; shipped data is
#   updated only where it is still the one installed, and a file changed
#   after the install is kept, a newer shipped one said once to be beside it;
# - a first plain run plays the tagged demo tune, a run with a saved list
#   resumes it, files given are played;
# - without a sound server or card Wine is told to look for no audio driver,
#   once, and told again to find its own when a server appears;
# - a hand-over to a current player running from the run folder builds and
#   copies nothing and says only what it handed over;
# - a folder without playable files of its own is not handed over;
# - a switch other than /show given to no player starts none and says so;
# - the editor started beside a current player builds nothing;
# - "building" is said only when something is built;
# - files and a folder given to no player: the first starts it, the rest
#   are handed over in order once it has taken the player's place;
# - two calls at once after a source change: one builds, the other waits,
#   then hands over to the player the first started;
# - a call whose player is closing says so while it waits, and that it
#   became the player rather than that it handed over.
# The stand-in for Wine plays the player's start: of starts at once one
# takes the place, the others hand over once it takes hand-overs; the player
# treats its first argument only, a hand-over each one. What was treated is
# noted in order in $work/player/list.
# Usage: run_script_selftest.sh <scripts/run>
set -u
script=$1
work=$(mktemp -d)
player=""
trap '[ -n "$player" ] && kill "$player" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

tree=$work/tree
app=$tree/build/windows-x64/player/app
place=$work/player
mkdir -p "$tree/scripts" "$tree/player/app" "$app/lang" "$app/skin/default" "$work/bin" "$work/data" "$place"
cp "$script" "$tree/scripts/run"
cp "$(dirname "$script")/../player/StartupRules.h" "$tree/player/"
echo source >"$tree/player/app/Sorivanel.cpp"
for tool in setup build-deps; do printf '#!/bin/sh\necho %s >>"$SV_CALLS"\n' "$tool" >"$tree/scripts/$tool"; done
for file in Sorivanel.exe Quorvane.exe sono.dll licence-en.txt licence-fr.txt; do echo "$file" >"$app/$file"; done
echo lang >"$app/lang/lang-en.ini"
echo skin >"$app/skin/default/skin.ini"
echo play >"$app/skin/default/img_play.bmp"
chmod +x "$tree/scripts/"*

# Each stand-in notes that it was called; wine notes the arguments of its
# last program one a line, and its registry edits apart.
cat >"$work/bin/wine" <<'STUB'
#!/bin/bash
if [ "$1" = reg ]; then echo "$*" >>"$SV_CALLS"; exit 0; fi
# Seen as the player's process, as Wine's is.
if [ "$1" = Sorivanel.exe ] && [ -z "${SV_NAMED:-}" ]; then SV_NAMED=1 exec -a Sorivanel.exe bash "$0" "$@"; fi
: >"$SV_WINE_LOG"
for arg in "$@"; do echo "$arg" >>"$SV_WINE_LOG"; done
[ "$1" = Sorivanel.exe ] || exit 0
shift
p=$SV_PLAYER
echo "$*" >>"$p/starts"
# A test may hold the first start before it takes the place (the gate is
# taken by one start only).
if mv "$p/hold-place" "$p/holding-place" 2>/dev/null; then
  while [ -e "$p/holding-place" ]; do sleep 0.05; done
fi
refused=0
while ! mkdir "$p/place" 2>/dev/null; do
  if [ -e "$p/closing" ]; then
    [ "$refused" -eq 1 ] || echo "Sorivanel: the player is closing; waiting for it" >&2
    refused=1
  elif [ -e "$p/ready" ]; then
    [ $# -gt 0 ] || set -- /show
    for arg in "$@"; do echo "handed $arg" >>"$p/list"; done
    exit 0
  fi
  sleep 0.05
done
touch "$p/titled"
if [ "$refused" -eq 1 ]; then
  echo "Sorivanel: the player has closed; this start is the player now" >&2
  for arg in "$@"; do echo "started $arg" >>"$p/list"; done
elif [ $# -gt 0 ]; then
  echo "started $1" >>"$p/list"
fi
touch "$p/ready"
while [ -e "$p/stay" ]; do sleep 0.05; done
rm -f "$p/ready" "$p/titled"
rmdir "$p/place"
STUB
# Wine's list of windows: the application window bears the player's title
# once a start has taken the place.
cat >"$work/bin/winedbg" <<'STUB'
#!/bin/sh
echo asked >>"$SV_PLAYER/asked"
echo "Window handle        Class Name        Style    WndProc          Thread   Text"
[ -e "$SV_PLAYER/titled" ] && echo " 0001004e            TApplication      84ca0000 0000000000000000 0000011c Sorivanel"
echo " 00010056            IME               8c000000 0000000000000000 0000011c Default IME"
STUB
printf '#!/bin/sh\necho "Z:$2"\n' >"$work/bin/winepath"
# The build: configuring makes the build folder; building relinks the player
# when its source is newer than the last build, else does nothing. A test
# may hold the first build.
cat >"$work/bin/cmake" <<'STUB'
#!/bin/sh
if [ "$1" = --preset ]; then
  echo "cmake configure" >>"$SV_CALLS"
  mkdir -p build/windows-x64
  : >build/windows-x64/build.ninja
  exit 0
fi
echo "[0/2] Re-checking globbed directories..."
stamp=build/windows-x64/built
if [ -f "$stamp" ] && [ ! player/app/Sorivanel.cpp -nt "$stamp" ]; then
  echo "ninja: no work to do."
  exit 0
fi
echo "cmake build" >>"$SV_CALLS"
echo "cmake build" >>"$SV_PLAYER/builds"
if mv "$SV_PLAYER/hold-build" "$SV_PLAYER/holding-build" 2>/dev/null; then
  while [ -e "$SV_PLAYER/holding-build" ]; do sleep 0.05; done
fi
echo "[1/2] Building CXX object player/app/CMakeFiles/Sorivanel.dir/Sorivanel.cpp.obj"
echo "[2/2] Linking CXX executable player/app/Sorivanel.exe"
echo "Sorivanel.exe built from $(cat player/app/Sorivanel.cpp)" >build/windows-x64/player/app/Sorivanel.exe
touch "$stamp"
STUB
printf '#!/bin/sh\nmkdir -p "$WINEPREFIX"\n' >"$work/bin/wineboot"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/wineserver"
# No sound server unless the test says there is one.
printf '#!/bin/sh\n[ -f "%s/server" ]\n' "$work" >"$work/bin/pactl"
chmod +x "$work/bin/"*

# A call with its output in $out (run.out unless told).
out=$work/run.out
call() {
  PATH="$work/bin:$PATH" XDG_DATA_HOME="$work/data" DISPLAY=:0 SV_WINE_LOG="$work/wine.log" SV_CALLS="$work/calls" \
    SV_PLAYER="$place" bash "$tree/scripts/run" "$@" >"$out" 2>&1
}
run() {
  rm -f "$work/wine.log" "$work/calls"
  call "$@"
}
runs() { run "$@" || fail "scripts/run $*: $(cat "$work/run.out")"; }
said() { grep -c "$1" "$work/run.out"; }
# Waits (with a bound) until the command succeeds.
until_true() {
  for _ in $(seq 200); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

installed=$work/data/sorivanel
runs
for file in licence-en.txt licence-fr.txt Sorivanel.exe sono.dll lang/lang-en.ini skin/default/skin.ini; do
  cmp -s "$app/$file" "$installed/$file" || fail "$file is not installed"
done
[ "$(sed -n 1p "$work/wine.log")" = "Sorivanel.exe" ] || fail "the player was not started: $(cat "$work/wine.log")"
[ "$(sed -n 2p "$work/wine.log")" = "Z:$installed/demo.ogg" ] || fail "no saved list, yet no demo: $(cat "$work/wine.log")"
tags=$(/usr/bin/python3 -c 'import mutagen, sys; f = mutagen.File(sys.argv[1]); print(f["artist"][0], "-", f["title"][0])' \
  "$installed/demo.ogg" 2>&1)
[ "$tags" = "Sorivanel - Plucked Tune in Two Voices" ] || fail "the demo tune is not tagged: $tags"
[ "$(said 'to stop the player')" -eq 1 ] || fail "a start does not say how to stop: $(cat "$work/run.out")"
[ "$(said 'building the player')" -eq 1 ] || fail "the first build is not told: $(cat "$work/run.out")"
if grep -qs '^ *[0-9]' /proc/asound/cards; then
  echo "this machine has a sound card: the run without one is not checked"
else
  grep -qxF 'reg add HKCU\Software\Wine\Drivers /v Audio /d  /f' "$work/calls" ||
    fail "no sound server nor card, yet Wine looks for an audio driver: $(cat "$work/calls")"
  runs
  ! grep -qs '^reg' "$work/calls" || fail "the audio driver setting is written again: $(cat "$work/calls")"
  touch "$work/server"
  runs
  grep -qxF 'reg delete HKCU\Software\Wine\Drivers /v Audio /f' "$work/calls" ||
    fail "a sound server, yet Wine is still told to use no audio driver: $(cat "$work/calls")"
fi

# Only the header: no list to resume yet.
printf '#EXTM3U\r\n' >"$installed/Sorivanel.m3u"
runs
[ "$(sed -n 2p "$work/wine.log")" = "Z:$installed/demo.ogg" ] || fail "an empty list, yet no demo"

printf '#EXTM3U\r\n#EXTINF:-1,Song\r\nsong.mp3\r\n' >"$installed/Sorivanel.m3u"
runs
[ "$(cat "$work/wine.log")" = "Sorivanel.exe" ] || fail "the saved list was not resumed: $(cat "$work/wine.log")"

# Files given are played whatever the list.
echo tone >"$work/given.wav"
runs "$work/given.wav"
[ "$(sed -n 2p "$work/wine.log")" = "Z:$work/given.wav" ] || fail "the given file was not handed over"

# Edited here: the skin (as the editor saves it) and a language. Then a new
# skin and a new button picture are shipped, and a licence text was lost.
echo "my skin" >"$installed/skin/default/skin.ini"
echo "my lang" >"$installed/lang/lang-en.ini"
echo "skin 2" >"$app/skin/default/skin.ini"
echo "play 2" >"$app/skin/default/img_play.bmp"
rm "$installed/licence-fr.txt"
runs
[ "$(cat "$installed/skin/default/skin.ini")" = "my skin" ] || fail "the skin edited here was replaced"
[ "$(cat "$installed/lang/lang-en.ini")" = "my lang" ] || fail "the language edited here was replaced"
cmp -s "$app/skin/default/skin.ini" "$installed/skin/default/skin.ini.new" || fail "the new shipped skin is not beside"
[ ! -e "$installed/lang/lang-en.ini.new" ] || fail "a language nobody shipped anew is put beside"
cmp -s "$app/skin/default/img_play.bmp" "$installed/skin/default/img_play.bmp" || fail "a picture left alone is not updated"
cmp -s "$app/licence-fr.txt" "$installed/licence-fr.txt" || fail "a lost licence text is not installed again"
[ "$(said 'skin.ini.new')" -eq 1 ] || fail "the new shipped skin beside is not told once: $(cat "$work/run.out")"
[ "$(said 'lang-en')" -eq 0 ] || fail "a language nobody shipped anew is talked of: $(cat "$work/run.out")"
for _ in 1 2 3; do runs; done
[ "$(cat "$installed/skin/default/skin.ini")" = "my skin" ] || fail "the skin edited here was replaced by a later run"
[ "$(said 'skin.ini')" -eq 0 ] || fail "the new shipped skin beside is told again: $(cat "$work/run.out")"
[ "$(said 'building')" -eq 0 ] || fail "nothing to build, yet building is told: $(cat "$work/run.out")"

# No player runs: a switch other than /show starts none and says so; /show
# starts one.
run /quit && fail "/quit given to no player succeeds"
[ ! -e "$work/wine.log" ] || fail "/quit given to no player starts one: $(cat "$work/wine.log")"
[ "$(said 'no player runs; not handed over: /quit')" -eq 1 ] || fail "/quit given to no player is not told: $(cat "$work/run.out")"
run /next /play && fail "switches given to no player succeed"
[ ! -e "$work/wine.log" ] || fail "switches given to no player start one"
runs /show
[ "$(cat "$work/wine.log")" = "$(printf 'Sorivanel.exe\n/show')" ] || fail "/show given to no player does not start one"

# A player of this prefix runs (a stand-in with its name and environment,
# in the player's place and taking hand-overs).
stand_in() {
  mkdir "$place/place"
  touch "$place/titled" "$place/ready"
  WINEPREFIX="$installed/wineprefix" bash -c 'exec -a Sorivanel.exe sleep 300' &
  player=$!
}
gone() {
  kill "$player"
  wait "$player" 2>/dev/null
  player=""
  rm -f "$place/titled" "$place/ready" "$place/closing"
  rmdir "$place/place"
}
stand_in
for _ in $(seq 100); do grep -qs '^Sorivanel.exe' "/proc/$player/cmdline" && break; sleep 0.1; done
echo "lang 2" >"$app/lang/lang-en.ini"
rm "$installed/lang/lang-en.ini"
runs "$work/given.wav"
[ "$(cat "$work/run.out")" = "run: handed over to the running player: $work/given.wav" ] ||
  fail "a hand-over says more than what it handed over: $(cat "$work/run.out")"
[ ! -e "$work/calls" ] || fail "a hand-over builds: $(cat "$work/calls")"
[ ! -e "$installed/lang/lang-en.ini" ] || fail "a hand-over installs"
[ "$(sed -n 2p "$work/wine.log")" = "Z:$work/given.wav" ] || fail "the file was not handed over"
runs
[ "$(cat "$work/wine.log")" = "$(printf 'Sorivanel.exe\n/show')" ] || fail "a plain hand-over does not show the window"
echo "Sorivanel.exe 2" >"$app/Sorivanel.exe"
runs "$work/given.wav"
cmp -s "$app/Sorivanel.exe" "$installed/Sorivanel.exe" || fail "a player older than the build is not replaced"
[ "$(said 'to stop the player')" -eq 0 ] || fail "a hand-over says how to stop: $(cat "$work/run.out")"
[ "$(said 'handed over')" -eq 1 ] || fail "a hand-over after a build does not say so: $(cat "$work/run.out")"
# The editor beside a current player: nothing built, nothing said of it.
runs --editor
[ ! -e "$work/calls" ] || fail "the editor beside a current player builds: $(cat "$work/calls")"
[ "$(said 'building')" -eq 0 ] || fail "the editor beside a current player says it builds: $(cat "$work/run.out")"
[ "$(sed -n 1p "$work/wine.log")" = "Quorvane.exe" ] || fail "the editor was not started: $(cat "$work/wine.log")"
gone

# A folder whose songs are all in sub-folders would only empty the list.
mkdir -p "$work/albums/one" "$work/loose"
echo tone >"$work/albums/one/song.mp3"
echo tone >"$work/loose/SONG.MP3"
run "$work/albums" && fail "a folder of sub-folders only is handed over"
[ ! -e "$work/wine.log" ] || fail "the player is started for a folder of sub-folders only"
[ "$(said "$work/albums holds no playable file")" -eq 1 ] || fail "a folder of sub-folders only is not told: $(cat "$work/run.out")"
runs "$work/albums" "$work/loose"
[ "$(sed -n 2,3p "$work/wine.log")" = "Z:$work/loose" ] || fail "a folder with a song is not handed over alone"


# The player closes while a call hands over: the call says so while it
# waits, and then that its start became the player, not that it handed over.
stand_in
touch "$place/closing"
rm -f "$place/list"
out=$work/closing.out
call "$work/given.wav" &
caller=$!
until_true grep -q 'the player is closing; waiting for it' "$out" ||
  fail "a call refused by a closing player says nothing while it waits: $(cat "$out")"
gone
wait "$caller" || fail "a call that became the player failed: $(cat "$out")"
! grep -q 'handed over' "$out" || fail "a call that became the player says it handed over: $(cat "$out")"
grep -q 'to stop the player' "$out" || fail "a call that became the player does not say how to stop it: $(cat "$out")"
[ "$(cat "$place/list")" = "started Z:$work/given.wav" ] || fail "the call's file was not played: $(cat "$place/list")"

# Two files and a folder given to no player: the first starts it, and the
# rest are handed over in order, once the player has taken its place. The
# player is held before it takes it, until the call asks for it or has
# started anything else.
echo tone >"$work/second.wav"
rm -f "$place/list" "$place/asked" "$place/starts"
touch "$place/stay" "$place/hold-place"
out=$work/several.out
call "$work/given.wav" "$work/second.wav" "$work/loose" &
caller=$!
until_true [ -e "$place/holding-place" ] || fail "the player was not started: $(cat "$out")"
asked_or_started() { [ -e "$place/asked" ] || [ "$(wc -l <"$place/starts")" -gt 1 ]; }
until_true asked_or_started
rm -f "$place/holding-place"
until_true grep -q 'handed over' "$out" || fail "the rest of what a start was given is not handed over: $(cat "$out")"
rm -f "$place/stay"
wait "$caller" || fail "a start with several files failed: $(cat "$out")"
grep -q 'to stop the player' "$out" || fail "a start with several files does not say how to stop: $(cat "$out")"
[ "$(cat "$place/list")" = "$(printf 'started Z:%s\nhanded Z:%s\nhanded Z:%s' "$work/given.wav" "$work/second.wav" "$work/loose")" ] ||
  fail "the files and the folder given to no player are not all played, in order: $(cat "$place/list")"

# Two calls at once after a source change: the first builds (held until the
# second waits for it, or builds too), installs and starts the player; the
# second builds nothing and hands over to that player.
sleep 1
echo "source 2" >"$tree/player/app/Sorivanel.cpp"
rm -f "$place/list" "$place/builds"
touch "$place/stay" "$place/hold-build"
out=$work/first.out
call "$work/given.wav" &
first=$!
until_true [ -e "$place/holding-build" ] || fail "the first call does not build: $(cat "$out")"
out=$work/second.out
call "$work/second.wav" &
second=$!
waits_or_builds() { grep -q 'waiting for it' "$work/second.out" || [ "$(wc -l <"$place/builds")" -gt 1 ]; }
until_true waits_or_builds
rm -f "$place/holding-build"
settled() { grep -qE 'handed over|to stop the player' "$work/first.out" && grep -qE 'handed over|to stop' "$work/second.out"; }
until_true settled
rm -f "$place/stay"
wait "$second" || fail "the second call failed: $(cat "$work/second.out")"
wait "$first" || fail "the first call failed: $(cat "$work/first.out")"
[ "$(wc -l <"$place/builds")" -eq 1 ] || fail "two calls at once build $(wc -l <"$place/builds") times"
grep -q 'building the player' "$work/first.out" || fail "the first call does not say it builds: $(cat "$work/first.out")"
! grep -q 'building the player' "$work/second.out" || fail "the second call says it builds: $(cat "$work/second.out")"
grep -q 'handed over' "$work/second.out" || fail "the second call does not hand over: $(cat "$work/second.out")"
[ "$(cat "$place/list")" = "$(printf 'started Z:%s\nhanded Z:%s' "$work/given.wav" "$work/second.wav")" ] ||
  fail "the two calls' files are not both played: $(cat "$place/list")"
cmp -s "$app/Sorivanel.exe" "$installed/Sorivanel.exe" || fail "the installed player is not the one built"
grep -q 'source 2' "$installed/Sorivanel.exe" || fail "the installed player is not the new build: $(cat "$installed/Sorivanel.exe")"
leftovers=$(find "$installed" -name '*.incoming*')
[ -z "$leftovers" ] || fail "installing left files behind: $leftovers"

[ "$failures" -eq 0 ] && echo "all passed"
exit "$failures"
