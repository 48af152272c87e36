#!/usr/bin/env python3
"""Every program on inputs far larger than any real file, as a user could give
them: random bytes, a single line without end, and CIFs of a long loop of
numbers. Each run is started by argument vector in a fresh folder, with
standard input closed, under a time limit; the table says, per program and
input, the exit status, the wall time, the peak resident memory (the
"Maximum resident set size" of /usr/bin/time -v) and the files the run left
besides its input.

    big_inputs.py --programs BUILD/programs --work SCRATCH [--sizes 1024]
                  [--cif-sizes 1,16,64,256] [--only NAME,...] [--timeout 120]

--sizes are the MiB of the random and one-line inputs, --cif-sizes those of
the CIFs (Brisanto converts them; their structure is quartz's). The inputs are
made once under SCRATCH/inputs and linked into each run's folder; SCRATCH is
left for the caller to remove. Windowed programs run headless with a window
script that loads the file and exits. Not a test (minutes and gigabytes):
the table tests of each reader hold the small cases (a NUL byte, a line
past the limit, no line end).
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

MIB = 1 << 20

QUARTZ_HEAD = """data_quartz
_cell_length_a 4.9134
_cell_length_b 4.9134
_cell_length_c 5.4052
_cell_angle_alpha 90
_cell_angle_beta 90
_cell_angle_gamma 120
_space_group_name_H-M_alt 'P 32 2 1'
loop_
_space_group_symop_operation_xyz
x,y,z
-y,x-y,z+2/3
-x+y,-x,z+1/3
x-y,-y,-z+1/3
-x,-x+y,-z+2/3
y,x,-z
loop_
_atom_site_label
_atom_site_type_symbol
_atom_site_fract_x
_atom_site_fract_y
_atom_site_fract_z
_atom_site_U_iso_or_equiv
Si1 Si 0.46970 0.00000 0.66667 0.00660
O1 O 0.41350 0.26690 0.11910 0.01400
loop_
_refln_index_h
_refln_index_k
_refln_index_l
_refln_F_squared_meas
_refln_F_squared_sigma
"""


def make_random(path, size):
    with open(path, "wb") as f:
        for _ in range(size // MIB):
            f.write(os.urandom(MIB))


def make_one_line(path, size):
    chunk = b"1.0 2.0 3.0 " * (MIB // 12)
    with open(path, "wb") as f:
        written = 0
        while written + len(chunk) < size:
            f.write(chunk)
            written += len(chunk)
        f.write(b"1" * (size - written - 1) + b"\n")


def make_cif(path, size):
    # Rows of 40 values (8 h k l F2 s groups) of about 280 characters.
    with open(path, "w") as f:
        f.write(QUARTZ_HEAD)
        n = len(QUARTZ_HEAD)
        h = 0
        while n < size:
            row = " ".join(f"{(h + i) % 40 - 20} {i % 17 - 8} {i % 11} {1000 + (h * 7 + i) % 9000}.{i % 10} {3 + i % 7}.{i % 10}"
                           for i in range(8)) + "\n"
            f.write(row)
            n += len(row)
            h += 1


def job(name, argv, files, script=None, env=None):
    return {"name": name, "argv": argv, "files": files, "script": script, "env": env or {}}


def jobs(programs, data):
    """(program, inputs it takes: kind -> the file name it is given, argv)."""
    p = lambda n: os.path.join(programs, n, n)
    rutile = os.path.join(data, "examples", "rutile")
    exit_steps = {
        "Serapont-2006": "command 40005\n",
        "ViGOL": "command 40005\n",
        "zq_studio": "command 40007\n",
        "gtoluvern": "command 40004\n",
        "VLumeria": "command 40024\n",
    }
    out = [
        job("zq2k (control file)", [p("zq2k"), "job"], {"job.pcr": None, "job.dat": os.path.join(rutile, "rutile.dat")}),
        job("zq2k (data file)", [p("zq2k"), "job"], {"job.pcr": os.path.join(rutile, "rutile.pcr"), "job.dat": None}),
        job("wzq2k headless", [p("wzq2k"), "job"], {"job.pcr": None, "job.dat": os.path.join(rutile, "rutile.dat")},
            env={"GUIKIT_BACKEND": "headless"}),
        job("Brisanto", [p("Brisanto"), "job.cif"], {"job.cif": None}),
        job("Brisanto (buffer file)", [p("Brisanto"), "job.buf"], {"job.buf": None}),
        job("Tarmelo", [p("Tarmelo"), "job.mcif"], {"job.mcif": None}),
        job("Tarmelo (buffer file)", [p("Tarmelo"), "job.buf"], {"job.buf": None}),
        job("Zandilo", [p("Zandilo"), "job"], {"job.cfl": None}),
        job("TolUvern", [p("TolUvern"), "job"], {"job.smb": None}),
        job("VenoKal", [p("VenoKal"), "job"], {"job.red": None}),
        job("Trevalon", [p("Trevalon"), "job"], {"job.cfl": None}),
        job("Kelmora", [p("Kelmora"), "job"], {"job.cfl": None}),
        job("Pul_Varo", [p("Pul_Varo"), "-fil", "job.txt"], {"job.txt": None}),
        job("Serapont-2006 headless", [p("Serapont-2006"), "job.xy"], {"job.xy": None}, exit_steps["Serapont-2006"]),
        job("ViGOL headless", [p("ViGOL"), "job.pcr"], {"job.pcr": None}, exit_steps["ViGOL"]),
        job("zq_studio headless", [p("zq_studio"), "job.cfl"], {"job.cfl": None}, exit_steps["zq_studio"]),
        job("gtoluvern headless", [p("gtoluvern"), "job.smb"], {"job.smb": None}, exit_steps["gtoluvern"]),
    ]
    return out


def run(j, kind, size, inputs, work, timeout):
    tag = "".join(c if c.isalnum() else "_" for c in j["name"])
    d = os.path.join(work, "runs", f"{tag}_{kind}_{size}")
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(os.path.join(d, "home"))
    for name, src in j["files"].items():
        target = os.path.join(d, name)
        if src is None:
            os.symlink(inputs[(kind, size)], target)
        else:
            shutil.copy(src, target)
    env = dict(os.environ)
    env.update({"HOME": os.path.join(d, "home"), "QUORVANE": d})
    env.update(j["env"])
    if j["script"] is not None:
        with open(os.path.join(d, "script.guikit"), "w") as f:
            f.write(j["script"])
        env.update({"GUIKIT_BACKEND": "headless", "GUIKIT_SCRIPT": os.path.join(d, "script.guikit"),
                    "GUIKIT_TRANSCRIPT": os.path.join(d, "transcript.txt")})
    before = set(os.listdir(d))
    timing = os.path.join(d, "time.txt")
    start = time.monotonic()
    with open(os.path.join(d, "stdout.txt"), "wb") as so, open(os.path.join(d, "stderr.txt"), "wb") as se:
        child = subprocess.Popen(["/usr/bin/time", "-v", "-o", timing] + j["argv"], cwd=d, env=env,
                                 stdin=subprocess.DEVNULL, stdout=so, stderr=se, start_new_session=True)
        try:
            status = child.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(child.pid, 9)
            child.wait()
            status = "timeout"
    seconds = time.monotonic() - start
    rss = 0.0
    if os.path.exists(timing):
        with open(timing) as f:
            for line in f:
                if "Maximum resident set size" in line:
                    rss = int(line.split(":")[1]) / 1024.0
                elif "Command terminated by signal" in line and status != "timeout":
                    status = "signal " + line.split()[-1]
    left = sorted(set(os.listdir(d)) - before - {"stdout.txt", "stderr.txt", "transcript.txt", "time.txt"})
    left = [f for f in left if f != "home" and not f.endswith(".guikit")]
    said_lines = []
    for stream in ("stderr.txt", "stdout.txt"):
        with open(os.path.join(d, stream), "rb") as f:
            said_lines += f.read().decode("utf-8", "replace").strip().splitlines()
    said = next((l.strip() for l in said_lines if "job" in l), said_lines[0].strip() if said_lines else "")
    return status, seconds, rss, left, said[:110]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--programs", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--sizes", default="1024")
    ap.add_argument("--cif-sizes", default="1,16,64,256")
    ap.add_argument("--only", default="")
    ap.add_argument("--kinds", default="cif,random,line", help="the inputs run: cif, random, line")
    ap.add_argument("--timeout", type=float, default=120)
    ap.add_argument("--source", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    a = ap.parse_args()
    os.makedirs(os.path.join(a.work, "inputs"), exist_ok=True)
    inputs = {}
    sizes = [int(s) for s in a.sizes.split(",") if s]
    cif_sizes = [int(s) for s in a.cif_sizes.split(",") if s]
    for s in sizes:
        for kind, make in (("random", make_random), ("line", make_one_line)):
            path = os.path.join(a.work, "inputs", f"{kind}_{s}MiB")
            if not os.path.exists(path):
                make(path, s * MIB)
            inputs[(kind, s)] = path
    for s in cif_sizes:
        path = os.path.join(a.work, "inputs", f"cif_{s}MiB.cif")
        if not os.path.exists(path):
            make_cif(path, s * MIB)
        inputs[("cif", s)] = path
    only = set(x for x in a.only.split(",") if x)
    print("| program | input | MiB | status | seconds | peak RSS (MiB) | files left | standard error |")
    print("|---|---|---|---|---|---|---|---|")
    for j in jobs(a.programs, a.source):
        if only and j["name"].split()[0] not in only:
            continue
        if not os.path.exists(j["argv"][0]):
            continue
        wanted = set(a.kinds.split(","))
        kinds = [(k, s) for k in ("random", "line") if k in wanted for s in sizes]
        if j["name"] == "Brisanto" and "cif" in wanted:
            kinds = [("cif", s) for s in cif_sizes] + kinds
        for kind, s in kinds:
            status, seconds, rss, left, said = run(j, kind, s, inputs, a.work, a.timeout)
            print(f"| {j['name']} | {kind} | {s} | {status} | {seconds:.1f} | {rss:.0f} | {' '.join(left) or '-'} | {said} |",
                  flush=True)


if __name__ == "__main__":
    sys.exit(main())
