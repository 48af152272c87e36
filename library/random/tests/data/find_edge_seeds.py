#!/usr/bin/python3
"""Seeds of the uniform source whose first draw is 0 or 1 - 2^-24.

The tests (random_test_support.h) use them to put the edge uniforms where a
deviate needs them. The source is xorshift64* with the seed words as the high
and low halves of its state and the top 24 bits of the scrambled output as
the value; every step is invertible, so the state before a wanted output is
found by running the steps backwards. Prints "s1 s2" for each edge value.
"""
M = 0x2545F4914F6CDD1D
MASK = (1 << 64) - 1
M_INV = pow(M, -1, 1 << 64)


def undo_right(y, k):
    x = y
    for _ in range(64 // k + 1):
        x = y ^ (x >> k)
    return x & MASK


def undo_left(y, k):
    x = y
    for _ in range(64 // k + 1):
        x = (y ^ (x << k)) & MASK
    return x


def step(x):
    x ^= x >> 12
    x ^= (x << 25) & MASK
    x ^= x >> 27
    return x & MASK


def signed32(v):
    return v - (1 << 32) if v >= 1 << 31 else v


def seed_for(top24, low_bits=0x123456789A):
    out = (top24 << 40) | low_bits
    after = (out * M_INV) & MASK
    x = undo_right(undo_left(undo_right(after, 27), 25), 12)
    assert step(x) == after
    return signed32(x >> 32), signed32(x & 0xFFFFFFFF)


if __name__ == "__main__":
    for name, top in (("zero", 0), ("max", 0xFFFFFF)):
        print(name, *seed_for(top))
