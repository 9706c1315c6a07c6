#!/usr/bin/env python3
"""Writes the seed files of the configuration-file fuzzer into corpus/."""
import os
import struct
import zlib

def u8(v): return struct.pack('<B', v & 0xFF)
def u16(v): return struct.pack('<H', v & 0xFFFF)
def u32(v): return struct.pack('<I', v & 0xFFFFFFFF)
def text(s): return u32(len(s)) + s.encode('latin-1')

def no_action(flags=0): return u8(flags) + u8(0)
def program(flags, p, a, d, show): return u8(flags) + u8(1) + text(p) + text(a) + text(d) + u16(show)
def keyboard(flags, key, mods, stroke): return u8(flags) + u8(2) + u8(key) + u8(mods) + u8(stroke)
def mouse(flags, values): return u8(flags) + u8(3) + b''.join(u16(v) for v in values)
def set_action(flags, index, mode): return u8(flags) + u8(4) + u32(index) + u8(mode)
def message(flags, target, msg, w, l): return u8(flags) + u8(5) + u8(target) + u32(msg) + u32(w) + u32(l)

def key_map(actions=None):
    actions = actions or {}
    out = b''
    for i in range(180):
        out += u8(i // 3) + u8(i % 3) + actions.get(i, no_action())
    return out

def sequence_map(version, timeout, suppress, sequences):
    out = b''
    if version >= 2: out += u32(timeout)
    if version >= 3: out += u8(suppress)
    out += u32(len(sequences))
    for buttons, action in sequences:
        out += u32(len(buttons)) + bytes(buttons) + action
    return out

def control_set(version, name, actions=None, sequences=(), timeout=5000, suppress=2):
    return text(name) + key_map(actions) + sequence_map(version, timeout, suppress, list(sequences))

def process_map(entries):
    return u32(len(entries)) + b''.join(text(s) + u32(i) for s, i in entries)

def config(version, current, sets, processes=()):
    out = u8(version) + u32(len(sets)) + u32(current) + b''.join(sets)
    if version != 0: out += process_map(list(processes))
    return out

seeds = {
    'worked.cfg': config(3, 0, [control_set(3, 'Default')]),
    'rich.cfg': config(3, 1, [
        control_set(3, 'Default', {1: program(0xFF, 'C:\\vlc.exe', '', 'C:\\', 3), 38: keyboard(0x81, 0xAF, 5, 2),
                                   179: mouse(1, [1, 2, 3, 4, 0xFFFF])}),
        control_set(3, 'Music', {4: set_action(1, 2, 1), 5: message(0x41, 1, 0x111, 7, -2), 6: u8(3) + u8(9)},
                    [([4], keyboard(1, 0x20, 0, 0)), ([1, 2, 59], set_action(1, 0, 2)), ([], no_action())],
                    timeout=1234, suppress=0),
        control_set(3, 'Video', sequences=[([7, 7], program(1, 'x', 'y', 'z', 1))], suppress=1),
    ], [('vlc.exe', 1), ('', 2), ('VIDEO\\mpc.exe', 2)]),
    'version0.cfg': config(0, 0, [control_set(0, 'Default', {0: keyboard(1, 0x41, 0, 0)}, [([3, 4], no_action(1))])]),
    'version1.cfg': config(1, 0, [control_set(1, 'Default'), control_set(1, 'B', sequences=[([9], no_action())])],
                           [('b.exe', 1)]),
    'version2.cfg': config(2, 1, [control_set(2, 'Default'), control_set(2, 'B', timeout=100)], [('b.exe', 1)]),
    'version7.cfg': config(7, 0, [control_set(7, 'Default', sequences=[([1, 2], no_action(1))], suppress=1)]),
}
# Records that name no entry, in reverse order.
skipped = u8(3) + u32(1) + u32(0) + text('Default') + u8(60) + u8(0) + keyboard(1, 1, 1, 1) + u8(0) + u8(3) + \
    program(1, 'a', 'b', 'c', 1) + b''.join(u8(i // 3) + u8(i % 3) + no_action(1) for i in reversed(range(178))) + \
    sequence_map(3, 5000, 2, []) + process_map([])
seeds['skipped.cfg'] = skipped

# The settings block after the process map: the known records, one of a newer
# build, and its checksum.
def settings_block(records):
    body = b''.join(u16(tag) + u32(len(value)) + value for tag, value in records)
    block = b'TbSt' + u32(len(body)) + body
    return block + u32(zlib.crc32(block))
seeds['settings.cfg'] = config(3, 1, [control_set(3, 'Default'), control_set(3, 'Media')], [('vlc.exe', 1)]) + \
    settings_block([(1, u8(1)), (2, u8(1)), (3, u8(1)), (4, u32(2500)), (0x7001, b'newer')])

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus')
os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name), 'wb') as f:
        f.write(data)
