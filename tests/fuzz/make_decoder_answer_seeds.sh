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
# seed NAME REQUEST PICTURE [PIECE]: the decoder's answer as a seed, its
# pipe's bytes given in pieces of PIECE bytes (0: at once). A "picture"
# request gets its go-ahead as the program gives it: once the decoder has
# claimed its size (or said it tells none), with a memory file of the rows
# approved, sealed against shrinking and growing. The seed keeps the file up
# to the end of the rows.
seed() {
    local name=$1 request=$2 file=$3 piece=${4:-0}
    python3 - "$decoder" "$request" "$file" "$piece" "$out/$name" <<'PY'
import fcntl, os, socket, struct, subprocess, sys
decoder, request, path, piece, target = sys.argv[1:6]
MAGIC, RECORD = 0x4B564443, 64
ours, theirs = socket.socketpair()
with open(path, 'rb') as picture:
    child = subprocess.Popen([decoder, request, os.path.basename(path), '0'], stdin=picture,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             pass_fds=[theirs.fileno()] if request != 'header' else [],
                             preexec_fn=(lambda: os.dup2(theirs.fileno(), 4)) if request != 'header' else None)
theirs.close()


def records(pipe):
    """The records whole in the pipe's bytes after the hello: (kind, at)."""
    if len(pipe) < 12:
        return
    at = 12 + struct.unpack('<I', pipe[8:12])[0]
    while len(pipe) - at >= RECORD:
        magic, kind = struct.unpack('<II', pipe[at:at + 8])
        if magic != MAGIC:
            return
        yield kind, at
        colours = struct.unpack('<I', pipe[at + 32:at + 36])[0] if kind == 4 else 0
        at += RECORD + 4 * colours


def field(pipe, at, offset, form='<I'):
    return struct.unpack(form, pipe[at + offset:at + offset + struct.calcsize(form)])[0]


size = os.path.getsize(path)
budget = min(1 << 30, max(1 << 24, size * 8192))
pipe = b''
memory = None
while True:
    got = os.read(child.stdout.fileno(), 4096)
    if not got:
        break
    pipe += got
    if memory is not None or request == 'header':
        continue
    for kind, at in records(pipe):
        if kind in (2, 7):
            width, height, bpp = field(pipe, at, 16), field(pipe, at, 20), field(pipe, at, 24)
            rows = ((width * bpp + 31) // 32) * 4 * height if kind == 2 else 4 * budget + 4 * 65536
            slack = 64 << 10
            memory = os.memfd_create('rows', os.MFD_ALLOW_SEALING)
            os.ftruncate(memory, (rows + slack - 1) // slack * slack + slack)
            fcntl.fcntl(memory, fcntl.F_ADD_SEALS, fcntl.F_SEAL_SHRINK | fcntl.F_SEAL_GROW)
            socket.send_fds(ours, [b'G'], [memory])
            break
child.wait()
last = None
for kind, at in records(pipe):
    last = (kind, at)
kept = b''
if memory is not None and last is not None and last[0] == 4:
    at = last[1]
    kept = os.pread(memory, field(pipe, at, 48, '<Q') + field(pipe, at, 28) * field(pipe, at, 20), 0)
head = struct.pack('<HB', len(pipe), int(piece))
# A refusal (the last record) names the bytes the library read, at most
# the file's.
if last is not None and last[0] == 5:
    named = field(pipe, last[1], 56, '<Q')
    kept += bytes(max(0, named - len(head) - len(pipe) - len(kept)))
open(target, 'wb').write(head + pipe + kept)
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
