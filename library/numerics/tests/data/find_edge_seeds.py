M=0x2545F4914F6CDD1D
MASK=(1<<64)-1
Minv=pow(M,-1,1<<64)
def inv_rshift(y,k):
    x=y
    for _ in range(64//k+1): x = y ^ (x>>k)
    return x&MASK
def inv_lshift(y,k):
    x=y
    for _ in range(64//k+1): x = (y ^ (x<<k))&MASK
    return x
def step(x):
    x^=x>>12; x^=(x<<25)&MASK; x^=x>>27; return x&MASK
def seed_for(top24, low=0x123456789A):
    r=(top24<<40)|low
    xp=(r*Minv)&MASK
    x=inv_rshift(xp,27); x=inv_lshift(x,25); x=inv_rshift(x,12)
    assert step(x)==xp
    s1=x>>32; s2=x&0xFFFFFFFF
    to_i=lambda v: v-(1<<32) if v>=1<<31 else v
    return to_i(s1),to_i(s2)
print(seed_for(0xFFFFFF))
print(seed_for(0))
