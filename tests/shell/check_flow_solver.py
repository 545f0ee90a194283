"""The section flow solver against an independent implementation of the same
scheme: Chorin's artificial compressibility on a staggered grid, written here
with whole-array numpy operations instead of the solver's loops. Walls: every
face with a solid cell on either side carries no flow, and a velocity running
along a wall sees the wall at rest (its neighbour across the wall is its
mirror value). Sections with a block in the middle and with a block touching
the inflow and the bottom are run for N steps by both; every value of UVP.plt
must agree to 1e-8, and the block must change the flow (a run without it
differs).

usage: check_flow_solver.py path/to/flow_run
"""
import os
import subprocess
import sys
import tempfile

try:
    import numpy as np
except ImportError:
    # numpy comes as a Debian package (python3-numpy): when the interpreter
    # found first is another one, run again under the system's.
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

RE, DT, DX, DELTA = 100.0, 0.001, 1.0 / 127, 4.5
DY = DX


def solve(dark, steps):
    """dark: H x W booleans, rows from the top. Returns nodes X, Y, U, V, P."""
    h, w = dark.shape
    nx, ny = w + 1, h + 1
    mask = np.zeros((ny + 1, nx + 1), dtype=bool)
    mask[1:h + 1, 1:w + 1] = dark[::-1, :]  # grid rows run up, picture rows down
    # Faces touching a solid cell: u faces between columns i and i + 1 of
    # cells, v faces between rows j and j + 1.
    wall_u = mask[:, 0:nx] | mask[:, 1:nx + 1]
    wall_v = mask[0:ny, :] | mask[1:ny + 1, :]
    u = np.zeros((ny + 1, nx)); u[:, 0] = 1
    u[wall_u] = 0
    v = np.zeros((ny, nx + 1))
    p = np.ones((ny + 1, nx + 1))
    us, vs, ps = u.copy(), v.copy(), p.copy()
    for _ in range(steps):
        # x momentum on u[1:ny, 1:nx-1]
        c = u[1:ny, 1:nx - 1]
        e, wst = u[1:ny, 2:nx], u[1:ny, 0:nx - 2]
        n = np.where(wall_u[2:ny + 1, 1:nx - 1], -c, u[2:ny + 1, 1:nx - 1])
        s = np.where(wall_u[0:ny - 1, 1:nx - 1], -c, u[0:ny - 1, 1:nx - 1])
        vt = v[1:ny, 1:nx - 1] + v[1:ny, 2:nx]
        vb = v[0:ny - 1, 1:nx - 1] + v[0:ny - 1, 2:nx]
        adv = (e * e - wst * wst) / (2 * DX) + ((c + n) * vt - (c + s) * vb) / (4 * DY)
        dif = (e - 2 * c + wst) / DX ** 2 + (n - 2 * c + s) / DY ** 2
        new = c - DT * adv - DT / DX * (p[1:ny, 2:nx] - p[1:ny, 1:nx - 1]) + DT / RE * dif
        open_u = ~wall_u[1:ny, 1:nx - 1]
        us[1:ny, 1:nx - 1] = np.where(open_u, new, us[1:ny, 1:nx - 1])
        us[1:ny, 0] = np.where(wall_u[1:ny, 0], 0, 1)
        us[1:ny, nx - 1] = np.where(wall_u[1:ny, nx - 1], 0, 1)
        us[0, :] = 2 - us[1, :]
        us[ny, :] = 2 - us[ny - 1, :]
        # y momentum on v[1:ny-1, 1:nx]
        c = v[1:ny - 1, 1:nx]
        e = np.where(wall_v[1:ny - 1, 2:nx + 1], -c, v[1:ny - 1, 2:nx + 1])
        wst = np.where(wall_v[1:ny - 1, 0:nx - 1], -c, v[1:ny - 1, 0:nx - 1])
        n, s = v[2:ny, 1:nx], v[0:ny - 2, 1:nx]
        ur = u[1:ny - 1, 1:nx] + u[2:ny, 1:nx]
        ul = u[1:ny - 1, 0:nx - 1] + u[2:ny, 0:nx - 1]
        adv = (ur * (c + e) - ul * (c + wst)) / (4 * DX) + (n * n - s * s) / (2 * DY)
        dif = (e - 2 * c + wst) / DX ** 2 + (n - 2 * c + s) / DY ** 2
        new = c - DT * adv - DT / DY * (p[2:ny, 1:nx] - p[1:ny - 1, 1:nx]) + DT / RE * dif
        open_v = ~wall_v[1:ny - 1, 1:nx]
        vs[1:ny - 1, 1:nx] = np.where(open_v, new, vs[1:ny - 1, 1:nx])
        vs[1:ny - 1, 0] = 0
        vs[1:ny - 1, nx] = 0
        vs[0, :] = 0
        vs[ny - 1, :] = 0
        # continuity on p[1:ny, 1:nx]
        d = (us[1:ny, 1:nx] - us[1:ny, 0:nx - 1]) / DX + (vs[1:ny, 1:nx] - vs[0:ny - 1, 1:nx]) / DY
        solid = mask[1:ny, 1:nx]
        ps[1:ny, 1:nx] = np.where(solid, 1.0, p[1:ny, 1:nx] - DT * DELTA * d)
        ps[0, 1:nx] = ps[1, 1:nx]
        ps[ny, 1:nx] = ps[ny - 1, 1:nx]
        ps[:, 0] = ps[:, 1]
        ps[:, nx] = ps[:, nx - 1]
        u, us = us, u
        v, vs = vs, v
        p, ps = ps, p
    U = (u[0:ny, :] + u[1:ny + 1, :]) * 0.5
    V = (v[:, 0:nx] + v[:, 1:nx + 1]) * 0.5
    P = (p[0:ny, 0:nx] + p[0:ny, 1:nx + 1] + p[1:ny + 1, 0:nx] + p[1:ny + 1, 1:nx + 1]) * 0.25
    jj, ii = np.mgrid[0:ny, 0:nx]
    return np.stack([ii * DX, jj * DY, U, V, P], axis=-1).reshape(-1, 5)


def run_program(program, dark, steps):
    h, w = dark.shape
    with tempfile.TemporaryDirectory() as folder:
        pixels = np.where(dark[:, :, None], 0, 255).repeat(3, axis=2).astype(np.uint8)
        with open(os.path.join(folder, "section.ppm"), "wb") as f:
            f.write(b"P6 %d %d 255\n" % (w, h) + pixels.tobytes())
        subprocess.run([program, "section.ppm", str(steps)], cwd=folder, check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(folder, "UVP.plt")) as f:
            lines = f.read().split("\n")
    assert lines[0] == 'VARIABLES="X","Y","U","V","P"', lines[0]
    assert lines[1] == "ZONE  F=POINT", lines[1]
    assert lines[2] == "I=%d, J=%d" % (w + 1, h + 1), lines[2]
    rows = [list(map(float, line.split("\t"))) for line in lines[3:] if line]
    return np.array(rows)


def main():
    program = os.path.abspath(sys.argv[1])
    steps = 400
    middle = np.zeros((16, 16), dtype=bool)
    middle[6:11, 5:9] = True  # a block in the middle of the section
    corner = np.zeros((12, 20), dtype=bool)
    corner[7:12, 0:4] = True  # a block on the bottom, in front of the inflow
    corner[0:2, 10:20] = True  # a ledge along the top, out to the outflow
    for name, dark in (("middle block", middle), ("blocks on the border", corner)):
        ours = run_program(program, dark, steps)
        theirs = solve(dark, steps)
        assert ours.shape == theirs.shape, (ours.shape, theirs.shape)
        worst = np.max(np.abs(ours - theirs))
        print("%s: largest difference over UVP.plt: %.3g" % (name, worst))
        if not worst <= 1e-8:
            where = np.unravel_index(np.argmax(np.abs(ours - theirs)), ours.shape)
            print("first disagreement at line %d, column %d: %r vs %r"
                  % (where[0], where[1], ours[where[0]], theirs[where[0]]))
            return 1
        empty = run_program(program, np.zeros_like(dark), steps)
        if np.max(np.abs(empty[:, 2:] - ours[:, 2:])) < 1e-3:
            print("%s: the block does not change the flow" % name)
            return 1
    return 0

if __name__ == "__main__":
    sys.exit(main())
