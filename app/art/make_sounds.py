#!/usr/bin/env python3
"""Synthesises korvu's three event sounds into data/ (16-bit mono WAV, 22050 Hz).

Run from anywhere: python3 app/art/make_sounds.py. The output is deterministic,
so the committed files can be checked against a fresh run.
"""
import math
import os
import random
import struct
import wave

RATE = 22050
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data")


def envelope(t, attack, decay):
    return min(1.0, t / attack) * math.exp(-t / decay)


def chime():
    """Success: two bright bell strikes a fifth apart."""
    out = []
    for i in range(int(RATE * 0.7)):
        t = i / RATE
        s = 0.0
        for start, freq in ((0.0, 1318.5), (0.12, 1975.5)):
            u = t - start
            if u < 0:
                continue
            e = envelope(u, 0.003, 0.18)
            s += e * (math.sin(2 * math.pi * freq * u) + 0.35 * math.sin(2 * math.pi * freq * 2.76 * u))
        out.append(0.45 * s)
    return out


def growl():
    """Failure: a low, rough rumble that swells and fades."""
    rng = random.Random(7)
    out = []
    phase = 0.0
    noise = 0.0
    for i in range(int(RATE * 0.75)):
        t = i / RATE
        freq = 85 + 12 * math.sin(2 * math.pi * 3.0 * t)
        phase += freq / RATE
        saw = 2 * (phase % 1.0) - 1
        noise = 0.92 * noise + 0.08 * rng.uniform(-1, 1)
        tremble = 0.6 + 0.4 * math.sin(2 * math.pi * 23 * t)
        e = min(1.0, t / 0.08) * min(1.0, (0.75 - t) / 0.25)
        out.append(0.55 * e * tremble * (0.7 * saw + 2.0 * noise))
    return out


def call():
    """Programming done: a soft two-note call, falling a minor third."""
    out = []
    for i in range(int(RATE * 0.8)):
        t = i / RATE
        s = 0.0
        for start, length, freq in ((0.0, 0.28, 698.5), (0.34, 0.42, 587.3)):
            u = t - start
            if u < 0 or u > length:
                continue
            e = math.sin(math.pi * u / length) ** 2
            s += e * (math.sin(2 * math.pi * freq * u) + 0.2 * math.sin(2 * math.pi * freq * 2 * u))
        out.append(0.5 * s)
    return out


def save(name, samples):
    path = os.path.join(DATA, name)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        clipped = (max(-1.0, min(1.0, s)) for s in samples)
        w.writeframes(b"".join(struct.pack("<h", int(round(s * 32767))) for s in clipped))


if __name__ == "__main__":
    save("tinkalink2.wav", chime())
    save("doggrowl.wav", growl())
    save("cuckoo.wav", call())
