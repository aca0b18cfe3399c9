#!/bin/sh
# Songs for the benchmarks, made by sox, lame and oggenc: a 60-second MP3
# for decode and playback costs and a 2-second one for song changes, both
# 44.1 kHz stereo at 192 kbit/s, as a ripped album would be, and the
# 2-second one with its tags for imports; and a 4-minute Ogg Vorbis of about
# 2.5 MB, the size of a real song, for tag reads that depend on a file's size;
# a 60-second Ogg Vorbis file and a chain of the same length, as cat joins
# three 20-second files at 44.1, 48 and 44.1 kHz, each tone a whole number
# of periods long so that the links meet at zero; for the Ogg open, 30 s of
# audio followed by 20 MB of zeros (a download stopped in a file made at its
# full size), and a chain of 2,000 one-second links, each with its own
# serial, beside the same audio as one stream.
#   make_bench_songs.sh OUTDIR
set -eu
out=$1
mkdir -p "$out"
cd "$out"
sox -R -n -r 44100 -c 2 -b 16 song60.wav synth 60 sine 220-880 sine 330 tremolo 3 40 vol 0.5
sox -R -n -r 44100 -c 2 -b 16 song2.wav synth 2 sine 523 sine 659 vol 0.5
sox -R -n -r 44100 -c 2 -b 16 song240.wav synth 240 pinknoise vol 0.3
lame --quiet -b 192 song60.wav song60.mp3
lame --quiet -b 192 song2.wav song2.mp3
lame --quiet -b 192 --tt "Bench title" --ta "Bench artist" --tl "Bench album" --ty 2024 --tn 3 song2.wav tagged2.mp3
oggenc -Q -q 3.8 song240.wav -o song240.ogg
sox -R -n -r 44100 -c 2 -b 16 single60.wav synth 60 sine 441 vol 0.5
sox -R -n -r 44100 -c 2 -b 16 link44.wav synth 20 sine 441 vol 0.5
sox -R -n -r 48000 -c 2 -b 16 link48.wav synth 20 sine 480 vol 0.5
oggenc --quiet -q 4 -o single60.ogg single60.wav
oggenc --quiet -q 4 -o link44.ogg link44.wav
oggenc --quiet -q 4 -o link44b.ogg link44.wav
oggenc --quiet -q 4 -o link48.ogg link48.wav
cat link44.ogg link48.ogg link44b.ogg >chain60.ogg
sox -R -n -r 44100 -c 2 -b 16 single30.wav synth 30 sine 441 vol 0.5
oggenc --quiet -q 4 -o zeros30.ogg single30.wav
head -c 20000000 /dev/zero >>zeros30.ogg
sox -R -n -r 44100 -c 2 -b 16 link1.wav synth 1 sine 441 vol 0.5
sox -R -n -r 44100 -c 2 -b 16 one2000.wav synth 2000 sine 441 vol 0.5
oggenc --quiet -q 4 -o one2000.ogg one2000.wav
mkdir -p links
seq 1 2000 | xargs -P 4 -I N oggenc --quiet -q 4 -s N -o links/N.ogg link1.wav
seq 1 2000 | sed 's|.*|links/&.ogg|' | xargs cat >chain2000.ogg
rm -rf links single30.wav link1.wav one2000.wav
rm -f song60.wav song2.wav song240.wav single60.wav link44.wav link48.wav link44.ogg link48.ogg link44b.ogg
