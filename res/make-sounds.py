#!/usr/bin/env python3
"""Synthesises Kestrova's three notification sounds as 16-bit mono WAV files.

Every note is a sine with a soft second harmonic, a short attack and an
exponential decay, and each sound ends in a short fade so that it never clicks.
The output is deterministic: running the script again gives the same bytes.
"""

import math
import struct
import sys
import wave
from pathlib import Path

RATE = 22050
ATTACK = 0.005
RELEASE = 0.012


def note(frequency, seconds, volume, decay):
    samples = []
    count = int(seconds * RATE)
    for i in range(count):
        t = i / RATE
        release = min(1.0, (seconds - t) / RELEASE)
        envelope = min(1.0, t / ATTACK, release) * math.exp(-decay * t)
        tone = math.sin(2 * math.pi * frequency * t) + 0.25 * math.sin(4 * math.pi * frequency * t)
        samples.append(volume * envelope * tone / 1.25)
    return samples


def write(path, samples):
    frames = b"".join(struct.pack("<h", round(max(-1.0, min(1.0, s)) * 32767)) for s in samples)
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


SOUNDS = {
    # A contact arrives: a rising chime, E5 then A5.
    "newClient.wav": note(659.3, 0.11, 0.55, 9) + note(880.0, 0.14, 0.55, 12),
    # A contact leaves: the same chime falling, A5 then D5.
    "lostClient.wav": note(880.0, 0.11, 0.5, 9) + note(587.3, 0.14, 0.5, 12),
    # A message arrives: one short, soft blip.
    "newMsg.wav": note(1318.5, 0.08, 0.35, 30),
}


def main():
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent
    for name, samples in SOUNDS.items():
        write(target / name, samples)


if __name__ == "__main__":
    main()
