#!/usr/bin/env python3
"""Writes the seed corpora and the hand-made regression inputs of the fuzz
targets. The byte layouts follow the readers in the targets' sources; run
this again whenever a target changes how it reads its input."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(folder, name, data):
    path = os.path.join(HERE, folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), 'wb') as f:
        f.write(data)


def u16(x):
    return struct.pack('<H', x)


def u32(x):
    return struct.pack('<I', x)


def state(values, bypass):
    return b''.join(struct.pack('<d', v) for v in values) + struct.pack('<i', bypass)


# --- state_restore: a mode byte (bit 0: short reads answer kResultFalse;
# bit 1: reads fail from the position in the next byte; bit 2: 32-bit;
# bit 3: process a block), then the stream
FRESH = state([10, 10, 0, 2, -2, 0], 0)
OTHER = state([20, 30, -6, 3, -3, 2], 1)
for name, data in {
    'fresh_state': b'\x08' + FRESH,
    'bypassed_seven': b'\x08' + state([50, 20, -12, 4, -1, 6], 7),
    'out_of_range': b'\x00' + state([500, -3, 3, 0.5, 9, -1], 1),
    'nan_and_infinities': b'\x08' + state([float('nan'), float('inf'), -float('inf'), float('nan'), 1e308, -0.0], 0),
    'short_40': b'\x00' + FRESH[:40],
    'short_50': b'\x00' + OTHER[:50],
    'long_60': b'\x00' + OTHER + b'\x01' * 8,
    'failing_bypass_read': b'\x01' + FRESH[:48],
    'reads_fail_at_16': b'\x0a\x10' + FRESH,
    'empty_32bit': b'\x0c',
}.items():
    write('corpus/state_restore', name, data)


# --- session_script: one byte per call (value % 12), then its arguments ----
def setup(rate_kind=0, size_kind=0, sample=200):
    # processMode, rate (kind < 128: table), block size (kind < 112: short sizes;
    # 112..127: long ones), sample size
    return bytes([0]) + u16(0) + bytes([rate_kind, size_kind, sample])


def queue(kind, value, offset=0):
    # id kind (< 150: parameter kind % 6; 150..189 bypass; 190..209 preset), one point
    return bytes([kind]) + u16(1) + bytes([0]) + u16(offset) + bytes([0]) + u16(value)


def process(layout, frames, queues=(), level=0, bad=()):
    # layout bit 0: 32-bit; bits 5..: input channels % 3; then length kind, frames,
    # output channels, null buses, holes, the queues, the changes switch, the input
    data = bytes([4, layout, 0]) + u16(frames) + u16(1) + bytes([0, 0])
    data += u16(len(queues)) + b''.join(queues) + bytes([255])
    if bad:
        data += bytes([250]) + u16(5) + u16(len(bad) - 1)
        for at, which in bad:
            data += u16(at) + u16(0) + u16(which)
    else:
        data += bytes([level]) + u16(9)
    return data


START = setup() + bytes([2, 1, 3, 1])
write('corpus/session_script', 'typical_session',
      START
      + process(0x20, 512, [queue(0, 0x8000), queue(160, 0)])
      + process(0x20, 64, [queue(2, 0xC000), queue(3, 0x4000), queue(5, 0x2000)])
      + bytes([8])
      + process(0x21, 100, [queue(4, 0xFFFF)])
      + process(0x20, 0, [queue(160, 0xFFFF)])
      + process(0x20, 300)
      + bytes([7, 1, 0]) + u16(0x9000)
      + process(0x20, 33))
write('corpus/session_script', 'rates_and_sizes',
      setup(2, 1, 10) + bytes([2, 1]) + process(0x21, 64)
      + setup(11, 5) + setup(10, 6) + setup(9, 116) + setup(6, 0)
      + process(0x20, 4096)
      + bytes([0]) + u16(0) + bytes([192]) + struct.pack('<d', float('nan')) + bytes([0, 200])
      + process(0x20, 10))
write('corpus/session_script', 'misuse',
      process(0x20, 128) + process(0x08 | 0x20, 50) + process(0x10 | 0x20, 50) + process(0x00, 20)
      + bytes([1]) + u16(1) + u16(1) + b'\x00' * 12 + bytes([0])
      + bytes([1]) + u16(2) + u16(1) + u16(1) * 6 + bytes([0])
      + bytes([10, 1]) + process(0x20, 20) + bytes([10, 0]) + bytes([11]) + b'\x01' * 20
      + bytes([9, 52]) + state([1, 2, 3, 4, 5, 6], 1) + process(0x20, 8000))
write('corpus/session_script', 'presets_and_bypass',
      START + process(0x20, 64, [queue(0, 0xFFFF), queue(1, 0xFFFF)])
      + process(0x20, 64, [queue(190, 0x0000)]) + process(0x20, 64, [queue(190, 0xFFFF)])
      + process(0x20, 64, [queue(160, 0x8000), queue(160, 0x8001)]))
# Regressions: a rate beyond 32-bit integers must be refused; host samples
# that are NaN, infinite or too large to square must leave no NaN behind.
write('regressions/session_script', 'rate_beyond_int32', setup(13) + bytes([2, 1]) + process(0x20, 64))
write('regressions/session_script', 'non_finite_input',
      START + process(0x20, 256) + process(0x20, 256, bad=[(17, 0)]) + process(0x20, 300)
      + process(0x21, 128, bad=[(5, 1), (6, 2)]) + process(0x20, 128, bad=[(9, 3), (10, 4)])
      + process(0x20, 1000))


# --- parameter_text: one byte per call (value % 8; 128 or more also asks for
# a processed block at the end), then its arguments
NUMBER_CHARS = '0123456789.-+eE infaINFAx '


def text(s):
    return bytes([len(s)]) + bytes(NUMBER_CHARS.index(c) for c in s)


every = b''
for pid in range(6):
    every += bytes([0, pid, 0]) + u16(0x8000)   # display text of 0.5
    every += bytes([7]) + u16(pid) + u16(0x4000)  # display text typed back
every += bytes([1, 0]) + text('25.5') + bytes([1, 3]) + text('-inf') + bytes([1, 4]) + text('1e999')
every += bytes([1, 200]) + text('3')
every += bytes([2, 1, 0]) + u16(0xFFFF) + bytes([3, 2, 0, 0]) + u16(0x100)
every += bytes([4, 5, 200]) + bytes([4, 3, 0]) + u16(0x9000) + bytes([5, 0, 3]) + bytes([128 + 6, 0, 1, 0, 1])
write('corpus/parameter_text', 'every_parameter', every)
write('corpus/parameter_text', 'edge_values',
      bytes([0, 3, 200]) + bytes([0, 3, 168]) + bytes([0, 250]) + u32(0x70727374) + bytes([0]) + u16(0)
      + bytes([4, 3, 168]) + bytes([5, 250]) + u32(0x7FFFFFFF) + bytes([6, 250]) + u32(5) + bytes([250])
      + u32(0xFFFFFFFF))
