"""Compares the program's Mahoney analysis with an independent implementation
written here from the Mahoney tables (UN Department of Economic and Social
Affairs, Climate and House Design, 1971, tables 1 to 4: comfort limits by
annual mean temperature and humidity group, the six indicators, and the
recommendations for layout, spacing, air movement, openings, walls, roofs,
outdoor sleeping and rain protection).

The climates are drawn at random, half of them on whole degrees and tens of
per cent so that the boundaries of the tables (a daily range of exactly 10,
a mean humidity of exactly 30, 50 or 70 %, a temperature equal to a comfort
limit, an annual mean of exactly 15 or 20, rain of exactly 200 mm) are met
often. Every indicator and every flag must agree exactly.
"""
import random
import subprocess
import sys

# (day lower, day upper, night lower, night upper) for humidity groups 1..4,
# by annual mean temperature: above 20, 15 to 20, below 15.
LIMITS = {
    "warm": [(26, 34, 17, 25), (25, 31, 17, 24), (23, 29, 17, 23), (22, 27, 17, 21)],
    "mild": [(23, 32, 14, 23), (22, 30, 14, 22), (21, 28, 14, 21), (20, 25, 14, 20)],
    "cool": [(21, 30, 12, 21), (20, 27, 12, 20), (19, 26, 12, 19), (18, 24, 12, 18)],
}


def humidity_group(rh):
    if rh < 30:
        return 1
    if rh < 50:
        return 2
    if rh < 70:
        return 3
    return 4


def stress(value, lower, upper):
    """'C' below the comfort band, 'H' above it, 'O' within (ends included)."""
    if value < lower:
        return "C"
    if value > upper:
        return "H"
    return "O"


def indicators(tmin, tmax, rhmin, rhmax, pmin, pmax):
    # Warmest month: the first with the highest mean maximum (none above 0: AMT 0).
    warm = None
    for m in range(12):
        if tmax[m] > (tmax[warm] if warm is not None else 0):
            warm = m
    amt = 0 if warm is None else (tmax[warm] + tmin[warm]) / 2
    band = "warm" if amt > 20 else ("mild" if amt >= 15 else "cool")
    h1 = h2 = h3 = a1 = a2 = a3 = 0
    for m in range(12):
        group = humidity_group((rhmin[m] + rhmax[m]) / 2)
        day_lo, day_hi, night_lo, night_hi = LIMITS[band][group - 1]
        day = stress(tmax[m], day_lo, day_hi)
        night = stress(tmin[m], night_lo, night_hi)
        rng = tmax[m] - tmin[m]
        rain = (pmin[m] + pmax[m]) / 2
        # Humid indicators.
        if day == "H" and (group == 4 or (group in (2, 3) and rng < 10)):
            h1 += 1
        if day == "O" and group == 4:
            h2 += 1
        if rain > 200:
            h3 += 1
        # Arid indicators.
        if group in (1, 2, 3) and rng > 10:
            a1 += 1
        if group in (1, 2) and (night == "H" or (day == "H" and night == "O" and rng > 10)):
            a2 += 1
        if day == "C":
            a3 += 1
    return h1, h2, h3, a1, a2, a3


def recommendations(h1, h2, h3, a1, a2, a3):
    """The numbers of the recommendations that apply, from table 4."""
    chosen = set()
    # Layout.
    if a1 <= 10 or a3 >= 5:
        chosen.add(1)  # orientation north and south (long axis east-west)
    else:
        chosen.add(2)  # compact courtyard planning
    # Spacing.
    chosen.add(3 if h1 >= 11 else (4 if h1 >= 2 else 5))
    # Air movement.
    if h1 >= 3 or (h1 >= 1 and a1 <= 5):
        chosen.add(6)  # single banked, permanent provision
    elif h1 >= 1 or h2 >= 2:
        chosen.add(7)  # double banked, temporary provision
    else:
        chosen.add(8)  # no air movement requirement
    # Openings.
    if a1 <= 1 and a3 == 0:
        chosen.add(9)
    elif a1 >= 11 and a3 <= 1:
        chosen.add(10)
    else:
        chosen.add(11)
    # Walls and roofs.
    chosen.add(12 if a1 <= 2 else 13)
    chosen.add(14 if a1 <= 5 else 15)
    # Outdoor sleeping and rain protection.
    if a2 >= 2:
        chosen.add(16)
    if h3 >= 3:
        chosen.add(17)
    return chosen


def random_climate(rng, whole):
    """A year around a random regime (a low temperature, a daily range, a
    humidity and a rain), each month drawn near it, so that whole years can be
    hot and humid, hot and dry or cold and every recommendation is reached."""
    def value(lo, hi, step):
        return rng.randrange(lo, hi + 1, step) if whole else rng.uniform(lo, hi)

    low0, range0 = value(-10, 28, 1), value(2, 18, 1)
    rh0, rain0 = value(5, 85, 10), value(0, 250, 50)
    tmin, tmax, rhmin, rhmax, pmin, pmax = [], [], [], [], [], []
    for _ in range(12):
        low = low0 + value(-4, 4, 1)
        tmin.append(low)
        tmax.append(low + max(0, range0 + value(-3, 3, 1)))
        rlow = min(100, max(0, rh0 + value(-10, 10, 10)))
        rhmin.append(rlow)
        rhmax.append(min(100, rlow + value(0, 30, 10)))
        plow = max(0, rain0 + value(-100, 100, 50))
        pmin.append(plow)
        pmax.append(plow + value(0, 100, 50))
    return tmin, tmax, rhmin, rhmax, pmin, pmax


def main():
    rng = random.Random(1971)
    climates = [random_climate(rng, whole=(k % 2 == 0)) for k in range(4000)]
    # Every value 0: cold all year (A3 12), rules 1, 5, 8, 11, 12 and 14.
    climates.append(tuple([0.0] * 12 for _ in range(6)))
    text = "\n".join(" ".join(repr(float(v)) for row in c for v in row) for c in climates) + "\n"
    out = subprocess.run([sys.argv[1]], input=text, check=True, capture_output=True, text=True).stdout
    lines = out.splitlines()
    if len(lines) != len(climates):
        print(f"{len(lines)} results for {len(climates)} climates")
        return 1
    failures = []
    seen = set()
    for k, (climate, line) in enumerate(zip(climates, lines)):
        parts = line.split()
        valid, got = int(parts[0]), tuple(int(x) for x in parts[1:7])
        flags = {n + 1 for n, ch in enumerate(parts[7]) if ch == "1"}
        want = indicators(*climate)
        want_flags = recommendations(*want)
        seen.update(want_flags)
        if not valid or got != want or flags != want_flags:
            failures.append(f"climate {k}: indicators {got} flags {sorted(flags)}, "
                            f"expected {want} flags {sorted(want_flags)}")
    if failures:
        print("\n".join(failures[:20]))
        print(f"{len(failures)} of {len(climates)} climates differ")
        return 1
    if seen != set(range(1, 18)):
        print(f"the random climates never call for recommendations {sorted(set(range(1, 18)) - seen)}")
        return 1
    print(f"{len(climates)} climates agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
