#!/usr/bin/env bash
# Writes the seeds of tests/fuzz/corpus/decoder_answer/: the answers a
# picture decoder of this build gives (its pipe's bytes and its memory file,
# as FuzzDecoderAnswer.cpp takes them) on small pictures ImageMagick writes
# and on the hostile ones of tests/data/hostile (a refusal's seed padded to
# the bytes it names, which are within the input taken as the file), and
# answers no decoder of this build gives (another build's hello, a palette
# cut short, rows the memory file does not hold). Inputs that fuzzing found
# (claim-0x0, a claim of 0 x 0 pixels) are committed as found, beside these.
# Run it from anywhere with the decoder to ask:
#     make_decoder_answer_seeds.sh build/test/korvalinde-decoder
# The outputs are committed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
decoder=$(realpath "${1:?the picture decoder to ask}")
out="$here/corpus/decoder_answer"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

picture=(-size 7x5 -seed 3 plasma:green-yellow +set date:create +set date:modify)
plain=(-define png:exclude-chunks=bKGD,cHRM,gAMA,sRGB,iCCP,tEXt,zTXt,iTXt,tIME,pHYs,date)
convert "${picture[@]}" bmp3:"$work/rgb.bmp"
convert "${picture[@]}" -colors 12 -define png:bit-depth=4 "${plain[@]}" png8:"$work/palette-4.png"
convert "${picture[@]}" -colors 2 -define png:bit-depth=1 "${plain[@]}" png8:"$work/palette-1.png"
convert "${picture[@]}" -colorspace Gray -quality 70 -strip jpeg:"$work/grey.jpg"
printf 'no picture at all' >"$work/text.txt"
printf '#define m_width 8\n#define m_height 2\nstatic unsigned char m_bits[] = {\n   0x01, 0x80};\n' >"$work/mark.xbm"
# A progressive frame of 10000 x 10000 pixels with 86 scans, more than its
# pixels allow.
python3 - "$work/scans.jpg" <<'PY'
import struct, sys
frame = b'\xff\xc2' + struct.pack('>HBHHB', 11, 8, 10000, 10000, 1) + b'\x01\x11\x00'
scan = b'\xff\xda' + struct.pack('>HB', 8, 1) + b'\x01\x00\x00\x00\x00\x2a'
open(sys.argv[1], 'wb').write(b'\xff\xd8' + frame + scan * 86 + b'\xff\xd9')
PY
# The go-ahead a "picture" request waits for after its claim.
printf 'G' >"$work/go"

# seed NAME REQUEST PICTURE [PIECE]: the decoder's answer as a seed, its
# pipe's bytes given in pieces of PIECE bytes (0: at once).
seed() {
    local name=$1 request=$2 file=$3 piece=${4:-0}
    : >"$work/memory"
    "$decoder" "$request" "$(basename "$file")" 0 <"$file" >"$work/pipe" 3<>"$work/memory" 4<"$work/go" 2>/dev/null
    python3 - "$work/pipe" "$work/memory" "$piece" "$out/$name" <<'PY'
import struct, sys
pipe = open(sys.argv[1], 'rb').read()
memory = open(sys.argv[2], 'rb').read()
head = struct.pack('<HB', len(pipe), int(sys.argv[3]))
# A refusal (the last record, of 64 bytes) names the bytes the library
# read, at most the file's.
magic, kind = struct.unpack('<II', pipe[-64:-56])
if magic == 0x4B564443 and kind == 5:
    named, = struct.unpack('<Q', pipe[-8:])
    memory += bytes(max(0, named - len(head) - len(pipe) - len(memory)))
open(sys.argv[4], 'wb').write(head + pipe + memory)
PY
}

seed picture-rgb-bmp picture "$work/rgb.bmp"
seed picture-palette-4 picture "$work/palette-4.png" 7
seed picture-palette-1 picture "$work/palette-1.png" 1
seed picture-xbm picture "$work/mark.xbm"
seed header-grey-jpeg header "$work/grey.jpg" 3
seed refusal-unknown picture "$work/text.txt"
seed refusal-too-large picture "$here/../data/hostile/ppm-claims-16384.ppm"
seed refusal-too-large-without-metadata header "$here/../data/hostile/jpeg-padded-metadata-claims-16384.jpg"
seed refusal-too-many-scans picture "$here/../data/hostile/progressive-5452-scans-1024.jpg"
seed refusal-scans-for-its-pixels picture "$work/scans.jpg"
seed picture-text-chunks picture "$here/../data/hostile/png-100-ztxt-chunks-of-8MB.png" 13

# Answers of no decoder of this build, from the ones above.
python3 - "$out" <<'PY'
import struct, sys, os
out = sys.argv[1]
def read(name):
    data = open(os.path.join(out, name), 'rb').read()
    length, piece = struct.unpack('<HB', data[:3])
    return data[3:3 + length], data[3 + length:]
def write(name, pipe, memory, piece=0):
    open(os.path.join(out, name), 'wb').write(struct.pack('<HB', len(pipe), piece) + pipe + memory)
pipe, memory = read('picture-palette-4')
head = 12 + struct.unpack('<I', pipe[8:12])[0]
other = b'Korvalinde 0.0.9, decoder protocol 1'
write('other-build', struct.pack('<III', 0x4B564443, 6, len(other)) + other + pipe[head:], memory)
write('no-hello', pipe[head:], memory, 5)
write('palette-cut-short', pipe[:-100], memory)
write('memory-file-cut-short', pipe, memory[:len(memory) // 2])
pipe, memory = read('picture-rgb-bmp')
write('records-after-the-picture', pipe + pipe[head:head + 64], memory)
PY
